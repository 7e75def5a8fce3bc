// The page in headless Chromium, from file://, driven as a person would:
// keys typed into the real field and list, the button and Enter, the texts
// read back; spreadsheets chosen and dropped, the download compared byte for
// byte with validar-ie on the same file.
import assert from 'node:assert/strict';
import { execFileSync, spawnSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { after, before, describe, test } from 'node:test';

import { lerRespostas } from '../../tests/respostas/respostas.mjs';
import { URL_PAGINA, VALIDAR_IE, abrirNavegador, abrirPagina, baixar } from './navegador.mjs';

const RAIZ = fileURLToPath(new URL('../..', import.meta.url));

const VALIDA = 'A IE fornecida foi validada.';
const INVALIDA = 'A IE fornecida não foi validada.';
const ERRO = 'Um erro foi encontrado no processo de validação.';
const ESTADOS = 'AC AL AP AM BA CE DF ES GO MA MT MS MG PA PB PR PE PI RJ RN RS RO RR SC SP SE TO'.split(' ');

const nativo = (...args) => execFileSync(VALIDAR_IE, args, { encoding: 'utf8' }).trimEnd();
const gerados = (uf, n, regras) => nativo('--regras', regras, '--gera', uf, String(n), '--semente', '12').split('\n');
// validar-ie's reason for a number it refuses, as the page words it.
const motivo = (uf, numero, regras) =>
  `Motivo: ${spawnSync(VALIDAR_IE, ['--regras', regras, '--explica', uf, numero], { encoding: 'utf8' }).stdout.split('\n')[1]}.`;

let navegador, dir;
before(async () => {
  navegador = await abrirNavegador();
  dir = mkdtempSync(join(tmpdir(), 'validador-ie-web-'));
});
after(async () => {
  await navegador?.close();
  rmSync(dir, { recursive: true, force: true });
});

const campo = (p) => p.$eval('#inscricao', (e) => ({ valor: e.value, cursor: e.selectionStart, foco: document.activeElement === e }));
const lista = (p) => p.$eval('#estado', (e) => ({
  valor: e.value, marcado: e.value.slice(e.selectionStart, e.selectionEnd),
}));
const veredito = (p) => p.$eval('#veredito', (e) => ({
  texto: e.querySelector('.texto')?.textContent ?? '', motivo: e.querySelector('.motivo')?.textContent ?? '',
}));

// Types into the list over its whole text, as after Tab.
async function escolher(p, texto) {
  await p.focus('#estado');
  await p.$eval('#estado', (e) => e.select());
  await p.keyboard.type(texto);
}
async function digitar(p, texto) {
  await p.focus('#inscricao');
  await p.keyboard.type(texto);
}
// Empties the field as a person would: everything selected, then erased.
async function limpar(p) {
  await p.$eval('#inscricao', (e) => { e.focus(); e.select(); });
  await p.keyboard.press('Backspace');
}
async function regras(p, quais) {
  await p.click(`input[name=regras][value=${quais}]`);
}

// A paste as the browser delivers it (Ctrl+V, the context menu, a drop).
const colar = (p, texto) => p.$eval('#inscricao', (e, texto) => {
  const dados = new DataTransfer();
  dados.setData('text/plain', texto);
  e.dispatchEvent(new InputEvent('beforeinput', { inputType: 'insertFromPaste', dataTransfer: dados, cancelable: true, bubbles: true }));
}, texto);

describe('o número', { timeout: 120_000 }, () => {
  test('abre com PE escolhido, o campo no formato de PE e com o foco', async () => {
    const p = await abrirPagina(navegador);
    assert.deepEqual(await lista(p), { valor: 'PE', marcado: '' });
    // In force PE has nine digits or fourteen; the field starts with the shorter form.
    assert.deepEqual(await campo(p), { valor: '_______-__', cursor: 0, foco: true });
    await regras(p, 'classicas');
    assert.equal((await campo(p)).valor, '__._.___._______-_');
    await p.click('#checar');
    assert.deepEqual(await veredito(p), { texto: ERRO, motivo: motivo('PE', '  . .   .       - ', 'classicas') });
    assert.deepEqual(p.erros, []);
    await p.close();
  });

  test('nas regras clássicas, cada estado tem a máscara da janela e aceita seus números', async () => {
    const p = await abrirPagina(navegador);
    await regras(p, 'classicas');
    for (const uf of ESTADOS) {
      await escolher(p, uf);
      const mascara = nativo('--regras', 'classicas', '--mascara', uf);
      assert.equal((await campo(p)).valor, mascara.replaceAll('0', '_'), uf);
      assert.equal(await p.$eval('#formato', (e) => e.textContent), `Formato de ${uf}: ${mascara}`);
      const [numero] = gerados(uf, 1, 'classicas');
      await digitar(p, numero);
      assert.equal((await campo(p)).valor, numero, uf);
      await p.keyboard.press('Enter');
      assert.deepEqual(await veredito(p), { texto: VALIDA, motivo: '' }, `${uf} ${numero}`);
      await p.keyboard.press('Escape');
    }
    await p.close();
  });

  test('nas regras em vigor, o campo toma a forma do número digitado', async () => {
    const p = await abrirPagina(navegador);
    for (const uf of ESTADOS) {
      await escolher(p, uf);
      for (const numero of gerados(uf, 3, 'vigentes')) {
        await digitar(p, numero);  // with its separators, and SP's P
        assert.equal((await campo(p)).valor, numero, uf);
        await p.click('#checar');
        assert.deepEqual(await veredito(p), { texto: VALIDA, motivo: '' }, `${uf} ${numero}`);
        await limpar(p);
      }
    }
    await p.close();
  });

  test('digitar completa a lista, sem distinguir maiúsculas, e molda o campo na hora', async (t) => {
    const p = await abrirPagina(navegador);
    await regras(p, 'classicas');
    const casos = [
      // typed, the list's text, the part selected, the field
      ['s', 'SC', 'C', '___.___.___'],
      ['S', 'SC', 'C', '___.___.___'],
      ['sp', 'SP', '', '___.___.___.___'],
      ['a', 'AC', 'C', '__.___.___/___-__'],
      ['am', 'AM', '', '__.___.___-_'],
      ['r', 'RJ', 'J', '__.___.__-_'],
      ['ro', 'RO', '', '___._____-_'],
    ];
    for (const [digitado, valor, marcado, mascara] of casos) {
      await t.test(digitado, async () => {
        await escolher(p, digitado);
        assert.deepEqual(await lista(p), { valor, marcado });
        assert.equal((await campo(p)).valor, mascara);
      });
    }
    await p.close();
  });

  test('as setas percorrem a lista e moldam o campo', async () => {
    const p = await abrirPagina(navegador);
    await regras(p, 'classicas');
    await p.focus('#estado');
    await p.keyboard.press('ArrowDown');
    assert.deepEqual(await lista(p), { valor: 'PI', marcado: 'PI' });
    assert.equal((await campo(p)).valor, '_________');
    await p.keyboard.press('ArrowUp');
    await p.keyboard.press('ArrowUp');
    assert.equal((await lista(p)).valor, 'PR');
    assert.equal((await campo(p)).valor, '________-__');
    await p.close();
  });

  test('um texto que não é estado não molda o campo e não valida', async () => {
    const p = await abrirPagina(navegador);
    await escolher(p, 'SE');
    await escolher(p, 'XX');
    assert.equal((await lista(p)).valor, 'XX');
    assert.equal((await campo(p)).valor, '________-_');
    await digitar(p, '123456789');
    await p.click('#checar');
    // validar-ie refuses the state itself (exit 2), with the reason the page gives.
    const nativa = spawnSync(VALIDAR_IE, ['--explica', 'XX', '123456789'], { encoding: 'utf8' });
    assert.equal(nativa.status, 2);
    assert.match(nativa.stderr, /^validar-ie: estado desconhecido: «XX»\n/);
    assert.deepEqual(await veredito(p), { texto: ERRO, motivo: 'Motivo: estado desconhecido: «XX».' });
    await p.close();
  });

  test('o campo aceita só dígitos; os separadores podem ser digitados ou pulados', async () => {
    const p = await abrirPagina(navegador);
    await regras(p, 'classicas');
    await escolher(p, 'AC');
    await digitar(p, '07.229.710/282-36');
    assert.equal((await campo(p)).valor, '07.229.710/282-36');
    await p.keyboard.press('Escape');
    await digitar(p, '0a7 2-29x710282;36');
    assert.equal((await campo(p)).valor, '07.229.710/282-36');
    await p.keyboard.press('Enter');
    assert.deepEqual(await veredito(p), { texto: VALIDA, motivo: '' });
    await p.keyboard.press('Backspace');
    await p.keyboard.type('7');
    await p.keyboard.press('Enter');
    assert.deepEqual(await veredito(p), { texto: INVALIDA, motivo: motivo('AC', '0722971028237', 'classicas') });
    await p.close();
  });

  test('o texto do próprio campo, colado, volta como estava', async () => {
    const p = await abrirPagina(navegador);
    await regras(p, 'classicas');
    await p.focus('#inscricao');
    await colar(p, '12.3.4_6.7______-_');
    assert.equal((await campo(p)).valor, '12.3.4_6.7______-_');
    await p.close();
  });

  test('um número colado de uma planilha ou de um texto, com brancos ou palavras, é conferido', async () => {
    const p = await abrirPagina(navegador);
    await escolher(p, 'SP');
    const casos = [
      // pasted, the field
      [' 702.046.574.769', '702.046.574.769'],
      ['702 046 574 769', '702.046.574.769'],
      ['(702) 046-574-769', '702.046.574.769'],
      ['IE: 702.046.574.769', '702.046.574.769'],
      ['\t702.046.574.769\r\n', '702.046.574.769'],
      [' P-01100424.3/002 ', 'P-01100424.3/002'],  // the rural producer keeps the P
    ];
    for (const [colado, valor] of casos) {
      await p.$eval('#inscricao', (e) => { e.focus(); e.select(); });
      await colar(p, colado);
      assert.equal((await campo(p)).valor, valor, JSON.stringify(colado));
      await p.keyboard.press('Enter');
      assert.deepEqual(await veredito(p), { texto: VALIDA, motivo: '' }, JSON.stringify(colado));
    }
    // No digit at all: refused, the field as it was.
    await colar(p, 'IE:');
    assert.equal((await campo(p)).valor, 'P-01100424.3/002');
    await p.close();
  });

  test('colado: entra inteiro ou não entra; num campo vazio, a partir da primeira posição', async () => {
    const p = await abrirPagina(navegador);
    // A click in the middle of the empty field puts the caret on its first position.
    await p.click('#inscricao', { offset: { x: 80, y: 8 } });
    assert.equal((await campo(p)).cursor, 0);
    await colar(p, '0321418-40');
    assert.equal((await campo(p)).valor, '0321418-40');
    await p.keyboard.press('Enter');
    assert.deepEqual(await veredito(p), { texto: VALIDA, motivo: '' });
    // More digits than any form of the state holds: refused, never cut to fit.
    await escolher(p, 'MG');
    await limpar(p);
    await p.keyboard.type('062');
    await colar(p, '06230790400811');
    assert.equal((await campo(p)).valor, '062.___.___/____');
    assert.equal(await p.$eval('#inscricao', (e) => e.classList.contains('recusado')), true);
    await p.$eval('#inscricao', (e) => { e.focus(); e.select(); });
    await colar(p, '0623079040081');
    await p.keyboard.press('Enter');
    assert.deepEqual(await veredito(p), { texto: VALIDA, motivo: '' });
    await regras(p, 'classicas');
    await escolher(p, 'PE');
    await limpar(p);
    await colar(p, '181001000000491');
    assert.equal((await campo(p)).valor, '__._.___._______-_');
    assert.deepEqual(p.erros, []);
    await p.close();
  });

  // The table every face answers, as a person checks it here: the state
  // typed into the list, the number pasted into the field. The field holds a
  // number's digits only (and SP's P) in one of the state's forms, and the
  // list completes a code as it is typed ("S" is SC); so a row is checked
  // when the list names its state (an unknown one word for word, as the
  // reason quotes it) and the field, complete, holds the number's digits,
  // the number having nothing else but the separators people write.
  test('a tabela que toda face responde: o veredito e o motivo de cada número que o campo aceita', async () => {
    const p = await abrirPagina(navegador);
    const conferidos = new Set();
    for (const r of lerRespostas()) {
      await regras(p, r.regras);
      await escolher(p, 'SP');  // an unknown state leaves the field as it was: SP's
      await p.$eval('#estado', (e) => { e.focus(); e.select(); });
      if (r.uf) await p.keyboard.type(r.uf);
      else await p.keyboard.press('Backspace');
      const uf = (await lista(p)).valor.trim();  // as typed; leaving the list may show the code
      await limpar(p);
      await colar(p, r.ie);
      const valor = (await campo(p)).valor;
      const desconhecido = r.motivo.startsWith('estado desconhecido');
      const digitos = (t) => t.replace(/[^0-9P]/g, '');
      if (desconhecido ? uf !== r.uf.trim() : uf.toUpperCase() !== r.uf.trim().toUpperCase()) continue;
      if (!/^[0-9.\-/P]+$/.test(r.ie) || valor.includes('_') || digitos(valor) !== digitos(r.ie)) continue;
      await p.click('#checar');
      const texto = { valida: VALIDA, invalida: INVALIDA }[r.veredito] ?? ERRO;
      assert.deepEqual(await veredito(p), { texto, motivo: r.motivo && r.veredito !== 'valida' ? `Motivo: ${r.motivo}.` : '' },
        `${r.nome}: the field ${valor}`);
      conferidos.add(r.veredito + (desconhecido ? ' (estado desconhecido)' : ''));
    }
    assert.deepEqual([...conferidos].sort(), ['erro (estado desconhecido)', 'invalida', 'valida']);
    assert.deepEqual(p.erros, []);
    await p.close();
  });

  test('um campo vazio de um estado sem separadores: o texto do erro e o motivo', async () => {
    const p = await abrirPagina(navegador);
    await escolher(p, 'AL');
    assert.equal((await campo(p)).valor, '_________');
    await p.click('#checar');
    assert.deepEqual(await veredito(p), { texto: ERRO, motivo: 'Motivo: número vazio.' });
    assert.equal(await p.$eval('#veredito', (e) => e.className), 'erro');
    await p.close();
  });

  test('o estado por extenso, ou pelo número do IBGE, molda o campo; ao sair, a lista mostra o código', async () => {
    const p = await abrirPagina(navegador);
    for (const [digitado, uf] of [['sao paulo', 'SP'], ['São Paulo', 'SP'], ['pernambuco', 'PE'], ['35', 'SP'], ['mato grosso do sul', 'MS']]) {
      await escolher(p, 'AC');
      await limpar(p);
      await escolher(p, digitado);
      assert.equal((await campo(p)).valor, nativo('--mascara', uf).split('\n')[0].replaceAll('0', '_'), digitado);
      assert.equal(await p.$eval('#formato', (e) => e.textContent), `Formato de ${uf}: ${nativo('--mascara', uf).split('\n').join(' ou ')}`);
      await p.keyboard.press('Tab');
      assert.equal((await lista(p)).valor, uf, digitado);
      const [numero] = gerados(uf, 1, 'vigentes');
      await digitar(p, numero);
      await p.keyboard.press('Enter');
      assert.deepEqual(await veredito(p), { texto: VALIDA, motivo: '' }, `${digitado} ${numero}`);
    }
    await p.close();
  });

  test('o estado digitado letra a letra depois do número guarda todos os dígitos', async () => {
    // Each goes through a state with fewer digits: MA, SC, PA, RJ; PE in its longest form.
    for (const [uf, letras] of [['MG', 'mg'], ['SP', 'sp'], ['PE', 'pe'], ['RS', 'rs']]) {
      const p = await abrirPagina(navegador);
      const numero = gerados(uf, 8, 'vigentes').filter((n) => !n.startsWith('P')).sort((a, b) => b.length - a.length)[0];
      const digitos = numero.replace(/\D/g, '');
      await digitar(p, digitos);
      await p.keyboard.press('Tab');
      await p.keyboard.type(letras);
      assert.equal((await lista(p)).valor, uf);
      assert.equal((await campo(p)).valor, numero, `${uf} ${numero}`);
      await p.keyboard.press('Enter');
      assert.deepEqual(await veredito(p), { texto: VALIDA, motivo: '' }, `${uf} ${numero}`);
      await p.close();
    }
  });

  test('o veredito some, e seu anúncio também, quando o número, o estado ou as regras mudam', async () => {
    const p = await abrirPagina(navegador);
    const mudancas = {
      'o último dígito': async () => { await p.focus('#inscricao'); await p.keyboard.press('End'); await p.keyboard.press('Backspace'); await p.keyboard.type('9'); },
      'um dígito apagado': async () => { await p.focus('#inscricao'); await p.keyboard.press('End'); await p.keyboard.press('Backspace'); },
      'Esc': async () => { await p.focus('#inscricao'); await p.keyboard.press('Backspace'); await p.keyboard.press('Escape'); },
      'um colado': async () => { await p.$eval('#inscricao', (e) => e.select()); await colar(p, '639.213.232.679'); },
      'o estado': () => escolher(p, 'sc'),
      'um estado que não há': () => escolher(p, 'X'),
      'as setas': async () => { await p.focus('#estado'); await p.keyboard.press('ArrowDown'); },
      'as regras': () => regras(p, 'classicas'),
    };
    for (const [nome, mudar] of Object.entries(mudancas)) {
      await escolher(p, 'SP');
      await regras(p, 'vigentes');
      await limpar(p);
      await p.keyboard.type('639.213.232.678');
      await p.keyboard.press('Enter');
      assert.equal((await veredito(p)).texto, VALIDA, nome);
      await mudar();
      assert.deepEqual(await p.$eval('#veredito', (e) => [e.className, e.childNodes.length]), ['', 0], nome);
    }
    await p.close();
  });

  test('uma entrada mudada e incompleta não é conferida; Esc a desfaz', async () => {
    const p = await abrirPagina(navegador);
    await regras(p, 'classicas');
    await digitar(p, '12345');
    await p.click('#checar');
    const recusa = await veredito(p);
    assert.match(recusa.texto, /^Faltam dígitos/);
    assert.deepEqual(await campo(p), { valor: '12.3.45_._______-_', cursor: 7, foco: true });
    await p.keyboard.press('Enter');
    assert.match((await veredito(p)).texto, /^Faltam dígitos/);
    await p.keyboard.press('Escape');
    assert.equal((await campo(p)).valor, '__._.___._______-_');
    await p.click('#checar');
    assert.equal((await veredito(p)).texto, ERRO);
    await p.close();
  });

  test('os dígitos ficam quando o estado muda, e a entrada conta como não mudada', async () => {
    const p = await abrirPagina(navegador);
    await regras(p, 'classicas');
    await escolher(p, 'SE');
    await digitar(p, '12345678-9');
    await escolher(p, 'PE');
    assert.equal((await campo(p)).valor, '12.3.456.789____-_');
    await p.click('#checar');
    assert.deepEqual(await veredito(p), { texto: INVALIDA, motivo: motivo('PE', '123456789', 'classicas') });
    await p.close();
  });

  test('Esc traz de volta o que o campo tinha ao receber o foco', async () => {
    const p = await abrirPagina(navegador);
    await escolher(p, 'SE');
    await digitar(p, '271234563');
    await p.keyboard.press('Tab');  // to the list, then back
    await p.keyboard.down('Shift');
    await p.keyboard.press('Tab');
    await p.keyboard.up('Shift');
    await p.keyboard.press('End');
    await p.keyboard.press('Backspace');
    await p.keyboard.press('Backspace');
    assert.equal((await campo(p)).valor, '2712345_-_');
    await p.keyboard.press('Escape');
    assert.equal((await campo(p)).valor, '27123456-3');
    await p.close();
  });

  test('a escolha das regras: as em vigor por padrão, as clássicas a pedido', async () => {
    const p = await abrirPagina(navegador);
    await digitar(p, '0321418-40');
    await p.keyboard.press('Enter');
    assert.deepEqual(await veredito(p), { texto: VALIDA, motivo: '' });
    await regras(p, 'classicas');
    assert.equal((await campo(p)).valor, '03.2.141.840____-_');
    await p.click('#checar');
    assert.equal((await veredito(p)).texto, INVALIDA);
    await p.close();
  });

  test('só com o teclado: Tab, a lista, o botão', async () => {
    const p = await abrirPagina(navegador);
    await p.keyboard.type('12');
    await p.keyboard.press('Tab');
    await p.keyboard.type('s');
    assert.equal((await lista(p)).valor, 'SC');
    await p.keyboard.press('Tab');
    assert.equal(await p.evaluate(() => document.activeElement.id), 'checar');
    await p.keyboard.press('Space');
    assert.deepEqual(await veredito(p), { texto: INVALIDA, motivo: motivo('SC', '12', 'vigentes') });
    // Every control is named by its label, the verdict is announced.
    const semNome = await p.$$eval('input, button', (es) => es.filter((e) => !e.labels?.length && !e.getAttribute('aria-label') && !e.textContent.trim()).map((e) => e.id || e.name));
    assert.deepEqual(semNome, []);
    assert.equal(await p.$eval('#veredito', (e) => e.getAttribute('aria-live')), 'polite');
    await p.close();
  });

  test('sem WebAssembly, a página diz em português que este navegador não a executa, e quais executam', async () => {
    // V8 without its compilers, as in the browsers' hardened modes, has no WebAssembly.
    const semWasm = await abrirNavegador('--js-flags=--jitless');
    try {
      const p = await abrirPagina(semWasm, { pronta: false });
      assert.equal(await p.evaluate(() => typeof WebAssembly), 'undefined');
      const aviso = await p.$eval('#sem-webassembly', (e) => ({ visivel: e.checkVisibility(), texto: e.textContent, papel: e.getAttribute('role') }));
      assert.equal(aviso.visivel, true);
      assert.equal(aviso.papel, 'alert');
      assert.match(aviso.texto.replace(/\s+/g, ' '), /^Este navegador não consegue executar o validador: ele precisa de WebAssembly.* Firefox, Chrome, Edge, Safari ou Opera\.$/);
      assert.equal(await p.$eval('#checar', (e) => e.disabled), true);
      assert.deepEqual(p.erros, []);
    } finally {
      await semWasm.close();
    }
    // With it, the notice stays hidden.
    const p = await abrirPagina(navegador);
    assert.equal(await p.$eval('#sem-webassembly', (e) => e.checkVisibility()), false);
    await p.close();
  });

  test('cabe na largura de um telefone sem rolar de lado', async () => {
    const p = await abrirPagina(navegador, { largura: 320, altura: 640 });
    assert.ok(await p.evaluate(() => document.documentElement.scrollWidth <= window.innerWidth));
    const botao = await p.$eval('#checar', (e) => e.getBoundingClientRect().right);
    assert.ok(botao <= 320, `the button reaches ${botao}px`);
    await p.close();
  });
});

describe('a acessibilidade, nos esquemas claro e escuro', { timeout: 120_000 }, () => {
  const AXE = readFileSync(new URL('../node_modules/axe-core/axe.min.js', import.meta.url), 'utf8');
  // WCAG's contrast ratio of two computed colours "rgb(r, g, b)".
  const contraste = (a, b) => {
    const luz = (cor) => {
      const [r, g, b] = cor.match(/[\d.]+/g).slice(0, 3).map((v) => {
        const c = v / 255;
        return c <= 0.04045 ? c / 12.92 : ((c + 0.055) / 1.055) ** 2.4;
      });
      return 0.2126 * r + 0.7152 * g + 0.0722 * b;
    };
    const [claro, escuro] = [luz(a), luz(b)].sort((x, y) => y - x);
    return (claro + 0.05) / (escuro + 0.05);
  };

  for (const esquema of ['light', 'dark']) {
    test(`o anel de foco contrasta 3:1 com a página em cada parada do Tab (${esquema})`, async () => {
      const p = await abrirPagina(navegador);
      await p.emulateMediaFeatures([{ name: 'prefers-color-scheme', value: esquema }]);
      await p.$eval('.colunas', (e) => { e.open = true; });  // its fields too
      const fundo = await p.$eval('body', (e) => getComputedStyle(e).backgroundColor);
      assert.equal(fundo, esquema === 'dark' ? 'rgb(18, 18, 18)' : 'rgb(255, 255, 255)');
      const vistos = [];
      for (let i = 0; i < 15; ++i) {
        if (i > 0) await p.keyboard.press('Tab');  // from the field, focused at start
        const foco = await p.evaluate(() => {
          const e = document.activeElement, c = getComputedStyle(e);
          return { nome: e.id || e.name || e.tagName, visivel: e.matches(':focus-visible'), estilo: c.outlineStyle, largura: parseFloat(c.outlineWidth), cor: c.outlineColor };
        });
        if (foco.nome === 'BODY') break;  // past the last stop
        vistos.push(foco.nome);
        assert.equal(foco.visivel, true, foco.nome);
        assert.equal(foco.estilo, 'solid', foco.nome);
        assert.ok(foco.largura >= 2, `${foco.nome}: ${foco.largura}px`);
        const r = contraste(foco.cor, fundo);
        assert.ok(r >= 3, `${foco.nome}: ${foco.cor} on ${fundo} is ${r.toFixed(2)}:1`);
      }
      assert.deepEqual(vistos, ['inscricao', 'estado', 'checar', 'regras', 'arquivo', 'explica', 'SUMMARY', 'coluna-uf', 'coluna-ie', 'separador']);
      await p.close();
    });

    test(`axe-core não acha falha: ao abrir, com cada veredito, a recusa e o resumo (${esquema})`, async () => {
      const p = await abrirPagina(navegador);
      await p.emulateMediaFeatures([{ name: 'prefers-color-scheme', value: esquema }]);
      await p.evaluate(AXE);
      await p.click('.colunas summary');
      const falhas = async (quando) => {
        const r = await p.evaluate(() => axe.run(document, { resultTypes: ['violations'] }));
        return r.violations.map((v) => `${quando}: ${v.id} ${v.nodes.map((n) => n.target.join(' ')).join(', ')}`);
      };
      const achadas = await falhas('ao abrir');
      const estados = [
        ['válida', 'SE', '27123456-3'],
        ['inválida', 'SE', '27123456-4'],
        ['erro', 'SE', ''],
        ['recusa', 'SE', '271'],
      ];
      for (const [quando, uf, numero] of estados) {
        await escolher(p, uf);
        await limpar(p);
        await p.keyboard.type(numero);
        await p.keyboard.press('Enter');
        achadas.push(...await falhas(quando));
      }
      const caminho = join(dir, `pasta-${esquema}.xlsx`);
      writeFileSync(caminho, 'PK\x03\x04xl/');
      await (await p.$('#arquivo')).uploadFile(caminho);
      await p.waitForFunction(() => document.getElementById('resumo').textContent);
      achadas.push(...await falhas('o resumo'));
      assert.deepEqual(achadas, []);
      await p.close();
    });
  }
});

describe('a planilha', { timeout: 120_000 }, () => {
  // Lines of every kind: valid, invalid, blank, separators, CRLF, ISENTO,
  // invalid UTF-8, and a last line without its line end.
  function planilha() {
    const linhas = [];
    for (const uf of ESTADOS) {
      for (const n of gerados(uf, 2, 'vigentes')) linhas.push(`${uf}\t${n}`);
      linhas.push(`${uf.toLowerCase()};${gerados(uf, 1, 'classicas')[0]}\r`);
      linhas.push(`${uf},12345`);
    }
    linhas.push('', 'SP\tISENTO', 'XX\t123', 'sem separador', 'MG\t062.307.904/0081');
    return Buffer.concat([Buffer.from(linhas.join('\n') + '\n'), Buffer.from([0x50, 0x45, 0x09, 0xff, 0x0a]), Buffer.from('SE\t271234563')]);
  }

  const esperar = (p) => p.waitForSelector('#baixar:not([hidden])');

  // The counts validar-ie reports on standard error, as the page's summary words them.
  function resumoEsperado(nome, erros) {
    const [, linhas, valida, invalida, erro, isento, , vazia, , branco] = erros.toString()
      .match(/(\d+) linhas: (\d+) valida, (\d+) invalida, (\d+) erro, (\d+) isento(, (\d+) vazia)?(, (\d+) em branco)?\n/)
      .map((n) => Number(n ?? 0));
    const numero = (n) => n.toLocaleString('pt-BR');
    const plural = (n, um, varios) => `${numero(n)} ${n === 1 ? um : varios}`;
    return `${nome}: ${plural(linhas, 'linha', 'linhas')}: ${plural(valida, 'válida', 'válidas')}, ` +
      `${plural(invalida, 'inválida', 'inválidas')}, ${numero(erro)} com erro, ${plural(isento, 'isenta', 'isentas')}` +
      `${vazia ? `, ${plural(vazia, 'vazia', 'vazias')}` : ''}${branco ? `, ${numero(branco)} em branco` : ''}.`;
  }
  const resumoSemTempo = async (p) => (await p.$eval('#resumo', (e) => e.textContent)).replace(/ em [\d.,]+ m?s:/, ':');

  for (const [explica, vigentes] of [[false, true], [true, true], [true, false]]) {
    test(`o arquivo escolhido volta com o veredito de validar-ie${explica ? ', com o motivo' : ''} (${vigentes ? 'em vigor' : 'clássicas'})`, async () => {
      const entrada = join(dir, `lote-${explica}-${vigentes}.tsv`);
      writeFileSync(entrada, planilha());
      const args = ['--regras', vigentes ? 'vigentes' : 'classicas', ...(explica ? ['--explica'] : []), entrada];
      const esperado = spawnSync(VALIDAR_IE, args);

      const p = await abrirPagina(navegador);
      if (!vigentes) await regras(p, 'classicas');
      if (explica) await p.click('#explica');
      await (await p.$('#arquivo')).uploadFile(entrada);
      await esperar(p);
      const destino = mkdtempSync(join(dir, 'baixado-'));
      const { nome, bytes } = await baixar(navegador, p, destino);
      assert.equal(nome, `lote-${explica}-${vigentes}-conferida.tsv`);
      assert.ok(bytes.equals(esperado.stdout), 'the download differs from validar-ie\'s output');

      assert.equal(await resumoSemTempo(p), resumoEsperado(nome.replace('-conferida', ''), esperado.stderr));
      assert.equal(await p.$eval('#progresso', (e) => e.hidden), true);
      assert.deepEqual(p.erros, []);
      // Nothing but the page itself, and the worker it made of its own text.
      assert.deepEqual(p.pedidos.filter((u) => u !== URL_PAGINA && !u.startsWith('blob:')), []);
      assert.ok(p.pedidos.includes(URL_PAGINA));
      await p.close();
    });
  }

  // The table every face answers, as a file: in the worker, each record back
  // with the table's verdict and reason, and the summary its counts.
  for (const vigentes of [true, false]) {
    test(`a tabela que toda face responde, num arquivo: o veredito e o motivo da tabela (${vigentes ? 'em vigor' : 'clássicas'})`, async () => {
      const linhas = lerRespostas().filter((r) => r.regras === (vigentes ? 'vigentes' : 'classicas'));
      const entrada = join(dir, `respostas-${vigentes}.tsv`);
      writeFileSync(entrada, linhas.map((r) => `${r.uf}\t${r.ie}\n`).join(''));
      const p = await abrirPagina(navegador);
      if (!vigentes) await regras(p, 'classicas');
      await p.click('#explica');
      await (await p.$('#arquivo')).uploadFile(entrada);
      await esperar(p);
      const { bytes } = await baixar(navegador, p, mkdtempSync(join(dir, 'baixado-')));
      assert.deepEqual(bytes.toString().split('\n'), [...linhas.map((r) => `${r.uf}\t${r.ie}\t${r.veredito}\t${r.motivo}`), '']);
      const n = (v) => linhas.filter((r) => r.veredito === v).length;
      const contagem = `${n('valida')} valida, ${n('invalida')} invalida, ${n('erro')} erro, ${n('isento')} isento, ${n('vazia')} vazia\n`;
      assert.equal(await resumoSemTempo(p), resumoEsperado(`respostas-${vigentes}.tsv`, `${linhas.length} linhas: ${contagem}`));
      assert.deepEqual(p.erros, []);
      await p.close();
    });
  }

  test('uma planilha com cabeçalho e aspas, e as colunas escolhidas, como em validar-ie', async () => {
    const cabecalho = join(dir, 'clientes.csv');
    writeFileSync(cabecalho, '\ufeffCliente;Estado;"Inscrição Estadual";Cidade\r\n"Ana; Ltda";SP;"790.443.516.292";"São Paulo"\r\n' +
      'Beto;AC;07.229.710/282-37;Rio Branco\r\n"Caio ""C""";mg;ISENTO;BH\r\n"Dani\nde Souza";RO;"1234-5";x');
    const tres = join(dir, 'tres.csv');
    writeFileSync(tres, 'a;b;c\n1;SE;27123456-3\n2;se;271234564\n');
    const casos = [
      // file, the page's options, validar-ie's
      [cabecalho, {}, []],
      [cabecalho, { 'coluna-uf': 'estado', 'coluna-ie': '3', explica: true }, ['--uf', 'estado', '--ie', '3', '--explica']],
      [tres, { 'coluna-uf': '2', 'coluna-ie': 'C', separador: ';' }, ['--uf', '2', '--ie', 'C', '--separador', ';']],
    ];
    for (const [arquivo, opcoes, args] of casos) {
      const esperado = spawnSync(VALIDAR_IE, ['--regras', 'vigentes', ...args, arquivo]).stdout;
      const p = await abrirPagina(navegador);
      await p.click('.colunas summary');
      for (const [id, valor] of Object.entries(opcoes)) {
        if (id === 'explica') await p.click('#explica');
        else if (id === 'separador') await p.select('#separador', valor);
        else {
          await p.type(`#${id}`, valor);
          await p.keyboard.press('Tab');  // the field's change, before any file
        }
      }
      await (await p.$('#arquivo')).uploadFile(arquivo);
      await esperar(p);
      const { bytes } = await baixar(navegador, p, mkdtempSync(join(dir, 'baixado-')));
      assert.ok(bytes.equals(esperado), `${arquivo} ${args.join(' ')}:\n${bytes}\n${esperado}`);
      await p.close();
    }

    // Columns not found or the same: the reader's word in the page's terms, and nothing to download.
    const falhas = [
      [{}, 'o arquivo tem 3 colunas: diga quais são a UF e a IE em “Colunas e separador” (o nome no cabeçalho ou a posição)'],
      [{ 'coluna-uf': '2', 'coluna-ie': 'b' }, 'a coluna da UF e a do número são a mesma'],
      [{ 'coluna-uf': '5' }, 'Coluna da UF 5: o primeiro registro tem 3 colunas'],
      [{ 'coluna-ie': 'Inscrição' }, 'Coluna do número: não há coluna "Inscrição" no cabeçalho'],
    ];
    for (const [opcoes, texto] of falhas) {
      const p = await abrirPagina(navegador);
      await p.click('.colunas summary');
      for (const [id, valor] of Object.entries(opcoes)) await p.type(`#${id}`, valor);
      await (await p.$('#arquivo')).uploadFile(tres);
      await p.waitForFunction(() => document.getElementById('resumo').textContent.startsWith('Não foi'));
      assert.equal(await p.$eval('#resumo', (e) => e.textContent), `Não foi possível conferir tres.csv: ${texto}`);
      assert.equal(await p.$eval('#baixar', (e) => e.hidden), true);
      await p.close();
    }
  });

  test('um arquivo que não é texto diz o que é e não é conferido', async () => {
    const casos = [
      // the file, how it comes, what the page says it is (workbooks: testes/pasta.test.mjs; UTF-16
      // text is read, as validar-ie reads it: the fixtures below)
      ['lista.pdf', Buffer.from('%PDF-1.4\n%\xe2\xe3\n', 'latin1'), 'soltar', 'um documento PDF'],
      ['lista.txt', Buffer.from('SP\t790\0\x01\x02', 'latin1'), 'escolher', 'um arquivo binário'],
    ];
    for (const [nome, bytes, como, tipo] of casos) {
      const p = await abrirPagina(navegador);
      const caminho = join(dir, nome);
      writeFileSync(caminho, bytes);
      if (como === 'escolher') {
        await (await p.$('#arquivo')).uploadFile(caminho);
      } else {
        await p.evaluate((nome, conteudo) => {
          const dados = new DataTransfer();
          dados.items.add(new File([new Uint8Array(conteudo)], nome));
          document.getElementById('soltar').dispatchEvent(new DragEvent('drop', { dataTransfer: dados, bubbles: true, cancelable: true }));
        }, nome, [...bytes]);
      }
      await p.waitForFunction(() => document.getElementById('resumo').textContent);
      assert.equal(await p.$eval('#resumo', (e) => e.textContent),
        `${nome} é ${tipo}, não uma planilha CSV, TSV, .xlsx ou .ods: salve-a num desses formatos e escolha esse arquivo.`);
      assert.equal(await p.$eval('#baixar', (e) => e.hidden), true);
      assert.deepEqual(p.pedidos.filter((u) => u.startsWith('blob:')), [], 'no worker is started');
      await p.close();
    }
  });

  // validar-ie's spreadsheet fixtures, each through the page's worker, the
  // download byte for byte the expected output: the encodings (a UTF-16 file
  // comes back in UTF-16, a Windows-1252 one in Windows-1252), damaged
  // numbers, states written out, stray quotes, empty rows, CR alone.
  test('as planilhas de validar-ie voltam da página byte a byte como de validar-ie', async () => {
    const pasta = join(RAIZ, 'tests/cli/planilhas');
    const casos = readFileSync(join(pasta, 'casos.tsv'), 'utf8').split('\n')
      .filter((l) => l && !l.startsWith('#')).map((l) => l.split('\t'));
    const campos = { '--uf': 'coluna-uf', '--ie': 'coluna-ie' };
    let conferidas = 0;
    for (const [arquivo, saida, status, ...opcoes] of casos) {
      // The page's options are --explica and the columns; its rules are those in force, as validar-ie's.
      if (opcoes.some((o, i) => o.startsWith('--') && o !== '--explica' && !campos[o] && !campos[opcoes[i - 1]])) continue;
      const caminho = join(pasta, arquivo);
      const p = await abrirPagina(navegador);
      if (opcoes.includes('--explica')) await p.click('#explica');
      if (opcoes.some((o) => campos[o])) await p.click('.colunas summary');
      for (let i = 0; i < opcoes.length; ++i) {
        if (!campos[opcoes[i]]) continue;
        await p.type(`#${campos[opcoes[i]]}`, opcoes[++i]);
        await p.keyboard.press('Tab');
      }
      await (await p.$('#arquivo')).uploadFile(caminho);
      if (status === '2') {  // no spreadsheet: said so, nothing to download
        await p.waitForFunction(() => document.getElementById('resumo').textContent.includes('não uma planilha'));
        assert.equal(await p.$eval('#baixar', (e) => e.hidden), true, arquivo);
      } else {
        await esperar(p);
        const { bytes } = await baixar(navegador, p, mkdtempSync(join(dir, 'baixado-')));
        assert.ok(bytes.equals(readFileSync(join(pasta, saida))), `${arquivo} ${opcoes.join(' ')}:\n${bytes}`);
        const esperado = spawnSync(VALIDAR_IE, [...opcoes, caminho]);
        assert.equal(await resumoSemTempo(p), resumoEsperado(arquivo, esperado.stderr), arquivo);
        ++conferidas;
      }
      assert.deepEqual(p.erros, [], arquivo);
      await p.close();
    }
    assert.ok(conferidas >= 18, `${conferidas} fixtures through the page`);
  });

  test('um arquivo solto na página é conferido do mesmo modo', async () => {
    const bytes = planilha();
    const entrada = join(dir, 'solto.csv');
    writeFileSync(entrada, bytes);
    const esperado = spawnSync(VALIDAR_IE, ['--regras', 'vigentes', entrada]).stdout;
    const p = await abrirPagina(navegador);
    await p.evaluate((conteudo) => {
      const dados = new DataTransfer();
      dados.items.add(new File([new Uint8Array(conteudo)], 'solto.csv', { type: 'text/csv' }));
      document.getElementById('soltar').dispatchEvent(new DragEvent('drop', { dataTransfer: dados, bubbles: true, cancelable: true }));
    }, [...bytes]);
    await esperar(p);
    const destino = mkdtempSync(join(dir, 'baixado-'));
    const baixado = await baixar(navegador, p, destino);
    assert.equal(baixado.nome, 'solto-conferida.csv');
    assert.ok(baixado.bytes.equals(esperado));
    await p.close();
  });
});
