// validador-ie/lote: the bulk and file work of the package in WebAssembly
// (the engine and validar-ie's batch reader, from ckie_js.cpp, campo.cpp
// and tabela.cpp), without any glue between it and JavaScript but this
// file: conferirLote, validarLinhas, validarMuitos, Tabela and
// CampoMascarado. montar.mjs puts the module in place of "@WASM@" (base64),
// then campo.js and tabela.js in the same scope. The package's core
// (validador-ie) needs none of it.
// Texts are written as UTF-8 straight into the module's memory, in pieces of
// at most a few MiB, so that its memory stays small whatever the input.
import { codigo, estados, indiceEstado, opcoesDe, regrasDe, texto, tipo } from './motor.js';

const WASM = '@WASM@';
const PEDACO = 1 << 22;  // the batch's input, and the lines and lists, 4 MiB at a time

let x = null;            // the module's exports, once loaded
let modulo = null;       // the module compiled, to start afresh after a fault
let m8 = null;           // a view of the module's memory, renewed when it grows
let area = 0, capacidade = 0;  // where arguments are written
let resposta = 0;        // where answers are written
let carregando = null;
let na = 0, nb = 0;      // bytes written by the last `dois`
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
}

function bytesDoModulo() {
  const b = atob(WASM), u = new Uint8Array(b.length);
  for (let i = 0; i < b.length; ++i) u[i] = b.charCodeAt(i);
  return u;
}

/** Loads the module (compiled off the main thread where the browser asks it). Safe to call again. */
function iniciar() {
  if (x !== null) return carregando ?? (carregando = Promise.resolve());
  carregando ??= WebAssembly.instantiate(bytesDoModulo(), importacoes).then(({ module, instance }) => {
    if (x === null) {
      modulo = module;
      montar(instance);
    }
  }, (e) => {
    carregando = null;
    throw e;
  });
  return carregando;
}

// Every call needs the module: in Node and in Web Workers it is compiled at
// the first call if iniciar() was not awaited; a browser's page allows that
// only for small modules, so there it asks for iniciar().
function pronto(nome) {
  if (x !== null) return;
  try {
    modulo = new WebAssembly.Module(bytesDoModulo());
    montar(new WebAssembly.Instance(modulo, importacoes));
  } catch (e) {
    if (e instanceof RangeError) throw new Error(`validador-ie/lote: ${nome}() antes de await iniciar()`);
    throw e;
  }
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

// Writes `a`, then `b` just after it, at `area`: their lengths in na and nb.
function dois(a, b) {
  reservar(3 * (a.length + b.length));
  na = codificador.encodeInto(a, m8.subarray(area, area + capacidade)).written;
  nb = codificador.encodeInto(b, m8.subarray(area + na, area + capacidade)).written;
}

const lerResposta = (n) => (n ? decodificador.decode(m8.subarray(resposta, resposta + n)) : '');

// A list as the engine's Validar_Lista takes it: its numbers and states,
// checked to be texts, and the numbers' characters (`total`).
function listaDe(ies, ufs, funcao) {
  if (!Array.isArray(ies)) throw new TypeError(`validador-ie: ${funcao}: ies deve ser um array de textos, não ${tipo(ies)}`);
  const um = typeof ufs === 'string';
  if (!um && !Array.isArray(ufs)) throw new TypeError(`validador-ie: ${funcao}: ufs deve ser um texto ou um array de textos, não ${tipo(ufs)}`);
  const n = ies.length;
  if (!um && ufs.length !== n) throw new TypeError(`validador-ie: ${funcao}: ${n} números e ${ufs.length} estados`);
  let total = 0;
  for (let i = 0; i < n; ++i) {
    const a = ies[i];
    if (typeof a !== 'string') texto(a, funcao, `ies[${i}]`);
    if (!um && typeof ufs[i] !== 'string') texto(ufs[i], funcao, `ufs[${i}]`);
    total += a.length;
  }
  if (3 * total >= 2 ** 32) throw new RangeError(`validador-ie: ${funcao}: uma lista de 1 GiB ou mais`);
  return { n, ies, ufs: um ? null : ufs, estado: um ? indiceEstado(ufs) & 255 : 0, total };
}

// The list's numbers as UTF-8, one after the other, into `destino` from
// `de` (room for 3 bytes a character), where each ends into `fins`, and
// their states' indices as the engine reads them (255: none) into
// `estados` from `e`: in one pass, a character at a time while they are
// ASCII, the quickest way from a JavaScript string.
function escreverLista(l, destino, de, fins, estados, e) {
  const { n, ies, ufs } = l;
  const lidos = new Map();  // the spellings other than a code, read once
  let p = de;
  for (let i = 0; i < n; ++i) {
    const a = ies[i], k = a.length, inicio = p;
    let todos = 0;
    for (let j = 0; j < k; ++j) {
      const c = a.charCodeAt(j);
      destino[p++] = c;
      todos |= c;
    }
    if (todos > 127) p = inicio + codificador.encodeInto(a, destino.subarray(inicio, inicio + 3 * k)).written;  // not ASCII
    fins[i] = p - de;
    if (ufs !== null) {
      const uf = ufs[i];
      let v = codigo(uf);
      if (v < 0) {
        v = lidos.get(uf);
        if (v === undefined) lidos.set(uf, v = indiceEstado(uf) & 255);
      }
      estados[e + i] = v;
    }
  }
  if (ufs === null) estados.fill(l.estado, e, e + n);
  return p - de;
}

/** One byte for each number: 1 when valid for its state, 0 otherwise. */
function validarMuitos(ies, ufs, opcoes) {
  pronto('validarMuitos');
  const r = regrasDe(opcoes, 'validarMuitos'), fios = fiosDe(opcoes, 'validarMuitos');
  const l = listaDe(ies, ufs, 'validarMuitos');
  if (fios > 1 && l.total >= MINIMO_PARALELO) return listaEmParalelo(l, r, fios);
  const bytes = new Uint8Array(3 * l.total), fins = new Uint32Array(l.n), estados = new Uint8Array(l.n);
  escreverLista(l, bytes, 0, fins, estados, 0);
  const saida = new Uint8Array(l.n);
  try {
    // Pieces of at most PEDACO bytes (a longer number alone).
    for (let de = 0; de < l.n;) {
      const base = de ? fins[de - 1] : 0;
      let ate = de + 1;
      while (ate < l.n && fins[ate] - base <= PEDACO && ate - de < PEDACO / 8) ++ate;
      const k = ate - de, n = fins[ate - 1] - base;
      reservar(6 * k + n + 8);
      const f = (area + 3) & ~3, e = f + 4 * k, s = e + k, d = s + k;
      new Uint32Array(x.memory.buffer, f, k).set(fins.subarray(de, ate));
      m8.set(estados.subarray(de, ate), e);
      m8.set(bytes.subarray(base, base + n), d);
      x.cj_validar_lista(d, f, e, k, r, s, base);
      saida.set(m8.subarray(s, s + k), de);
      de = ate;
    }
    return saida;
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
const MAXIMO_PECAS = 1024;
const C = { TIPO: 64, PROXIMO: 65, PECAS: 66, ESTADO: 67, REGRAS: 68, QUANTOS: 69, DE: 70, LINHAS: 71 + MAXIMO_PECAS };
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
// in a browser. A Node without process.getBuiltinModule (before 20.16) has
// no way to start them from here: asked for more than one, it says so.
function fiosDe(opcoes, funcao) {
  const fios = opcoes?.fios;
  if (fios !== undefined && !(Number.isInteger(fios) && fios >= 1))
    throw new TypeError(`validador-ie: ${funcao}: fios deve ser um inteiro de 1 em diante, não ${JSON.stringify(fios) ?? tipo(fios)}`);
  if (embutido('node:worker_threads')) return Math.min(fios ?? cores(), 64);  // more gain nothing
  if (fios > 1 && globalThis.process?.versions?.node)
    throw new Error(`validador-ie: ${funcao}: fios: ${fios} pede o Node 20.16 ou mais novo (process.getBuiltinModule); neste Node ${process.version}, só fios: 1`);
  return 1;
}

// How many pieces for `quantos` workers over `bytes` bytes: four a worker,
// each of at most PEDACO bytes where the table of pieces allows.
const pecasPara = (quantos, bytes) => Math.min(Math.max(4 * quantos, Math.ceil(bytes / PEDACO)), MAXIMO_PECAS);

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

// The text's lines (its UTF-8 bytes, or the text itself) judged by
// `quantos` workers, in pieces of whole lines.
function emParalelo(linhas, estado, r, quantos) {
  const e = equipeCom(quantos, typeof linhas === 'string' ? 3 * linhas.length : linhas.length);
  const dados = e.dentro;
  let n = linhas.length;
  if (typeof linhas === 'string') n = codificador.encodeInto(linhas, dados).written;
  else dados.set(linhas);
  const c = e.c, pecas = pecasPara(quantos, n);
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

// validarMuitos' list, laid out in the workers' shared buffer as the
// worker reads it (the ends of the n numbers, their states, room, their
// bytes, written there at once), judged by `quantos` workers in pieces of
// equal count.
function listaEmParalelo(l, r, quantos) {
  const n = l.n;
  const e = equipeCom(quantos, 6 * n + 3 * l.total);
  const fins = new Uint32Array(e.dentro.buffer, 0, n);
  const escritos = escreverLista(l, e.dentro, 6 * n, fins, e.dentro, 4 * n);
  const c = e.c, pecas = Math.min(pecasPara(quantos, escritos), n);
  for (let j = 0; j <= pecas; ++j) c[C.DE + j] = Math.floor((n * j) / pecas);
  c[C.TIPO] = 1;
  c[C.QUANTOS] = n;
  c[C.REGRAS] = r;
  rodar(e, quantos, pecas);
  return e.fora.slice(0, n);
}

// Where each line of `bytes` from `de` ends, a piece of about PEDACO
// bytes of whole lines (a longer line whole).
function fimDaPeca(bytes, de) {
  if (bytes.length - de <= PEDACO) return bytes.length;
  const i = bytes.indexOf(10, de + PEDACO - 1);
  return i < 0 ? bytes.length : i + 1;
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
    estado = indiceEstado(o.uf) & 255;  // 255: not a state, never valid
  }
  const fios = fiosDe(o, 'validarLinhas');
  if ((texto_ ? 3 * linhas.length : linhas.length) >= 2 ** 31) throw new RangeError('validador-ie: validarLinhas: um texto de 2 GiB ou mais');
  if (fios > 1 && linhas.length >= MINIMO_PARALELO) return emParalelo(linhas, estado, r, fios);
  const bytes = texto_ ? codificador.encode(linhas) : linhas;
  const saida = new Uint8Array(bytes.length + 1);
  let k = 0;
  try {
    for (let de = 0; de < bytes.length;) {
      const ate = fimDaPeca(bytes, de), n = ate - de;
      reservar(2 * n + 1);
      m8.set(bytes.subarray(de, ate), area);
      const feitas = x.cj_validar_linhas(area, n, estado, r, area + n);
      saida.set(m8.subarray(area + n, area + n + feitas), k);
      k += feitas;
      de = ate;
    }
    return saida.slice(0, k);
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

export { CampoMascarado, Tabela, conferirLote, iniciar, validarLinhas, validarMuitos };
