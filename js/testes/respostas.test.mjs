// The table every face answers (tests/respostas/casos.tsv) through the
// installed package: the core's analisar and validar, and validador-ie/lote's
// conferirLote, Tabela, validarLinhas and validarMuitos, each against the
// table's verdict and reason.
import assert from 'node:assert/strict';
import { join } from 'node:path';
import { pathToFileURL } from 'node:url';
import { after, before, test } from 'node:test';

import { lerRespostas } from '../../tests/respostas/respostas.mjs';
import { projeto } from './instalar.mjs';

const LINHAS = lerRespostas();
const DE = (regras) => LINHAS.filter((r) => r.regras === regras);

let p, V;
before(async () => {
  p = projeto('respostas');
  const pacote = join(p.dir, 'node_modules/validador-ie');
  V = { ...(await import(pathToFileURL(join(pacote, 'index.mjs')).href)), ...(await import(pathToFileURL(join(pacote, 'lote.mjs')).href)) };
  await V.iniciar();
});
after(() => p?.fim());

test('analisar e validar dão o veredito e o motivo da tabela', () => {
  for (const r of LINHAS) {
    const { regras } = r;
    assert.deepEqual(V.analisar(r.ie, r.uf, { regras }), { veredito: r.veredito, motivo: r.motivo }, r.nome);
    assert.equal(V.validar(r.ie, r.uf, { regras }), r.veredito === 'valida', r.nome);
    if (regras === 'vigentes') {  // the default
      assert.deepEqual(V.analisar(r.ie, r.uf), { veredito: r.veredito, motivo: r.motivo }, r.nome);
      assert.equal(V.validar(r.ie, r.uf), r.veredito === 'valida', r.nome);
    }
  }
});

test('conferirLote: cada registro volta com o veredito e o motivo da tabela, byte a byte, e as contagens', () => {
  for (const regras of ['vigentes', 'classicas']) {
    const linhas = DE(regras);
    const { saida, contagem } = V.conferirLote(linhas.map((r) => `${r.uf}\t${r.ie}\n`).join(''), { explica: true, regras });
    assert.deepEqual(saida.split('\n').slice(0, -1), linhas.map((r) => `${r.uf}\t${r.ie}\t${r.veredito}\t${r.motivo}`), regras);
    const contar = (v) => linhas.filter((r) => r.veredito === v).length;
    assert.deepEqual(contagem, { valida: contar('valida'), invalida: contar('invalida'), erro: contar('erro'),
      isento: contar('isento'), vazia: contar('vazia'), emBranco: 0 }, regras);
  }
});

test('Tabela: cada linha ganha o veredito e o motivo da tabela', () => {
  for (const regras of ['vigentes', 'classicas']) {
    const linhas = DE(regras);
    const tabela = new V.Tabela({ explica: true, regras });
    try {
      assert.deepEqual(tabela.colunas([linhas[0].uf, linhas[0].ie]), { cabecalho: false, uf: 0, ie: 1 });
      for (const r of linhas) assert.deepEqual(tabela.julgar([r.uf, r.ie]), [r.veredito, r.motivo], r.nome);
    } finally {
      tabela.fim();
    }
  }
});

test('validarLinhas e validarMuitos: 1 onde a tabela diz valida, 0 em todo o resto', () => {
  for (const regras of ['vigentes', 'classicas']) {
    const linhas = DE(regras);
    const esperado = linhas.map((r) => (r.veredito === 'valida' ? 1 : 0));
    const texto = linhas.map((r) => `${r.uf}\t${r.ie}\n`).join('');
    assert.deepEqual(Array.from(V.validarLinhas(texto, { regras })), esperado, regras);
    assert.deepEqual(Array.from(V.validarLinhas(new TextEncoder().encode(texto), { regras })), esperado, regras);
    assert.deepEqual(Array.from(V.validarMuitos(linhas.map((r) => r.ie), linhas.map((r) => r.uf), { regras })), esperado, regras);
    // One state for all: the numbers alone.
    for (const uf of new Set(linhas.map((r) => r.uf))) {
      const deste = linhas.filter((r) => r.uf === uf);
      const bits = deste.map((r) => (r.veredito === 'valida' ? 1 : 0));
      assert.deepEqual(Array.from(V.validarMuitos(deste.map((r) => r.ie), uf, { regras })), bits, `${regras} «${uf}»`);
      assert.deepEqual(Array.from(V.validarLinhas(deste.map((r) => `${r.ie}\n`).join(''), { uf, regras })), bits, `${regras} «${uf}»`);
    }
  }
});
