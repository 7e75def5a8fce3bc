// Workbooks through the page in headless Chromium: one built here (shared
// strings, a number stored in exponent form, a formula, a styled header,
// column widths, a second sheet) and one saved by LibreOffice, chosen or
// dropped; the download is the same workbook with validar-ie's verdicts in a
// new column, every other part of the zip as it was. Bad workbooks get their
// message and nothing to download (other files that are no text: pagina.test.mjs).
import assert from 'node:assert/strict';
import { execFileSync, spawnSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, describe, test } from 'node:test';
import { strFromU8, strToU8, unzipSync, zipSync } from 'fflate';

import { VALIDAR_IE, abrirNavegador, abrirPagina, baixar } from './navegador.mjs';

let navegador, dir;
before(async () => {
  navegador = await abrirNavegador();
  dir = mkdtempSync(join(tmpdir(), 'validador-ie-pasta-'));
});
after(async () => {
  await navegador?.close();
  rmSync(dir, { recursive: true, force: true });
});

const PRINCIPAL = 'http://schemas.openxmlformats.org/spreadsheetml/2006/main';
const RELACOES = 'http://schemas.openxmlformats.org/officeDocument/2006/relationships';
const s = (t) => `<c t="inlineStr"><is><t>${t}</t></is></c>`;

// The rows of the built workbook's first sheet as the spreadsheet shows them,
// beside their XML.
const LINHAS = [
  [['Cliente', 'UF', 'Inscrição Estadual'], '<c r="A1" t="s" s="1"><v>0</v></c><c r="B1" t="s" s="1"><v>1</v></c><c r="C1" t="s" s="1"><v>2</v></c>'],
  [['Ana Ltda', 'SP', '110042490114'], '<c r="A2" t="s"><v>3</v></c><c r="B2" t="s"><v>4</v></c><c r="C2"><v>1.10042490114E11</v></c>'],
  [['Beto', 'AC', '01.004.823/001-12'], `<c r="A3" t="inlineStr"><is><t>Beto</t></is></c>${s('AC').replace('<c', '<c r="B3"')}<c r="C3" t="inlineStr"><is><t>01.004.823/001-12</t></is></c>`],
  [['Caio', 'mg', '0623079040081'], '<c r="A4" t="inlineStr"><is><t>Caio</t></is></c><c r="B4" t="inlineStr"><is><t>mg</t></is></c><c r="C4" t="str"><f>"062307904"&amp;"0081"</f><v>0623079040081</v></c>'],
  // An empty styled cell past the last used column: the new ones go before it.
  [['Dani', 'RO', '1234.5'], '<c r="A5" t="inlineStr"><is><t>Dani</t></is></c><c r="B5" t="inlineStr"><is><t>RO</t></is></c><c r="C5"><v>1234.5</v></c><c r="E5" s="1"/>'],
  [['Fábio & <Cia>', 'SP', 'ISENTO'], '<c r="A7" t="inlineStr"><is><t>Fábio &amp; &lt;Cia&gt;</t></is></c><c r="B7" t="inlineStr"><is><t>SP</t></is></c><c r="C7" t="inlineStr"><is><t>ISENTO</t></is></c>'],
];

function pastaFeita() {
  const linhas = LINHAS.map(([, xml], i) => `<row r="${i < 5 ? i + 1 : 7}">${xml}</row>`);
  linhas.splice(5, 0, '<row r="6"/>');  // an empty row: no verdict
  const partes = {
    '[Content_Types].xml': '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types"><Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/><Default Extension="xml" ContentType="application/xml"/><Override PartName="/xl/workbook.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml"/><Override PartName="/xl/worksheets/sheet1.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml"/><Override PartName="/xl/worksheets/sheet2.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml"/><Override PartName="/xl/sharedStrings.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sharedStrings+xml"/><Override PartName="/xl/styles.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml"/></Types>',
    '_rels/.rels': `<?xml version="1.0" encoding="UTF-8"?>\n<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship Id="rId1" Type="${RELACOES}/officeDocument" Target="xl/workbook.xml"/></Relationships>`,
    'xl/workbook.xml': `<?xml version="1.0" encoding="UTF-8"?>\n<workbook xmlns="${PRINCIPAL}" xmlns:r="${RELACOES}"><sheets><sheet name="Clientes" sheetId="1" r:id="rId1"/><sheet name="Outra" sheetId="2" r:id="rId2"/></sheets><definedNames><definedName name="Lista">Clientes!$A$1:$C$7</definedName></definedNames></workbook>`,
    'xl/_rels/workbook.xml.rels': `<?xml version="1.0" encoding="UTF-8"?>\n<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship Id="rId1" Type="${RELACOES}/worksheet" Target="worksheets/sheet1.xml"/><Relationship Id="rId2" Type="${RELACOES}/worksheet" Target="worksheets/sheet2.xml"/><Relationship Id="rId3" Type="${RELACOES}/sharedStrings" Target="sharedStrings.xml"/><Relationship Id="rId4" Type="${RELACOES}/styles" Target="styles.xml"/></Relationships>`,
    'xl/styles.xml': `<?xml version="1.0" encoding="UTF-8"?>\n<styleSheet xmlns="${PRINCIPAL}"><fonts count="2"><font><sz val="11"/><name val="Calibri"/></font><font><b/><sz val="11"/><name val="Calibri"/></font></fonts><fills count="2"><fill><patternFill patternType="none"/></fill><fill><patternFill patternType="gray125"/></fill></fills><borders count="1"><border><left/><right/><top/><bottom/><diagonal/></border></borders><cellStyleXfs count="1"><xf numFmtId="0" fontId="0" fillId="0" borderId="0"/></cellStyleXfs><cellXfs count="2"><xf numFmtId="0" fontId="0" fillId="0" borderId="0" xfId="0"/><xf numFmtId="0" fontId="1" fillId="0" borderId="0" xfId="0" applyFont="1"/></cellXfs></styleSheet>`,
    'xl/sharedStrings.xml': `<?xml version="1.0" encoding="UTF-8"?>\n<sst xmlns="${PRINCIPAL}" count="5" uniqueCount="5"><si><t>Cliente</t></si><si><t>UF</t></si><si><t>Inscrição Estadual</t></si><si><r><t>Ana</t></r><r><rPr><b/></rPr><t xml:space="preserve"> Ltda</t></r><rPh sb="0" eb="1"><t>ア</t></rPh></si><si><t>SP</t></si></sst>`,
    'xl/worksheets/sheet1.xml': `<?xml version="1.0" encoding="UTF-8"?>\n<worksheet xmlns="${PRINCIPAL}" xmlns:r="${RELACOES}"><dimension ref="A1:E7"/><cols><col min="1" max="3" width="24" customWidth="1"/></cols><sheetData>${linhas.join('')}</sheetData><pageMargins left="0.7" right="0.7" top="0.75" bottom="0.75" header="0.3" footer="0.3"/></worksheet>`,
    'xl/worksheets/sheet2.xml': `<?xml version="1.0" encoding="UTF-8"?>\n<worksheet xmlns="${PRINCIPAL}"><sheetData><row r="1">${s('uf')}${s('ie')}</row><row r="2">${s('SE')}<c><v>271234563</v></c></row></sheetData></worksheet>`,
  };
  return zipSync(Object.fromEntries(Object.entries(partes).map(([k, v]) => [k, strToU8(v)])), { level: 6 });
}

// validar-ie's appended fields for each record of a TSV.
function vereditos(linhas, explica) {
  const tsv = join(dir, `esperado-${explica}.tsv`);
  writeFileSync(tsv, `${linhas.map((l) => l.join('\t')).join('\n')}\n`);
  const saida = spawnSync(VALIDAR_IE, ['--regras', 'vigentes', ...(explica ? ['--explica'] : []), tsv], { encoding: 'utf8' }).stdout;
  return saida.replace(/\n$/, '').split('\n').map((l) => l.split('\t').slice(linhas[0].length));
}

// The page given `bytes` as the file `nome`, chosen or dropped; its download, or its message.
async function conferir(bytes, nome, { explica = false, soltar = false, planilha = '', colunas = {} } = {}) {
  const p = await abrirPagina(navegador);
  if (explica) await p.click('#explica');
  if (Object.keys(colunas).length) await p.click('.colunas summary');
  for (const [id, valor] of Object.entries(colunas)) {
    await p.type(`#${id}`, valor);
    await p.keyboard.press('Tab');  // the field's change, before any file
  }
  if (soltar) {
    await p.evaluate((conteudo, n) => {
      const dados = new DataTransfer();
      dados.items.add(new File([new Uint8Array(conteudo)], n));
      document.getElementById('soltar').dispatchEvent(new DragEvent('drop', { dataTransfer: dados, bubbles: true, cancelable: true }));
    }, [...bytes], nome);
  } else {
    const entrada = join(mkdtempSync(join(dir, 'entrada-')), nome);
    writeFileSync(entrada, bytes);
    await (await p.$('#arquivo')).uploadFile(entrada);
  }
  const fim = () => p.waitForFunction(() => !document.getElementById('baixar').hidden ||
    document.getElementById('resumo').textContent.startsWith('Não foi'));
  await fim();
  if (planilha) {
    await p.select('#planilha', planilha);
    await p.waitForFunction(() => document.getElementById('baixar').hidden);
    await fim();
  }
  const r = { resumo: await p.$eval('#resumo', (e) => e.textContent), erros: p.erros };
  r.planilhas = await p.$$eval('#planilha option', (os) => os.map((o) => o.value));
  r.escolha = await p.$eval('#escolha-planilha', (e) => getComputedStyle(e).display !== 'none');
  if (!(await p.$eval('#baixar', (e) => e.hidden))) Object.assign(r, await baixar(navegador, p, mkdtempSync(join(dir, 'baixado-'))));
  await p.close();
  return r;
}

// The least .xlsx: one sheet, "Lote", of XML `folha`.
function livroDeUmaFolha(folha) {
  return zipSync({
    '[Content_Types].xml': strToU8('<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types"/>'),
    'xl/workbook.xml': strToU8(`<workbook xmlns="${PRINCIPAL}" xmlns:r="${RELACOES}"><sheets><sheet name="Lote" sheetId="1" r:id="rId1"/></sheets></workbook>`),
    'xl/_rels/workbook.xml.rels': strToU8(`<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship Id="rId1" Type="${RELACOES}/worksheet" Target="worksheets/sheet1.xml"/></Relationships>`),
    'xl/worksheets/sheet1.xml': strToU8(folha),
  });
}

// Every entry but `parte`, byte for byte and in order, as in `original`.
function mesmasPartes(original, resultado, parte) {
  const a = unzipSync(original), b = unzipSync(resultado);
  assert.deepEqual(Object.keys(b), Object.keys(a));
  for (const nome of Object.keys(a)) if (nome !== parte) assert.ok(Buffer.from(a[nome]).equals(Buffer.from(b[nome])), nome);
  return [strFromU8(a[parte]), strFromU8(b[parte])];
}

describe('o livro', { timeout: 180_000 }, () => {
  for (const [explica, soltar] of [[false, false], [true, true]]) {
    test(`um .xlsx ${soltar ? 'solto' : 'escolhido'} volta com o veredito${explica ? ' e o motivo' : ''} ao lado das colunas`, async () => {
      const pasta = pastaFeita();
      const r = await conferir(pasta, 'clientes.xlsx', { explica, soltar });
      assert.deepEqual(r.erros, []);
      assert.equal(r.nome, 'clientes-conferida.xlsx');
      assert.deepEqual([r.escolha, r.planilhas], [true, ['Clientes', 'Outra']]);
      const [antes, depois] = mesmasPartes(pasta, r.bytes, 'xl/worksheets/sheet1.xml');

      // The new cells, row by row; without them the sheet is as it was
      // (with --explica, the empty cell E5 gives its place to the reason).
      const nova = /<c r="([DE])(\d+)"( s="1")? t="inlineStr"><is><t xml:space="preserve">([^<]*)<\/t><\/is><\/c>/g;
      const novas = new Map();
      for (const [, n, dentro] of depois.matchAll(/<row r="(\d+)">(.*?)<\/row>/g)) {
        for (const [, col, linha, estilo, t] of dentro.matchAll(nova)) {
          assert.equal(linha, n);
          novas.set(linha, [...(novas.get(linha) ?? []), [col, t.replace(/&amp;/g, '&'), Boolean(estilo)]]);
        }
      }
      const resto = depois.replace(nova, '');
      assert.equal(resto, explica ? antes.replace('<c r="E5" s="1"/>', '') : antes);
      const esperados = vereditos(LINHAS.map(([cells]) => cells), explica);
      const linhas = ['1', '2', '3', '4', '5', '7'];
      assert.deepEqual([...novas.keys()], linhas);
      linhas.forEach((n, i) => {
        const campos = explica ? ['D', 'E'] : ['D'];
        // An empty reason (a valid number's) is no cell.
        const celulas = campos.map((c, k) => [c, esperados[i][k], n === '1']).filter(([, t]) => t !== '');
        assert.deepEqual(novas.get(n), celulas, `row ${n}`);
      });
      // Cells stay in column order: D5 before the empty styled E5.
      if (!explica) assert.match(depois, /<c r="D5"[^]*?<\/c><c r="E5" s="1"\/>/);
      // The empty row 6 counts em branco, as validar-ie counts it.
      assert.match(r.resumo, /^clientes\.xlsx, planilha Clientes: 6 linhas em .*: 3 válidas, 1 inválida, 0 com erro, 1 isenta, 1 em branco\.$/);
    });
  }

  test('uma planilha de muitos pedaços: cada linha com o seu veredito, o resto como era', async () => {
    // 30,000 rows of generated numbers, valid and not: the sheet inflates in many pieces.
    const pares = execFileSync(VALIDAR_IE, ['--regras', 'vigentes', '--gera', 'SP', '15000', '--semente', '7'], { encoding: 'utf8' })
      .trimEnd().split('\n').flatMap((n, i) => [['SP', n], ['SP', `${n.slice(0, -1)}${(Number(n.at(-1)) + 1 + i) % 10}`]]);
    const linhas = pares.map(([uf, n], i) => `<row r="${i + 1}"><c r="A${i + 1}" t="inlineStr"><is><t>${uf}</t></is></c>` +
      `<c r="B${i + 1}" t="inlineStr"><is><t>${n}</t></is></c></row>`).join('');
    const folha = `<?xml version="1.0" encoding="UTF-8"?>\n<worksheet xmlns="${PRINCIPAL}"><dimension ref="A1:B${pares.length}"/><sheetData>${linhas}</sheetData></worksheet>`;
    const pasta = livroDeUmaFolha(folha);
    const r = await conferir(pasta, 'lote.xlsx');
    const [antes, depois] = mesmasPartes(pasta, r.bytes, 'xl/worksheets/sheet1.xml');
    const obtidos = [];
    const resto = depois.replace(/<c r="C(\d+)" t="inlineStr"><is><t xml:space="preserve">([a-z]+)<\/t><\/is><\/c><\/row>/g, (_, n, t) => {
      obtidos.push([Number(n), t]);
      return '</row>';
    });
    // The used range takes in the new column.
    assert.equal(resto, antes.replace(`<dimension ref="A1:B${pares.length}"/>`, `<dimension ref="A1:C${pares.length}"/>`));
    assert.deepEqual(obtidos, vereditos(pares, false).map(([v], i) => [i + 1, v]));
    assert.ok(obtidos.some(([, v]) => v === 'valida') && obtidos.some(([, v]) => v === 'invalida'));
  });

  test('uma linha de UF e número vazios, com outras células, é vazia, como num CSV', async () => {
    const linhas = [['Cliente', 'UF', 'IE'], ['Gil', '', ''], ['Ana', 'SP', '110042490114']];
    const xml = linhas.map((l, i) => `<row r="${i + 1}">${l.map((t, k) =>
      (t ? `<c r="${'ABC'[k]}${i + 1}" t="inlineStr"><is><t>${t}</t></is></c>` : '')).join('')}</row>`).join('');
    const pasta = livroDeUmaFolha(`<?xml version="1.0" encoding="UTF-8"?>\n<worksheet xmlns="${PRINCIPAL}"><sheetData>${xml}</sheetData></worksheet>`);
    const r = await conferir(pasta, 'vazios.xlsx');
    const [, depois] = mesmasPartes(pasta, r.bytes, 'xl/worksheets/sheet1.xml');
    const obtidos = [...depois.matchAll(/<c r="D(\d+)"[^>]*><is><t xml:space="preserve">([^<]*)<\/t>/g)].map(([, n, t]) => [Number(n), t]);
    assert.deepEqual(obtidos, vereditos(linhas, false).map(([v], i) => [i + 1, v]));
    assert.deepEqual(obtidos.map(([, v]) => v), ['veredito', 'vazia', 'valida']);
  });

  test('as colunas escolhidas pelo nome, pela posição ou pelas letras da planilha', async () => {
    const pasta = pastaFeita();
    const esperados = vereditos(LINHAS.map(([cells]) => cells), false).map(([v]) => v);
    for (const colunas of [{ 'coluna-uf': 'B', 'coluna-ie': 'C' }, { 'coluna-uf': 'uf', 'coluna-ie': '3' }]) {
      const r = await conferir(pasta, 'clientes.xlsx', { colunas });
      const [, depois] = mesmasPartes(pasta, r.bytes, 'xl/worksheets/sheet1.xml');
      const obtidos = [...depois.matchAll(/<c r="D\d+"[^>]*><is><t xml:space="preserve">([^<]*)<\/t>/g)].map(([, t]) => t);
      assert.deepEqual(obtidos, esperados, JSON.stringify(colunas));
    }
    // Columns that name nothing: the batch's own message, nothing to download.
    const r = await conferir(pasta, 'clientes.xlsx', { colunas: { 'coluna-uf': 'Cidade', 'coluna-ie': 'C' } });
    assert.match(r.resumo, /^Não foi possível conferir clientes\.xlsx: Coluna da UF/);
    assert.equal(r.bytes, undefined);
  });

  // validar-ie on a workbook: what it writes into the CSV beside it (exit status 1: some row not valid), and its counts.
  function nativoPasta(pasta, nome, args = []) {
    const entrada = join(dir, nome), saida = join(dir, `${nome}.csv`);
    writeFileSync(entrada, pasta);
    const r = spawnSync(VALIDAR_IE, ['--regras', 'vigentes', ...args, entrada, '-o', saida], { encoding: 'utf8' });
    const contas = /(\d+) linhas?: (\d+) valida, (\d+) invalida, (\d+) erro, (\d+) isento(?:, (\d+) em branco)?/.exec(r.stderr);
    return { r, entrada, contas: contas?.slice(1).map((n) => Number(n ?? 0)), linhas: r.status > 1 ? [] : readFileSync(saida, 'utf8').split('\n') };
  }

  test('o cabeçalho repetido ganha os nomes de novo, e as linhas sem nada contam em branco, como em validar-ie', async () => {
    // Row 3 missing from the sheet, row 5 there but empty, row 4 the header again.
    const linhas = { 1: ['Cliente', 'UF', 'IE'], 2: ['Ana', 'SP', '110042490114'], 4: ['Cliente', 'UF', 'IE'], 6: ['Beto', 'AC', '12'] };
    const xml = [1, 2, 4, 5, 6].map((n) => `<row r="${n}">${(linhas[n] ?? []).map((t, k) =>
      `<c r="${'ABC'[k]}${n}" t="inlineStr"><is><t>${t}</t></is></c>`).join('')}</row>`).join('');
    const pasta = livroDeUmaFolha(`<?xml version="1.0" encoding="UTF-8"?>\n<worksheet xmlns="${PRINCIPAL}"><sheetData>${xml}</sheetData></worksheet>`);
    const r = await conferir(pasta, 'repetido.xlsx');
    const [, depois] = mesmasPartes(pasta, r.bytes, 'xl/worksheets/sheet1.xml');
    const obtidos = [...depois.matchAll(/<c r="D(\d+)"[^>]*><is><t xml:space="preserve">([^<]*)<\/t>/g)].map(([, n, t]) => [Number(n), t]);
    const nativo = nativoPasta(pasta, 'repetido.xlsx');
    const esperados = [1, 2, 4, 6].map((n) => [n, nativo.linhas[n - 1].split(';').at(-1)]);
    assert.deepEqual(obtidos, esperados);
    assert.deepEqual(obtidos.map(([, v]) => v), ['veredito', 'valida', 'veredito', 'invalida']);
    const [total, valida, invalida, erro, isento, branco] = nativo.contas;
    assert.equal(branco, 2);
    assert.match(r.resumo, new RegExp(`^repetido\\.xlsx: ${total} linhas em .*: ${valida} válida, ${invalida} inválida, ${erro} com erro, ` +
      `${isento} isentas, ${branco} em branco\\.$`));
  });

  test('as colunas de uma planilha decididas como em validar-ie: letras até XFD, e nenhuma além da largura', async () => {
    const umaColuna = livroDeUmaFolha(`<?xml version="1.0" encoding="UTF-8"?>\n<worksheet xmlns="${PRINCIPAL}"><sheetData>` +
      `<row r="1"><c r="A1" t="inlineStr"><is><t>SP</t></is></c></row></sheetData></worksheet>`);
    const nomeB = livroDeUmaFolha(`<?xml version="1.0" encoding="UTF-8"?>\n<worksheet xmlns="${PRINCIPAL}"><sheetData>` +
      [['B', 'X', 'Y'], ['SP', '110042490114', 'z']].map((l, i) => `<row r="${i + 1}">${l.map((t, k) =>
        `<c r="${'ABC'[k]}${i + 1}" t="inlineStr"><is><t>${t}</t></is></c>`).join('')}</row>`).join('') + '</sheetData></worksheet>');
    const casos = [
      // the workbook, the page's columns, validar-ie's options, its message, the page's
      // A header's name given for both: the same column, not a guess at letters.
      [nomeB, { 'coluna-uf': 'B', 'coluna-ie': 'B' }, ['--uf', 'B', '--ie', 'B'], '--uf e --ie indicam a mesma coluna',
        'a coluna da UF e a do número são a mesma'],
      [pastaFeita(), { 'coluna-uf': 'XFE' }, ['--uf', 'XFE'], '--uf: não há coluna "XFE" no cabeçalho',
        'Coluna da UF: não há coluna "XFE" no cabeçalho'],
      [umaColuna, {}, [], 'a planilha tem 1 coluna: diga quais são a UF e a IE com --uf e --ie (nome, posição ou letra)',
        'a planilha tem 1 coluna: diga quais são a UF e a IE em “Colunas e separador” (o nome no cabeçalho, a posição ou a letra)'],
    ];
    for (const [pasta, colunas, args, deles, nosso] of casos) {
      const nativo = nativoPasta(pasta, 'colunas.xlsx', args);
      assert.equal(nativo.r.stderr.split('\n')[0], `validar-ie: ${nativo.entrada}: ${deles}`);
      const r = await conferir(pasta, 'colunas.xlsx', { colunas });
      assert.equal(r.resumo, `Não foi possível conferir colunas.xlsx: ${nosso}`);
      assert.equal(r.bytes, undefined);
    }
  });

  test('um CSV com nome de livro continua CSV', async () => {
    const texto = Buffer.from('SP\t110042490114\nAC\t12\n');
    const entrada = join(dir, 'texto.tsv');
    writeFileSync(entrada, texto);
    const r = await conferir(texto, 'texto.xlsx');
    assert.equal(r.nome, 'texto-conferida.csv');
    assert.ok(r.bytes.equals(spawnSync(VALIDAR_IE, ['--regras', 'vigentes', entrada]).stdout));
  });

  test('a outra planilha do livro, escolhida na lista', async () => {
    const pasta = pastaFeita();
    const r = await conferir(pasta, 'livro.dat', { planilha: 'Outra' });
    assert.equal(r.nome, 'livro-conferida.xlsx');  // by its contents, not its name
    const [, depois] = mesmasPartes(pasta, r.bytes, 'xl/worksheets/sheet2.xml');
    const [[cabecalho], [valida]] = vereditos([['uf', 'ie'], ['SE', '271234563']], false);
    assert.equal(cabecalho, 'veredito');
    assert.ok(depois.includes(`<c r="C2" t="inlineStr"><is><t xml:space="preserve">${valida}</t></is></c></row>`), depois);
    assert.match(r.resumo, /^livro\.dat, planilha Outra: 1 linha em /);
  });

  test('livros salvos pelo LibreOffice voltam com o veredito, e o LibreOffice os abre', async () => {
    const perfil = `-env:UserInstallation=file://${mkdtempSync(join(dir, 'perfil-'))}`;
    const soffice = (args, cwd) => execFileSync('soffice', [perfil, '--headless', ...args], { cwd, stdio: 'pipe' });
    const fonte = mkdtempSync(join(dir, 'lo-'));
    writeFileSync(join(fonte, 'clientes.fods'), FODS);
    soffice(['--convert-to', 'xlsx', 'clientes.fods'], fonte);
    soffice(['--convert-to', 'ods', 'clientes.fods'], fonte);
    const TSV = 'csv:Text - txt - csv (StarCalc):9,34,76,1';
    for (const tipo of ['xlsx', 'ods']) {
      const original = readFileSync(join(fonte, `clientes.${tipo}`));
      for (const explica of [false, true]) {
        const r = await conferir(original, `clientes.${tipo}`, { explica });
        assert.equal(r.nome, `clientes-conferida.${tipo}`, r.resumo);
        mesmasPartes(original, r.bytes, tipo === 'xlsx' ? 'xl/worksheets/sheet1.xml' : 'content.xml');
        // What LibreOffice shows of the result: its own export of the original, with validar-ie's verdicts.
        const saida = mkdtempSync(join(dir, 'lo-'));
        writeFileSync(join(saida, `conferida.${tipo}`), r.bytes);
        soffice(['--convert-to', TSV, `conferida.${tipo}`], saida);
        soffice(['--convert-to', TSV, '--outdir', saida, join(fonte, `clientes.${tipo}`)], saida);
        // An empty reason is an empty cell, where validar-ie quotes it as LibreOffice quotes the rest.
        const esperado = spawnSync(VALIDAR_IE, ['--regras', 'vigentes', ...(explica ? ['--explica'] : []), join(saida, 'clientes.csv')])
          .stdout.toString().replace(/\t""(?=\r?\n)/g, '\t');
        const obtido = readFileSync(join(saida, 'conferida.csv'), 'utf8');
        assert.equal(obtido, esperado, `${tipo}${explica ? ' --explica' : ''}`);
        assert.equal(esperado.split('\n').length, 8);
      }
    }
  });

  test('um .ods de linhas e células repetidas: as novas cortam a repetição, a largura fica', async () => {
    const texto = (t) => `<table:table-cell office:value-type="string"><text:p>${t}</text:p></table:table-cell>`;
    // A formula whose result is empty still uses its column.
    const formula = '<table:table-cell table:formula="of:=&quot;&quot;" office:value-type="string" office:string-value=""><text:p/></table:table-cell>';
    const linhas = [
      `${texto('UF')}${texto('IE')}<table:table-cell table:number-columns-repeated="1022"/>`,
      `${texto('SE')}<table:table-cell office:value-type="float" office:value="2.71234563E8"><text:p>271234563</text:p></table:table-cell>${formula}`,
      `${texto('SE')}<table:table-cell table:style-name="ce1" table:number-columns-repeated="1023"/>`,
    ];
    const conteudo = (l) => '<?xml version="1.0" encoding="UTF-8"?>\n<office:document-content xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" ' +
      'xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0" xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0"><office:body><office:spreadsheet>' +
      `<table:table table:name="Planilha1"><table:table-row>${l[0]}</table:table-row><table:table-row table:number-rows-repeated="2">${l[1]}</table:table-row>` +
      `<table:table-row>${l[2]}</table:table-row><table:table-row table:number-rows-repeated="1048572"><table:table-cell table:number-columns-repeated="1024"/></table:table-row>` +
      '</table:table></office:spreadsheet></office:body></office:document-content>';
    const pasta = zipSync({
      mimetype: [strToU8('application/vnd.oasis.opendocument.spreadsheet'), { level: 0 }],
      'content.xml': strToU8(conteudo(linhas)),
    });
    const r = await conferir(pasta, 'repetida.ods', { explica: true });
    assert.equal(r.escolha, false);  // one sheet: nothing to choose
    const [, depois] = mesmasPartes(pasta, r.bytes, 'content.xml');
    const [cabecalho, valida, erro] = vereditos([['UF', 'IE'], ['SE', '271234563'], ['SE', '']], true);
    assert.deepEqual(cabecalho, ['veredito', 'motivo']);
    assert.equal(valida[1], '');
    assert.equal(depois, conteudo([
      `${texto('UF')}${texto('IE')}<table:table-cell table:number-columns-repeated="1"/>${cabecalho.map(texto).join('')}` +
        '<table:table-cell table:number-columns-repeated="1019"/>',
      `${linhas[1]}${texto(valida[0])}<table:table-cell/>`,
      `${texto('SE')}<table:table-cell table:style-name="ce1" table:number-columns-repeated="2"/>${erro.map(texto).join('')}` +
        '<table:table-cell table:style-name="ce1" table:number-columns-repeated="1019"/>',
    ]));
    assert.match(r.resumo, /^repetida\.ods: 3 linhas em .*: 2 válidas, 0 inválidas, 0 com erro, 0 isentas, 1 vazia\.$/);  // SE with no number
  });

  // A zip whose one entry claims `tamanho` bytes once inflated.
  function mentir(zip, tamanho) {
    const b = Buffer.from(zip);
    for (let i = 0; i + 4 <= b.length; ++i) {
      const assinatura = b.readUInt32LE(i);
      if (assinatura === 0x04034b50 && b.readUInt16LE(i + 26) === 24 && b.toString('latin1', i + 30, i + 54) === 'xl/worksheets/sheet1.xml') b.writeUInt32LE(tamanho, i + 22);
      if (assinatura === 0x02014b50 && b.toString('latin1', i + 46, i + 70) === 'xl/worksheets/sheet1.xml') b.writeUInt32LE(tamanho, i + 24);
    }
    return b;
  }
  // Office's binary container with one directory entry named `nome`.
  function ole(nome) {
    const b = Buffer.alloc(1024);
    Buffer.from([0xd0, 0xcf, 0x11, 0xe0, 0xa1, 0xb1, 0x1a, 0xe1]).copy(b);
    b.writeUInt16LE(9, 30);  // 512-byte sectors
    b.writeUInt32LE(0, 48);  // the directory in the first sector
    b.write(nome, 512, 'utf16le');
    return b;
  }

  test('um livro ruim tem sua mensagem e nada para baixar', async () => {
    const pasta = Buffer.from(pastaFeita());
    const casos = [
      ['cortada.xlsx', pasta.subarray(0, pasta.length - 40), 'a planilha está danificada (o fim do zip não foi encontrado)'],
      ['metade.xlsx', Buffer.concat([pasta.subarray(0, 300), pasta.subarray(pasta.length - 600)]), 'a planilha está danificada'],
      ['bomba.xlsx', mentir(pasta, 0xfffffff0), 'xl/worksheets/sheet1.xml passa de 1 GiB descomprimido: a planilha parece uma bomba de zip e não é lida'],
      ['mentira.xlsx', mentir(pasta, 100), 'xl/worksheets/sheet1.xml descomprime em mais bytes do que o zip declara: a planilha parece uma bomba de zip e não é lida'],
      ['antiga.xls', ole('Workbook'), 'é uma planilha .xls, o formato antigo do Excel, que esta página não lê: salve-a como .xlsx ou .ods'],
      ['senha.xlsx', ole('EncryptedPackage'), 'a planilha está protegida por senha: salve-a sem senha e tente de novo'],
      ['fotos.zip', zipSync({ 'a.txt': strToU8('oi') }), 'é um arquivo zip, mas não uma planilha .xlsx ou .ods'],
      ['cifrada.ods', zipSync({
        mimetype: strToU8('application/vnd.oasis.opendocument.spreadsheet'),
        'content.xml': strToU8('\x8b\x1f'),
        'META-INF/manifest.xml': strToU8('<manifest:manifest xmlns:manifest="urn:oasis:names:tc:opendocument:xmlns:manifest:1.0"><manifest:file-entry manifest:full-path="content.xml"><manifest:encryption-data/></manifest:file-entry></manifest:manifest>'),
      }), 'a planilha está protegida por senha: salve-a sem senha e tente de novo'],
      ['falsa.xlsx', Buffer.from('PK\x03\x04\x14\x00\x00\x00\x08\x00[Content_Types].xmlxl/workbook.xml', 'latin1'), 'a planilha está danificada (o fim do zip não foi encontrado)'],
      ['curta.xls', Buffer.from('d0cf11e0a1b11ae1000000', 'hex'), 'é uma planilha .xls'],
    ];
    for (const [nome, bytes, mensagem] of casos) {
      const r = await conferir(bytes, nome);
      assert.ok(r.resumo.startsWith(`Não foi possível conferir ${nome}: ${mensagem}`), `${nome}: ${r.resumo}`);
      assert.equal(r.bytes, undefined, nome);
      assert.deepEqual(r.erros, [], nome);
    }
  });
});

// A workbook for LibreOffice to save: a bold header, column widths, a number
// that lost its leading zero, a formula, a second sheet.
const FODS = `<?xml version="1.0" encoding="UTF-8"?>
<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0" xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0" xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0" xmlns:fo="urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0" xmlns:of="urn:oasis:names:tc:opendocument:xmlns:of:1.2" office:version="1.2" office:mimetype="application/vnd.oasis.opendocument.spreadsheet">
<office:automatic-styles>
<style:style style:name="co1" style:family="table-column"><style:table-column-properties style:column-width="4cm"/></style:style>
<style:style style:name="ce1" style:family="table-cell"><style:text-properties fo:font-weight="bold"/></style:style>
</office:automatic-styles>
<office:body><office:spreadsheet>
<table:table table:name="Clientes">
<table:table-column table:style-name="co1" table:number-columns-repeated="3"/>
<table:table-row>${['Cliente', 'UF', 'IE'].map((t) => `<table:table-cell table:style-name="ce1" office:value-type="string"><text:p>${t}</text:p></table:table-cell>`).join('')}</table:table-row>
${[
    ['Ana', 'SP', 'float:110042490114'],
    ['Beto', 'AC', 'float:100482300112'],
    ['Caio', 'MG', 'formula:062.307.904/0081'],
    ['Dani', 'RO', '1234-5'],
    ['Eva', 'SP', 'ISENTO'],
    ['Fábio', 'PE', '18.1.001.0000004-9'],
  ].map((cells) => `<table:table-row>${cells.map((c) => {
    if (c.startsWith('float:')) return `<table:table-cell office:value-type="float" office:value="${c.slice(6)}"><text:p>${c.slice(6)}</text:p></table:table-cell>`;
    if (c.startsWith('formula:')) return `<table:table-cell table:formula="of:=&quot;${c.slice(8, 15)}&quot;&amp;&quot;${c.slice(15)}&quot;" office:value-type="string" office:string-value="${c.slice(8)}"><text:p>${c.slice(8)}</text:p></table:table-cell>`;
    return `<table:table-cell office:value-type="string"><text:p>${c}</text:p></table:table-cell>`;
  }).join('')}</table:table-row>`).join('\n')}
</table:table>
<table:table table:name="Outra"><table:table-row><table:table-cell office:value-type="string"><text:p>SE</text:p></table:table-cell><table:table-cell office:value-type="float" office:value="271234563"><text:p>271234563</text:p></table:table-cell></table:table-row></table:table>
</office:spreadsheet></office:body></office:document>
`;
