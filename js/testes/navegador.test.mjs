// The tarball bundled by esbuild into a page, as a web developer ships it,
// served over HTTP and run in headless Chromium: on the page and in a Web
// Worker, the verdicts, reasons and batch output of the native validar-ie;
// and the core alone, whose bundle holds no WebAssembly, on a page whose
// Content Security Policy allows none ('wasm-unsafe-eval' left out).
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { createServer } from 'node:http';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, test } from 'node:test';
import puppeteer from 'puppeteer-core';

import { MODULOS, VALIDAR_IE, doMotor, projeto } from './instalar.mjs';

// What the page and its worker both run: every state's generated numbers and
// near misses of them under both rule sets.
const USO = `
import * as N from 'validador-ie';
import * as L from 'validador-ie/lote';
const V = { ...N, ...L };
export async function conferir(casos) {
  await V.iniciar();
  const r = {};
  for (const regras of ['vigentes', 'classicas']) {
    const texto = casos.map(([uf, n]) => uf + '\\t' + n + '\\n').join('');
    r[regras] = {
      analisar: casos.map(([uf, n]) => V.analisar(n, uf, { regras })),
      muitos: Array.from(V.validarMuitos(casos.map((c) => c[1]), casos.map((c) => c[0]), { regras })),
      linhas: Array.from(V.validarLinhas(texto.repeat(80), { regras })),  // past the size that Node would share among threads
      lote: V.conferirLote(texto, { regras, explica: true }).saida,
      fluxo: new TextDecoder().decode((await V.conferirLote(new Blob([texto]).stream(), { regras })).saida),
    };
  }
  return r;
}
`;
const PAGINA = `
import { conferir } from './uso.js';
const casos = await (await fetch('casos.json')).json();
const noTrabalhador = new Promise((ok, falha) => {
  const t = new Worker('trabalhador.js', { type: 'module' });
  t.onmessage = (e) => ok(e.data);
  t.onerror = (e) => falha(new Error(e.message));
  t.postMessage(casos);
});
window.respostas = { pagina: await conferir(casos), trabalhador: await noTrabalhador };
`;
// The core alone, bundled (NUCLEO), and beside it, under a policy that
// refuses WebAssembly, a probe (SONDA) that it does refuse it, and the answers.
const NUCLEO = "import * as V from 'validador-ie';\nwindow.V = V;\n";
const SONDA = `
const V = window.V;
const casos = await (await fetch('casos.json')).json();
const recusado = await WebAssembly.compile(new Uint8Array([0, 97, 115, 109, 1, 0, 0, 0])).then(() => false, () => true);
const r = {};
for (const regras of ['vigentes', 'classicas']) {
  r[regras] = {
    analisar: casos.map(([uf, n]) => V.analisar(n, uf, { regras })),
    validar: casos.map(([uf, n]) => V.validar(n, uf, { regras })),
    formatar: casos.map(([uf, n]) => V.formatar(n, uf, { regras })),
    gerar: V.estados().map((uf) => V.gerar(uf, { regras, semente: 7 })),
  };
}
window.respostas = { recusado, r };
`;
const TRABALHADOR = `
import { conferir } from './uso.js';
self.onmessage = async (e) => self.postMessage(await conferir(e.data));
`;

let p, servidor, navegador, perfil, url;
const erros = [];
before(async () => {
  p = projeto('navegador');
  const casos = [];
  for (const uf of 'AC AL AP AM BA CE DF ES GO MA MT MS MG PA PB PR PE PI RJ RN RS RO RR SC SP SE TO'.split(' ')) {
    for (const n of spawnSync(VALIDAR_IE, ['--gera', uf, '4'], { encoding: 'utf8' }).stdout.trimEnd().split('\n'))
      casos.push([uf, n], [uf, n.slice(0, -1) + ((+n.at(-1) + 1) % 10)], [uf.toLowerCase(), n.slice(1)]);
  }
  casos.push(['XX', '123'], ['SP', '...'], ['SP', 'P-01100424.3/002'], [' sp ', '110.042.490.114'], ['São Paulo', '110042490114'],
    ['35', '110042490114'], ['S.P.', 'ISENTO'], ['Sp', 'null']);
  writeFileSync(join(p.dir, 'casos.json'), JSON.stringify(casos));
  writeFileSync(join(p.dir, 'casos.tsv'), casos.map(([uf, n]) => `${uf}\t${n}\n`).join(''));
  writeFileSync(join(p.dir, 'uso.mjs'), USO);
  writeFileSync(join(p.dir, 'pagina.mjs'), PAGINA.replace('./uso.js', './uso.mjs'));
  writeFileSync(join(p.dir, 'trabalhador.mjs'), TRABALHADOR.replace('./uso.js', './uso.mjs'));
  writeFileSync(join(p.dir, 'nucleo.mjs'), NUCLEO);
  writeFileSync(join(p.dir, 'sonda.js'), SONDA);
  writeFileSync(join(p.dir, 'index.html'), '<!doctype html><meta charset="utf-8"><title>IE</title><script type="module" src="pagina.js"></script>');
  writeFileSync(join(p.dir, 'nucleo.html'), '<!doctype html><meta charset="utf-8"><title>IE</title><script type="module" src="nucleo.js"></script><script type="module" src="sonda.js"></script>');
  for (const f of ['pagina', 'trabalhador', 'nucleo']) {
    const r = spawnSync(join(MODULOS, '.bin/esbuild'), [`${f}.mjs`, '--bundle', '--format=esm', '--target=es2022', `--outfile=${f}.js`],
      { cwd: p.dir, encoding: 'utf8' });
    assert.equal(r.status, 0, r.stderr);
  }
  const tipos = { '.html': 'text/html', '.js': 'text/javascript', '.json': 'application/json' };
  servidor = createServer((pedido, resposta) => {
    const f = new URL(pedido.url, 'http://x').pathname.slice(1) || 'index.html';
    if (!/^[a-z]+\.(html|js|json)$/.test(f)) return resposta.writeHead(404).end();
    const cabecalhos = { 'content-type': tipos[f.slice(f.lastIndexOf('.'))] };
    if (f === 'nucleo.html') cabecalhos['content-security-policy'] = "default-src 'self'; script-src 'self'";
    resposta.writeHead(200, cabecalhos).end(readFileSync(join(p.dir, f)));
  });
  await new Promise((ok) => servidor.listen(0, '127.0.0.1', ok));
  url = `http://127.0.0.1:${servidor.address().port}/`;
  perfil = mkdtempSync(join(tmpdir(), 'validador-ie-chromium-'));
  const args = ['--headless', '--disable-gpu', '--no-first-run', '--disable-background-networking', `--user-data-dir=${perfil}`];
  if (process.getuid?.() === 0) args.push('--no-sandbox');  // Chromium refuses root otherwise
  navegador = await puppeteer.launch({ executablePath: process.env.CHROMIUM ?? '/usr/bin/chromium', headless: true, args, pipe: true });
});
after(async () => {
  await navegador?.close();
  servidor?.close();
  if (perfil) rmSync(perfil, { recursive: true, force: true });
  p?.fim();
});

test('no Chromium, na página e num Web Worker, as respostas de validar-ie', async () => {
  const aba = await navegador.newPage();
  aba.on('pageerror', (e) => erros.push(String(e)));
  await aba.goto(url);
  await aba.waitForFunction(() => window.respostas, { timeout: 60000 });
  const r = await aba.evaluate(() => window.respostas);
  assert.deepEqual(erros, []);
  const casos = JSON.parse(readFileSync(join(p.dir, 'casos.json'), 'utf8'));
  for (const regras of ['vigentes', 'classicas']) {
    const nativo = (...a) => spawnSync(VALIDAR_IE, ['--regras', regras, ...a, join(p.dir, 'casos.tsv')], { encoding: 'utf8' }).stdout;
    const explicado = nativo('--explica');
    const linhas = explicado.split('\n');
    const esperado = casos.map((_, i) => {
      const [, , veredito, motivo] = linhas[i].split('\t');
      return doMotor(veredito, motivo);
    });
    for (const onde of ['pagina', 'trabalhador']) {
      const q = r[onde][regras];
      assert.deepEqual(q.analisar, esperado, `${onde} ${regras}`);
      assert.deepEqual(q.muitos, esperado.map((e) => (e.veredito === 'valida' ? 1 : 0)), `${onde} ${regras}`);
      assert.deepEqual(q.linhas, Array(80).fill(q.muitos).flat(), `${onde} ${regras}`);
      assert.equal(q.lote, explicado, `${onde} ${regras}`);
      assert.equal(q.fluxo, nativo(), `${onde} ${regras}`);
    }
  }
});

test("só o núcleo: nenhum WebAssembly no bundle, e numa página cuja CSP não tem 'wasm-unsafe-eval', as respostas de validar-ie", async () => {
  const bundle = readFileSync(join(p.dir, 'nucleo.js'), 'utf8');
  assert.ok(!/WebAssembly|AGFzbQ/.test(bundle), 'the core bundle holds no WebAssembly');  // AGFzbQ: "\0asm" in base64
  const aba = await navegador.newPage();
  const falhas = [];
  aba.on('pageerror', (e) => falhas.push(String(e)));
  await aba.goto(`${url}nucleo.html`);
  await aba.waitForFunction(() => window.respostas, { timeout: 60000 });
  const { recusado, r } = await aba.evaluate(() => window.respostas);
  assert.deepEqual(falhas, []);
  assert.equal(recusado, true, 'the policy refuses WebAssembly');
  const casos = JSON.parse(readFileSync(join(p.dir, 'casos.json'), 'utf8'));
  for (const regras of ['vigentes', 'classicas']) {
    const linhas = spawnSync(VALIDAR_IE, ['--regras', regras, '--explica', join(p.dir, 'casos.tsv')], { encoding: 'utf8' }).stdout.split('\n');
    const esperado = casos.map((_, i) => doMotor(...linhas[i].split('\t').slice(2, 4)));
    assert.deepEqual(r[regras].analisar, esperado, regras);
    assert.deepEqual(r[regras].validar, esperado.map((e) => e.veredito === 'valida'), regras);
    casos.forEach(([uf, n], i) => {
      const f = spawnSync(VALIDAR_IE, ['--regras', regras, '--formata', '--', uf, n], { encoding: 'utf8' });
      assert.equal(r[regras].formatar[i], f.status === 0 ? f.stdout.trimEnd() : '', `--formata ${uf} ${n}`);
    });
    const gerados = 'AC AL AP AM BA CE DF ES GO MA MT MS MG PA PB PR PE PI RJ RN RS RO RR SC SP SE TO'.split(' ')
      .map((uf) => spawnSync(VALIDAR_IE, ['--regras', regras, '--gera', uf, '--semente', '7'], { encoding: 'utf8' }).stdout.trimEnd());
    assert.deepEqual(r[regras].gerar, gerados, regras);
  }
});
