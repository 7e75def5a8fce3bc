// Assembles the package from the module and the sources:
//   node montar.mjs FONTE MODULO.wasm VERSAO PACOTE/
// PACOTE/ gets index.mjs (ES module), index.cjs (CommonJS), their
// declarations, package.json, the README and the project's licence.
import { mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';

const [fonte, wasm, versao, pacote] = process.argv.slice(2);
const ler = (f) => readFileSync(join(fonte, f), 'utf8');
const marca = "const WASM = '@WASM@';";
// The engine and the batch, then the masked field and the table's rows, in one scope.
const corpo = ['validador-ie.js', 'campo.js', 'tabela.js'].map(ler).join('');
if (!corpo.includes(marca)) throw new Error('validador-ie.js: the place of the module is missing');
const codigo = corpo.replace(marca, `const WASM = '${readFileSync(wasm).toString('base64')}';`);
const nomes = ['iniciar', 'validar', 'analisar', 'mascara', 'mascaras', 'zeros', 'formatar', 'gerar', 'detectar',
  'estados', 'conferirLote', 'validarMuitos', 'validarLinhas', 'CampoMascarado', 'Tabela'];
const lista = nomes.join(', ');
const cabeca = `// validador-ie ${versao}: a Inscrição Estadual de cada um dos 27 estados, conferida em WebAssembly.\n`;

mkdirSync(pacote, { recursive: true });
writeFileSync(join(pacote, 'index.mjs'), `${cabeca}${codigo}\nexport { ${lista} };\n`);
writeFileSync(join(pacote, 'index.cjs'), `${cabeca}'use strict';\n${codigo}\nmodule.exports = { ${lista} };\n`);
for (const f of ['index.d.mts', 'index.d.cts']) writeFileSync(join(pacote, f), ler('index.d.ts'));
writeFileSync(join(pacote, 'package.json'), ler('package.json').replace('@VERSAO@', versao));
writeFileSync(join(pacote, 'README.md'), ler('README.md'));
writeFileSync(join(pacote, 'LICENSE'), readFileSync(join(fonte, '..', 'LICENSE')));
