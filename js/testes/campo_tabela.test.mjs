// The masked field's model and a table's rows, from the packed tarball
// installed into a fresh project, against the native validar-ie: numbers it
// generates, typed into a CampoMascarado of its mask, show as it formats
// them; rows judged by a Tabela get the fields validar-ie appends to the same
// rows as a TSV, with the same counts.
//   SEMENTE=n node --test campo_tabela.test.mjs   replays one set
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { pathToFileURL } from 'node:url';
import { after, before, test } from 'node:test';

import { VALIDAR_IE, projeto } from './instalar.mjs';

const semente = Number(process.env.SEMENTE ?? Math.floor(Math.random() * 2 ** 31));
console.log(`SEMENTE=${semente}`);
const ESTADOS = 'AC AL AP AM BA CE DF ES GO MA MT MS MG PA PB PR PE PI RJ RN RS RO RR SC SP SE TO'.split(' ');
const nativo = (...a) => spawnSync(VALIDAR_IE, a, { encoding: 'utf8', maxBuffer: 1 << 26 });
const gerados = (uf, n, regras) => nativo('--regras', regras, '--gera', uf, String(n), '--semente', String(semente)).stdout.trimEnd().split('\n');

let p, V;
before(async () => {
  p = projeto('campo');
  const pacote = join(p.dir, 'node_modules/validador-ie');
  V = { ...(await import(pathToFileURL(join(pacote, 'index.mjs')).href)), ...(await import(pathToFileURL(join(pacote, 'lote.mjs')).href)) };
  await V.iniciar();
});
after(() => p?.fim());

// Types `texto` one character at a time from the start; the caret after each.
function digitar(campo, texto) {
  let cursor = 0;
  const cursores = [];
  for (const c of texto) cursores.push(cursor = campo.digitar(cursor, c));
  return cursores;
}

test('CampoMascarado: os números de validar-ie --gera, digitados com ou sem separadores, aparecem como validar-ie os formata', () => {
  for (const regras of ['classicas', 'vigentes']) {
    for (const uf of ESTADOS) {
      const mascaras = regras === 'vigentes' ? V.mascaras(uf) : [V.mascara(uf)];
      assert.equal(mascaras[0], regras === 'classicas' ? nativo('--regras', 'classicas', '--mascara', uf).stdout.trimEnd() : mascaras[0]);
      for (const numero of gerados(uf, 4, regras)) {
        const simples = numero.replace(/[^0-9P]/g, '');
        // The form whose digits and letter the number has.
        const mascara = mascaras.find((m) => m.replace(/[^0]/g, '').length === simples.replace(/P/, '').length &&
          m.startsWith('P') === simples.startsWith('P'));
        assert.ok(mascara, `${regras} ${uf} ${numero}: ${mascaras}`);
        for (const texto of [simples, numero]) {
          const campo = new V.CampoMascarado(mascara);
          assert.deepEqual([campo.completa, campo.primeiraLacuna], [false, campo.proximaPosicao(0)]);
          const cursores = digitar(campo, texto);
          // Every digit is taken; a separator may be refused where the caret already passed it ("P-").
          assert.ok(cursores.every((c, i) => c >= 0 || !/[0-9]/.test(texto[i])), `${texto}: ${cursores}`);
          assert.deepEqual([campo.exibido, campo.texto, campo.completa, campo.primeiraLacuna, campo.digitos],
            [numero, numero, true, -1, numero.replace(/[^0-9]/g, '')], `${regras} ${uf} ${texto}`);
          assert.equal(campo.proprioLayout(numero), true);
          assert.equal(V.validar(campo.texto, uf, { regras }), true);
          // A digit past the end is refused.
          assert.equal(campo.digitar(mascara.length, '1'), -1);
          campo.fim();
        }
      }
    }
  }
});

test('CampoMascarado: apagar, Backspace, outra máscara, Esc e o uso errado', () => {
  const campo = new V.CampoMascarado('00.0.000.0000000-0');
  assert.deepEqual(digitar(campo, '181'), [1, 3, 5]);  // past each separator
  assert.equal(campo.exibido, '18.1.___._______-_');
  assert.equal(campo.digitar(5, '.'), 5, 'a separator just skipped is taken as typed');
  assert.equal(campo.apagarAntes(5), 3);  // over the separator, the digit before it
  assert.equal(campo.exibido, '18._.___._______-_');
  assert.equal(campo.primeiraLacuna, 3);
  campo.guardar();
  campo.apagar(0, 18);
  assert.equal(campo.texto, '  . .   .       - ');
  campo.restaurar();
  assert.equal(campo.exibido, '18._.___._______-_');
  // A shorter mask keeps aside the digits it cannot show; a longer one brings them back.
  campo.preencher('18100100000049');
  campo.definir('0000000-00');
  assert.deepEqual([campo.exibido, campo.digitosMantidos], ['1810010-00', '18100100000049']);
  campo.definir('00.0.000.0000000-0');
  assert.equal(campo.exibido, '18.1.001.0000004-9');
  assert.equal(campo.proprioLayout('18.1.001.0000004-9x'), false);
  assert.equal(campo.digitar(0, '😀'), -1);
  assert.throws(() => campo.digitar('0', '1'), TypeError);
  assert.throws(() => campo.definir(12), TypeError);
  campo.fim();
  assert.throws(() => campo.exibido, /depois de fim\(\)/);
});

// A field shaped by a state's forms, as the page drives it: numbers of every
// form typed and pasted, the form chosen from them, pastes refused whole.
test('CampoMascarado: as formas de um estado, escolhidas pelo que se digita; o colado entra inteiro ou não entra', () => {
  for (const regras of ['classicas', 'vigentes']) {
    for (const uf of ESTADOS) {
      const campo = new V.CampoMascarado();
      assert.equal(campo.definirEstado(uf.toLowerCase(), { regras }), uf);
      assert.deepEqual([...campo.mascaras].sort(), [...V.mascaras(uf, { regras })].sort());
      for (const numero of gerados(uf, 3, regras)) {
        for (const texto of [numero, numero.replace(/[^0-9P]/g, '')]) {
          let e = campo.excluir(0, campo.exibido.length, false);
          e = campo.inserir(e.cursor, e.cursor, texto);
          assert.deepEqual([campo.exibido, e.recusou], [numero, false], `${regras} ${uf} ${texto}`);
          assert.equal(V.validar(campo.texto, uf, { regras }), true);
          e = campo.colar(0, campo.exibido.length, ` '${texto} `);
          assert.deepEqual([campo.exibido, e.recusou], [numero, false], `${regras} ${uf} colado ${texto}`);
        }
      }
      // One digit more than the longest form: refused whole, the field as it was.
      const longa = Math.max(...campo.mascaras.map((m) => m.replace(/[^0]/g, '').length));
      const antes = campo.exibido;
      assert.deepEqual(campo.colar(0, antes.length, '7'.repeat(longa + 1)), { cursor: 0, mudou: false, recusou: true });
      assert.equal(campo.exibido, antes);
      campo.fim();
    }
  }
  const campo = new V.CampoMascarado();
  assert.equal(campo.definirEstado(' 26 '), 'PE');
  assert.equal(campo.definirEstado('XX'), '');
  assert.deepEqual(campo.mascaras, ['0000000-00', '00.0.000.0000000-0']);
  assert.equal(campo.clicar(6), 0, 'a click in the empty field: its first position');
  assert.deepEqual(campo.colar(6, 6, '0321418-40'), { cursor: 10, mudou: true, recusou: false });
  assert.equal(campo.exibido, '0321418-40');
  assert.deepEqual(campo.inserir(10, 10, '1'), { cursor: 13, mudou: true, recusou: false });
  assert.equal(campo.mascara, '00.0.000.0000000-0');
  assert.deepEqual(campo.excluir(13, 13, true), { cursor: 10, mudou: true, recusou: false });
  assert.equal(campo.mascara, '0000000-00');
  assert.equal(campo.definirEstado('MG'), 'MG');
  assert.deepEqual(campo.colar(0, 0, '06230790400811').recusou, true);
  assert.throws(() => campo.definirEstado('PE', { regras: 'novas' }), TypeError);
  assert.throws(() => campo.colar(0, 0, 1), TypeError);
  campo.fim();
});

// Rows with a header, names beside, numbers of every kind, rows without
// content and the header again.
function linhas() {
  const cab = ['Cliente', 'UF', 'Inscrição Estadual'];
  const r = [cab];
  ESTADOS.forEach((uf, i) => {
    for (const n of gerados(uf, 3, 'vigentes')) {
      r.push([`c${i}`, uf, n], [`d${i}`, uf.toLowerCase(), `${n.slice(0, -1)}${(Number(n.at(-1)) + 1) % 10}`]);
    }
    if (i % 9 === 0) r.push(['', '', ''], cab, ['e', uf, 'ISENTO'], ['f', uf, ''], ['g', 'XX', '123']);
  });
  return r;
}

test('Tabela: cada linha recebe o que validar-ie acrescenta à mesma linha num TSV, com as mesmas contagens', () => {
  const rs = linhas();
  const tsv = join(p.dir, 'linhas.tsv');
  writeFileSync(tsv, rs.map((l) => `${l.join('\t')}\n`).join(''));
  // By the header's names; by the sheet's letters (positions to validar-ie).
  for (const [opcoes, args] of [[{}, []], [{ uf: 'b', ie: 'C', explica: true, regras: 'classicas' }, ['--uf', '2', '--ie', '3', '--explica', '--regras', 'classicas']]]) {
    const n = nativo(...(args.includes('--regras') ? [] : ['--regras', 'vigentes']), ...args, tsv);
    const esperados = n.stdout.split('\n').slice(0, -1).map((l) => l.split('\t').slice(3));
    const tabela = new V.Tabela(opcoes);
    assert.deepEqual(tabela.colunas(rs[0], 3), { cabecalho: true, uf: 1, ie: 2 });
    const obtidos = rs.map((l) => tabela.julgar(l));
    // A row without content gets no cell; validar-ie writes its empty verdict.
    assert.deepEqual(obtidos, esperados.map((e, i) => (rs[i].every((c) => c === '') ? [] : e)), JSON.stringify(opcoes));
    const c = tabela.contagem;
    const contas = `${c.valida} valida, ${c.invalida} invalida, ${c.erro} erro, ${c.isento} isento` +
      `${c.vazia ? `, ${c.vazia} vazia` : ''}${c.emBranco ? `, ${c.emBranco} em branco` : ''}\n`;
    assert.ok(n.stderr.endsWith(contas), `${n.stderr} / ${contas}`);
    assert.ok(c.valida && c.invalida && c.erro && c.isento && c.vazia && c.emBranco, JSON.stringify(c));
    assert.equal(tabela.eCabecalho(rs[0]) && !tabela.eCabecalho(rs[1]), true);
    tabela.fim();
  }
});

test('Tabela: as colunas que não se sabe quais são dão o erro de validar-ie', () => {
  const tsv = join(p.dir, 'erro.tsv');
  writeFileSync(tsv, 'Cliente\tUF\tIE\nAna\tSP\t110042490114\n');
  const deles = nativo('--uf', 'Cidade', tsv).stderr.split('\n')[0].replace(/^validar-ie: /, '');
  assert.throws(() => new V.Tabela({ uf: 'Cidade' }).colunas(['Cliente', 'UF', 'IE']), { message: deles });
  assert.throws(() => new V.Tabela({ uf: 0 }), { message: nativo('--uf', '0', tsv).stderr.split('\n')[0].replace(/^validar-ie: /, '') });
  assert.throws(() => new V.Tabela().colunas(['SP'], 1), { message: /^a planilha tem 1 coluna: / });
  assert.throws(() => new V.Tabela().julgar('SP\t1'), TypeError);
});

test('Tabela: o motivo da primeira linha de um processo, inválida, como validar-ie o dá', () => {
  // A fresh process: the first reason is read before anything else went through the module's answers.
  const r = spawnSync(process.execPath, ['--input-type=module', '-e', `
    import { Tabela } from 'validador-ie/lote';
    const t = new Tabela({ uf: 'B', ie: 'C', explica: true });
    console.log(JSON.stringify([t.julgar(['Ana', 'AC', '12']), t.julgar(['Beto', 'XX', '12']), t.julgar(['Caio', ' sp ', 'ISENTO'])]));`],
  { cwd: p.dir, encoding: 'utf8' });
  assert.equal(r.status, 0, r.stderr);
  const tsv = join(p.dir, 'primeira.tsv');
  writeFileSync(tsv, 'Ana\tAC\t12\nBeto\tXX\t12\nCaio\t sp \tISENTO\n');
  const deles = nativo('--uf', '2', '--ie', '3', '--explica', tsv).stdout.split('\n').slice(0, 3).map((l) => l.split('\t').slice(3));
  assert.deepEqual(JSON.parse(r.stdout), deles);
  assert.deepEqual(deles[1], ['erro', 'estado desconhecido: «XX»']);
});
