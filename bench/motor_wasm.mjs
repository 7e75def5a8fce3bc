// The engine alone in WebAssembly, as the npm package loads it: the numbers
// of a batch file (bench/gerar_lote) written once into the module's memory,
// then judged by one call of cj_validar_lista (validarMuitos' own call), best
// of RODADAS rounds, in the rules in force and the classic rules. No
// JavaScript runs per number: what it measures is the engine's cost.
//   node bench/motor_wasm.mjs LOTE.tsv build/web/js/ckie_js.wasm   (RODADAS=n, default 15)
import { readFileSync } from 'node:fs';

const [arquivo, modulo] = process.argv.slice(2);
const RODADAS = Number(process.env.RODADAS ?? 15);
let m8;
const { instance } = await WebAssembly.instantiate(readFileSync(modulo), {
  env: { emscripten_notify_memory_growth: () => { m8 = new Uint8Array(x.memory.buffer); } },
  wasi_snapshot_preview1: { proc_exit: () => { throw new Error('proc_exit'); }, fd_write: () => 0, fd_close: () => 0, fd_seek: () => 0 },
});
const x = instance.exports;
x._initialize();

const ESTADOS = 'AC AL AP AM BA CE DF ES GO MA MT MS MG PA PB PR PE PI RJ RN RS RO RR SC SP SE TO'.split(' ');
const ufs = [], ies = [];
for (const l of readFileSync(arquivo, 'utf8').split('\n')) {
  if (!l) continue;
  const [uf, ie] = l.replace(/\r$/, '').split('\t');
  ufs.push(ESTADOS.indexOf(uf) >>> 0 & 255);
  ies.push(Buffer.from(ie, 'utf8'));
}
const n = ies.length, total = ies.reduce((t, b) => t + b.length, 0);
const area = x.cj_area(6 * n + total + 64);
m8 = new Uint8Array(x.memory.buffer);
const fins = (area + 3) & ~3, estados = fins + 4 * n, saida = estados + n, dados = saida + n;
const f = new Uint32Array(x.memory.buffer, fins, n);
let p = dados;
for (let i = 0; i < n; ++i) {
  m8.set(ies[i], p);
  p += ies[i].length;
  f[i] = p - dados;
  m8[estados + i] = ufs[i];
}

for (const [nome, r] of [['in force', 1], ['classic', 0]]) {
  let ms = Infinity;
  for (let k = 0; k < RODADAS; ++k) {
    const t = process.hrtime.bigint();
    x.cj_validar_lista(dados, fins, estados, n, r, saida, 0);
    ms = Math.min(ms, Number(process.hrtime.bigint() - t) / 1e6);
  }
  let validos = 0;
  for (let i = 0; i < n; ++i) validos += m8[saida + i];
  console.log(`engine in WebAssembly, rules ${nome}: ${(ms * 1e6 / n).toFixed(1)} ns a number (${ms.toFixed(1)} ms for ${n}, ${validos} valid)`);
}
