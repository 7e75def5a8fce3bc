// Bad input to the installed package: each call gets the answer its README
// documents or a TypeError, and the module answers the next call as before;
// the core answers at once, the lote entry point in node without iniciar().
import assert from 'node:assert/strict';
import { execFileSync, spawnSync } from 'node:child_process';
import { writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { pathToFileURL } from 'node:url';
import { after, before, test } from 'node:test';

import { projeto } from './instalar.mjs';

let p, V;
before(async () => {
  p = projeto('entradas');
  const pacote = join(p.dir, 'node_modules/validador-ie');
  V = { ...(await import(pathToFileURL(join(pacote, 'index.mjs')).href)), ...(await import(pathToFileURL(join(pacote, 'lote.mjs')).href)) };
});
after(() => p?.fim());

const GRANDE = '1'.repeat(10 << 20);  // 10 MiB
const BOM = ['0100482300112', 'AC'];   // valid: the check after every bad call

// A fresh node, importing as a user does.
const noNode = (codigo, ...opcoes) => spawnSync(process.execPath, [...opcoes, '--input-type=module', '-e', codigo], { cwd: p.dir, encoding: 'utf8' });

test('sem iniciar(): o núcleo responde de imediato, e o lote no node também', () => {
  const r = noNode(`
    import { validar, analisar, gerar, iniciar } from 'validador-ie';
    import { validarLinhas, conferirLote } from 'validador-ie/lote';
    const antes = [validar('0100482300112', 'AC'), analisar('0100482300113', 'AC').veredito, gerar('SP', { semente: 1 })];
    const depois = [Array.from(validarLinhas('AC;0100482300112\\n')), conferirLote('AC;1\\n').contagem.invalida];
    const a = iniciar();
    console.log(JSON.stringify([...antes, ...depois, a === iniciar(), await a]));`);
  assert.equal(r.status, 0, r.stderr);
  assert.deepEqual(JSON.parse(r.stdout), [true, 'invalida', '206.498.581.639', [1], 1, true, null]);
});

test('fios num Node sem process.getBuiltinModule (o Node 18): um só thread, e mais que um dá um Error que diz por quê', () => {
  writeFileSync(join(p.dir, 'node18.cjs'), 'delete process.getBuiltinModule;\n');
  const r = noNode(`
    import { validarLinhas, validarMuitos } from 'validador-ie/lote';
    const linhas = 'AC;0100482300112\\n'.repeat(20000);
    const um = validarLinhas(linhas).length;
    let erro = '';
    try { validarMuitos(Array(20000).fill('0100482300112'), 'AC', { fios: 4 }); } catch (e) { erro = e.constructor.name + ': ' + e.message; }
    console.log(JSON.stringify([um, validarLinhas(linhas, { fios: 1 }).length, erro]));`, '--require', './node18.cjs');
  assert.equal(r.status, 0, r.stderr);
  const [um, fios1, erro] = JSON.parse(r.stdout);
  assert.deepEqual([um, fios1], [20000, 20000]);
  assert.match(erro, /^Error: validador-ie: validarMuitos: fios: 4 pede o Node 20\.16 ou mais novo/);
});

test('um texto de 57 MB passa pelo módulo em pedaços: as respostas de cada número', () => {
  const r = noNode(`
    import { validarLinhas, validarMuitos, conferirLote } from 'validador-ie/lote';
    const linhas = 'SP;110.042.490.114\\n'.repeat(3_000_000);  // 57 MB
    const a = validarLinhas(linhas, { fios: 1 }), b = validarLinhas(new TextEncoder().encode(linhas), { fios: 1 });
    const c = validarMuitos(Array(3_000_000).fill('110.042.490.114'), 'SP', { fios: 1 });
    const d = conferirLote(linhas).contagem.valida;
    console.log(JSON.stringify([a.length, b.length, c.length, d, a.every((v) => v === 1) && c.every((v) => v === 1)]));`);
  assert.equal(r.status, 0, r.stderr);
  assert.deepEqual(JSON.parse(r.stdout), [3_000_000, 3_000_000, 3_000_000, 3_000_000, true]);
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
  // Rule sets' names as the engine reads them: any case, with or without the accent.
  [() => ['CLÁSSICAS', 'Clássicas', 'classicas', 'Vigentes', 'VIGENTES'].map((regras) => V.validar('0321418-40', 'PE', { regras })),
    [false, false, false, true, true]],
  [() => V.validar('0321418-40', 'PE', { regras: 'clássica' }), TypeError],
  [() => V.gerar('AC', { semente: 2 ** 64 }), TypeError],  // 2 ** 64 - 1 as a number is 2 ** 64
  [() => V.gerar('SP', { semente: 2 ** 63 }) === V.gerar('SP', { semente: 2n ** 63n }), true],
  [() => V.gerar('SP', { semente: 2 ** 64 - 2048 }) === V.gerar('SP', { semente: 2n ** 64n - 2048n }), true],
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
