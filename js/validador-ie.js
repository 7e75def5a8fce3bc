// validador-ie: the engine in WebAssembly, without any glue between it and
// JavaScript but this file. montar.mjs puts the module in place of
// "@WASM@" (base64) and adds the exports of each flavour: ES module and
// CommonJS.
// A call writes its texts' UTF-8 straight into the module's memory and
// passes their lengths; nothing else is copied.

const WASM = '@WASM@';
const VEREDITOS = ['valida', 'invalida', 'erro', 'isento', 'vazia'];
const PEDACO = 1 << 22;  // the batch's input, 4 MiB at a time
const CURTO = 48;        // texts up to this length are written char by char when ASCII

let x = null;            // the module's exports, once loaded
let modulo = null;       // the module compiled, to start afresh after a fault
let m8 = null;           // a view of the module's memory, renewed when it grows
let area = 0, capacidade = 0;  // where arguments are written
let resposta = 0;        // where answers are written
let carregando = null;
let na = 0, nb = 0;      // bytes written by the last `dois`
// A known code in any case -> its index in estados(), so that a call on one
// writes only the number: by the two letters' places in the alphabet, -1
// for no state.
const POR_LETRAS = new Int8Array(26 * 26).fill(-1);
function indice(uf) {
  if (uf.length !== 2) return -1;
  const a = (uf.charCodeAt(0) | 32) - 97, b = (uf.charCodeAt(1) | 32) - 97;
  return a >>> 0 < 26 && b >>> 0 < 26 ? POR_LETRAS[26 * a + b] : -1;
}
const codificador = new TextEncoder();
const decodificador = new TextDecoder();
const decodificadorLote = new TextDecoder('utf-8', { ignoreBOM: true });  // a byte-order mark is passed on

// The module's few imports, stubbed; `cresceu` runs when its memory grows.
// It refers to nothing outside it: the workers get its text.
function importacoesDe(cresceu) {
  return {
    env: { emscripten_notify_memory_growth: cresceu },
    wasi_snapshot_preview1: {
      proc_exit: (c) => { throw new WebAssembly.RuntimeError(`validador-ie: o módulo terminou (${c})`); },
      fd_write: () => 0, fd_close: () => 0, fd_seek: () => 0,
    },
  };
}
const importacoes = importacoesDe(() => { m8 = new Uint8Array(x.memory.buffer); });

function montar(instancia) {
  x = instancia.exports;
  x._initialize();
  m8 = new Uint8Array(x.memory.buffer);
  capacidade = 0;
  reservar(4096);
  resposta = x.cj_texto();
  lerResposta(x.cj_estados()).split(' ').forEach((uf, i) => { POR_LETRAS[26 * (uf.charCodeAt(0) - 65) + uf.charCodeAt(1) - 65] = i; });
}

function bytesDoModulo() {
  const b = atob(WASM), u = new Uint8Array(b.length);
  for (let i = 0; i < b.length; ++i) u[i] = b.charCodeAt(i);
  return u;
}

/** Loads the engine; every other call needs it done. Safe to call again. */
function iniciar() {
  carregando ??= WebAssembly.instantiate(bytesDoModulo(), importacoes).then(({ module, instance }) => {
    modulo = module;
    montar(instance);
  }, (e) => {
    carregando = null;
    throw e;
  });
  return carregando;
}

function pronto(nome) {
  if (x === null) throw new Error(`validador-ie: ${nome}() antes de await iniciar()`);
}

// After a fault inside the module (no memory left, say) its state cannot be
// trusted: a new instance of the same module takes its place.
function renovar(e) {
  if (e instanceof WebAssembly.RuntimeError && modulo) {
    try {
      montar(new WebAssembly.Instance(modulo, importacoes));
    } catch {
      x = null;
      carregando = null;
    }
  }
  return e;
}

// Room for `n` bytes of arguments.
function reservar(n) {
  if (n <= capacidade) return;
  const c = Math.max(n, capacidade * 2);
  const p = x.cj_area(c);
  if (p === 0) throw new RangeError('validador-ie: não há memória para um texto desse tamanho');
  area = p;
  capacidade = c;
}

// Writes `s` as UTF-8 at `p`, with room up to `fim`; gives the bytes written.
// A lone surrogate is written as U+FFFD, as TextEncoder does.
function escrever(s, p, fim) {
  const n = s.length;
  if (n <= CURTO) {
    const m = m8;
    let i = 0;
    for (; i < n; ++i) {
      const c = s.charCodeAt(i);
      if (c > 0x7f) break;
      m[p + i] = c;
    }
    if (i === n) return n;
  }
  return codificador.encodeInto(s, m8.subarray(p, fim)).written;
}

// Writes `a`, then `b` just after it, at `area`: their lengths in na and nb.
function dois(a, b) {
  reservar(3 * (a.length + b.length));
  na = escrever(a, area, area + capacidade);
  nb = escrever(b, area + na, area + capacidade);
}

const lerResposta = (n) => (n ? decodificador.decode(m8.subarray(resposta, resposta + n)) : '');

function texto(v, funcao, nome) {
  if (typeof v !== 'string') throw new TypeError(`validador-ie: ${funcao}: ${nome} deve ser um texto (string), não ${tipo(v)}`);
}
const tipo = (v) => (v === null ? 'null' : Array.isArray(v) ? 'um array' : typeof v);

function opcoesDe(o, funcao) {
  if (o === undefined) return {};
  if (o === null || typeof o !== 'object') throw new TypeError(`validador-ie: ${funcao}: as opções devem ser um objeto, não ${tipo(o)}`);
  return o;
}

// 1 the rules in force (the default, as validar-ie's), 0 the classic ones.
function regrasDe(o, funcao) {
  if (o === undefined) return 1;
  const r = opcoesDe(o, funcao).regras;
  if (r === undefined || r === 'vigentes') return 1;
  if (r === 'classicas') return 0;
  throw new TypeError(`validador-ie: ${funcao}: regras deve ser 'vigentes' ou 'classicas', não ${JSON.stringify(r) ?? tipo(r)}`);
}

// ---- The engine ---------------------------------------------------------------

/** True when the rules of `uf` accept `ie`. */
function validar(ie, uf, opcoes) {
  if (x === null) pronto('validar');
  if (typeof ie !== 'string') texto(ie, 'validar', 'ie');
  if (typeof uf !== 'string') texto(uf, 'validar', 'uf');
  const r = opcoes === undefined ? 1 : regrasDe(opcoes, 'validar');
  const e = indice(uf);
  try {
    if (e < 0) {
      dois(ie, uf);
      return x.cj_validar(area, na, area + na, nb, r) === 0;
    }
    if (3 * ie.length > capacidade) reservar(3 * ie.length);
    return x.cj_validar_em(area, escrever(ie, area, area + capacidade), e, r) === 0;
  } catch (e) {
    throw renovar(e);
  }
}

/** The verdict as validar-ie gives it, and the reason of a refusal. */
function analisar(ie, uf, opcoes) {
  pronto('analisar');
  texto(ie, 'analisar', 'ie');
  texto(uf, 'analisar', 'uf');
  const r = regrasDe(opcoes, 'analisar');
  try {
    dois(ie, uf);
    const v = x.cj_analisar(area, na, area + na, nb, r);
    return { veredito: VEREDITOS[v & 255], motivo: lerResposta(v >>> 8) };
  } catch (e) {
    throw renovar(e);
  }
}

// A text answer from a call on one or two texts.
function responder(a, b, chamar) {
  try {
    dois(a, b);
    return lerResposta(chamar());
  } catch (e) {
    throw renovar(e);
  }
}

function mascara(uf) {
  pronto('mascara');
  texto(uf, 'mascara', 'uf');
  return responder(uf, '', () => x.cj_mascara(area, na));
}

function zeros(uf) {
  pronto('zeros');
  texto(uf, 'zeros', 'uf');
  return responder(uf, '', () => x.cj_zeros(area, na));
}

function mascaras(uf, opcoes) {
  pronto('mascaras');
  texto(uf, 'mascaras', 'uf');
  const r = regrasDe(opcoes, 'mascaras');
  const s = responder(uf, '', () => x.cj_mascaras(area, na, r));
  return s ? s.split(' ') : [];
}

function formatar(ie, uf, opcoes) {
  pronto('formatar');
  texto(ie, 'formatar', 'ie');
  texto(uf, 'formatar', 'uf');
  const r = regrasDe(opcoes, 'formatar');
  return responder(ie, uf, () => x.cj_formatar(area, na, area + na, nb, r));
}

const DOIS_64 = 1n << 64n;

function sementeDe(s) {
  if (s === undefined) {
    const c = globalThis.crypto;
    if (c?.getRandomValues) {
      const v = c.getRandomValues(new Uint32Array(2));
      return [v[0], v[1]];
    }
    return [Math.floor(Math.random() * 2 ** 32), Math.floor(Math.random() * 2 ** 32)];
  }
  if (typeof s === 'number' && Number.isSafeInteger(s) && s >= 0) s = BigInt(s);
  if (typeof s !== 'bigint' || s < 0n || s >= DOIS_64)
    throw new TypeError('validador-ie: gerar: semente deve ser um inteiro de 0 a 2**64 - 1 (number ou bigint)');
  return [Number(s & 0xffffffffn), Number(s >> 32n)];
}

function gerar(uf, opcoes) {
  pronto('gerar');
  texto(uf, 'gerar', 'uf');
  const r = regrasDe(opcoes, 'gerar');
  const [baixa, alta] = sementeDe(opcoesDe(opcoes, 'gerar').semente);
  return responder(uf, '', () => x.cj_gerar(area, na, baixa, alta, r));
}

let listaEstados = null;
function estados() {
  pronto('estados');
  listaEstados ??= lerResposta(x.cj_estados()).split(' ');
  return listaEstados.slice();
}

function detectar(ie, opcoes) {
  pronto('detectar');
  texto(ie, 'detectar', 'ie');
  const r = regrasDe(opcoes, 'detectar');
  let bits;
  try {
    dois(ie, '');
    bits = x.cj_detectar(area, na, r) >>> 0;
  } catch (e) {
    throw renovar(e);
  }
  const todos = estados();
  return todos.filter((_, i) => (bits >>> i) & 1);
}

/** One byte for each number: 1 when valid for its state, 0 otherwise. */
function validarMuitos(ies, ufs, opcoes) {
  pronto('validarMuitos');
  if (!Array.isArray(ies)) throw new TypeError(`validador-ie: validarMuitos: ies deve ser um array de textos, não ${tipo(ies)}`);
  const um = typeof ufs === 'string';
  if (!um && !Array.isArray(ufs)) throw new TypeError(`validador-ie: validarMuitos: ufs deve ser um texto ou um array de textos, não ${tipo(ufs)}`);
  const n = ies.length;
  if (!um && ufs.length !== n) throw new TypeError(`validador-ie: validarMuitos: ${n} números e ${ufs.length} estados`);
  let total = 0;
  for (let i = 0; i < n; ++i) {
    const a = ies[i];
    if (typeof a !== 'string') texto(a, 'validarMuitos', `ies[${i}]`);
    total += a.length;
    if (!um && typeof ufs[i] !== 'string') texto(ufs[i], 'validarMuitos', `ufs[${i}]`);
  }
  const r = regrasDe(opcoes, 'validarMuitos'), fios = fiosDe(opcoes, 'validarMuitos');
  try {
    // Every number written once, one after the other, where each ends and
    // its state's index beside them: one call judges them all.
    reservar(4 * n + 2 * n + 3 * total + 8);
    const fins = (area + 3) & ~3, estadosEm = fins + 4 * n, saida = estadosEm + n, dados = saida + n;
    const fim = area + capacidade;
    const f = new Uint32Array(x.memory.buffer, fins, n);
    const m = m8;
    const e1 = um ? indice(ufs) & 255 : 0;
    let p = dados;
    for (let i = 0; i < n; ++i) {
      p += escrever(ies[i], p, fim);
      f[i] = p - dados;
      m[estadosEm + i] = um ? e1 : indice(ufs[i]) & 255;
    }
    if (fios > 1 && p - dados >= MINIMO_PARALELO) return listaEmParalelo(fins, p, n, r, fios);
    x.cj_validar_lista(dados, fins, estadosEm, n, r, saida, 0);
    return m8.slice(saida, saida + n);
  } catch (e) {
    throw renovar(e);
  }
}

// ---- Many numbers in one text, on every core -------------------------------------

// Below this many bytes one thread is quicker than waking the others.
const MINIMO_PARALELO = 1 << 18;
// Node's worker_threads and os, where this Node has them without an import
// (a bundler for the browser sees nothing to resolve): elsewhere one thread.
const embutido = (nome) => globalThis.process?.getBuiltinModule?.(nome) ?? null;

// The shared `controle` of the workers, in 32-bit slots: each worker's
// state (0 idle, 1 at work, 2 done), then the run: what to judge (0 lines,
// 1 a list), the next piece to take, how many, the state index, the rules,
// the list's length, and of each piece where it starts (a byte of the lines,
// a number of the list) and how many lines it held.
const C = { TIPO: 64, PROXIMO: 65, PECAS: 66, ESTADO: 67, REGRAS: 68, QUANTOS: 69, DE: 70, LINHAS: 70 + 257 };
const MAXIMO_PECAS = 256;
// The shared buffers are kept for the next call up to this size.
const GUARDAR = 64 << 20;

// What each worker runs: its own instance of the module, woken through
// `controle`, taking pieces one after the other until none is left (a
// worker held up by the machine's other work holds up no more than one
// piece), reading them from and writing its bytes into the shared buffers
// it last received on its port. A list is laid out there as validarMuitos
// writes it: the ends of the numbers, their states, their bytes.
function trabalhador(importacoesDe) {
  const { workerData, receiveMessageOnPort } = process.getBuiltinModule('node:worker_threads');
  const { modulo, controle, indice, porta, C, GUARDAR } = workerData;
  let x = null, m8 = null;
  try {
    x = new WebAssembly.Instance(modulo, importacoesDe(() => { m8 = new Uint8Array(x.memory.buffer); })).exports;
    x._initialize();
    m8 = new Uint8Array(x.memory.buffer);
  } catch {
    x = null;  // every piece then answers -1: the caller is never left waiting
  }
  const c = new Int32Array(controle);
  let entrada = null, saida = null;
  function linhas(de, ate) {
    const n = ate - de, p = x.cj_area(2 * n + 1);
    if (p === 0) return -1;
    m8.set(new Uint8Array(entrada, de, n), p);
    const k = x.cj_validar_linhas(p, n, c[C.ESTADO], c[C.REGRAS], p + n);
    new Uint8Array(saida, de, k).set(m8.subarray(p + n, p + n + k));
    return k;
  }
  function lista(de, ate) {
    const n = c[C.QUANTOS], k = ate - de;
    const fins = new Uint32Array(entrada, 0, n), base = de ? fins[de - 1] : 0, bytes = fins[ate - 1] - base;
    const a = x.cj_area(6 * k + bytes + 4);
    if (a === 0) return -1;
    const f = (a + 3) & ~3, e = f + 4 * k, s = e + k, d = s + k;
    new Uint32Array(x.memory.buffer, f, k).set(fins.subarray(de, ate));
    m8.set(new Uint8Array(entrada, 4 * n + de, k), e);
    m8.set(new Uint8Array(entrada, 6 * n + base, bytes), d);
    x.cj_validar_lista(d, f, e, k, c[C.REGRAS], s, base);
    new Uint8Array(saida, de, k).set(m8.subarray(s, s + k));
    return k;
  }
  for (;;) {
    for (let v; (v = Atomics.load(c, indice)) !== 1;) Atomics.wait(c, indice, v);
    for (let m; (m = receiveMessageOnPort(porta));) ({ entrada, saida } = m.message);
    for (let j; (j = Atomics.add(c, C.PROXIMO, 1)) < c[C.PECAS];) {
      let k = -1;
      try {
        if (x) k = (c[C.TIPO] ? lista : linhas)(c[C.DE + j], c[C.DE + j + 1]);
      } catch {
        k = -1;
      }
      c[C.LINHAS + j] = k;
    }
    if (entrada.byteLength > GUARDAR) entrada = saida = null;  // a text that large is not kept alive
    Atomics.store(c, indice, 2);
    Atomics.notify(c, indice);
  }
}

let equipe = null;  // the workers, once a text large enough asked for them

function montarEquipe(quantos) {
  const { Worker, MessageChannel } = embutido('node:worker_threads');
  const controle = new SharedArrayBuffer(4 * (C.LINHAS + MAXIMO_PECAS));
  const fios = [];
  for (let indice = 0; indice < quantos; ++indice) {
    const { port1, port2 } = new MessageChannel();
    const w = new Worker(`(${trabalhador})(${importacoesDe})`, {
      eval: true, workerData: { modulo, controle, indice, porta: port2, C, GUARDAR }, transferList: [port2],
    });
    w.unref();  // idle workers keep no program alive
    port1.unref();
    fios.push({ w, porta: port1 });
  }
  return { fios, c: new Int32Array(controle), entrada: null, saida: null, modulo };
}

function cores() {
  const os = embutido('node:os');
  return os ? Math.min(os.availableParallelism?.() ?? os.cpus().length, 16) : 1;
}

// How many threads: `opcoes.fios`, by default every core's (up to 16); one
// where there are none to start.
function fiosDe(opcoes, funcao) {
  const fios = opcoes?.fios;
  if (fios !== undefined && !(Number.isInteger(fios) && fios >= 1))
    throw new TypeError(`validador-ie: ${funcao}: fios deve ser um inteiro de 1 em diante, não ${JSON.stringify(fios) ?? tipo(fios)}`);
  return embutido('node:worker_threads') ? Math.min(fios ?? cores(), 64) : 1;  // more gain nothing
}

// The team of `quantos` workers, its shared buffers of `maximo` bytes in
// and out at e.dentro and e.fora.
function equipeCom(quantos, maximo) {
  if (equipe?.modulo !== modulo || equipe.fios.length < quantos) {
    for (const f of equipe?.fios ?? []) f.w.terminate();
    equipe = montarEquipe(quantos);
  }
  const e = equipe;
  if (!e.entrada || e.entrada.byteLength < maximo) {
    e.entrada = new SharedArrayBuffer(maximo);
    e.saida = new SharedArrayBuffer(maximo);
    for (const f of e.fios) f.porta.postMessage({ entrada: e.entrada, saida: e.saida });
  }
  e.dentro = new Uint8Array(e.entrada);
  e.fora = new Uint8Array(e.saida);
  if (maximo > GUARDAR) e.entrada = e.saida = null;  // as the workers drop them after this run
  return e;
}

// Runs the k pieces set in e.c (their starts at C.DE) on `quantos` workers,
// and waits for them all: how many lines each piece held.
function rodar(e, quantos, k) {
  const c = e.c;
  c[C.PECAS] = k;
  c[C.PROXIMO] = 0;
  for (let j = 0; j < quantos; ++j) {
    Atomics.store(c, j, 1);
    Atomics.notify(c, j);
  }
  for (let j = 0; j < quantos; ++j) {
    while (Atomics.load(c, j) === 1) Atomics.wait(c, j, 1);
    Atomics.store(c, j, 0);
  }
  const linhas = c.subarray(C.LINHAS, C.LINHAS + k);
  if (linhas.some((v) => v < 0)) throw new RangeError('validador-ie: não há memória para um texto desse tamanho');
  return linhas;
}

// The text's lines judged by `quantos` workers, in pieces of whole lines,
// four a worker.
function emParalelo(linhas, estado, r, quantos) {
  const e = equipeCom(quantos, typeof linhas === 'string' ? 3 * linhas.length : linhas.length);
  const dados = e.dentro;
  let n = linhas.length;
  if (typeof linhas === 'string') n = codificador.encodeInto(linhas, dados).written;
  else dados.set(linhas);
  const c = e.c, pecas = Math.min(4 * quantos, MAXIMO_PECAS);
  let k = 0;
  for (let de = 0; de < n; ++k) {
    c[C.DE + k] = de;
    const i = dados.indexOf(10, Math.max(de, Math.floor((n * (k + 1)) / pecas)));
    de = i < 0 || i >= n - 1 || k === pecas - 1 ? n : i + 1;
  }
  c[C.DE + k] = n;
  c[C.TIPO] = 0;
  c[C.ESTADO] = estado;
  c[C.REGRAS] = r;
  const feitas = rodar(e, quantos, k);
  const saida = new Uint8Array(feitas.reduce((t, v) => t + v, 0));
  for (let j = 0, z = 0; j < k; ++j) {
    saida.set(e.fora.subarray(c[C.DE + j], c[C.DE + j] + feitas[j]), z);
    z += feitas[j];
  }
  return saida;
}

// validarMuitos' list, written into the module's memory from `fins` to
// `fim` (the ends of the n numbers, their states, room for the answers,
// their bytes), judged by `quantos` workers in pieces of equal count.
function listaEmParalelo(fins, fim, n, r, quantos) {
  const e = equipeCom(quantos, fim - fins);
  e.dentro.set(m8.subarray(fins, fim));
  const c = e.c, pecas = Math.min(4 * quantos, MAXIMO_PECAS, n);
  for (let j = 0; j <= pecas; ++j) c[C.DE + j] = Math.floor((n * j) / pecas);
  c[C.TIPO] = 1;
  c[C.QUANTOS] = n;
  c[C.REGRAS] = r;
  rodar(e, quantos, pecas);
  return e.fora.slice(0, n);
}

/**
 * One byte for each line of `linhas` (a text or its UTF-8 bytes): 1 when
 * valid. A line is "UF<tab, ; or ,>NUMERO", or only the number when
 * `opcoes.uf` names the state of them all. In Node, the lines are shared
 * among `opcoes.fios` threads (every core by default).
 */
function validarLinhas(linhas, opcoes) {
  pronto('validarLinhas');
  const texto_ = typeof linhas === 'string';
  if (!texto_ && !(linhas instanceof Uint8Array))
    throw new TypeError(`validador-ie: validarLinhas: as linhas devem ser um texto ou um Uint8Array, não ${tipo(linhas)}`);
  const o = opcoesDe(opcoes, 'validarLinhas');
  const r = regrasDe(opcoes, 'validarLinhas');
  let estado = -1;
  if (o.uf !== undefined) {
    texto(o.uf, 'validarLinhas', 'uf');
    estado = indice(o.uf) & 255;
  }
  const fios = fiosDe(o, 'validarLinhas');
  const bytes = texto_ ? 3 * linhas.length : linhas.length;
  if (bytes >= 2 ** 31) throw new RangeError('validador-ie: validarLinhas: um texto de 2 GiB ou mais');
  if (fios > 1 && bytes >= MINIMO_PARALELO) return emParalelo(linhas, estado, r, fios);
  try {
    reservar(2 * bytes + 1);
    const n = texto_ ? codificador.encodeInto(linhas, m8.subarray(area, area + bytes)).written : linhas.length;
    if (!texto_) m8.set(linhas, area);
    const k = x.cj_validar_linhas(area, n, estado, r, area + n);
    return m8.slice(area + n, area + n + k);
  } catch (e) {
    throw renovar(e);
  }
}

// ---- The batch --------------------------------------------------------------------

const SEPARADORES = { '\t': 9, tab: 9, ';': 59, ',': 44 };

// A column as --uf or --ie take it: its name or its 1-based position ("" not given).
function colunaDe(c, funcao, nome, oQue = 'o nome de uma coluna ou sua posição (a partir de 1)') {
  if (c === undefined || c === '') return '';
  if (typeof c === 'number' && Number.isInteger(c)) return c > 0 ? String(c) : '0';
  if (typeof c === 'string') return c;
  throw new TypeError(`validador-ie: ${funcao}: ${nome} deve ser ${oQue}, não ${tipo(c)}`);
}

// The six counts of a run, by the module's index of each.
const contagemDe = (conta) => ({
  valida: conta(0), invalida: conta(1), erro: conta(2), isento: conta(3), vazia: conta(4), emBranco: conta(5),
});

// validar-ie's batch reader, fed piece by piece.
class Leitor {
  constructor(o) {
    const explica = o.explica;
    if (explica !== undefined && typeof explica !== 'boolean') throw new TypeError('validador-ie: conferirLote: explica deve ser true ou false');
    const r = regrasDe(o, 'conferirLote');
    let s = 0;
    if (o.separador !== undefined && o.separador !== '') {
      s = SEPARADORES[o.separador];
      if (typeof o.separador !== 'string' || !s) throw new TypeError("validador-ie: conferirLote: separador deve ser '\\t' (ou 'tab'), ';' ou ','");
    }
    const uf = colunaDe(o.uf, 'conferirLote', 'uf'), ie = colunaDe(o.ie, 'conferirLote', 'ie');
    dois(uf, ie);
    this.p = x.cj_lote_novo(explica ? 1 : 0, r, s, area, na, nb);
    this.instancia = x;  // its reader lives there: after a fault, a new instance knows nothing of it
    if (this.p === 0) throw new RangeError('validador-ie: não há memória para o lote');
    this.partes = [];
    try {
      this.verificar();
    } catch (e) {
      this.fim();  // a usage error: the caller never gets the reader to free
      throw e;
    }
  }
  verificar() {
    const n = x.cj_lote_erro(this.p);
    if (n) throw new Error(lerResposta(n));
  }
  // Judges `bytes` (any Uint8Array) or, from `escrita`, what was written
  // straight into the reader's input.
  alimentar(bytes) {
    for (let a = 0; a < bytes.length; a += PEDACO) {
      const pedaco = bytes.subarray(a, a + PEDACO);
      const p = x.cj_lote_entrada(this.p, pedaco.length);
      m8.set(pedaco, p);
      this.passo(pedaco.length);
    }
  }
  alimentarTexto(s) {
    // Pieces of at most PEDACO / 3 characters, never between the halves of a pair.
    const k = PEDACO / 4;
    for (let a = 0; a < s.length;) {
      let b = Math.min(s.length, a + k);
      const c = s.charCodeAt(b - 1);
      if (b < s.length && c >= 0xd800 && c < 0xdc00) --b;
      const p = x.cj_lote_entrada(this.p, 3 * (b - a));
      const n = codificador.encodeInto(s.slice(a, b), m8.subarray(p, p + 3 * (b - a))).written;
      this.passo(n);
      a = b;
    }
  }
  passo(n) {
    if (!x.cj_lote_alimentar(this.p, n)) this.verificar();
    this.colher();
  }
  colher() {
    const n = x.cj_lote_saida_tamanho(this.p);
    if (n) {
      const p = x.cj_lote_saida(this.p);
      this.partes.push(m8.slice(p, p + n));
      x.cj_lote_limpar(this.p);
    }
  }
  terminar() {
    x.cj_lote_terminar(this.p);
    this.verificar();
    this.colher();
    const contagem = contagemDe((i) => x.cj_lote_contagem(this.p, i));
    const total = this.partes.reduce((t, p) => t + p.length, 0);
    const saida = this.partes.length === 1 ? this.partes[0] : new Uint8Array(total);
    if (this.partes.length !== 1) {
      let k = 0;
      for (const p of this.partes) {
        saida.set(p, k);
        k += p.length;
      }
    }
    return { saida, contagem };
  }
  fim() {
    if (this.p && x === this.instancia) x.cj_lote_fim(this.p);
    this.p = 0;
  }
}

async function conferirFluxo(entrada, o) {
  const leitor = new Leitor(o);
  try {
    const pedacos = typeof entrada.getReader === 'function' ? ler(entrada) : entrada;
    for await (const pedaco of pedacos) {
      if (x !== leitor.instancia) throw new Error('validador-ie: conferirLote: o módulo foi reiniciado durante a leitura');
      if (typeof pedaco === 'string') leitor.alimentarTexto(pedaco);
      else if (pedaco instanceof Uint8Array) leitor.alimentar(pedaco);
      else if (pedaco instanceof ArrayBuffer) leitor.alimentar(new Uint8Array(pedaco));
      else throw new TypeError(`validador-ie: conferirLote: o fluxo deu ${tipo(pedaco)}, não bytes nem texto`);
    }
    return leitor.terminar();
  } catch (e) {
    throw renovar(e);
  } finally {
    leitor.fim();
  }
}

async function* ler(fluxo) {
  const r = fluxo.getReader();
  try {
    for (;;) {
      const { done, value } = await r.read();
      if (done) return;
      yield value;
    }
  } finally {
    r.releaseLock();
  }
}

/**
 * validar-ie's batch over a string, a Uint8Array or a stream: what it
 * writes to standard output, and its counts.
 */
function conferirLote(entrada, opcoes) {
  pronto('conferirLote');
  const o = opcoesDe(opcoes, 'conferirLote');
  const fluxo = entrada !== null && typeof entrada === 'object' && !(entrada instanceof Uint8Array) &&
    (typeof entrada.getReader === 'function' || typeof entrada[Symbol.asyncIterator] === 'function');
  if (fluxo) return conferirFluxo(entrada, o);
  if (typeof entrada !== 'string' && !(entrada instanceof Uint8Array))
    throw new TypeError(`validador-ie: conferirLote: a entrada deve ser um texto, um Uint8Array ou um fluxo, não ${tipo(entrada)}`);
  let leitor = null;
  try {
    leitor = new Leitor(o);
    if (typeof entrada === 'string') leitor.alimentarTexto(entrada);
    else leitor.alimentar(entrada);
    const r = leitor.terminar();
    return typeof entrada === 'string' ? { saida: decodificadorLote.decode(r.saida), contagem: r.contagem } : r;
  } catch (e) {
    throw renovar(e);
  } finally {
    leitor?.fim();
  }
}
