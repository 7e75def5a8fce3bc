// The npm package validador-ie in node against a pure-JavaScript peer,
// brazilian-utils' isValidIE, on the mixed workload of the native benchmarks
// (bench/gerar_lote: every state, valid, near-miss and random numbers, half
// with separators), in one run: the core's validar and analisar one by one,
// and validador-ie/lote's validarMuitos over the whole list, validarLinhas
// over the file, in one thread and in every core's, and conferirLote.
//   bench/js.sh [LINHAS]            (default 1000000)
//   node bench/js.mjs LOTE.tsv PACOTE/ PAR/brazilian-utils.js
import { readFileSync } from 'node:fs';
import { availableParallelism } from 'node:os';
import { join } from 'node:path';
import { pathToFileURL } from 'node:url';

const [arquivo, pacote, par] = process.argv.slice(2);
const V = await import(pathToFileURL(join(pacote, 'index.mjs')).href);
const L = await import(pathToFileURL(join(pacote, 'lote.mjs')).href);
const P = await import(par);
await L.iniciar();

const bytes = readFileSync(arquivo);
const ufs = [], ies = [];
for (const l of bytes.toString('utf8').split('\n')) {
  if (!l) continue;
  const [uf, ie] = l.replace(/\r$/, '').split(/[\t;,]/);
  ufs.push(uf);
  ies.push(ie);
}
const n = ies.length;
const RODADAS = 7;

// Each call's best of RODADAS rounds, the calls taking turns in each round
// so that the shared machine's load falls on them alike. Each answers how
// many numbers it took as valid, the same in every round.
function medir(chamadas) {
  const r = chamadas.map(([nome]) => ({ nome, ms: Infinity, validos: -1 }));
  for (let k = 0; k < RODADAS; ++k) {
    chamadas.forEach(([nome, f], i) => {
      const t = process.hrtime.bigint();
      const v = f();
      const ms = Number(process.hrtime.bigint() - t) / 1e6;
      if (r[i].validos >= 0 && v !== r[i].validos) throw new Error(`${nome}: ${v} valid, then ${r[i].validos}`);
      r[i].validos = v;
      r[i].ms = Math.min(r[i].ms, ms);
    });
  }
  return r;
}

const isValidIE = P.isValidIE ?? P.default?.isValidIE;
function soma(u) {
  let v = 0;
  for (let i = 0; i < u.length; ++i) v += u[i];
  return v;
}
const fios = Math.min(availableParallelism(), 16);  // the package's default
const resultados = medir([
  ['brazilian-utils isValidIE(uf, ie)', () => {
    let v = 0;
    for (let i = 0; i < n; ++i) v += isValidIE(ufs[i], ies[i]) ? 1 : 0;
    return v;
  }],
  ["validar(ie, uf)", () => {
    let v = 0;
    for (let i = 0; i < n; ++i) v += V.validar(ies[i], ufs[i]) ? 1 : 0;
    return v;
  }],
  ["validar(ie, uf, { regras: 'classicas' })", () => {
    const o = { regras: 'classicas' };
    let v = 0;
    for (let i = 0; i < n; ++i) v += V.validar(ies[i], ufs[i], o) ? 1 : 0;
    return v;
  }],
  ['analisar(ie, uf)', () => {
    let v = 0;
    for (let i = 0; i < n; ++i) v += V.analisar(ies[i], ufs[i]).veredito === 'valida' ? 1 : 0;
    return v;
  }],
  ['validarMuitos(ies, ufs), one thread', () => soma(L.validarMuitos(ies, ufs, { fios: 1 }))],
  [`validarMuitos(ies, ufs), ${fios} threads`, () => soma(L.validarMuitos(ies, ufs))],
  ['validarLinhas(Uint8Array) over the file, one thread', () => soma(L.validarLinhas(bytes, { fios: 1 }))],
  [`validarLinhas(Uint8Array) over the file, ${fios} threads`, () => soma(L.validarLinhas(bytes))],
  ['conferirLote(Uint8Array) over the file', () => L.conferirLote(bytes).contagem.valida],
]);

const par0 = resultados[0].ms;
console.log(`${n} numbers, node ${process.version}, best of ${RODADAS} rounds\n`);
console.log('| Call | Time | Numbers/s | × isValidIE | Taken as valid |\n|---|---|---|---|---|');
for (const r of resultados)
  console.log(`| ${r.nome} | ${r.ms.toFixed(0)} ms | ${(n / r.ms / 1000).toFixed(2)} M | ${(par0 / r.ms).toFixed(1)} | ${r.validos} |`);
