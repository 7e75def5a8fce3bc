// Workbooks in, workbooks out: an .xlsx or .ods read in the worker and given
// back with the verdict column (and the reason) after the sheet's last used
// column. Every other part of the zip is copied byte for byte; the sheet's XML
// is copied through, only the new cells inserted. The judging is the npm
// package's (its `Tabela`): here are only the zip, the XML and the cells.
// Bundled with fflate (deflate and its CRC) and saxes (XML) into one script.
import { ZipDeflate } from 'fflate';
import { SaxesParser } from 'saxes';

// The most a part of the zip may hold once inflated: past it, a zip bomb.
export const LIMITE = 1 << 30;
const LIMITE_TEXTO = '1 GiB';

const TIPOS = {
  xlsx: 'application/vnd.openxmlformats-officedocument.spreadsheetml.sheet',
  ods: 'application/vnd.oasis.opendocument.spreadsheet',
};

// A workbook that cannot be read: its message is for the user.
export class Recusa extends Error {}
const danificada = (porque) => new Recusa(`a planilha está danificada (${porque}): abra-a e salve-a de novo`);
const SENHA = 'a planilha está protegida por senha: salve-a sem senha e tente de novo';
const XLS = 'é uma planilha .xls, o formato antigo do Excel, que esta página não lê: salve-a como .xlsx ou .ods';

// ---- The zip ------------------------------------------------------------------

const u16 = (b, i) => b[i] | (b[i + 1] << 8);
const u32 = (b, i) => (b[i] | (b[i + 1] << 8) | (b[i + 2] << 16) | (b[i + 3] << 24)) >>> 0;
const u64 = (b, i) => u32(b, i) + u32(b, i + 4) * 2 ** 32;
const ler = async (arquivo, de, ate) => new Uint8Array(await arquivo.slice(de, ate).arrayBuffer());

const ASSINATURA_ZIP = [0x50, 0x4b, 0x03, 0x04];
const ASSINATURA_OLE = [0xd0, 0xcf, 0x11, 0xe0, 0xa1, 0xb1, 0x1a, 0xe1];
const comeca = (b, a) => a.every((x, i) => b[i] === x);

// The entries of the central directory, each with where its bytes lie.
async function lerZip(arquivo) {
  const n = arquivo.size;
  const cauda = await ler(arquivo, Math.max(0, n - 65557), n);
  let e = -1;
  for (let i = cauda.length - 22; i >= 0; --i) if (u32(cauda, i) === 0x06054b50) { e = i; break; }
  if (e < 0) throw danificada('o fim do zip não foi encontrado');
  let total = u16(cauda, e + 10), tamanho = u32(cauda, e + 12), inicio = u32(cauda, e + 16);
  const comentario = cauda.slice(e + 22, e + 22 + u16(cauda, e + 20));
  if (total === 0xffff || tamanho === 0xffffffff || inicio === 0xffffffff) {
    const l = e - 20;
    if (l < 0 || u32(cauda, l) !== 0x07064b50) throw danificada('diretório zip64 sem localizador');
    const pos = u64(cauda, l + 8);
    const r = await ler(arquivo, pos, pos + 56);
    if (r.length < 56 || u32(r, 0) !== 0x06064b50) throw danificada('diretório zip64 ilegível');
    total = u64(r, 32), tamanho = u64(r, 40), inicio = u64(r, 48);
  }
  if (inicio + tamanho > n) throw danificada('o zip está incompleto');
  const cd = await ler(arquivo, inicio, inicio + tamanho);
  const nomes = new TextDecoder();
  const entradas = [];
  for (let p = 0, k = 0; k < total; ++k) {
    if (p + 46 > cd.length || u32(cd, p) !== 0x02014b50) throw danificada('diretório do zip ilegível');
    const nl = u16(cd, p + 28), xl = u16(cd, p + 30), cl = u16(cd, p + 32);
    const en = {
      nome: nomes.decode(cd.subarray(p + 46, p + 46 + nl)),
      flag: u16(cd, p + 8), metodo: u16(cd, p + 10),
      comprimido: u32(cd, p + 20), tamanho: u32(cd, p + 24), local: u32(cd, p + 42),
      central: cd.slice(p, p + 46 + nl + xl + cl),
      posicaoLocal: 42,  // where the local offset lies in `central`
    };
    // zip64: the fields that overflowed, in this order, in the extra field 1.
    for (let x = p + 46 + nl; x + 4 <= p + 46 + nl + xl; x += 4 + u16(cd, x + 2)) {
      if (u16(cd, x) !== 1) continue;
      let y = x + 4;
      if (en.tamanho === 0xffffffff) en.tamanho = u64(cd, y), y += 8;
      if (en.comprimido === 0xffffffff) en.comprimido = u64(cd, y), y += 8;
      if (en.local === 0xffffffff) en.local = u64(cd, y), en.posicaoLocal = y - p, en.local64 = true;
    }
    p += 46 + nl + xl + cl;
    entradas.push(en);
  }
  // Where each entry's data begins and, descriptor included, ends.
  for (const en of entradas) {
    const h = await ler(arquivo, en.local, en.local + 30);
    if (h.length < 30 || u32(h, 0) !== 0x04034b50) throw danificada(`${en.nome} não está onde o zip diz`);
    en.dados = en.local + 30 + u16(h, 26) + u16(h, 28);
    en.fim = en.dados + en.comprimido;
    if (en.fim > n) throw danificada('o zip está incompleto');
    if (en.flag & 8) {
      const d = await ler(arquivo, en.fim, en.fim + 4);
      const longo = en.comprimido >= 0xffffffff || en.tamanho >= 0xffffffff;
      en.fim += (d.length === 4 && u32(d, 0) === 0x08074b50 ? 4 : 0) + (longo ? 20 : 12);
    }
  }
  entradas.sort((a, b) => a.local - b.local);
  return { entradas, comentario };
}

// A part's bytes, inflated, piece by piece; `lidos(n)` after each piece read.
async function* pedacos(arquivo, en, lidos = () => {}) {
  if (en.flag & 1) throw new Recusa(SENHA);
  if (en.tamanho > LIMITE) throw bomba(en);
  if (en.metodo !== 0 && en.metodo !== 8) throw new Recusa(`${en.nome} usa uma compressão que esta página não lê (método ${en.metodo})`);
  let fluxo = arquivo.slice(en.dados, en.dados + en.comprimido).stream();
  let cru = 0;
  fluxo = fluxo.pipeThrough(new TransformStream({ transform(c, ctl) { cru += c.length; ctl.enqueue(c); } }));
  if (en.metodo === 8) fluxo = fluxo.pipeThrough(new DecompressionStream('deflate-raw'));
  const leitor = fluxo.getReader();
  let total = 0;
  try {
    for (;;) {
      let r;
      try {
        r = await leitor.read();
      } catch {
        throw danificada(`${en.nome} não descomprime`);
      }
      if (r.done) break;
      total += r.value.length;
      if (total > LIMITE || total > en.tamanho) throw bomba(en, total <= LIMITE);
      lidos(cru);
      yield r.value;
    }
  } finally {
    leitor.cancel().catch(() => {});
  }
  if (total !== en.tamanho) throw danificada(`${en.nome} tem ${total} bytes, e o zip diz ${en.tamanho}`);
}

// A part past the limit, or past the size the zip declares for it (`mentida`).
function bomba(en, mentida = false) {
  const porque = mentida ? 'descomprime em mais bytes do que o zip declara' : `passa de ${LIMITE_TEXTO} descomprimido`;
  return new Recusa(`${en.nome} ${porque}: a planilha parece uma bomba de zip e não é lida`);
}

async function texto(arquivo, en) {
  const d = new TextDecoder('utf-8', { fatal: true });
  let s = '';
  try {
    for await (const p of pedacos(arquivo, en)) s += d.decode(p, { stream: true });
    return s + d.decode();
  } catch (e) {
    if (e instanceof Recusa) throw e;
    throw danificada(`${en.nome} não é UTF-8`);
  }
}

// ---- XML ----------------------------------------------------------------------

const URI = {
  table: 'urn:oasis:names:tc:opendocument:xmlns:table:1.0',
  office: 'urn:oasis:names:tc:opendocument:xmlns:office:1.0',
  text: 'urn:oasis:names:tc:opendocument:xmlns:text:1.0',
};
const escapar = (s) => s.replace(/&/g, '&amp;').replace(/</g, '&lt;').replace(/>/g, '&gt;').replace(/"/g, '&quot;');
// An attribute's value by its local name and namespace ('' for none).
const atributo = (no, nome, uri = '') => {
  if (!uri) return no.attributes[nome]?.value;  // no prefix: the name is the key
  for (const k in no.attributes) {
    const a = no.attributes[k];
    if (a.local === nome && a.uri === uri) return a.value;
  }
  return undefined;
};
const naoUtf8 = (e, en) => (e instanceof TypeError && /encod/i.test(e.message) ? danificada(`${en.nome} não é UTF-8`) : e);

function analisador(nome, eventos) {
  const p = new SaxesParser({ xmlns: true, position: true });
  p.on('error', (e) => { throw danificada(`${nome}: ${e.message}`); });
  for (const [evento, f] of Object.entries(eventos)) p.on(evento, f);
  return p;
}

// A part's XML streamed through the parser.
async function analisar(arquivo, en, eventos) {
  const d = new TextDecoder('utf-8', { fatal: true });
  const p = analisador(en.nome, eventos);
  try {
    for await (const pedaco of pedacos(arquivo, en)) p.write(d.decode(pedaco, { stream: true }));
    p.write(d.decode());
  } catch (e) {
    throw naoUtf8(e, en);
  }
  p.close();
}

// A part's XML streamed through the parser and copied to `saida`, changed by
// what the events `fazer(c)` gives call: `c.inserir(q, s)` puts s at offset q
// of the part's text, `c.suprimir(q)` ... `c.retomar(r)` drops a stretch.
// Offsets only grow. `c.inicio()` is where the tag just read begins (no '<'
// can stand in an attribute), `c.fecho()` where the closing tag just read
// begins. Kept in memory: one piece and the unfinished tag.
async function reescrever(arquivo, en, fazer, saida, lidos) {
  let texto = '', base = 0, feito = 0, suprimindo = false;
  const ate = (q) => {
    if (q <= feito) return;
    if (!suprimindo) saida(texto.slice(feito - base, q - base));
    feito = q;
  };
  const c = {
    inserir(q, s) { ate(q); saida(s); },
    suprimir(q) { ate(q); suprimindo = true; },
    retomar(q) { ate(q); suprimindo = false; },
    get posicao() { return p.position; },
    inicio() { return base + texto.lastIndexOf('<', p.position - 1 - base); },
    fecho() { return base + texto.lastIndexOf('</', p.position - 1 - base); },
    trecho(de, a) { return texto.slice(de - base, a - base); },
  };
  const p = analisador(en.nome, fazer(c));
  const escrever = (s) => {
    texto += s;
    p.write(s);
    // What comes later is changed only at or after the last '<'.
    const i = texto.lastIndexOf('<');
    ate(i < 0 ? base + texto.length : base + i);
    texto = texto.slice(feito - base);
    base = feito;
  };
  const d = new TextDecoder('utf-8', { fatal: true, ignoreBOM: true });
  try {
    for await (const pedaco of pedacos(arquivo, en, lidos)) escrever(d.decode(pedaco, { stream: true }));
    escrever(d.decode());
  } catch (e) {
    throw naoUtf8(e, en);
  }
  p.close();
  ate(base + texto.length);
}

// ---- Cells --------------------------------------------------------------------

// A number as stored ("3.9105610079E10") written out in full ("39105610079"):
// its digits exactly, never through a float.
export function numeroPorExtenso(s) {
  const m = /^\s*([+-]?)(\d*)(?:\.(\d*))?(?:[eE]([+-]?\d+))?\s*$/.exec(s);
  if (!m || (!m[2] && !m[3])) return s.trim();
  const digitos = (m[2] ?? '') + (m[3] ?? '');
  const ponto = (m[2] ?? '').length + Number(m[4] ?? 0);
  let inteira, fracao;
  if (ponto <= 0) inteira = '', fracao = '0'.repeat(-ponto) + digitos;
  else if (ponto >= digitos.length) inteira = digitos + '0'.repeat(ponto - digitos.length), fracao = '';
  else inteira = digitos.slice(0, ponto), fracao = digitos.slice(ponto);
  inteira = inteira.replace(/^0+/, '') || '0';
  fracao = fracao.replace(/0+$/, '');
  const n = fracao ? `${inteira}.${fracao}` : inteira;
  return m[1] === '-' && n !== '0' ? `-${n}` : n;
}

// Column letters (A, AB) to a 0-based index; -1 for none.
const coluna = (ref) => {
  const m = /^([A-Za-z]+)/.exec(ref ?? '');
  if (!m) return -1;
  let c = 0;
  for (const ch of m[1].toUpperCase()) c = c * 26 + ch.charCodeAt(0) - 64;
  return c - 1;
};
const letras = (c) => {
  let s = '';
  for (++c; c > 0; c = Math.floor((c - 1) / 26)) s = String.fromCharCode(65 + ((c - 1) % 26)) + s;
  return s;
};

// ---- The two formats ----------------------------------------------------------

// Each format reads one sheet's rows for `v`: `linha(n, repeticoes, no)` opens
// a row, `celula(col, span, no)` opens a cell, `fimCelula(tem, texto, usada)`
// closes it (tem: it holds a value, texto: as shown, usada: it holds anything
// to keep, a value, a formula or a comment), `fimLinha(aberta)` closes the row
// (aberta: it has a closing tag, where new cells may go).

// .xlsx: one part per sheet, the strings shared in another.
const XLSX = {
  tipo: 'xlsx',
  async abrir(arquivo, zip) {
    const entrada = (nome) => zip.entradas.find((e) => e.nome === nome);
    const livro = entrada('xl/workbook.xml');
    const rels = entrada('xl/_rels/workbook.xml.rels');
    if (!livro || !rels) throw danificada('faltam partes do livro');
    const alvos = new Map();
    let compartilhadas = null;
    await analisar(arquivo, rels, {
      opentag(no) {
        if (no.local !== 'Relationship') return;
        const alvo = atributo(no, 'Target') ?? '';
        const caminho = alvo.startsWith('/') ? alvo.slice(1) : `xl/${alvo}`;
        const tipo = atributo(no, 'Type') ?? '';
        if (tipo.endsWith('/worksheet')) alvos.set(atributo(no, 'Id'), caminho);
        if (tipo.endsWith('/sharedStrings')) compartilhadas = caminho;
      },
    });
    const planilhas = [];
    await analisar(arquivo, livro, {
      opentag(no) {
        if (no.local !== 'sheet') return;
        const id = Object.values(no.attributes).find((a) => a.local === 'id' && a.uri.endsWith('/relationships'))?.value;
        const parte = entrada(alvos.get(id) ?? '');
        if (parte) planilhas.push({ nome: atributo(no, 'name') ?? '', parte });
      },
    });
    // The shared strings as shown: runs joined, phonetic guides left out.
    const textos = [];
    const sst = compartilhadas && entrada(compartilhadas);
    if (sst) {
      let atual = null, guia = 0, em = false;
      const juntar = (t) => { if (em && !guia && atual !== null) atual += t; };
      await analisar(arquivo, sst, {
        opentag(no) {
          if (no.local === 'si') atual = '';
          else if (no.local === 'rPh') ++guia;
          else if (no.local === 't') em = true;
        },
        text: juntar,
        cdata: juntar,
        closetag(no) {
          if (no.local === 'si') textos.push(atual), atual = null;
          else if (no.local === 'rPh') --guia;
          else if (no.local === 't') em = false;
        },
      });
    }
    return { planilhas, textos };
  },

  leitor(textos, v) {
    let linha = 0, col = -1, tipo = 'n', valor = '', tem = false, formula = false, em = false, guia = 0, celula = false;
    const juntar = (t) => { if (em && !guia) valor += t; };
    return {
      opentag(no) {
        if (no.local === 'dimension') {
          v.dimensao?.(no);
        } else if (no.local === 'row') {
          linha = Number(atributo(no, 'r')) || linha + 1;
          col = -1;
          v.linha(linha, 1, no);
        } else if (no.local === 'c') {
          const r = coluna(atributo(no, 'r'));
          col = r >= 0 ? r : col + 1;
          tipo = atributo(no, 't') ?? 'n';
          valor = '', tem = false, formula = false, em = false, celula = true;
          v.celula(col, 1, no);
        } else if (celula) {
          if (no.local === 'v' || no.local === 'is') tem = true;
          if (no.local === 'f') formula = true;
          if (no.local === 'v' || no.local === 't') em = true;
          else if (no.local === 'rPh') ++guia;
        }
      },
      text: juntar,
      cdata: juntar,
      closetag(no) {
        if (no.local === 'v' || no.local === 't') em = false;
        else if (no.local === 'rPh') --guia;
        else if (no.local === 'c') {
          celula = false;
          let s = valor;
          if (tipo === 's') s = textos[Number(valor)] ?? '';
          else if (tipo === 'n') s = numeroPorExtenso(valor);
          else if (tipo === 'b') s = valor.trim() === '1' ? 'TRUE' : 'FALSE';
          v.fimCelula(tem && s !== '', s, (tem && s !== '') || formula);
        } else if (no.local === 'row') {
          v.fimLinha(!no.isSelfClosing);
        }
      },
    };
  },

  // A new cell, in the prefix the sheet's own elements use; none for no text.
  celula(no, linha, col, t, estilo) {
    if (t === '') return '';
    const q = no.prefix ? `${no.prefix}:` : '';
    return `<${q}c r="${letras(col)}${linha}"${estilo ? ` s="${escapar(estilo)}"` : ''} t="inlineStr">` +
      `<${q}is><${q}t xml:space="preserve">${escapar(t)}</${q}t></${q}is></${q}c>`;
  },
  estilo: (no) => atributo(no, 's'),
};

// .ods: every sheet in content.xml, rows and cells repeated by count.
const ODS = {
  tipo: 'ods',
  async abrir(arquivo, zip) {
    const conteudo = zip.entradas.find((e) => e.nome === 'content.xml');
    if (!conteudo) throw danificada('falta content.xml');
    const manifesto = zip.entradas.find((e) => e.nome === 'META-INF/manifest.xml');
    if (manifesto) {
      let cifrada = false;
      await analisar(arquivo, manifesto, { opentag(no) { if (no.local === 'encryption-data') cifrada = true; } });
      if (cifrada) throw new Recusa(SENHA);
    }
    const planilhas = [];
    let profundidade = 0;
    await analisar(arquivo, conteudo, {
      opentag(no) {
        if (no.uri !== URI.table || no.local !== 'table') return;
        if (!profundidade++) planilhas.push({ nome: atributo(no, 'name', URI.table) ?? '', parte: conteudo });
      },
      closetag(no) { if (no.uri === URI.table && no.local === 'table') --profundidade; },
    });
    return { planilhas, textos: null };
  },

  leitor(_textos, v, indice) {
    let tabela = -1, profundidade = 0, dentro = false, linha = 0, col = 0, span = 1, celula = 0, valor = null, texto = '';
    let paragrafos = 0, em = false, nota = 0, usada = false, prefixos = null;
    const juntar = (t) => { if (em && !nota) texto += t; };
    const tabelaDe = (no) => no.uri === URI.table;
    return {
      opentag(no) {
        if (!prefixos) {
          // The root declares the prefixes the new cells use.
          prefixos = {};
          for (const a of Object.values(no.attributes)) if (a.prefix === 'xmlns') prefixos[a.value] = a.local;
        }
        if (celula) {
          ++celula;
          if (no.uri === URI.office && no.local === 'annotation') ++nota, usada = true;
          else if (!nota && no.uri === URI.text) {
            if (no.local === 'p' && celula === 2) {
              if (paragrafos++) texto += '\n';
              em = true;
            } else if (em && no.local === 's') texto += ' '.repeat(Number(atributo(no, 'c', URI.text) ?? 1) || 1);
            else if (em && no.local === 'tab') texto += '\t';
            else if (em && no.local === 'line-break') texto += '\n';
          }
        } else if (tabelaDe(no) && no.local === 'table') {
          if (!profundidade++) dentro = ++tabela === indice;
        } else if (dentro && profundidade === 1 && tabelaDe(no) && no.local === 'table-row') {
          const r = Number(atributo(no, 'number-rows-repeated', URI.table) ?? 1) || 1;
          col = 0;
          v.linha(linha + 1, r, no);
          linha += r;
        } else if (dentro && profundidade === 1 && tabelaDe(no) && (no.local === 'table-cell' || no.local === 'covered-table-cell')) {
          celula = 1;
          span = Number(atributo(no, 'number-columns-repeated', URI.table) ?? 1) || 1;
          const t = atributo(no, 'value-type', URI.office);
          if (t === 'float' || t === 'percentage' || t === 'currency') valor = numeroPorExtenso(atributo(no, 'value', URI.office) ?? '');
          else if (t === 'boolean') valor = atributo(no, 'boolean-value', URI.office) === 'true' ? 'TRUE' : 'FALSE';
          else valor = null;
          texto = '', paragrafos = 0, em = false;
          usada = atributo(no, 'formula', URI.table) !== undefined;
          v.celula(col, span, no);
        }
      },
      text: juntar,
      cdata: juntar,
      closetag(no) {
        if (celula > 1) {
          if (no.uri === URI.office && no.local === 'annotation') --nota;
          if (no.uri === URI.text && no.local === 'p' && celula === 2) em = false;
          --celula;
        } else if (celula === 1) {
          celula = 0;
          const s = valor ?? texto;
          v.fimCelula(s !== '', s, s !== '' || usada);
          col += span;
        } else if (tabelaDe(no) && no.local === 'table') {
          if (!--profundidade) dentro = false;
        } else if (dentro && profundidade === 1 && tabelaDe(no) && no.local === 'table-row') {
          v.fimLinha(!no.isSelfClosing);
        }
      },
      prefixos: () => prefixos,
    };
  },

  celula(no, _linha, _col, t, estilo, prefixos) {
    const q = (uri, padrao) => `${prefixos?.[uri] ?? padrao}:`;
    const tb = no.prefix ? `${no.prefix}:` : q(URI.table, 'table'), of = q(URI.office, 'office'), tx = q(URI.text, 'text');
    if (t === '') return `<${tb}table-cell/>`;  // no text: an empty cell keeps the next one's column
    return `<${tb}table-cell${estilo ? ` ${tb}style-name="${escapar(estilo)}"` : ''} ${of}value-type="string">` +
      `<${tx}p>${escapar(t)}</${tx}p></${tb}table-cell>`;
  },
  estilo: (no) => atributo(no, 'style-name', URI.table),
};

// ---- Recognising --------------------------------------------------------------

// The workbook format of a file by its contents, whatever its name: 'xlsx',
// 'ods', or null for anything else (a CSV, say). Throws a `Recusa` for a
// workbook that cannot be read: an .xls, a workbook under a password, a
// damaged zip.
export async function reconhecer(arquivo) {
  const inicio = await ler(arquivo, 0, 8);
  if (comeca(inicio, ASSINATURA_OLE)) {
    // Office's binary container: an encrypted workbook keeps its package in a stream of its own.
    const cabecalho = await ler(arquivo, 0, 512);
    if (cabecalho.length < 512) throw new Recusa(XLS);
    const setor = 1 << u16(cabecalho, 30);
    const diretorio = await ler(arquivo, (u32(cabecalho, 48) + 1) * setor, (u32(cabecalho, 48) + 2) * setor);
    const nomes = new TextDecoder('utf-16le').decode(diretorio);
    if (nomes.includes('EncryptedPackage')) throw new Recusa(SENHA);
    throw new Recusa(XLS);
  }
  if (!comeca(inicio, ASSINATURA_ZIP)) return null;
  const zip = await lerZip(arquivo);
  const nomes = new Set(zip.entradas.map((e) => e.nome));
  if (nomes.has('[Content_Types].xml') && nomes.has('xl/workbook.xml')) return { formato: XLSX, zip };
  const tipo = zip.entradas.find((e) => e.nome === 'mimetype');
  if (tipo && tipo.tamanho < 200 && (await texto(arquivo, tipo)).trim() === TIPOS.ods) return { formato: ODS, zip };
  throw new Recusa('é um arquivo zip, mas não uma planilha .xlsx ou .ods');
}

// ---- Checking -----------------------------------------------------------------

// Reads the sheet named `nome` (the first when '') of a recognised workbook,
// judging each row with `tabela` (the package's Tabela), and gives
// {resultado: Blob, planilhas: names, planilha: the one read}.
// `progresso(fracao)` as the sheet goes by.
export async function conferir(arquivo, { formato, zip }, nome, tabela, progresso = () => {}) {
  const { planilhas, textos } = await formato.abrir(arquivo, zip);
  if (!planilhas.length) throw new Recusa('o livro não tem nenhuma planilha de células');
  const indice = nome ? planilhas.findIndex((p) => p.nome === nome) : 0;
  if (indice < 0) throw new Recusa(`não há planilha "${nome}" no livro`);
  const escolhida = planilhas[indice];
  const parte = escolhida.parte;

  // First pass: the sheet's last used column.
  let ultima = -1, col = 0, span = 1;
  await analisar(arquivo, parte, formato.leitor(textos, {
    linha() {}, fimLinha() {},
    celula(c, s) { col = c, span = s; },
    fimCelula(_tem, _s, usada) { if (usada) ultima = Math.max(ultima, col + span - 1); },
  }, indice));
  const novas = tabela.nomes.map((_, k) => ultima + 1 + k);
  const primeiraNova = novas[0], ultimaNova = novas[novas.length - 1];

  // Second pass: the part copied through, the verdicts inserted.
  const codificador = new TextEncoder();
  const comprimidos = [];
  const deflate = new ZipDeflate(parte.nome, { level: 1 });  // the fastest: the sheet is the bulk of the time
  deflate.ondata = (erro, dados) => {
    if (erro) throw erro;
    comprimidos.push(dados);
  };
  let pendente = [], pendentes = 0;
  const esvaziar = (final) => {
    deflate.push(codificador.encode(pendente.join('')), final);
    pendente = [], pendentes = 0;
  };
  const saida = (s) => {
    pendente.push(s);
    pendentes += s.length;
    if (pendentes >= 1 << 16) esvaziar(false);
  };

  let decidido = false, proxima = 0;
  // The texts of a row's new cells, once its cells up to the last used column
  // are read; null for a row with no value. The first row with a value
  // decides the columns; rows with none between those judged (missing from
  // the sheet, or empty) count as em branco, as validar-ie counts them.
  const textosNovos = (linha) => {
    if (!linha.tem) return null;
    const celulas = Array.from({ length: ultima + 1 }, (_, i) => linha.celulas.get(i) ?? '');
    if (!decidido) {
      decidido = true;
      try {
        tabela.colunas(celulas, ultima + 1);
      } catch (e) {
        throw new Recusa(e.message);
      }
    } else if (linha.n > proxima) {
      tabela.emBranco(linha.n - proxima);
    }
    proxima = linha.n + linha.repeticoes;
    linha.cabecalho = tabela.eCabecalho(celulas);
    return tabela.julgar(celulas, linha.repeticoes);
  };

  const tamanho = Math.max(1, parte.comprimido);
  await reescrever(arquivo, parte, (c) => {
    let linha = null, celula = null, leitor = null;
    const prefixos = () => leitor.prefixos?.();
    // The new cells, the header's in the style of the header's last cell.
    const novasCelulas = (t) => t.map((s, k) =>
      formato.celula(linha.no, linha.n, novas[k], s, linha.cabecalho ? linha.estilo : undefined, prefixos())).join('');
    const v = {
      // The sheet's used range, when it says one, widened to the new columns.
      dimensao(no) {
        const m = /^([A-Za-z]+)(\d+)(?::([A-Za-z]+)(\d+))?$/.exec(atributo(no, 'ref') ?? '');
        if (ultima < 0 || !m || coluna(m[3] ?? m[1]) >= ultimaNova) return;
        const inicio = c.inicio();
        const tag = c.trecho(inicio, c.posicao).replace(/(\sref\s*=\s*)(["'])[^"']*\2/, `$1"${m[1]}${m[2]}:${letras(ultimaNova)}${m[4] ?? m[2]}"`);
        c.inserir(inicio, tag);
        c.suprimir(inicio);
        c.retomar(c.posicao);
      },
      linha(n, repeticoes, no) {
        linha = { n, repeticoes, no, celulas: new Map(), tem: false, feita: false, estilo: undefined, cabecalho: false };
      },
      celula(col, span, no) {
        celula = { col, span, no, inicio: c.inicio(), fim: c.posicao, solta: false };
        if (linha.feita || col + span - 1 < primeiraNova) return;
        // The first cell past the last used column: every value of the row is read.
        linha.feita = true;
        const t = textosNovos(linha);
        if (!t) return;
        const antes = primeiraNova - col, depois = col + span - 1 - ultimaNova;
        if (col > ultimaNova) {
          c.inserir(celula.inicio, novasCelulas(t));
          return;
        }
        // An empty cell (repeated, in an .ods) over the new columns: cut around them.
        const tag = c.trecho(celula.inicio, celula.fim);
        const repetida = (n) => tag.replace(/(number-columns-repeated\s*=\s*)(["'])\d+\2/, `$1"${n}"`).replace(/\s*\/?>$/, '/>');
        c.inserir(celula.inicio, (antes > 0 ? repetida(antes) : '') + novasCelulas(t) + (depois > 0 ? repetida(depois) : ''));
        c.suprimir(celula.inicio);
        celula.solta = true;
      },
      fimCelula(tem, s) {
        if (celula.solta) c.retomar(c.posicao);
        if (!tem) return;
        linha.tem = true;
        for (let k = 0; k < celula.span && celula.col + k <= ultima; ++k) linha.celulas.set(celula.col + k, s);
        linha.estilo = formato.estilo(celula.no);
      },
      fimLinha(aberta) {
        if (linha.feita || !aberta) return;
        linha.feita = true;
        const t = textosNovos(linha);
        if (t) c.inserir(c.fecho(), novasCelulas(t));
      },
    };
    leitor = formato.leitor(textos, v, indice);
    return leitor;
  }, saida, (lidos) => progresso(lidos / tamanho));
  esvaziar(true);

  return { resultado: montar(arquivo, zip, parte, deflate, comprimidos, formato), planilhas: planilhas.map((p) => p.nome), planilha: escolhida.nome };
}

// ---- Writing the zip ----------------------------------------------------------

// The input's entries as they were (their bytes sliced from the file, never
// read), the sheet's part in its new form, and a central directory for them.
function montar(arquivo, zip, parte, deflate, comprimidos, formato) {
  const partes = [], central = [];
  let pos = 0;
  const w16 = (b, i, v) => { b[i] = v & 255; b[i + 1] = (v >>> 8) & 255; };
  const w32 = (b, i, v) => { w16(b, i, v & 0xffff); w16(b, i + 2, v >>> 16); };
  const comprimido = comprimidos.reduce((n, c) => n + c.length, 0);
  if (deflate.size > 0xfffffffe || comprimido > 0xfffffffe) throw new Recusa('a planilha resultante passaria de 4 GiB');
  for (const en of zip.entradas) {
    const c = en.central.slice();
    if (en === parte) {
      const nome = c.subarray(46, 46 + u16(c, 28));
      const h = new Uint8Array(30 + nome.length);
      w32(h, 0, 0x04034b50);
      h.set(c.subarray(6, 8), 4);                       // version needed
      w16(h, 6, u16(c, 8) & ~0x0009);                   // flags, without descriptor nor encryption
      w16(h, 8, 8);
      h.set(c.subarray(12, 16), 10);                    // time and date
      w32(h, 14, deflate.crc), w32(h, 18, comprimido), w32(h, 22, deflate.size);
      w16(h, 26, nome.length), w16(h, 28, 0);
      h.set(nome, 30);
      const novo = new Uint8Array(46 + nome.length + u16(c, 32));
      novo.set(c.subarray(0, 46));
      w16(novo, 8, u16(h, 6)), w16(novo, 10, 8);
      w32(novo, 16, deflate.crc), w32(novo, 20, comprimido), w32(novo, 24, deflate.size);
      w16(novo, 30, 0);                                 // no extra field: nothing here needs zip64
      w32(novo, 42, pos);
      novo.set(nome, 46);
      novo.set(c.subarray(46 + nome.length + u16(c, 30)), 46 + nome.length);
      partes.push(h, ...comprimidos);
      pos += h.length + comprimido;
      central.push(novo);
      continue;
    }
    if (en.local64) { w32(c, en.posicaoLocal, pos); w32(c, en.posicaoLocal + 4, Math.floor(pos / 2 ** 32)); }
    else if (pos > 0xfffffffe) throw new Recusa('a planilha resultante passaria de 4 GiB');
    else w32(c, 42, pos);
    partes.push(arquivo.slice(en.local, en.fim));
    pos += en.fim - en.local;
    central.push(c);
  }
  const tamanho = central.reduce((n, c) => n + c.length, 0);
  const fim = new Uint8Array(22 + zip.comentario.length);
  w32(fim, 0, 0x06054b50);
  w16(fim, 8, central.length), w16(fim, 10, central.length);
  w32(fim, 12, tamanho), w32(fim, 16, pos);
  w16(fim, 20, zip.comentario.length);
  fim.set(zip.comentario, 22);
  return new Blob([...partes, ...central, fim], { type: TIPOS[formato.tipo] });
}
