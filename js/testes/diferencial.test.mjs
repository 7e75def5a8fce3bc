// The package's engine in JavaScript against the C++ engine
// (tests/js/motor_nativo), in both rule sets, answer for answer: every
// string of the engine's own tests (tests/engine: their tables' states and
// numbers, as they stand and against every state) and of the consumers'
// table; the states as people write them; numbers generated from many
// seeds; and CASOS numbers (10 million unless told) of a mixed workload:
// valid numbers, near misses with one digit changed, one short or long,
// random strings, separators, the exempt word, empty cells, long strings,
// the states by code, name, IBGE number or unknown. Verdicts (validar's and
// analisar's), reasons, formatar, detectar, the masks and gerar compared.
//   SEMENTE=n CASOS=n node --test diferencial.test.mjs   replays one run
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { readFileSync, readdirSync } from 'node:fs';
import { join, resolve } from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';
import { after, before, test } from 'node:test';

import { WEB } from './instalar.mjs';

const raiz = fileURLToPath(new URL('../..', import.meta.url));
const NATIVO = resolve(raiz, process.env.MOTOR_NATIVO ?? 'build/release/tests/motor_nativo');
const V = await import(pathToFileURL(join(WEB, 'npm/index.mjs')).href);

const semente = Number(process.env.SEMENTE ?? Math.floor(Math.random() * 2 ** 31));
const CASOS = Number(process.env.CASOS ?? 10_000_000);
console.log(`SEMENTE=${semente} CASOS=${CASOS}`);

// xorshift128+, in 32-bit halves: quick, and replayable from the seed.
let s0 = semente >>> 0 || 1, s1 = 0x9e3779b9, s2 = 0x243f6a88, s3 = 0xb7e15162;
function sortear32() {
  const t = s0 ^ (s0 << 11);
  s0 = s1; s1 = s2; s2 = s3;
  s3 = (s3 ^ (s3 >>> 19) ^ t ^ (t >>> 8)) >>> 0;
  return s3;
}
for (let i = 0; i < 16; ++i) sortear32();
const ate = (n) => Math.floor((sortear32() / 2 ** 32) * n);
const um = (xs) => xs[ate(xs.length)];

const ESTADOS = V.estados();
const REGRAS = ['classicas', 'vigentes'];
const CAMPO = '\x1f', FIM = '\x1e';

// ---- The native engine, fed in pieces ------------------------------------------

let nativo, pendente = null, recebido = [], fins = 0;
before(() => {
  nativo = spawn(NATIVO, [], { stdio: ['pipe', 'pipe', 'inherit'] });
  nativo.stdout.on('data', (b) => {
    recebido.push(b);
    for (let i = b.indexOf(0x1e); i >= 0; i = b.indexOf(0x1e, i + 1)) ++fins;
    if (pendente && fins >= pendente.quantos) {
      const p = pendente;
      pendente = null;
      const tudo = Buffer.concat(recebido);
      recebido = [];
      fins = 0;
      p.ok(tudo.toString('utf8'));
    }
  });
});
after(() => nativo?.stdin.end());

// Sends the requests (each [op, ...arguments]); a promise of the answers' text.
function pedir(pedidos) {
  const texto = pedidos.map((p) => p.join(CAMPO) + FIM).join('') + `.${FIM}`;
  const resposta = new Promise((ok) => { pendente = { quantos: pedidos.length, ok }; });
  nativo.stdin.write(texto);
  return resposta;
}

// What the JavaScript engine answers to a request, as motor_nativo writes it.
function responder([op, a, b]) {
  const r = [];
  for (const regras of REGRAS) {
    const o = { regras };
    switch (op) {
      case 'v': {
        const { veredito, motivo } = V.analisar(b, a, o);
        r.push(V.validar(b, a, o) ? '1' : '0', veredito, motivo);
        break;
      }
      case 'z': {
        const { veredito, motivo } = V.analisar(b, a, { regras, completarZeros: true });
        r.push(veredito, motivo);
        break;
      }
      case 'f': r.push(V.formatar(b, a, o)); break;
      case 'd': r.push(V.detectar(a, o).reduce((t, uf) => t + 2 ** ESTADOS.indexOf(uf), 0)); break;
      case 'e':
        if (regras === 'classicas') r.push(ESTADOS.indexOf(V.lerEstado(a)), V.mascara(a), V.zeros(a));
        r.push(V.mascaras(a, o).join(' '));
        break;
      case 'g': r.push(V.gerar(a, { regras, semente: BigInt(b) })); break;
      default: throw new Error(op);
    }
  }
  return r.join(CAMPO) + FIM;
}

const legivel = (p) => JSON.stringify(p.join(' | '));

// Both engines on `pedidos`, in pieces: the first request they differ on, if any.
async function conferir(pedidos, tamanho = 20000) {
  let proxima = pedir(pedidos.slice(0, tamanho));
  for (let de = 0; de < pedidos.length; de += tamanho) {
    const parte = pedidos.slice(de, de + tamanho);
    const esperado = parte.map(responder).join('');  // while the native engine works on the same piece
    const deles = await proxima;
    proxima = de + tamanho < pedidos.length ? pedir(pedidos.slice(de + tamanho, de + 2 * tamanho)) : null;
    if (deles !== esperado) {
      await proxima;  // the next piece's answers, so that no later test reads them
      const a = deles.split(FIM), b = esperado.split(FIM);
      const i = a.findIndex((x, k) => x !== b[k]);
      assert.fail(`${legivel(parte[i])}\n  C++:        ${legivel(a[i].split(CAMPO))}\n  JavaScript: ${legivel(b[i].split(CAMPO))}`);
    }
  }
}

// ---- What both are asked --------------------------------------------------------

const NOMES = ['Acre', 'Alagoas', 'Amapá', 'Amazonas', 'Bahia', 'Ceará', 'Distrito Federal', 'Espírito Santo', 'Goiás',
  'Maranhão', 'Mato Grosso', 'Mato Grosso do Sul', 'Minas Gerais', 'Pará', 'Paraíba', 'Paraná', 'Pernambuco', 'Piauí',
  'Rio de Janeiro', 'Rio Grande do Norte', 'Rio Grande do Sul', 'Rondônia', 'Roraima', 'Santa Catarina', 'São Paulo',
  'Sergipe', 'Tocantins'];
const IBGE = [12, 27, 16, 13, 29, 23, 53, 32, 52, 21, 51, 50, 31, 15, 25, 41, 26, 22, 33, 24, 43, 11, 14, 42, 35, 28, 17];
function caixa(t) {
  let r = '';
  for (let i = 0, bits = sortear32(); i < t.length; ++i, bits >>>= 1) r += bits & 1 ? t[i].toUpperCase() : t[i].toLowerCase();
  return r;
}
const semAcento = (t) => t.normalize('NFD').replace(/[\u0300-\u036f]/g, '');
const ESTRANHOS = ['', ' ', 'XX', 'S', 'SPX', 'S P X', 'ção', '😀', '\ud800', 'São Paul', 'Sao  Paulo', 'para', 'PARA', 'Pará ',
  '3 5', '035', '35.', '00', '99', '1', 'Rio Grande', 'Mato-Grosso', 'MatoGrossoDoSul', 'S.P.X', '.SP', 'S\u00a0P', '\u00a0sp\u00a0',
  'Rio Grande do Norte e mais letras que cabem', 'Á'.repeat(50), 'x'.repeat(45), 'ab\ud83d\ude00'.repeat(20)];

// A state as it may be written: mostly its code, sometimes otherwise, now and then none.
function estadoEscrito(e) {
  const k = ate(100);
  if (k < 70) return caixa(ESTADOS[e]);
  if (k < 76) return caixa(ate(2) ? NOMES[e] : semAcento(NOMES[e]));
  if (k < 81) return String(IBGE[e]);
  if (k < 88) return um([`${ESTADOS[e][0]}.${ESTADOS[e][1]}.`, `${ESTADOS[e][0]} ${ESTADOS[e][1]}`, ` ${ESTADOS[e]} `,
    `\u00a0${ESTADOS[e]}`, `${ESTADOS[e]}\t`, ` ${NOMES[e]}\u00a0`, `${caixa(ESTADOS[e][0])}.${ESTADOS[e][1]}`]);
  return um(ESTRANHOS);
}

const LIXO = [...'0123456789', ...'0123456789', ...'.-/ ', '\t', 'P', 'p', 'a', 'Z', 'x', ':', '&', ';', ',', '_', 'ç', '٣', '１',
  '😀', '\u00a0', '\ud800', '\udc00', '\u2013', '\r', '\n', '\0'];
const ESPECIAIS = ['ISENTO', 'isenta', ' Isento. ', 'ISENTO...', 'ISENTOS', 'ISENT', 'NULL', 'null', ' \\N ', '', '   ', '\t',
  '\u00a0', '-', '...', 'P', 'p-', 'Isento 1', '0', '00', '\u00a0\u00a0NULL'];
const aleatorio = (n) => Array.from({ length: n }, () => um(LIXO)).join('');
const digitos = (n) => Array.from({ length: n }, () => ate(10)).join('');

// A number for state `e`: valid (of either rule set), with separators or
// without, one digit changed, dropped or added, another state's, random, special.
function numeroPara(e, validos) {
  const v = um(validos[ate(2)][e]);
  const k = ate(100);
  if (k < 25) return ate(3) ? v : v.replace(/[^0-9Pp]/g, '');
  if (k < 45) {
    const i = ate(v.length);
    return /[0-9]/.test(v[i]) ? v.slice(0, i) + ((+v[i] + 1 + ate(9)) % 10) + v.slice(i + 1) : v;
  }
  if (k < 52) {
    const i = ate(v.length);
    return ate(2) ? v.slice(0, i) + v.slice(i + 1) : v.slice(0, i) + ate(10) + v.slice(i);
  }
  if (k < 57) return v.replace(/[^0-9]/g, '').replace(/^0+/, '');  // the zeros a spreadsheet drops
  if (k < 62) return um(validos[ate(2)][ate(27)]);
  if (k < 67) return um([' ', '\t', '\u00a0', '  ', "'", '="']) + v + um(['', ' ', '\t', '"']);
  if (k < 85) return aleatorio(ate(20));
  if (k < 92) return digitos(1 + ate(16));
  if (k < 97) return um(ESPECIAIS);
  return ate(2) ? digitos(15 + ate(90)) : aleatorio(60 + ate(40));
}

// Every string literal of the engine's tests and the consumers' table: C++'s escapes read as bytes, then as UTF-8.
function literais() {
  const pasta = join(raiz, 'tests/engine');
  const fontes = readdirSync(pasta).filter((f) => f.endsWith('.cpp')).map((f) => readFileSync(join(pasta, f), 'utf8'));
  const lidos = [];
  const byte = (c) => Buffer.from(c, 'utf8');
  for (const fonte of fontes) {
    for (const m of fonte.matchAll(/(?<![uUL8R])"((?:[^"\\\n]|\\.)*)"/g)) {
      const partes = [];
      for (let i = 0; i < m[1].length; ++i) {
        const c = m[1][i];
        if (c !== '\\') { partes.push(byte(c)); continue; }
        const d = m[1][++i];
        const hex = /^x([0-9a-fA-F]+)/.exec(m[1].slice(i)), oct = /^[0-7]{1,3}/.exec(m[1].slice(i));
        if (hex) { partes.push(Buffer.from([parseInt(hex[1], 16) & 255])); i += hex[0].length - 1; }
        else if (oct) { partes.push(Buffer.from([parseInt(oct[0], 8) & 255])); i += oct[0].length - 1; }
        else partes.push(byte({ n: '\n', t: '\t', r: '\r' }[d] ?? d));
      }
      lidos.push(new TextDecoder().decode(Buffer.concat(partes)));
    }
  }
  const consumidores = readFileSync(join(raiz, 'tests/consumidor/casos.tsv'), 'utf8').split('\n').filter((l) => l && !l.startsWith('#'));
  const pares = consumidores.map((l) => l.split('\t').slice(1, 3));
  return { literais: [...new Set(lidos)].filter((t) => !/[\x1e\x1f]/.test(t)), pares };
}

// ---- The tests ----------------------------------------------------------------------

let validos;  // of each rule set and state, from gerar of both engines

test('os estados como as pessoas os escrevem: Ler_Estado, a máscara, os zeros, as máscaras das formas', async () => {
  const escritos = new Set(ESTRANHOS);
  ESTADOS.forEach((uf, e) => {
    for (const t of [uf, uf.toLowerCase(), caixa(uf), NOMES[e], semAcento(NOMES[e]), NOMES[e].toUpperCase(), String(IBGE[e]),
      ` ${IBGE[e]} `, `${uf[0]}.${uf[1]}.`, `${uf[0]} ${uf[1]}`, `\u00a0${uf}\u00a0`, `${uf}.`, `${uf}X`]) escritos.add(t);
  });
  for (let k = 0; k < 100; ++k) escritos.add(String(k).padStart(2, '0'));
  for (let k = 0; k < 3000; ++k) escritos.add(ate(2) ? aleatorio(ate(6)) : estadoEscrito(ate(27)));
  await conferir([...escritos].map((t) => ['e', t]));
});

test('gerar: o mesmo número de cada semente, em cada estado e nas duas regras', async () => {
  const sementes = ['0', '1', '42', String(2n ** 53n), String(2n ** 63n), String(2n ** 64n - 1n)];
  for (let k = 0; k < 150; ++k) sementes.push(String((BigInt(sortear32()) << 32n) | BigInt(sortear32())));
  const pedidos = [];
  for (const uf of [...ESTADOS, 'sp', 'São Paulo', '26', 'XX']) for (const s of sementes) pedidos.push(['g', uf, s]);
  await conferir(pedidos, 2000);
  validos = REGRAS.map((regras) => ESTADOS.map((uf) => sementes.map((s) => V.gerar(uf, { regras, semente: BigInt(s) }))));
});

test('cada texto dos testes do motor, com o seu estado e com cada um dos 27', async () => {
  const { literais: l, pares } = literais();
  assert.ok(l.length > 500 && pares.length > 20, `${l.length} literals, ${pares.length} pairs`);
  const pedidos = [];
  const par = (uf, ie) => pedidos.push(['v', uf, ie], ['z', uf, ie], ['f', uf, ie]);
  for (const [uf, ie] of pares) par(uf, ie);
  // Each literal as a number of every state, as a state for a few numbers, and beside the next one (a table's row).
  l.forEach((t, i) => {
    for (const uf of ESTADOS) par(uf, t);
    for (const ie of ['0100482300112', '790.443.516.292', 'ISENTO', '']) par(t, ie);
    if (i + 1 < l.length) par(t, l[i + 1]);
    pedidos.push(['d', t], ['e', t]);
  });
  await conferir(pedidos);
});

test(`${CASOS} números da carga mista, nas duas regras`, { timeout: 30 * 60_000 }, async () => {
  const pedidos = [];
  const peca = 200_000;
  for (let feitos = 0; feitos < CASOS; feitos += peca) {
    pedidos.length = 0;
    for (let i = feitos; i < Math.min(CASOS, feitos + peca); ++i) {
      const e = ate(27), uf = estadoEscrito(e), ie = numeroPara(e, validos);
      pedidos.push(['v', uf, ie]);
      if ((i & 15) === 3) pedidos.push(['z', uf, ie]);
      if ((i & 15) === 7) pedidos.push(['f', uf, ie]);
      if ((i & 63) === 11) pedidos.push(['d', ie]);
    }
    await conferir(pedidos);
  }
});
