// The engine in JavaScript: the rules of regras.js (written at build time
// from the C++ engine's own rows) run by the same frame, step for step, as
// the C++ engine runs them (src/CKIE/conferir.h), and states, the exempt
// word and empty numbers read as it reads them (src/CKIE/leitura.cpp). The
// package's differential test holds the two to the same verdicts and
// reasons. Synchronous, no WebAssembly, no eval.
import {
  CLASSICAS, DESENHOS, ESTADOS, FORMAS, IBGE, MAPAS, MAPA_A, MAPA_AM, NOMES, SEM_ACENTO, SEM_LIMITE, SEPARADORES,
  VIGENTES,
} from './regras.js';

// ---- Arguments ----------------------------------------------------------------

const tipo = (v) => (v === null ? 'null' : Array.isArray(v) ? 'um array' : typeof v);

function texto(v, funcao, nome) {
  if (typeof v !== 'string') throw new TypeError(`validador-ie: ${funcao}: ${nome} deve ser um texto (string), não ${tipo(v)}`);
}

function opcoesDe(o, funcao) {
  if (o === undefined) return {};
  if (o === null || typeof o !== 'object') throw new TypeError(`validador-ie: ${funcao}: as opções devem ser um objeto, não ${tipo(o)}`);
  return o;
}

// 1 the rules in force (the default, as validar-ie's), 0 the classic ones;
// their names read as the engine's Ler_Regras reads them: in any case, with
// or without the accent ("Clássicas").
function regrasDe(o, funcao) {
  if (o === undefined) return 1;
  const r = opcoesDe(o, funcao).regras;
  if (r === undefined || r === 'vigentes') return 1;
  const t = typeof r === 'string' && r.length <= 9 ? r.replace(/[A-Z]/g, (c) => c.toLowerCase()).replace(/[áÁ]/g, 'a') : '';
  if (t === 'vigentes') return 1;
  if (t === 'classicas') return 0;
  throw new TypeError(`validador-ie: ${funcao}: regras deve ser 'vigentes' ou 'classicas', não ${JSON.stringify(r) ?? tipo(r)}`);
}

function completarDe(o, funcao) {
  const c = o === undefined ? undefined : o.completarZeros;
  if (c !== undefined && typeof c !== 'boolean') throw new TypeError(`validador-ie: ${funcao}: completarZeros deve ser true ou false`);
  return c === true;
}

// ---- States ---------------------------------------------------------------------

// A code of two letters in any case, by their places in the alphabet: its index, or -1.
const POR_LETRAS = new Int8Array(26 * 26).fill(-1);
ESTADOS.forEach((uf, i) => { POR_LETRAS[26 * (uf.charCodeAt(0) - 65) + uf.charCodeAt(1) - 65] = i; });

function codigo(uf) {
  if (uf.length !== 2) return -1;
  // Only A to Z and a to z fall in a to z once bit 5 is set.
  const a = (uf.charCodeAt(0) | 32) - 97, b = (uf.charCodeAt(1) | 32) - 97;
  return a >>> 0 < 26 && b >>> 0 < 26 ? POR_LETRAS[26 * a + b] : -1;
}

const branco = (c) => c <= 32;
// Blanks (U+0000 to U+0020) trimmed, as the engine's Aparar.
function aparar(s) {
  let a = 0, b = s.length;
  while (a < b && branco(s.charCodeAt(a))) ++a;
  while (b > a && branco(s.charCodeAt(b - 1))) --b;
  return a === 0 && b === s.length ? s : s.slice(a, b);
}
// Blanks and no-break spaces trimmed.
function apararEspacos(s) {
  const espaco = (c) => branco(c) || c === 0xa0;
  let a = 0, b = s.length;
  while (a < b && espaco(s.charCodeAt(a))) ++a;
  while (b > a && espaco(s.charCodeAt(b - 1))) --b;
  return s.slice(a, b);
}

// The letters and digits of `s`, lower case, accents of U+00C0 to U+00FF
// dropped, anything else left out; null past 24 of them.
function letras(s) {
  let t = '';
  for (let i = 0; i < s.length; ++i) {
    let c = s.charCodeAt(i);
    if (c >= 0x80) {
      if (c < 0xc0 || c > 0xff) continue;
      c = SEM_ACENTO.charCodeAt(c - 0xc0);
    }
    if (c >= 65 && c <= 90) c += 32;
    if ((c >= 97 && c <= 122) || (c >= 48 && c <= 57)) {
      if (t.length === 24) return null;
      t += String.fromCharCode(c);
    }
  }
  return t;
}

/** The index in ESTADOS of a state as people write it (the engine's Ler_Estado); -1 for any other text. */
function indiceEstado(uf) {
  let i = codigo(uf);
  if (i >= 0) return i;
  uf = apararEspacos(uf);
  if ((i = codigo(uf)) >= 0) return i;
  const t = letras(uf);
  if (t === null || t.length < 2) return -1;
  if (t.charCodeAt(0) <= 57) {
    // A number alone: two digits, nothing beside them.
    if (t.length !== 2 || uf.length !== 2 || t.charCodeAt(1) > 57) return -1;
    return IBGE.indexOf(+t);
  }
  // Two letters with dots or blanks between or after them ("S.P.", "s p").
  if (t.length === 2 && /^[A-Za-z. ]*$/.test(uf)) return codigo(t);
  return NOMES.indexOf(t);
}

/** The code of a state as people write it ('sp', 'S.P.', 'São Paulo', '35' give 'SP'); null for any other text. */
function lerEstado(uf) {
  texto(uf, 'lerEstado', 'uf');
  const i = indiceEstado(uf);
  return i < 0 ? null : ESTADOS[i];
}

function estados() {
  return ESTADOS.slice();
}

// ---- The rules, ready to run ------------------------------------------------------

// A set of values of up to three digits ("10 11 15", "001-467"): a flag for each.
function conjunto(t) {
  const s = new Uint8Array(1000);
  for (const item of t.split(' ')) {
    if (!item) continue;
    const [de, ate = de] = item.split('-').map(Number);
    for (let v = de; v <= ate && v < 1000; ++v) s[v] = 1;
  }
  return s;
}

const SEM_FAIXAS = [];
function verificador([digito, pesos, ultima, modulo, mapa, fator, algarismos, faixas]) {
  const peso = new Uint8Array(16);
  peso.set(pesos);
  // The positions that count (weight above 0), for the sum's loop.
  const posicoes = [];
  peso.forEach((w, k) => { if (w !== 0) posicoes.push(k); });
  return {
    digito, peso, ultima, modulo: modulo === 11 ? 11 : modulo === 10 ? 10 : 9, fator, algarismos: algarismos === 1,
    am: mapa === MAPA_AM, mapa, tabela: Int8Array.from(MAPAS[mapa === MAPA_AM ? MAPA_A : mapa]),
    posicoes: Uint8Array.from(posicoes), pesos: Uint8Array.from(posicoes, (k) => peso[k]),
    faixas: faixas.length ? faixas.map(([de, ate, soma, r0, r1]) => ({ de, ate, soma, r0, r1 })) : SEM_FAIXAS,
  };
}

const VAZIO = new Uint8Array(1000);
const FORMAS_PRONTAS = FORMAS.map(([nome, min, max, zeros, letra, desenho, condicao, excecao, troca, qualquer, vs]) => ({
  nome, min, max: max === SEM_LIMITE ? Infinity : max, zeros, letra: letra ? letra.charCodeAt(0) : 0, desenho,
  de: condicao ? condicao[0] : 0, ate: condicao ? condicao[1] : 0,
  valores: condicao ? conjunto(condicao[2]) : VAZIO, permitidos: condicao ? condicao[2] : '',
  excecao: excecao ? excecao[0] : -1, aceitos: excecao ? conjunto(excecao[1].split('').join(' ')) : VAZIO,
  troca: troca ? troca[0] : 0, onze: troca ? conjunto(troca[1]) : VAZIO,
  qualquer: qualquer === 1,
  v1: verificador(vs[0]), v2: vs.length > 1 ? verificador(vs[1]) : null,
}));

// Each state's rules in a rule set: its forms tried in order, the letter its
// numbers may begin with, and whether a foreign character makes a number invalid.
const conjuntoDeRegras = (linhas) => linhas.map(([letra, estrito, formas], i) => {
  const f = formas.map((k) => FORMAS_PRONTAS[k]);
  return { indice: i, a: f[0], b: f[1] ?? null, formas: f, letra: letra ? letra.charCodeAt(0) : 0, estrito: estrito === 1 };
});
const REGRAS = [conjuntoDeRegras(CLASSICAS), conjuntoDeRegras(VIGENTES)];

// ---- A number read for the rules ----------------------------------------------------

// What `ler` found: the digits in `dig` (then zeros), how many, the letter
// read before them (a state's P) and where the first character that the
// rules in force refuse stands (-1: none).
const dig = new Uint8Array(96);
let usados = 0;  // of dig, up to where it may hold digits of an earlier text
let n = 0, letraLida = 0, alheio = -1;
const PERMITIDO = new Uint8Array(128);
for (const c of `0123456789${SEPARADORES}`) PERMITIDO[c.charCodeAt(0)] = 1;

function ler(s, letra) {
  let a = 0, b = s.length;
  while (a < b && s.charCodeAt(a) <= 32) ++a;
  while (b > a && s.charCodeAt(b - 1) <= 32) --b;
  letraLida = 0;
  alheio = -1;
  if (letra !== 0 && a < b && (s.charCodeAt(a) & ~32) === letra) {
    letraLida = letra;
    ++a;
  }
  let d = dig;
  if (b - a > 80) d = new Uint8Array(b - a + 16);  // a long text's digits, for this call alone
  let k = 0;
  for (let i = a; i < b; ++i) {
    const c = s.charCodeAt(i), v = c - 48;
    if (v >>> 0 < 10) d[k++] = v;
    else if (alheio < 0 && (c > 127 || PERMITIDO[c] === 0)) alheio = i;
  }
  // Zeros after the digits: where the last text of the shared buffer left some.
  if (d === dig) {
    for (let j = k; j < usados; ++j) d[j] = 0;
    usados = k < 16 ? 16 : k;
  } else {
    for (let j = k; j < 16; ++j) d[j] = 0;
  }
  n = k;
  return d;
}

// The value of positions de to ate (from 1) of `d`.
function valor(d, de, ate) {
  let v = 0;
  for (let k = de - 1; k < ate; ++k) v = v * 10 + d[k];
  return v;
}

// The digits with zeros in front up to `ate` digits.
const cheio = new Uint8Array(32);
function comZeros(d, ate) {
  const z = ate - n;
  cheio.fill(0);
  for (let k = 0; k < n; ++k) cheio[z + k] = d[k];
  return cheio;
}

// RO's fourteen-digit form on a longer string: over all digits but the last,
// the weights going on in their cycle (after 2 comes 9 again).
function somaCiclica(v, d, n) {
  let S = 0, peso = 0;
  for (let k = 0; k + 1 < n; ++k) {
    peso = k < v.ultima ? v.peso[k] : peso === 2 ? 9 : peso - 1;
    S += peso * d[k];
  }
  return S;
}

const TABELA_A = Int8Array.from(MAPAS[MAPA_A]);
// Mapping A gives r = 0 and r = 1 digits of their own in AP's and GO's ranges.
const mapearA = (r, r0, r1) => (r === 0 ? r0 : r === 1 ? r1 : TABELA_A[r]);

// What the check digit of `v` should be, over the digits `d` (`inteira`:
// the `k` digits as read, for the cyclic sum).
function esperado(f, v, d, inteira, k) {
  let S = 0;
  if (f.qualquer && k > v.digito) {
    S = somaCiclica(v, inteira, k);
  } else {
    const p = v.posicoes, w = v.pesos;
    if (v.algarismos) {
      for (let j = 0; j < p.length; ++j) {
        const x = w[j] * d[p[j]];
        S += x >= 10 ? x - 9 : x;  // a product of 10 or more counts less 9
      }
    } else {
      const q = v.peso;  // every position: no loop, no indirection
      S = q[0] * d[0] + q[1] * d[1] + q[2] * d[2] + q[3] * d[3] + q[4] * d[4] + q[5] * d[5] + q[6] * d[6] + q[7] * d[7] +
        q[8] * d[8] + q[9] * d[9] + q[10] * d[10] + q[11] * d[11] + q[12] * d[12] + q[13] * d[13] + q[14] * d[14] + q[15] * d[15];
    }
  }
  let r0 = 0, r1 = 0;
  if (v.faixas !== SEM_FAIXAS) {
    const N = valor(d, 1, v.digito - 1);
    for (const x of v.faixas) {
      if (N >= x.de && N <= x.ate) {
        S += x.soma;
        r0 = x.r0;
        r1 = x.r1;
        break;
      }
    }
  }
  if (v.am) return S < 11 ? 11 - S : TABELA_A[S % 11];
  // Constant divisors, which the compiler turns into multiplications.
  const x = v.fator * S, m = v.modulo;
  const r = m === 11 ? x % 11 : m === 10 ? x % 10 : x % 9;
  const proprio = v.mapa === MAPA_A ? mapearA(r, r0, r1) : v.tabela[r];
  if (f.troca === 0) return proprio;
  return f.onze[d[f.troca - 1]] === 1 ? mapearA(S % 11, r0, r1) : proprio;
}

// True when form `f` accepts the digits just read.
function aceita(f, d) {
  if (f.letra !== letraLida || n < f.min || n > f.max) return false;
  const inteira = d;
  if (n < f.zeros) d = comZeros(d, f.zeros);
  if (f.de !== 0 && f.valores[valor(d, f.de, f.ate)] !== 1) return false;
  const v1 = f.v1;
  if (f.excecao >= 0 && valor(d, 1, v1.digito - 1) === f.excecao && f.aceitos[d[v1.digito - 1]] === 1) return true;
  if (esperado(f, v1, d, inteira, n) !== d[v1.digito - 1]) return false;
  return f.v2 === null || esperado(f, f.v2, d, inteira, n) === d[f.v2.digito - 1];
}

const aceitaEstado = (r, d) => aceita(r.a, d) || (r.b !== null && aceita(r.b, d));

// The first test of form `f` that the digits just read fail, in the rule's
// order (the engine's Motivo); teste 0 when none fails.
const T = { nenhum: 0, comprimento: 1, digitos: 2, condicao: 3, letra: 4, verificador: 5 };
function motivo(f, d) {
  const m = { teste: T.nenhum, forma: f.nome, min: f.min, max: f.max, recebidos: n, de: 0, ate: 0, esperado: 0, encontrado: 0, permitidos: '' };
  if (f.letra !== letraLida) {
    m.teste = f.letra ? T.letra : T.digitos;
    m.permitidos = f.letra ? String.fromCharCode(f.letra) : '';
    return m;
  }
  if (n < f.min || n > f.max) {
    m.teste = T.comprimento;
    return m;
  }
  const inteira = d;
  if (n < f.zeros) d = comZeros(d, f.zeros);
  if (f.de !== 0) {
    const v = valor(d, f.de, f.ate);
    if (f.valores[v] !== 1) return Object.assign(m, { teste: T.condicao, de: f.de, ate: f.ate, encontrado: v, permitidos: f.permitidos });
  }
  const v1 = f.v1;
  if (f.excecao >= 0 && valor(d, 1, v1.digito - 1) === f.excecao && f.aceitos[d[v1.digito - 1]] === 1) return m;
  for (const v of f.v2 === null ? [v1] : [v1, f.v2]) {
    const e = esperado(f, v, d, inteira, n);
    if (e !== d[v.digito - 1]) return Object.assign(m, { teste: T.verificador, de: v.digito, ate: v.digito, esperado: e, encontrado: d[v.digito - 1] });
  }
  return m;
}

// ---- Before the rules ----------------------------------------------------------------

const VEREDITOS = ['valida', 'invalida', 'erro', 'isento', 'vazia'];
const VALIDA = 0, INVALIDA = 1, ERRO = 2, ISENTO = 3, VAZIA = 4;

// ISENTO or ISENTA in any case, trailing dots, blanks around.
function eIsento(s) {
  let a = 0, b = s.length;
  while (a < b && branco(s.charCodeAt(a))) ++a;
  while (b > a && branco(s.charCodeAt(b - 1))) --b;
  while (b > a && s.charCodeAt(b - 1) === 46) --b;
  if (b - a !== 6) return false;
  for (let i = 0; i < 5; ++i) if ((s.charCodeAt(a + i) & ~32) !== 'ISENT'.charCodeAt(i)) return false;
  const fim = s.charCodeAt(a + 5) & ~32;
  return fim === 79 || fim === 65;
}
// 1 for a blank text (blanks, no-break spaces), 2 for a database's null
// (NULL in any case, \N), 0 for any other.
function vazia(s) {
  const espaco = (c) => branco(c) || c === 0xa0;
  let a = 0, b = s.length;
  while (a < b && espaco(s.charCodeAt(a))) ++a;
  while (b > a && espaco(s.charCodeAt(b - 1))) --b;
  if (a === b) return 1;
  if (b - a === 2) return s.charCodeAt(a) === 92 && s.charCodeAt(a + 1) === 78 ? 2 : 0;
  if (b - a !== 4) return 0;
  for (let i = 0; i < 4; ++i) if ((s.charCodeAt(a + i) & ~32) !== 'NULL'.charCodeAt(i)) return 0;
  return 2;
}

// The verdict of `s` under the state's rules `r` (null: unknown state).
function julgar(s, r) {
  const d = ler(s, r === null ? 0 : r.letra);
  if (n === 0 || r === null) {
    if (n === 0 && vazia(s) !== 0) return VAZIA;
    if (r === null) return ERRO;
    if (eIsento(s)) return ISENTO;
    return r.estrito && alheio >= 0 ? INVALIDA : ERRO;
  }
  if (r.estrito && alheio >= 0) return INVALIDA;
  return aceitaEstado(r, d) ? VALIDA : INVALIDA;
}

// ---- The calls -------------------------------------------------------------------------

/** True when the rules of `uf` accept `ie`. */
function validar(ie, uf, opcoes) {
  if (typeof ie !== 'string') texto(ie, 'validar', 'ie');
  if (typeof uf !== 'string') texto(uf, 'validar', 'uf');
  let r = 1;
  if (opcoes !== undefined) {
    r = regrasDe(opcoes, 'validar');
    if (completarDe(opcoes, 'validar')) return analise(ie, uf, r, true).veredito === VALIDA;
  }
  let e = codigo(uf);
  if (e < 0 && (e = indiceEstado(uf)) < 0) return false;
  return julgar(ie, REGRAS[r][e]) === VALIDA;
}

// Whether a form of the state's takes `k` digits.
function algumaTem(r, k) {
  for (const f of r.formas) if (k >= f.min && k <= f.max) return true;
  return false;
}
const digitos = new Uint8Array(16), completo = new Uint8Array(32);  // the zeros' search's

// The characters a number with zeros lost in front may hold.
const SO_NUMERO = /^[0-9.\-/ ]*$/;

// The character of `s` at `i` (a lone surrogate as U+FFFD, as UTF-8 writes it).
function caractereEm(s, i) {
  const c = s.codePointAt(i);
  return c >= 0xd800 && c < 0xe000 ? '\ufffd' : String.fromCodePoint(c);
}

// The engine's Analisar: the verdict and what decided it.
function analise(ie, uf, r, completar) {
  const e = indiceEstado(uf);
  const regras = e < 0 ? null : REGRAS[r][e];
  const a = { veredito: VAZIA, causa: 'vazia', citado: '', motivos: [], zeros: '' };
  const v = vazia(ie);
  if (v !== 0) {
    a.causa = v === 2 ? 'nula' : 'vazia';
    return a;
  }
  if (regras === null) {
    const t = Array.from(aparar(uf).replace(/[\ud800-\udfff]/gu, '\ufffd'));
    a.citado = t.length > 40 ? `${t.slice(0, 40).join('')}…` : t.join('');
    a.veredito = ERRO;
    a.causa = 'estado';
    return a;
  }
  a.veredito = ISENTO;
  a.causa = 'isento';
  if (eIsento(ie)) return a;
  const d = ler(ie, regras.letra);
  a.veredito = INVALIDA;
  if (regras.estrito && alheio >= 0) {
    a.causa = 'caractere';
    a.citado = caractereEm(ie, alheio);
    return a;
  }
  if (n === 0) {
    a.veredito = ERRO;
    a.causa = 'sem_digitos';
    return a;
  }
  a.causa = 'regras';
  for (const f of regras.formas) {
    const m = motivo(f, d);
    if (m.teste === T.nenhum) {
      a.veredito = VALIDA;
      a.motivos = [];
      return a;
    }
    a.motivos.push(m);
  }
  // The zeros a spreadsheet or an ERP dropped, when they make it valid,
  // tried up to the longest of the state's layouts.
  if (letraLida === 0 && SO_NUMERO.test(aparar(ie))) {
    const quantos = n, longo = Math.min(16, maisLongo(e, r));
    for (let k = 0; k < quantos; ++k) digitos[k] = d[k];
    for (let k = quantos + 1; k <= longo; ++k) {
      if (!algumaTem(regras, k)) continue;
      completo.fill(0);
      for (let j = 0; j < quantos; ++j) completo[k - quantos + j] = digitos[j];
      n = k;
      if (aceitaEstado(regras, completo)) {
        a.zeros = completo.subarray(0, k).join('');
        if (completar) a.veredito = VALIDA;
        break;
      }
    }
  }
  return a;
}

// "10 11 15" -> "10, 11 ou 15"; "001-467" -> "de 001 a 467".
function valores(lista) {
  const itens = lista.split(' ');
  return itens.map((item, i) => {
    const t = item.indexOf('-');
    const v = t < 0 ? item : `de ${item.slice(0, t)} a ${item.slice(t + 1)}`;
    return i === 0 ? v : (i === itens.length - 1 ? ' ou ' : ', ') + v;
  }).join('');
}

function explicarMotivo(m) {
  switch (m.teste) {
    case T.comprimento: {
      const faixa = m.min === m.max ? `${m.min}` : m.max === Infinity ? `ao menos ${m.min}` : m.min === 0 ? `até ${m.max}` : `de ${m.min} a ${m.max}`;
      return `esperados ${faixa} dígitos, ${m.recebidos === 1 ? 'recebido' : 'recebidos'} ${m.recebidos}`;
    }
    case T.digitos: return 'há caracteres que não são dígitos';
    case T.letra: return `esperado ${m.permitidos} antes dos dígitos`;
    case T.condicao: {
      const quais = m.de === m.ate ? `dígito ${m.de}` : `dígitos ${m.de}${m.ate === m.de + 1 ? ' e ' : ' a '}${m.ate}`;
      return `${quais}: esperado ${valores(m.permitidos)}, encontrado ${String(m.encontrado).padStart(m.ate - m.de + 1, '0')}`;
    }
    case T.verificador:
      return `dígito verificador ${m.de}: esperado ${m.esperado}${m.esperado > 9 ? ', que não é um dígito' : ''}, encontrado ${m.encontrado}`;
    default: return '';
  }
}

// The reason in Portuguese, as validar-ie --explica gives it (the engine's Explicar).
function explicar(a) {
  switch (a.causa) {
    case 'vazia': return 'número vazio';
    case 'nula': return 'número nulo';
    case 'estado': return `estado desconhecido: «${a.citado}»`;
    case 'caractere': return `caractere inválido na inscrição: «${a.citado}»`;
    case 'sem_digitos': return 'nenhum dígito na inscrição';
    case 'regras': {
      if (a.veredito === VALIDA) return a.zeros ? `completada com zeros à esquerda: ${a.zeros}` : '';
      const varias = a.motivos.length > 1;
      const t = a.motivos.map((m) => (varias ? `${m.forma}: ` : '') + explicarMotivo(m)).join('; ');
      return a.zeros ? `${t}; com zeros à esquerda seria válida: ${a.zeros}` : t;
    }
    default: return '';
  }
}

/** The verdict as validar-ie gives it, and the reason of a refusal. */
function analisar(ie, uf, opcoes) {
  texto(ie, 'analisar', 'ie');
  texto(uf, 'analisar', 'uf');
  const a = analise(ie, uf, regrasDe(opcoes, 'analisar'), completarDe(opcoes, 'analisar'));
  return { veredito: VEREDITOS[a.veredito], motivo: explicar(a) };
}

// ---- Layouts ------------------------------------------------------------------------------

const estrelas = (desenho) => desenho.split('*').length - 1;
const mascaraDe = (desenho) => desenho.replace(/\*/g, '0');

// The layouts of state `e`'s numbers in rule set `r`: the classic rules'
// one, or each form's in force, without repeats.
const FORMATOS = [0, 1].map((r) => ESTADOS.map((_, e) => {
  const lista = [];
  const desenhos = r === 0 ? [[DESENHOS[e], 0]] : REGRAS[r][e].formas.map((f) => [f.desenho || DESENHOS[e], f.letra]);
  for (const [desenho, letra] of desenhos)
    if (!lista.some((f) => f.desenho === desenho)) lista.push({ desenho, mascara: mascaraDe(desenho), digitos: estrelas(desenho), letra });
  return lista;
}));
const formatos = (e, r) => FORMATOS[r][e];
const maisLongo = (e, r) => Math.max(...FORMATOS[r][e].map((f) => f.digitos));

function mascara(uf) {
  texto(uf, 'mascara', 'uf');
  const e = indiceEstado(uf);
  return e < 0 ? '' : mascaraDe(DESENHOS[e]);
}

function zeros(uf) {
  texto(uf, 'zeros', 'uf');
  const e = indiceEstado(uf);
  return e < 0 ? '' : '0'.repeat(estrelas(DESENHOS[e]));
}

function mascaras(uf, opcoes) {
  texto(uf, 'mascaras', 'uf');
  const r = regrasDe(opcoes, 'mascaras');
  const e = indiceEstado(uf);
  return e < 0 ? [] : formatos(e, r).map((f) => f.mascara);
}

// The digits of `numero`, in order, in the "*" of `desenho`.
function noDesenho(desenho, numero) {
  let k = 0, s = '';
  for (const c of desenho) {
    if (c !== '*') {
      s += c;
      continue;
    }
    while (!(numero[k] >= '0' && numero[k] <= '9')) ++k;
    s += numero[k++];
  }
  return s;
}

// The layout of a form of the state's that holds `quantos` digits after the
// letter `letra` (0: none), or the state's own; '' when none does.
function desenhoPara(r, e, letra, quantos) {
  for (const f of r.formas) {
    const desenho = f.desenho || DESENHOS[e];
    if (f.letra === letra && estrelas(desenho) === quantos) return desenho;
  }
  return letra === 0 && estrelas(DESENHOS[e]) === quantos ? DESENHOS[e] : '';
}

function formatar(ie, uf, opcoes) {
  texto(ie, 'formatar', 'ie');
  texto(uf, 'formatar', 'uf');
  const r = regrasDe(opcoes, 'formatar');
  const e = indiceEstado(uf);
  if (e < 0) return '';
  const regras = REGRAS[r][e];
  const t = aparar(ie);
  const letra = regras.letra !== 0 && t.length > 0 && (t.charCodeAt(0) & ~32) === regras.letra ? regras.letra : 0;
  let quantos = 0;
  for (let i = 0; i < ie.length; ++i) if ((ie.charCodeAt(i) - 48) >>> 0 < 10) ++quantos;
  const desenho = desenhoPara(regras, e, letra, quantos);
  return desenho ? noDesenho(desenho, ie) : '';
}

/** The states whose rules accept `ie`, in the order of estados(). */
function detectar(ie, opcoes) {
  texto(ie, 'detectar', 'ie');
  const r = regrasDe(opcoes, 'detectar');
  return ESTADOS.filter((_, e) => julgar(ie, REGRAS[r][e]) === VALIDA);
}

export {
  DESENHOS, ESTADOS, REGRAS, aceitaEstado, analisar, codigo, detectar, esperado, estados, estrelas, formatar, indiceEstado,
  ler, lerEstado, mascara, mascaras, noDesenho, opcoesDe, regrasDe, texto, tipo, validar, valor, zeros,
};
