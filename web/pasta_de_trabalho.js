// Workbooks in, workbooks out: an .xlsx or .ods read in the worker and given
// back with the verdict column (and the reason) after the sheet's last used
// column. Every other part of the zip is copied byte for byte; the sheet's XML
// is copied through, only the new cells inserted. The judging is the engine's
// (`Planilha` in the bindings): here are only the zip, the XML and the cells.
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
      if (total > LIMITE) throw bomba(en);
      lidos(cru);
      yield r.value;
    }
  } finally {
    leitor.cancel().catch(() => {});
  }
  if (total !== en.tamanho) throw danificada(`${en.nome} tem ${total} bytes, e o zip diz ${en.tamanho}`);
}

function bomba(en) {
  return new Recusa(`${en.nome} passa de ${LIMITE_TEXTO} descomprimido: a planilha parece uma bomba de zip e não é lida`);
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

const local = (nome) => nome.slice(nome.indexOf(':') + 1);
const prefixo = (nome) => (nome.includes(':') ? nome.slice(0, nome.indexOf(':') + 1) : '');
const escapar = (s) => s.replace(/&/g, '&amp;').replace(/</g, '&lt;').replace(/>/g, '&gt;').replace(/"/g, '&quot;');

function analisador(nome, eventos) {
  const p = new SaxesParser({ position: true });
  p.on('error', (e) => { throw danificada(`${nome}: ${e.message}`); });
  for (const [evento, f] of Object.entries(eventos)) p.on(evento, f);
  return p;
}

// A whole small part through the parser.
function percorrer(nome, s, eventos) {
  analisador(nome, eventos).write(s).close();
}

// A part's XML through the parser, copied to `saida` with what `eventos`
// insert at positions of the text (`costura.em(p, s)`), or dropping a stretch
// (`costura.suprimir(p)` ... `costura.retomar(q)`). Positions are offsets in
// the part's text; the text kept in memory is one piece and an unfinished tag.
async function costurar(arquivo, en, fazer, saida, lidos) {
  const d = new TextDecoder('utf-8', { fatal: true, ignoreBOM: true });
  const costura = {
    texto: '', base: 0, feito: 0, suprimindo: false, tag: -1,
    ate(p) {
      if (!this.suprimindo && saida && p > this.feito) saida(this.texto.slice(this.feito - this.base, p - this.base));
      if (p > this.feito) this.feito = p;
    },
    em(p, s) { this.ate(p); if (saida) saida(s); },
    suprimir(p) { this.ate(p); this.suprimindo = true; },
    retomar(q) { this.ate(q); this.suprimindo = false; },
    // Where the closing tag that ends at `p` begins.
    fecho(p) { return this.base + this.texto.lastIndexOf('</', p - this.base); },
  };
  const eventos = fazer(costura);
  const abrir = eventos.opentagstart;
  eventos.opentagstart = (no) => {
    costura.tag = p.position - 1 - no.name.length;
    if (abrir) abrir(no, costura.tag);
  };
  const fechar = eventos.opentag;
  eventos.opentag = (no) => {
    const inicio = costura.tag;
    costura.tag = -1;
    if (fechar) fechar(no, inicio, p.position);
  };
  const p = analisador(en.nome, eventos);
  const escrever = (s) => {
    costura.texto += s;
    p.write(s);
    // Later insertions lie at or after the tag under way, or the last '<'.
    let seguro = costura.tag >= 0 ? costura.tag : costura.base + Math.max(0, costura.texto.lastIndexOf('<'));
    seguro = Math.max(seguro, costura.feito);
    costura.ate(seguro);
    costura.texto = costura.texto.slice(seguro - costura.base);
    costura.base = seguro;
  };
  try {
    for await (const pedaco of pedacos(arquivo, en, lidos)) escrever(d.decode(pedaco, { stream: true }));
    escrever(d.decode());
  } catch (e) {
    if (e instanceof Recusa) throw e;
    if (e instanceof TypeError && /decode|encoded/i.test(e.message)) throw danificada(`${en.nome} não é UTF-8`);
    throw e;
  }
  p.close();
  costura.ate(costura.base + costura.texto.length);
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

// The rows of one sheet as the cells' shown texts, for both formats: `linha`
// opens a row, `celula` gives a cell's span and whether it holds a value, and
// `fim` closes the row, where the new cells go.
// .xlsx: one part per sheet, strings shared in another.
const XLSX = {
  tipo: 'xlsx',
  async abrir(arquivo, zip) {
    const entrada = (nome) => zip.entradas.find((e) => e.nome === nome);
    const livro = entrada('xl/workbook.xml');
    const rels = entrada('xl/_rels/workbook.xml.rels');
    if (!livro || !rels) throw danificada('faltam partes do livro');
    const alvos = new Map();
    let compartilhadas = null;
    percorrer(rels.nome, await texto(arquivo, rels), {
      opentag(no) {
        if (local(no.name) !== 'Relationship') return;
        const alvo = no.attributes.Target ?? '';
        const caminho = alvo.startsWith('/') ? alvo.slice(1) : `xl/${alvo}`;
        const tipo = no.attributes.Type ?? '';
        if (tipo.endsWith('/worksheet')) alvos.set(no.attributes.Id, caminho);
        if (tipo.endsWith('/sharedStrings')) compartilhadas = caminho;
      },
    });
    const planilhas = [];
    percorrer(livro.nome, await texto(arquivo, livro), {
      opentag(no) {
        if (local(no.name) !== 'sheet') return;
        const id = Object.entries(no.attributes).find(([k]) => k.includes(':') && local(k) === 'id')?.[1];
        const parte = entrada(alvos.get(id) ?? '');
        if (parte) planilhas.push({ nome: no.attributes.name ?? '', parte });
      },
    });
    // The shared strings as shown: runs joined, phonetic guides left out.
    const textos = [];
    const sst = compartilhadas && entrada(compartilhadas);
    if (sst) {
      let atual = null, guia = 0, em = false;
      await costurar(arquivo, sst, () => ({
        opentag(no) {
          const n = local(no.name);
          if (n === 'si') atual = '';
          else if (n === 'rPh') ++guia;
          else if (n === 't') em = !guia;
          if (no.isSelfClosing) this.closetag?.(no);
        },
        text(t) { if (em && atual !== null) atual += t; },
        cdata(t) { if (em && atual !== null) atual += t; },
        closetag(no) {
          const n = local(no.name);
          if (n === 'si') textos.push(atual), atual = null;
          else if (n === 'rPh') --guia;
          else if (n === 't') em = false;
        },
      }), null);
    }
    return { planilhas, textos };
  },

  // Events over a sheet's part: rows with their cells' columns and texts.
  leitor(textos, v) {
    let linha = 0, col = -1, tipo = '', em = null, valor = null, tem = false, guia = 0, prefixoPlanilha = '';
    return {
      prefixo: () => prefixoPlanilha,
      opentag(no, inicio, fim, c) {
        const n = local(no.name);
        if (n === 'sheetData') prefixoPlanilha = prefixo(no.name);
        if (n === 'row') {
          linha = no.attributes.r ? Number(no.attributes.r) : linha + 1;
          col = -1;
          v.linha(linha, 1, no, inicio, fim, c);
        } else if (n === 'c') {
          const r = coluna(no.attributes.r);
          col = r >= 0 ? r : col + 1;
          tipo = no.attributes.t ?? 'n';
          valor = '', tem = false, em = null;
          v.celula(col, 1, no, inicio, fim, c);
        } else if (n === 'v' || n === 'f' || n === 'is') {
          tem = true;
          if (n === 'v') em = 'v';
        } else if (n === 'rPh') {
          ++guia;
        } else if (n === 't' && !guia) {
          em = 't';
        }
        if (no.isSelfClosing) this.closetag(no, fim, c);
      },
      text(t) { if (em) valor += t; },
      cdata(t) { if (em) valor += t; },
      closetag(no, fim, c) {
        const n = local(no.name);
        if (n === 'v' || n === 't') em = null;
        else if (n === 'rPh') --guia;
        else if (n === 'c') {
          let s = valor;
          if (tipo === 's') s = textos[Number(valor)] ?? '';
          else if (tipo === 'n') s = numeroPorExtenso(valor);
          else if (tipo === 'b') s = valor.trim() === '1' ? 'TRUE' : 'FALSE';
          v.valor(col, tem, s);
        } else if (n === 'row') {
          v.fim(c ? c.fecho(c.posicao()) : 0);
        }
      },
    };
  },

  // The new cells of a row, in the sheet's own prefix; `estilo`: a style index.
  celula(prefixoPlanilha, linha, col, t, estilo) {
    const c = `${prefixoPlanilha}c`, is = `${prefixoPlanilha}is`, tt = `${prefixoPlanilha}t`;
    return `<${c} r="${letras(col)}${linha}"${estilo ? ` s="${escapar(estilo)}"` : ''} t="inlineStr"><${is}><${tt}>${escapar(t)}</${tt}></${is}></${c}>`;
  },
  estilo: (no) => no.attributes.s,
};

// .ods: every sheet in content.xml, cells and rows repeated by count.
const ODS = {
  tipo: 'ods',
  async abrir(arquivo, zip) {
    const conteudo = zip.entradas.find((e) => e.nome === 'content.xml');
    if (!conteudo) throw danificada('falta content.xml');
    const manifesto = zip.entradas.find((e) => e.nome === 'META-INF/manifest.xml');
    if (manifesto) {
      let cifrada = false;
      percorrer(manifesto.nome, await texto(arquivo, manifesto), {
        opentag(no) { if (local(no.name) === 'encryption-data') cifrada = true; },
      });
      if (cifrada) throw new Recusa(SENHA);
    }
    const planilhas = [];
    await costurar(arquivo, conteudo, () => ({
      opentag(no) {
        if (local(no.name) === 'table' && prefixo(no.name) && !planilhas.some((p) => p.profundidade)) {
          planilhas.push({ nome: no.attributes[`${prefixo(no.name)}name`] ?? '', parte: conteudo });
        }
      },
    }), null);
    return { planilhas, textos: null };
  },

  leitor(_textos, v, indice) {
    let tabela = -1, dentro = false, linha = 0, col = 0, repeticao = 1, celula = 0, tem = false, valor = null;
    let paragrafos = 0, em = 0, nota = 0, p = { table: 'table:', office: 'office:', text: 'text:' };
    const atributo = (no, nome) => no.attributes[nome];
    return {
      prefixo: () => p,
      opentag(no, inicio, fim, c) {
        const n = local(no.name), pre = prefixo(no.name);
        if (n === 'document-content') {
          for (const [k, uri] of Object.entries(no.attributes)) {
            if (!k.startsWith('xmlns:')) continue;
            const nome = `${k.slice(6)}:`;
            if (uri.endsWith(':opendocument:xmlns:table:1.0')) p.table = nome;
            if (uri.endsWith(':opendocument:xmlns:office:1.0')) p.office = nome;
            if (uri.endsWith(':opendocument:xmlns:text:1.0')) p.text = nome;
          }
        }
        if (pre === p.table && n === 'table' && !celula) {
          dentro = ++tabela === indice;
          linha = 0;
        } else if (dentro && pre === p.table && n === 'table-row' && !celula) {
          repeticao = Number(atributo(no, `${p.table}number-rows-repeated`) ?? 1) || 1;
          col = 0;
          v.linha(linha + 1, repeticao, no, inicio, fim, c);
          linha += repeticao;
        } else if (dentro && pre === p.table && (n === 'table-cell' || n === 'covered-table-cell') && !celula) {
          celula = 1;
          const r = Number(atributo(no, `${p.table}number-columns-repeated`) ?? 1) || 1;
          const t = atributo(no, `${p.office}value-type`);
          tem = t !== undefined;
          if (t === 'float' || t === 'percentage' || t === 'currency') valor = numeroPorExtenso(atributo(no, `${p.office}value`) ?? '');
          else if (t === 'boolean') valor = atributo(no, `${p.office}boolean-value`) === 'true' ? 'TRUE' : 'FALSE';
          else valor = null;
          paragrafos = 0;
          this.texto = '';
          this.span = r;
          v.celula(col, r, no, inicio, fim, c);
        } else if (celula) {
          celula++;
          if (pre === p.office && n === 'annotation') ++nota;
          else if (!nota && pre === p.text) {
            if (n === 'p' && celula === 2) {
              if (paragrafos++) this.texto += '\n';
              em = 1;
            } else if (em && n === 's') this.texto += ' '.repeat(Number(atributo(no, `${p.text}c`) ?? 1) || 1);
            else if (em && n === 'tab') this.texto += '\t';
            else if (em && n === 'line-break') this.texto += '\n';
          }
        }
        if (no.isSelfClosing) this.closetag(no, fim, c);
      },
      text(t) { if (em && !nota) this.texto += t; },
      cdata(t) { if (em && !nota) this.texto += t; },
      closetag(no, fim, c) {
        const n = local(no.name), pre = prefixo(no.name);
        if (celula > 1) {
          if (pre === p.office && n === 'annotation') --nota;
          if (pre === p.text && n === 'p' && celula === 2) em = 0;
          --celula;
          return;
        }
        if (celula === 1) {
          celula = 0;
          const s = valor ?? this.texto;
          v.valor(col, tem || s !== '', s, this.span);
          col += this.span;
        } else if (dentro && pre === p.table && n === 'table-row') {
          v.fim(c ? c.fecho(c.posicao()) : 0);
        } else if (pre === p.table && n === 'table' && dentro) {
          dentro = false;
        }
      },
    };
  },

  celula(p, _linha, _col, t, estilo) {
    const c = `${p.table}table-cell`;
    return `<${c}${estilo ? ` ${p.table}style-name="${escapar(estilo)}"` : ''} ${p.office}value-type="string"><${p.text}p>${escapar(t)}</${p.text}p></${c}>`;
  },
  estilo(no, p) { return no.attributes[`${p.table}style-name`]; },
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
    const setor = 1 << u16(cabecalho, 30);
    const diretorio = await ler(arquivo, (u32(cabecalho, 48) + 1) * setor, (u32(cabecalho, 48) + 2) * setor);
    const nomes = new TextDecoder('utf-16le').decode(diretorio);
    if (nomes.includes('EncryptedPackage')) throw new Recusa(SENHA);
    throw new Recusa('é uma planilha .xls, o formato antigo do Excel, que esta página não lê: salve-a como .xlsx ou .ods');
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
// judging each row with `planilha` (the engine's Planilha), and gives
// {resultado: Blob, planilhas: names, planilha: the one read}.
// `progresso(fracao)` as the sheet goes by.
export async function conferir(arquivo, { formato, zip }, nome, planilha, explica, progresso = () => {}) {
  const { planilhas, textos } = await formato.abrir(arquivo, zip);
  if (!planilhas.length) throw new Recusa('o livro não tem nenhuma planilha de células');
  const indice = nome ? planilhas.findIndex((p) => p.nome === nome) : 0;
  if (indice < 0) throw new Recusa(`não há planilha "${nome}" no livro`);
  const escolhida = planilhas[indice];
  const parte = escolhida.parte;
  const ods = formato === ODS;
  const meia = (k) => (n) => progresso((k + n / Math.max(1, parte.comprimido)) / 2);

  // First pass: the sheet's last used column.
  let ultima = -1;
  await costurar(arquivo, parte, () => formato.leitor(textos, {
    linha() {}, celula() {}, fim() {},
    valor(col, tem, _s, span = 1) { if (tem) ultima = Math.max(ultima, col + span - 1); },
  }, indice), null, meia(0));

  // Second pass: the part copied through, the verdicts inserted.
  const novas = explica ? [ultima + 1, ultima + 2] : [ultima + 1];
  const codificador = new TextEncoder();
  const comprimidos = [];
  const deflate = new ZipDeflate(parte.nome, { level: 6 });
  deflate.ondata = (erro, dados) => { if (erro) throw erro; comprimidos.push(dados); };
  let pendente = [], pendentes = 0;
  const saida = (s) => {
    pendente.push(s);
    pendentes += s.length;
    if (pendentes >= 1 << 16) esvaziar(false);
  };
  const esvaziar = (final) => {
    deflate.push(codificador.encode(pendente.join('')), final);
    pendente = [], pendentes = 0;
  };

  let decidido = false, cabecalho = false, colunaUf = 0, colunaIe = 1;
  await costurar(arquivo, parte, (c) => {
    let linha = 0, repeticao = 1, celulas = null, tem = false, estiloCabecalho, aInserir = null, noLinha = null;
    let leitor = null;
    // The new cells' texts, once the row's cells up to the last used column are read.
    const textosNovos = () => {
      if (!tem) return null;
      if (!decidido) {
        decidido = true;
        const primeira = [];
        for (let i = 0; i <= ultima; ++i) primeira.push(celulas.get(i) ?? '');
        const erro = planilha.decidir(primeira.join('\0'));
        if (erro) throw new Recusa(erro);
        cabecalho = planilha.cabecalho();
        colunaUf = planilha.colunaUf(), colunaIe = planilha.colunaIe();
        if (cabecalho) return explica ? ['veredito', 'motivo'] : ['veredito'];
      }
      let j;
      for (let k = 0; k < repeticao; ++k) j = planilha.julgar(celulas.get(colunaUf) ?? '', celulas.get(colunaIe) ?? '');
      return explica ? [j.veredito, j.motivo] : [j.veredito];
    };
    const novaCelula = (k, estilo) => formato.celula(leitor.prefixo(), linha, novas[k], aInserir.textos[k], estilo);
    const estiloDe = (no) => formato.estilo(no, leitor.prefixo());
    // Before a cell from `col` on: the new cells that go before it, or in its place.
    const antesDe = (col, span, no, inicio, fim) => {
      if (!aInserir) {
        aInserir = { textos: textosNovos(), k: 0 };
        if (!aInserir.textos) return;
      }
      if (!aInserir.textos || aInserir.k >= novas.length) return;
      let s = '';
      const padrao = aInserir.cabecalho ? estiloCabecalho : undefined;
      while (aInserir.k < novas.length && novas[aInserir.k] < col) s += novaCelula(aInserir.k++, padrao);
      const dentro = [];
      while (aInserir.k < novas.length && novas[aInserir.k] < col + span) dentro.push(aInserir.k++);
      if (!dentro.length) {
        if (s) c.em(inicio, s);
        return;
      }
      // A cell with no value where the new ones go: they take its place and its
      // style; a run of repeated empty cells is cut around them.
      const estilo = estiloDe(no) ?? padrao;
      for (const k of dentro) s += novaCelula(k, estilo);
      const antes = novas[dentro[0]] - col, depois = col + span - 1 - novas[dentro[dentro.length - 1]];
      const tag = c.texto.slice(inicio - c.base, fim - c.base);
      const repetida = (n, fechar) => {
        let t = tag.replace(/(number-columns-repeated\s*=\s*)(["'])\d+\2/, `$1"${n}"`);
        if (fechar && !no.isSelfClosing) t = t.replace(/\s*>$/, '/>');
        return t;
      };
      if (antes > 0) s = repetida(antes, true) + s;
      if (depois > 0 && !no.isSelfClosing) {
        c.em(inicio, s + repetida(depois, false));
        c.suprimir(inicio), c.retomar(fim);
        return;
      }
      if (depois > 0) s += repetida(depois, true);
      c.em(inicio, s);
      c.suprimir(inicio);
      if (no.isSelfClosing) c.retomar(fim);
      else aInserir.fimDe = no.name;  // dropped up to its closing tag
    };
    c.posicao = () => p.position;
    const v = {
      linha(n, r, no) {
        linha = n, repeticao = r, celulas = new Map(), tem = false, aInserir = null, noLinha = no, estiloCabecalho = undefined;
      },
      celula(col, span, no, inicio, fim) {
        if (col + span - 1 > ultima) antesDe(col, span, no, inicio, fim);
        v.ultimo = no;
      },
      valor(col, temValor, s) {
        if (!temValor) return;
        tem = true;
        if (!decidido || col === colunaUf || col === colunaIe) celulas.set(col, s);
        if (!decidido) estiloCabecalho = estiloDe(v.ultimo);
      },
      fim(p) {
        if (!aInserir) aInserir = { textos: textosNovos(), k: 0 };
        if (!aInserir.textos || aInserir.k >= novas.length) return;
        let s = '';
        while (aInserir.k < novas.length) s += novaCelula(aInserir.k++, cabecalho && !planilha.julgou ? estiloCabecalho : undefined);
        c.em(p, s);
      },
    };
    leitor = formato.leitor(textos, v, indice);
    const closetag = leitor.closetag;
    const p = { position: 0 };
    return {
      opentag(no, inicio, fim) {
        p.position = fim;
        if (c.suprimindo && aInserir?.fimDe) ++aInserir.profundidade;
        leitor.opentag(no, inicio, fim, c);
      },
      text: (t) => leitor.text(t),
      cdata: (t) => leitor.cdata(t),
      closetag(no) {
        p.position = c.posicaoAtual();
        if (c.suprimindo && aInserir?.fimDe === no.name) {
          c.retomar(p.position);
          aInserir.fimDe = null;
        }
        closetag.call(leitor, no, p.position, c);
      },
    };
  }, saida, meia(1));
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
