// Numbers made from the rules, as the engine makes them (src/CKIE/gerar.cpp):
// the same seed gives the same number as `validar-ie --gera UF --semente S`,
// drawn from the same std::mt19937_64. A module of its own, so that a bundle
// that does not generate leaves it out.
import {
  DESENHOS, REGRAS, aceitaEstado, esperado, estrelas, indiceEstado, ler, noDesenho, opcoesDe, regrasDe, texto, valor,
} from './motor.js';

const M64 = (1n << 64n) - 1n;

// std::mt19937_64, word for word.
function mt19937_64(semente) {
  const N = 312, M = 156, ALTO = 0xffffffff80000000n, BAIXO = 0x7fffffffn;
  const mt = new Array(N);
  mt[0] = semente;
  for (let i = 1; i < N; ++i) mt[i] = (6364136223846793005n * (mt[i - 1] ^ (mt[i - 1] >> 62n)) + BigInt(i)) & M64;
  let i = N;
  return () => {
    if (i >= N) {
      for (let k = 0; k < N; ++k) {
        const x = (mt[k] & ALTO) | (mt[(k + 1) % N] & BAIXO);
        mt[k] = mt[(k + M) % N] ^ (x >> 1n) ^ (x & 1n ? 0xb5026f5aa96619e9n : 0n);
      }
      i = 0;
    }
    let y = mt[i++];
    y ^= (y >> 29n) & 0x5555555555555555n;
    y ^= (y << 17n) & 0x71d67fffeda60000n;
    y ^= (y << 37n) & 0xfff7eee000000000n;
    return y ^ (y >> 43n);
  };
}

// SplitMix64: the fallback's own source.
function mistura(x) {
  return () => {
    x = (x + 0x9e3779b97f4a7c15n) & M64;
    let z = x;
    z = ((z ^ (z >> 30n)) * 0xbf58476d1ce4e5b9n) & M64;
    z = ((z ^ (z >> 27n)) * 0x94d049bb133111ebn) & M64;
    return z ^ (z >> 31n);
  };
}

const ate = (a, n) => Number(a() % BigInt(n));

function escrever(d, de, ate_, v) {
  for (let k = ate_; k >= de; --k, v = Math.floor(v / 10)) d[k - 1] = v % 10;
}

// One value of a set, every value as likely.
function sortear(valores, a) {
  const lista = [];
  for (let v = 0; v < 1000; ++v) if (valores[v] === 1) lista.push(v);
  return lista[ate(a, lista.length)];
}

// A number of `n` digits that form `f` should accept (the filled string when
// the form puts zeros in front); null when the draw cannot give one.
function tentar(f, n, a) {
  const cheio = Math.max(n, f.zeros);
  const d = new Uint8Array(80);
  for (let k = cheio - n; k < cheio; ++k) d[k] = ate(a, 10);
  const v1 = f.v1;
  if (v1.faixas.length) {
    const regiao = ate(a, v1.faixas.length + 1);
    if (regiao < v1.faixas.length) {
      const x = v1.faixas[regiao];
      escrever(d, 1, v1.digito - 1, x.de + ate(a, x.ate - x.de + 1));
    } else {
      const N = valor(d, 1, v1.digito - 1);
      if (v1.faixas.some((x) => N >= x.de && N <= x.ate)) return null;
    }
  }
  if (f.de !== 0 && (!v1.faixas.length || f.valores[valor(d, f.de, f.ate)] !== 1)) escrever(d, f.de, f.ate, sortear(f.valores, a));
  for (const v of f.v2 === null ? [v1] : [v1, f.v2]) {
    const e = esperado(f, v, d, d, cheio);
    if (e < 0 || e > 9) return null;
    d[v.digito - 1] = e;
  }
  return Array.from(d.subarray(cheio - n, cheio)).join('');
}

// One draw: a form of the state, then a number for it; null when it gives none.
function sortearNumero(r, e, a) {
  const f = r.formas[ate(a, r.formas.length)];
  const desenho = f.desenho || DESENHOS[e];
  const digitos = tentar(f, estrelas(desenho), a);
  if (digitos === null) return null;
  const letra = f.letra ? String.fromCharCode(f.letra) : '';
  if (!aceitaEstado(r, ler(letra + digitos, r.letra))) return null;  // a range met by chance
  return noDesenho(desenho, digitos);
}

// The number for a source that failed every draw: drawn from a fixed source, the same on every run.
const reservas = new Map();
function reserva(e, r) {
  const k = 27 * r + e;
  if (!reservas.has(k)) {
    const a = mistura(0x434b4945n + BigInt(e));
    let g = null;
    while (g === null) g = sortearNumero(REGRAS[r][e], e, a);
    reservas.set(k, g);
  }
  return reservas.get(k);
}

const DOIS_64 = 1n << 64n;

function sementeDe(s) {
  if (s === undefined) {
    const c = globalThis.crypto;
    const v = c?.getRandomValues ? c.getRandomValues(new Uint32Array(2)) : [Math.random() * 2 ** 32, Math.random() * 2 ** 32];
    return (BigInt(Math.floor(v[1])) << 32n) | BigInt(Math.floor(v[0]));
  }
  // Every integer below 2**64 that a number holds exactly (2**64 - 1 itself needs a bigint).
  if (typeof s === 'number' && Number.isInteger(s) && s >= 0 && s < 2 ** 64) return BigInt(s);
  if (typeof s !== 'bigint' || s < 0n || s >= DOIS_64)
    throw new TypeError('validador-ie: gerar: semente deve ser um inteiro de 0 a 2**64 - 1 (number ou bigint)');
  return s;
}

/** A number that the rules of `uf` accept, in its layout; '' for an unknown state. */
function gerar(uf, opcoes) {
  texto(uf, 'gerar', 'uf');
  const r = regrasDe(opcoes, 'gerar');
  const a = mt19937_64(sementeDe(opcoesDe(opcoes, 'gerar').semente));
  const e = indiceEstado(uf);
  if (e < 0) return '';
  for (let k = 0; k < 64; ++k) {
    const g = sortearNumero(REGRAS[r][e], e, a);
    if (g !== null) return g;
  }
  return reserva(e, r);
}

export { gerar };
