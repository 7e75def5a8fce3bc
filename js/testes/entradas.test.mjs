// Bad input to the installed package: each call gets the answer its README
// documents or a TypeError, and the module answers the next call as before.
import assert from 'node:assert/strict';
import { join } from 'node:path';
import { pathToFileURL } from 'node:url';
import { after, before, test } from 'node:test';

import { projeto } from './instalar.mjs';

let p, V;
before(async () => {
  p = projeto('entradas');
  V = await import(pathToFileURL(join(p.dir, 'node_modules/validador-ie/index.mjs')).href);
});
after(() => p?.fim());

const GRANDE = '1'.repeat(10 << 20);  // 10 MiB
const BOM = ['0100482300112', 'AC'];   // valid: the check after every bad call

test('antes de iniciar(): um Error que diz o que falta', async () => {
  assert.throws(() => V.validar(...BOM), /validar\(\) antes de await iniciar\(\)/);
  await V.iniciar();
  assert.equal(V.iniciar(), V.iniciar());  // one loading, however often asked
});

const fluxo = (...pedacos) => (async function* () { yield* pedacos; })();

// [call, the answer, TypeError, or the text of validar-ie's usage error (an Error)]
const CASOS = [
  [() => V.validar(100482300112, 'AC'), TypeError],
  [() => V.validar('0100482300112'), TypeError],
  [() => V.validar(undefined, undefined), TypeError],
  [() => V.validar(null, 'AC'), TypeError],
  [() => V.validar(new String('0100482300112'), 'AC'), TypeError],
  [() => V.validar(...BOM, null), TypeError],
  [() => V.validar(...BOM, { regras: 'antigas' }), TypeError],
  [() => V.analisar(['0100482300112'], 'AC'), TypeError],
  [() => V.mascara(undefined), TypeError],
  [() => V.zeros(27), TypeError],
  [() => V.formatar({}, 'AC'), TypeError],
  [() => V.detectar(undefined), TypeError],
  [() => V.gerar('AC', { semente: -1 }), TypeError],
  [() => V.gerar('AC', { semente: 1.5 }), TypeError],
  [() => V.gerar('AC', { semente: 2n ** 64n }), TypeError],
  [() => V.validarMuitos('0100482300112', 'AC'), TypeError],
  [() => V.validarMuitos(['0100482300112', 1], 'AC'), TypeError],
  [() => V.validarMuitos(['0100482300112'], ['AC', 'SP']), TypeError],
  [() => V.conferirLote(undefined), TypeError],
  [() => V.conferirLote(12), TypeError],
  [() => V.conferirLote('AC\t1\n', { separador: '|' }), TypeError],
  [() => V.conferirLote('AC\t1\n', { explica: 'sim' }), TypeError],
  [() => V.conferirLote(fluxo(new TextEncoder().encode('AC\t1\n'), 7)), TypeError],
  [() => V.validarLinhas(['AC\t0100482300112']), TypeError],
  [() => V.validarLinhas('0100482300112', { uf: 12 }), TypeError],
  [() => V.validarLinhas('AC\t0100482300112', { fios: 0 }), TypeError],
  [() => V.validarLinhas('AC\t0100482300112', { fios: 2.5 }), TypeError],
  [() => V.validarMuitos(['0100482300112'], 'AC', { fios: '4' }), TypeError],
  // Usage errors, as validar-ie words them.
  [() => V.conferirLote('a;b;c\n1;2;3\n'), /^o arquivo tem 3 colunas: diga quais são a UF e a IE com --uf e --ie/],
  [() => V.conferirLote('AC\t1\n', { uf: 0 }), /^--uf: as colunas contam a partir de 1$/],
  [() => V.conferirLote(fluxo('UF;IE;X\n', 'AC;1;2\n'), { ie: 'Nada' }), /Nada/],
  // Documented answers.
  [() => V.mascara('XX'), ''],
  [() => V.gerar('XX'), ''],
  [() => V.formatar('123', 'AC'), ''],
  [() => V.validar(GRANDE, 'SP'), false],
  [() => V.analisar(GRANDE, 'SP').veredito, 'invalida'],
  [() => V.detectar(GRANDE), []],
  [() => V.formatar(GRANDE, 'SP'), ''],
  [() => Array.from(V.validarMuitos([GRANDE, BOM[0]], 'AC')), [0, 1]],
  [() => V.conferirLote(`AC\t${GRANDE}\n`, { explica: true }).saida, `AC\t${GRANDE}\terro\tregistro com mais de 65536 bytes\n`],
  // Lines: any of the three separators, CR LF, blanks around the state, a
  // line without a separator, empty, of an unknown state; the last without its end.
  [() => Array.from(V.validarLinhas('AC\t0100482300112\nac;01.004.823/001-12\r\n AC ,0100482300112\n0100482300112\n\nXX;0100482300112\nAC\t0100482300113\nAC;0100482300112')),
    [1, 1, 1, 0, 0, 0, 0, 1]],
  [() => Array.from(V.validarLinhas('0100482300112\n01.004.823/001-12\r\n\n0100482300113', { uf: 'ac' })), [1, 1, 0, 0]],
  [() => Array.from(V.validarLinhas('0100482300112\n', { uf: 'XX' })), [0]],
  [() => V.validarLinhas('').length, 0],
  [() => Array.from(V.validarLinhas(`AC\t${GRANDE}\nAC\t0100482300112\n`)), [0, 1]],
  [() => Array.from(V.validarLinhas(`AC\t0100482300112\nAC\t${'0'.repeat(70)}0100482300112\nAC;0100482300112`, { fios: 1 })), [1, 0, 1]],
  // A lone surrogate reads as U+FFFD, as TextEncoder writes it: not a digit, not a separator,
  // which the rules in force refuse and the classic ones drop.
  [() => V.validar('0100482300112\uD800', 'AC'), false],
  [() => V.validar('0100482300112\uD800', 'AC', { regras: 'classicas' }), true],
  [() => V.validar('010048230\uDC000112', 'AC'), false],
  [() => V.validar('010048230\uDC000112', 'AC', { regras: 'classicas' }), true],
  [() => V.analisar('\uD800', 'AC'), { veredito: 'invalida', motivo: 'caractere inválido na inscrição: «\uFFFD»' }],
  [() => V.analisar('\uD800', 'AC', { regras: 'classicas' }), { veredito: 'erro', motivo: 'nenhum dígito na inscrição' }],
  [() => V.validar(BOM[0], 'A\uD800'), false],
  [() => V.mascara('\uDBFF'), ''],
  [() => V.conferirLote('AC\t0100482300112\uD800\n').saida, 'AC\t0100482300112\uFFFD\tinvalida\n'],
  [() => V.conferirLote(fluxo('AC\t0100482300112\uD800\n')).then((r) => new TextDecoder().decode(r.saida)), 'AC\t0100482300112\uFFFD\tinvalida\n'],
];

test('argumentos errados: TypeError ou a resposta documentada; o módulo segue respondendo', async () => {
  for (const [chamar, esperado] of CASOS) {
    const nome = chamar.toString().slice(6, 80);
    if (esperado === TypeError) {
      await assert.rejects(async () => chamar(), TypeError, nome);
    } else if (esperado instanceof RegExp) {
      await assert.rejects(async () => chamar(), (e) => e.constructor === Error && esperado.test(e.message), nome);
    } else {
      assert.deepEqual(await chamar(), esperado, nome);
    }
    assert.equal(V.validar(...BOM), true, `depois de ${nome}`);
    assert.deepEqual(V.analisar('0100482300113', 'AC').veredito, 'invalida', `depois de ${nome}`);
  }
});
