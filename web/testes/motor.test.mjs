// The page's engines (the npm package validador-ie, as built for the page:
// its core in JavaScript, and validador-ie/lote's batch reader in
// WebAssembly) against the native build, in node: the same verdicts and
// reasons on a randomised set of numbers, the same batch output byte for
// byte, the same masks and detected states.
//   SEMENTE=n node --test testes/motor.test.mjs   replays one set
import assert from 'node:assert/strict';
import { execFileSync, spawnSync } from 'node:child_process';
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { pathToFileURL } from 'node:url';
import { after, before, test } from 'node:test';

import { PAGINA, VALIDAR_IE } from './navegador.mjs';

const M = {
  ...(await import(pathToFileURL(resolve(PAGINA, '../npm/index.mjs')).href)),
  ...(await import(pathToFileURL(resolve(PAGINA, '../npm/lote.mjs')).href)),
};
const semente = Number(process.env.SEMENTE ?? Math.floor(Math.random() * 2 ** 31));
console.log(`SEMENTE=${semente}`);

// A small seeded generator (mulberry32), so that a failing set can be replayed.
function aleatorio(s) {
  return () => {
    s = (s + 0x6d2b79f5) | 0;
    let t = Math.imul(s ^ (s >>> 15), 1 | s);
    t = (t + Math.imul(t ^ (t >>> 7), 61 | t)) ^ t;
    return ((t ^ (t >>> 14)) >>> 0) / 2 ** 32;
  };
}
const sortear = aleatorio(semente);
const ate = (n) => Math.floor(sortear() * n);
const um = (xs) => xs[ate(xs.length)];

const ESTADOS = 'AC AL AP AM BA CE DF ES GO MA MT MS MG PA PB PR PE PI RJ RN RS RO RR SC SP SE TO'.split(' ');
const REGRAS = ['classicas', 'vigentes'];
const nativo = (...args) => execFileSync(VALIDAR_IE, args, { encoding: 'utf8' });

let dir;
before(async () => {
  await M.iniciar();
  dir = mkdtempSync(join(tmpdir(), 'validador-ie-motor-'));
});
after(() => rmSync(dir, { recursive: true, force: true }));

// Valid numbers of every state and rule set, and near misses of them; digit
// strings of any length; texts with separators, letters, other scripts'
// digits; codes in lower case, padded or unknown.
function casos() {
  const lista = [];
  const outros = ['', 'XX', 'pe', ' PE', 'Sp', 'R', 'ACC', 'ção'];
  const lixo = [...'0123456789.-/ Pp', 'a', 'Z', 'ç', '٣', '１', '😀', ';', ','];
  for (const regras of REGRAS) {
    for (const uf of ESTADOS) {
      const validos = nativo('--regras', regras, '--gera', uf, '60', '--semente', String(semente)).trimEnd().split('\n');
      for (const n of validos) {
        const d = [...n];
        const i = ate(d.length);
        lista.push([uf, n], [uf, n.replace(/[^0-9P]/g, '')]);
        lista.push([uf, d.map((c, k) => (k === i && c >= '0' && c <= '9' ? String((+c + 1 + ate(9)) % 10) : c)).join('')]);
        lista.push([uf, n.slice(0, -1)], [uf, n + ate(10)], [uf.toLowerCase(), n], [uf, ` ${n} `.slice(ate(2))]);
      }
      for (let k = 0; k < 60; ++k) {
        lista.push([uf, Array.from({ length: ate(17) }, () => ate(10)).join('')]);
        lista.push([um([uf, uf.toLowerCase(), um(outros)]), Array.from({ length: ate(20) }, () => um(lixo)).join('')]);
      }
    }
  }
  // Two fields, as the batch reads them: nothing that splits or ends a line.
  return lista.filter(([uf, n]) => !/[\t\n\r;,]/.test(uf) && !/[\t\n\r]/.test(n) && n.trim().toUpperCase() !== 'ISENTO');
}

async function lote(M, bytes, explica, vigentes) {
  // Pieces of odd sizes: lines split between pieces are the reader's to join.
  async function* pedacos() {
    for (let a = 0; a < bytes.length;) {
      const n = 1 + ate(4096);
      yield bytes.subarray(a, a + n);
      a += n;
    }
  }
  const r = await M.conferirLote(pedacos(), { explica, regras: vigentes ? 'vigentes' : 'classicas' });
  return Buffer.from(r.saida);
}

for (const regras of REGRAS) {
  test(`veredito e motivo iguais aos de validar-ie (${regras})`, async () => {
    const lista = casos();
    const entrada = join(dir, `casos-${regras}.tsv`);
    const bytes = Buffer.from(lista.map(([uf, n]) => `${uf}\t${n}\n`).join(''));
    writeFileSync(entrada, bytes);
    const saida = spawnSync(VALIDAR_IE, ['--regras', regras, '--explica', entrada], { maxBuffer: 1 << 28 });
    const linhas = saida.stdout.toString().split('\n').slice(0, -1);
    assert.equal(linhas.length, lista.length);
    const vigentes = regras === 'vigentes';
    const vistos = new Set();
    lista.forEach(([uf, n], i) => {
      // Blank fields and blanks around a field are the reader's to judge (it
      // trims them; the engine keeps them): those lines are in the byte-for-byte
      // comparison below.
      if (!uf.trim() || !n.trim() || uf !== uf.trim() || n !== n.trim()) return;
      // A number in scientific notation has the batch's own answer.
      if (/^[+-]?\d+([.,]\d+)?[eE][+-]?\d+$/.test(n)) return;
      const [, , palavra, porque] = linhas[i].split('\t');
      const r = M.analisar(n, uf, { regras });
      vistos.add(palavra);
      assert.deepEqual([r.veredito, r.motivo], [palavra, porque], `${uf}\t${n}`);
      assert.equal(M.validar(n, uf, { regras }), r.veredito === 'valida', `${uf}\t${n}`);
    });
    assert.deepEqual([...vistos].sort(), ['erro', 'invalida', 'valida']);  // the set reaches every verdict

    // The batch reader compiled for the page: byte for byte validar-ie's.
    for (const explica of [false, true]) {
      const args = ['--regras', regras, ...(explica ? ['--explica'] : []), entrada];
      assert.ok((await lote(M, bytes, explica, vigentes)).equals(spawnSync(VALIDAR_IE, args, { maxBuffer: 1 << 28 }).stdout));
    }
  });
}

test('máscaras e estados detectados iguais aos de validar-ie', () => {
  for (const uf of [...ESTADOS, 'XX']) {  // the page upper-cases the code before asking
    const r = spawnSync(VALIDAR_IE, ['--regras', 'classicas', '--mascara', uf], { encoding: 'utf8' });
    assert.equal(M.mascara(uf), r.status === 0 ? r.stdout.trimEnd() : '', uf);
  }
  for (let k = 0; k < 30; ++k) {
    const uf = um(ESTADOS), regras = um(REGRAS);
    const n = nativo('--regras', regras, '--gera', uf, '1', '--semente', String(semente + k)).trimEnd();
    const r = spawnSync(VALIDAR_IE, ['--regras', regras, '--detecta', n], { encoding: 'utf8' });
    assert.equal(M.detectar(n, { regras }).join(' '), r.stdout.trimEnd().split('\n').join(' '), n);
  }
});
