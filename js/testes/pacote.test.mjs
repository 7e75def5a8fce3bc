// The package as installed from its tarball, against the native validar-ie:
// every function, every state, both rule sets, on a randomised set of
// numbers, once imported as an ES module and once required as CommonJS.
//   SEMENTE=n node --test pacote.test.mjs   replays one set
import assert from 'node:assert/strict';
import { execFileSync, spawnSync } from 'node:child_process';
import { readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, test } from 'node:test';

import { VALIDAR_IE, daChecagem, doMotor, projeto } from './instalar.mjs';

const semente = Number(process.env.SEMENTE ?? Math.floor(Math.random() * 2 ** 31));
console.log(`SEMENTE=${semente}`);

// mulberry32, so that a failing set can be replayed.
let s = semente;
const sortear = () => {
  s = (s + 0x6d2b79f5) | 0;
  let t = Math.imul(s ^ (s >>> 15), 1 | s);
  t = (t + Math.imul(t ^ (t >>> 7), 61 | t)) ^ t;
  return ((t ^ (t >>> 14)) >>> 0) / 2 ** 32;
};
const ate = (n) => Math.floor(sortear() * n);
const um = (xs) => xs[ate(xs.length)];

const ESTADOS = 'AC AL AP AM BA CE DF ES GO MA MT MS MG PA PB PR PE PI RJ RN RS RO RR SC SP SE TO'.split(' ');
const NOMES = ['Acre', 'Alagoas', 'Amapá', 'Amazonas', 'Bahia', 'Ceará', 'Distrito Federal', 'Espírito Santo', 'Goiás',
  'Maranhão', 'Mato Grosso', 'MATO GROSSO DO SUL', 'Minas Gerais', 'Pará', 'Paraíba', 'Paraná', 'pernambuco', 'Piauí',
  'Rio de Janeiro', 'Rio Grande do Norte', 'Rio Grande do Sul', 'Rondonia', 'Roraima', 'Santa Catarina', 'São Paulo',
  'Sergipe', 'Tocantins'];
const IBGE = [12, 27, 16, 13, 29, 23, 53, 32, 52, 21, 51, 50, 31, 15, 25, 41, 26, 22, 33, 24, 43, 11, 14, 42, 35, 28, 17];
const REGRAS = ['vigentes', 'classicas'];
const nativo = (...a) => spawnSync(VALIDAR_IE, a, { encoding: 'utf8', maxBuffer: 1 << 28 });

// Valid numbers of each state under each rule set, each also with a digit
// changed, one digit short or long, bare of separators; random digits;
// letters, other scripts' digits and emoji; codes in lower case or unknown.
function casos() {
  const lista = [];
  const lixo = [...'0123456789.-/ Pp', 'a', 'ç', '٣', '１', '😀'];
  for (const regras of REGRAS) {
    for (const uf of ESTADOS) {
      const validos = nativo('--regras', regras, '--gera', uf, '25', '--semente', String(semente)).stdout.trimEnd().split('\n');
      for (const n of validos) {
        const i = n.search(/[0-9]/) + ate(4);
        const outro = n.slice(0, i) + String((+n[i] + 1 + ate(9)) % 10) + n.slice(i + 1);
        lista.push([uf, n], [uf, n.replace(/[^0-9P]/g, '')], [uf, /[0-9]/.test(n[i]) ? outro : n]);
        lista.push([uf, n.slice(0, -1)], [uf, n + ate(10)], [uf.toLowerCase(), n]);
      }
      lista.push([uf, um(['-', 'abc', '..//', 'ç', '😀'])]);  // no digit at all
      // The state as people write it: padded, dotted, by name, by IBGE number.
      const escrito = um([` ${uf}`, `${uf[0]}.${uf[1]}.`, `${uf.toLowerCase()} `, NOMES[ESTADOS.indexOf(uf)], String(IBGE[ESTADOS.indexOf(uf)])]);
      lista.push([escrito, validos[0]], [escrito, validos[1].slice(1)]);
      for (let k = 0; k < 25; ++k) {
        lista.push([uf, String(1 + ate(9)) + Array.from({ length: ate(16) }, () => ate(10)).join('')]);
        lista.push([um([uf, 'XX', 'pe', 'Sp', 'R']), `${ate(10)}${Array.from({ length: ate(18) }, () => um(lixo)).join('')}${ate(10)}`]);
      }
    }
  }
  return lista.map(([uf, n]) => [uf, n.trim()]).filter(([, n]) => n.toUpperCase() !== 'ISENTO');
}

// What the installed package answers, the same code as ES module and as
// CommonJS: every function of both entry points over the cases in CASOS.json.
const CORPO = `
const { casos, semente } = JSON.parse(readFileSync('CASOS.json', 'utf8'));
await V.iniciar();
const REGRAS = ['vigentes', 'classicas'];
const FIOS = process.getBuiltinModule ? 3 : 1;  // a node before 20.16 (18) has one thread only
const r = { estados: V.estados(), mascara: {}, zeros: {}, gerar: {}, por: {}, lote: {}, uf: {} };
for (const uf of [...r.estados, 'XX', 'pe']) {
  r.mascara[uf] = V.mascara(uf);
  r.zeros[uf] = V.zeros(uf);
}
const texto = casos.map(([uf, n]) => uf + '\\t' + n + '\\n').join('');
const bytes = new TextEncoder().encode(texto);
for (const regras of REGRAS) {
  const o = { regras };
  const p = r.por[regras] = {
    analisar: casos.map(([uf, n]) => V.analisar(n, uf, o)),
    validar: casos.map(([uf, n]) => V.validar(n, uf, o)),
    muitos: Array.from(V.validarMuitos(casos.map((c) => c[1]), casos.map((c) => c[0]), o)),
    formatar: casos.map(([uf, n]) => V.formatar(n, uf, o)),
    detectar: casos.map(([, n]) => V.detectar(n, o).join(' ')),
    linhas: Array.from(V.validarLinhas(texto, { regras, fios: 1 })),
  };
  // The state of all lines given apart, as the lines would give it.
  for (const uf of [' SP', 'sp', 'S.P.', 'São Paulo', '35', 'XX']) {
    const numeros = casos.map(([, n]) => n);
    r.uf[regras + uf] = Array.from(V.validarLinhas(numeros.join('\\n'), { regras, uf })).join('') ===
      Array.from(V.validarLinhas(numeros.map((n) => uf + ';' + n).join('\\n'), { regras })).join('') &&
      Array.from(V.validarLinhas(numeros.join('\\n'), { regras, uf })).join('') === numeros.map((n) => +V.validar(n, uf, o)).join('');
  }
  // Thrice the set, large enough to be shared among threads, once each way of writing it.
  const tres = p.linhas.join('').repeat(3), tresCasos = [...casos, ...casos, ...casos];
  p.emFios = [texto.repeat(3), new TextEncoder().encode(texto.repeat(3))]
    .every((t) => Array.from(V.validarLinhas(t, { regras, fios: FIOS })).join('') === tres) &&
    Array.from(V.validarMuitos(tresCasos.map((c) => c[1]), tresCasos.map((c) => c[0]), { regras, fios: FIOS })).join('') === tres;
  for (const uf of r.estados) r.gerar[regras + uf] = V.gerar(uf, { regras, semente: semente + uf.charCodeAt(0) });
  for (const explica of [false, true]) {
    const ol = { regras, explica };
    const doTexto = V.conferirLote(texto, ol);
    const doBuffer = V.conferirLote(bytes, ol);
    // A stream of pieces of odd sizes: records split between them are the reader's to join.
    const pedacos = [];
    for (let a = 0, k = 1; a < bytes.length; a += k, k = (k * 7919 + 13) % 5000 + 1) pedacos.push(bytes.subarray(a, a + k));
    const doFluxo = await V.conferirLote(new ReadableStream({ pull(c) { pedacos.length ? c.enqueue(pedacos.shift()) : c.close(); } }), ol);
    r.lote[regras + explica] = {
      texto: doTexto.saida, contagem: doTexto.contagem,
      buffer: new TextDecoder().decode(doBuffer.saida) === doTexto.saida,
      fluxo: new TextDecoder().decode(doFluxo.saida) === doTexto.saida,
    };
  }
}
// Chosen columns and separator, a header, quotes.
const colunas = 'Obs;IE;Estado\\n' + casos.slice(0, 300).map(([uf, n], i) => (i % 7 ? 'x' : '"a;b"') + ';' + n + ';' + uf + '\\n').join('');
writeFileSync('colunas.csv', colunas);
r.colunas = V.conferirLote(colunas, { uf: 3, ie: 'IE', separador: ';', explica: true }).saida;
writeFileSync('RESPOSTAS.json', JSON.stringify(r));
`;

let lista, p;
const respostas = {};
before(() => {
  lista = casos();
  p = projeto('pacote');
  writeFileSync(join(p.dir, 'CASOS.json'), JSON.stringify({ casos: lista, semente }));
  writeFileSync(join(p.dir, 'casos.tsv'), lista.map(([uf, n]) => `${uf}\t${n}\n`).join(''));
  writeFileSync(join(p.dir, 'usa.mjs'), `import * as N from 'validador-ie';\nimport * as L from 'validador-ie/lote';\n` +
    `import { readFileSync, writeFileSync } from 'node:fs';\nconst V = { ...N, ...L };\n${CORPO}`);
  writeFileSync(join(p.dir, 'usa.cjs'), `const V = { ...require('validador-ie'), ...require('validador-ie/lote') };\n` +
    `const { readFileSync, writeFileSync } = require('node:fs');\n(async () => {\n${CORPO}\n})();\n`);
});
after(() => p?.fim());

// Each node at hand: NODES="node /opt/node18/bin/node" runs the package under both.
const NODES = (process.env.NODES ?? 'node').split(' ').filter(Boolean);
for (const [k, node] of NODES.entries()) for (const forma of ['mjs', 'cjs']) {
  test(`como ${forma === 'mjs' ? 'ES module' : 'CommonJS'}${k ? ` em ${node}` : ''}: cada função responde como validar-ie`, () => {
    execFileSync(node, [`usa.${forma}`], { cwd: p.dir, stdio: ['ignore', 'inherit', 'inherit'] });
    const r = JSON.parse(readFileSync(join(p.dir, 'RESPOSTAS.json'), 'utf8'));
    respostas[forma] = r;
    assert.deepEqual(r.estados, ESTADOS);
    for (const uf of Object.keys(r.mascara)) {
      const m = nativo('--regras', 'classicas', '--mascara', uf.toUpperCase());
      assert.equal(r.mascara[uf], m.status === 0 ? m.stdout.trimEnd() : '', uf);
      assert.equal(r.zeros[uf], r.mascara[uf].replace(/[^0-9]/g, ''), uf);
    }
    const vistos = new Set();
    for (const regras of REGRAS) {
      const q = r.por[regras];
      const linhas = nativo('--regras', regras, '--explica', join(p.dir, 'casos.tsv')).stdout.split('\n');
      lista.forEach(([uf, n], i) => {
        const [, , palavra, motivo] = linhas[i].split('\t');
        vistos.add(palavra);
        assert.deepEqual(q.analisar[i], doMotor(palavra, motivo), `${regras} ${uf}\t${n}`);
        assert.equal(q.validar[i], palavra === 'valida', `${regras} ${uf}\t${n}`);
        assert.equal(q.muitos[i], palavra === 'valida' ? 1 : 0, `${regras} ${uf}\t${n}`);
        assert.equal(q.linhas[i], palavra === 'valida' ? 1 : 0, `${regras} ${uf}\t${n}`);
      });
      // One process a call: a sample of the cases.
      for (let k = 0; k < 40; ++k) {
        const i = ate(lista.length), [uf, n] = lista[i];
        assert.deepEqual(q.analisar[i], daChecagem(nativo('--regras', regras, '--explica', '--', uf, n)), `--explica ${uf} ${n}`);
        const f = nativo('--regras', regras, '--formata', '--', uf, n);
        assert.equal(q.formatar[i], f.status === 0 ? f.stdout.trimEnd() : '', `--formata ${uf} ${n}`);
        const d = nativo('--regras', regras, '--detecta', '--', n);
        assert.equal(q.detectar[i], d.stdout.trimEnd().split('\n').join(' '), `--detecta ${n}`);
      }
      assert.ok(q.emFios, 'validarLinhas and validarMuitos in threads answer as in one');
      for (const [k, igual] of Object.entries(r.uf)) if (k.startsWith(regras)) assert.ok(igual, `validarLinhas(…, { uf: ${JSON.stringify(k.slice(regras.length))} })`);
      for (const uf of ESTADOS) {
        const g = nativo('--regras', regras, '--gera', uf, '--semente', String(semente + uf.charCodeAt(0)));
        assert.equal(r.gerar[regras + uf], g.stdout.trimEnd(), `--gera ${uf}`);
      }
      for (const explica of [false, true]) {
        const l = r.lote[regras + explica];
        const args = ['--regras', regras, ...(explica ? ['--explica'] : []), join(p.dir, 'casos.tsv')];
        const n = nativo(...args);
        assert.equal(l.texto, n.stdout);
        assert.ok(l.buffer && l.fluxo, 'Uint8Array and stream give the string\'s bytes');
        const c = l.contagem;
        assert.ok(n.stderr.includes(`${lista.length} linhas: ${c.valida} valida, ${c.invalida} invalida, ${c.erro} erro, ${c.isento} isento`), n.stderr);
        assert.equal(c.valida + c.invalida + c.erro + c.isento + c.vazia + c.emBranco, lista.length);
      }
    }
    assert.deepEqual([...vistos].sort(), ['erro', 'invalida', 'valida']);  // the set reaches every verdict
    assert.equal(r.colunas, nativo('--uf', '3', '--ie', 'IE', '--separador', ';', '--explica', join(p.dir, 'colunas.csv')).stdout);
  });
}

test('ES module e CommonJS dão as mesmas respostas', (t) => {
  if (!respostas.mjs || !respostas.cjs) return t.skip('a run above failed');
  assert.deepEqual(respostas.cjs, respostas.mjs);
});

test('o pacote leva a licença do projeto', () => {
  const instalado = join(p.dir, 'node_modules/validador-ie');
  assert.equal(JSON.parse(readFileSync(join(instalado, 'package.json'), 'utf8')).license, 'MIT');
  assert.equal(readFileSync(join(instalado, 'LICENSE'), 'utf8'), readFileSync(new URL('../../LICENSE', import.meta.url), 'utf8'));
});
