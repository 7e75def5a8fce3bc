// Takes the README's picture of the page, docs/pagina.png: a refused number
// with its reason, and a spreadsheet checked.   node web/retrato.mjs
import { execFileSync } from 'node:child_process';
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';

import { VALIDAR_IE, abrirNavegador, abrirPagina } from './testes/navegador.mjs';

const dir = mkdtempSync(join(tmpdir(), 'validador-ie-retrato-'));
const planilha = join(dir, 'clientes.csv');
const numeros = execFileSync(VALIDAR_IE, ['--regras', 'vigentes', '--gera', 'SP', '40', '--semente', '3'], { encoding: 'utf8' });
writeFileSync(planilha, numeros.trimEnd().split('\n').map((n, i) => `SP;${i % 7 ? n : n.replace(/\d$/, (d) => (d + 1) % 10)}`).join('\n') + '\nMG;ISENTO\n');

const navegador = await abrirNavegador();
const p = await abrirPagina(navegador, { largura: 720, altura: 800 });
await p.keyboard.type('0321418-41');
await p.keyboard.press('Enter');
await (await p.$('#arquivo')).uploadFile(planilha);
await p.waitForSelector('#baixar:not([hidden])');
await p.focus('#inscricao');
await p.screenshot({ path: fileURLToPath(new URL('../docs/pagina.png', import.meta.url)) });
await navegador.close();
rmSync(dir, { recursive: true, force: true });
