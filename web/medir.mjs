// The web page's speed, beside the native validar-ie in the same run:
// checks per second in the browser (the engine through the page's module,
// and whole checks through the field and the button), spreadsheet rows per
// second (as TSV and as .xlsx), the page's weight, and the time from load to
// the first check.
//   web/medir.sh [LINHAS]     (builds what it needs; LINHAS: 1000000)
import { execFileSync, spawnSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { gzipSync } from 'node:zlib';
import { strToU8, zipSync } from 'fflate';

import { PAGINA, URL_PAGINA, VALIDAR_IE, abrirNavegador, abrirPagina } from './testes/navegador.mjs';

const linhas = Number(process.argv[2] ?? 1_000_000);
const GERAR_LOTE = resolve(VALIDAR_IE, '../../../bench/gerar_lote');
const dir = mkdtempSync(join(tmpdir(), 'validador-ie-medir-'));
const mediana = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];
const milhoes = (n, ms, o) => `${(n / ms / 1000).toFixed(2)} million ${o}/s`;
const resultados = [];
const anotar = (o, v) => { resultados.push([o, v]); console.error(`${o}: ${v}`); };

// The mixed workload of the native benchmarks: every state, valid, near-miss
// and random numbers, some with separators, ";" and "," lines, CRLF.
const arquivo = join(dir, `lote-${linhas}.tsv`);
writeFileSync(arquivo, execFileSync(GERAR_LOTE, [String(linhas)], { maxBuffer: 1 << 30 }));
const pares = readFileSync(arquivo, 'utf8').split('\n', 200_000).map((l) => l.replace(/\r$/, '').split(/[\t;,]/));

// Native: validar-ie over the same file, best of three.
function nativo(args) {
  let melhor = Infinity;
  for (let i = 0; i < 3; ++i) {
    const t = process.hrtime.bigint();
    spawnSync(VALIDAR_IE, args, { stdio: 'ignore' });
    melhor = Math.min(melhor, Number(process.hrtime.bigint() - t) / 1e6);
  }
  return melhor;
}

const pagina = readFileSync(PAGINA);
anotar('page weight', `${pagina.length} bytes, ${gzipSync(pagina, { level: 9 }).length} gzipped`);

const navegador = await abrirNavegador();
try {
  // Load to ready and to the first verdict: a script types a number and
  // submits as soon as the page is ready, with no round trip to the driver.
  const prontos = [], primeiros = [];
  for (let i = 0; i < 15; ++i) {
    const p = await navegador.newPage();
    await p.evaluateOnNewDocument(() => {
      new MutationObserver((_, o) => {
        if (!document.documentElement.dataset.pronto) return;
        o.disconnect();
        const campo = document.getElementById('inscricao');
        for (const c of '0321418-40') campo.dispatchEvent(new InputEvent('beforeinput', { inputType: 'insertText', data: c, cancelable: true }));
        document.getElementById('formulario').requestSubmit();
        window.primeiro = [performance.now(), document.querySelector('#veredito .texto').textContent];
      }).observe(document, { attributes: true, subtree: true, attributeFilter: ['data-pronto'] });
    });
    await p.goto(URL_PAGINA);
    await p.waitForFunction(() => window.primeiro);
    const [ms, texto] = await p.evaluate(() => window.primeiro);
    if (texto !== 'A IE fornecida foi validada.') throw new Error(`first check: ${texto}`);
    prontos.push(Number(await p.evaluate(() => document.documentElement.dataset.pronto)));
    primeiros.push(ms);
    await p.close();
  }
  anotar('load to ready (median of 15)', `${mediana(prontos).toFixed(1)} ms`);
  anotar('load to first verdict (median of 15)', `${mediana(primeiros).toFixed(1)} ms`);

  const p = await abrirPagina(navegador);
  // The engine through the page's own module (the npm package's), on the first 200,000 lines.
  const motor = await p.evaluate((pares) => {
    const M = window.CKIE;
    let melhor = Infinity, valida = 0;
    for (let r = 0; r < 5; ++r) {
      const t = performance.now();
      valida = 0;
      for (const [uf, n] of pares) valida += M.validar(n, uf);
      melhor = Math.min(melhor, performance.now() - t);
    }
    return { ms: melhor, valida };
  }, pares);
  anotar(`browser, CKIE.validar over ${pares.length} numbers`, milhoes(pares.length, motor.ms, 'checks'));
  const parcial = join(dir, 'parcial.tsv');
  writeFileSync(parcial, pares.map((x) => x.join('\t')).join('\n') + '\n');
  anotar(`native validar-ie over the same ${pares.length} lines`, milhoes(pares.length, nativo(['--regras', 'vigentes', parcial]), 'lines'));

  // Whole checks as a person makes them: the number into the field, the
  // form submitted, the verdict shown.
  const ui = await p.evaluate((pares) => {
    const campo = document.getElementById('inscricao'), form = document.getElementById('formulario');
    const t = performance.now();
    let n = 0;
    for (const [uf, numero] of pares) {
      if (uf !== 'PE') continue;
      campo.dispatchEvent(new InputEvent('beforeinput', { inputType: 'insertText', data: numero, cancelable: true }));
      form.requestSubmit();
      campo.dispatchEvent(new KeyboardEvent('keydown', { key: 'Escape' }));
      if (++n === 2000) break;
    }
    return { n, ms: performance.now() - t };
  }, pares);
  anotar(`browser, ${ui.n} checks through the field and the button`, `${Math.round(ui.n / ui.ms * 1000)} checks/s`);

  // The spreadsheet: the file chosen, the worker's time, the page's longest
  // pause meanwhile.
  await p.evaluate(() => {
    window.pausa = 0;
    let antes = performance.now();
    window.relogio = setInterval(() => {
      const agora = performance.now();
      window.pausa = Math.max(window.pausa, agora - antes);
      antes = agora;
    }, 10);
  });
  const inicio = Date.now();
  await (await p.$('#arquivo')).uploadFile(arquivo);
  await p.waitForSelector('#baixar:not([hidden])', { timeout: 120_000 });
  const total = Date.now() - inicio;
  const { ms, pausa } = await p.evaluate(() => ({ ms: Number(document.getElementById('resumo').dataset.ms), pausa: window.pausa }));
  anotar(`browser spreadsheet, ${linhas} lines`, `${milhoes(linhas, ms, 'lines')} in the worker (${(ms / 1000).toFixed(2)} s; ${(total / 1000).toFixed(2)} s choice to link), longest pause of the page ${pausa.toFixed(0)} ms`);
  anotar(`native validar-ie, the same ${linhas} lines`, milhoes(linhas, nativo(['--regras', 'vigentes', arquivo]), 'lines'));

  // The same rows as a workbook: the state a shared string, a number of
  // digits alone stored as a number, any other an inline string.
  const registros = readFileSync(arquivo, 'utf8').split('\n').filter((l) => l).map((l) => l.replace(/\r$/, '').split(/[\t;,]/));
  const ufs = [...new Set(registros.map(([uf]) => uf))];
  const indice = new Map(ufs.map((uf, i) => [uf, i]));
  const xml = (t) => t.replace(/&/g, '&amp;').replace(/</g, '&lt;');
  const corpo = registros.map(([uf = '', n = ''], i) => `<row r="${i + 1}"><c r="A${i + 1}" t="s"><v>${indice.get(uf)}</v></c>` +
    (/^[1-9]\d{0,14}$/.test(n) ? `<c r="B${i + 1}"><v>${n}</v></c>` : `<c r="B${i + 1}" t="inlineStr"><is><t>${xml(n)}</t></is></c>`) + '</row>').join('');
  const M = 'http://schemas.openxmlformats.org/spreadsheetml/2006/main', R = 'http://schemas.openxmlformats.org/officeDocument/2006/relationships';
  const pasta = join(dir, `lote-${linhas}.xlsx`);
  writeFileSync(pasta, zipSync({
    '[Content_Types].xml': strToU8('<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types"><Default Extension="xml" ContentType="application/xml"/></Types>'),
    'xl/workbook.xml': strToU8(`<workbook xmlns="${M}" xmlns:r="${R}"><sheets><sheet name="Lote" sheetId="1" r:id="rId1"/></sheets></workbook>`),
    'xl/_rels/workbook.xml.rels': strToU8(`<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship Id="rId1" Type="${R}/worksheet" Target="worksheets/sheet1.xml"/><Relationship Id="rId2" Type="${R}/sharedStrings" Target="sharedStrings.xml"/></Relationships>`),
    'xl/sharedStrings.xml': strToU8(`<sst xmlns="${M}">${ufs.map((uf) => `<si><t>${xml(uf)}</t></si>`).join('')}</sst>`),
    'xl/worksheets/sheet1.xml': strToU8(`<worksheet xmlns="${M}"><sheetData>${corpo}</sheetData></worksheet>`),
  }, { level: 6 }));
  const q = await abrirPagina(navegador);
  const antesPasta = Date.now();
  await (await q.$('#arquivo')).uploadFile(pasta);
  await q.waitForSelector('#baixar:not([hidden])', { timeout: 600_000 });
  const totalPasta = Date.now() - antesPasta;
  const msPasta = await q.evaluate(() => Number(document.getElementById('resumo').dataset.ms));
  anotar(`browser workbook (.xlsx, ${readFileSync(pasta).length} bytes), ${registros.length} rows`,
    `${milhoes(registros.length, msPasta, 'rows')} in the worker (${(msPasta / 1000).toFixed(2)} s; ${(totalPasta / 1000).toFixed(2)} s choice to link)`);
  await q.close();
  await p.close();
} finally {
  await navegador.close();
  rmSync(dir, { recursive: true, force: true });
}

console.log('| Measure | Result |\n|---|---|');
for (const [o, v] of resultados) console.log(`| ${o} | ${v} |`);
