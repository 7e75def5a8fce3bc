
// ---- A table's rows -----------------------------------------------------------------
// (montar.mjs puts this file after lote.js, in the same scope.)

const tabelasSoltas = typeof FinalizationRegistry === 'function'
  ? new FinalizationRegistry(({ p, instancia }) => { if (x === instancia) x.cj_tabela_fim(p); })
  : null;
let palavras = null;  // the batch's words for its verdicts, by Resposta

function celulaDe(v, i) {
  if (v === undefined || v === null) return '';
  if (typeof v === 'string') return v;
  if (typeof v === 'number' || typeof v === 'bigint') return String(v);
  throw new TypeError(`validador-ie: Tabela: a célula ${i} deve ser um texto, um número ou vazia, não ${tipo(v)}`);
}
const semConteudo = (linha) => linha.every((c) => c === undefined || c === null || c === '');
// Two rows alike, as a sheet shows them: missing cells are empty ones.
function iguais(a, b) {
  const n = Math.max(a.length, b.length);
  for (let i = 0; i < n; ++i) if (celulaDe(a[i], i) !== celulaDe(b[i], i)) return false;
  return true;
}

/**
 * A table's rows (a workbook's, read by any library) judged as validar-ie
 * judges a sheet's: the first row with content decides the columns (by the
 * header's names, positions or the sheet's letters) and whether it is a
 * header; each row after it gets the cells to append, the verdict and, with
 * `explica`, the reason.
 */
class Tabela {
  constructor(opcoes) {
    pronto('Tabela');
    const o = opcoesDe(opcoes, 'Tabela');
    if (o.explica !== undefined && typeof o.explica !== 'boolean') throw new TypeError('validador-ie: Tabela: explica deve ser true ou false');
    const r = regrasDe(o, 'Tabela');
    const letras = 'o nome de uma coluna, sua posição (a partir de 1) ou suas letras';
    const uf = colunaDe(o.uf, 'Tabela', 'uf', letras), ie = colunaDe(o.ie, 'Tabela', 'ie', letras);
    try {
      dois(uf, ie);
      this.p = x.cj_tabela_nova(o.explica ? 1 : 0, r, area, na, nb);
    } catch (e) {
      throw renovar(e);
    }
    if (this.p === 0) throw new RangeError('validador-ie: não há memória para a tabela');
    this.instancia = x;
    tabelasSoltas?.register(this, { p: this.p, instancia: x }, this);
    this.explica = o.explica === true;
    this.decidida = false;
    this.cabecalho = null;  // the header row, once decided to be one
    this.uf = 0;
    this.ie = 1;
    const n = x.cj_tabela_erro(this.p);
    if (n) {
      const erro = lerResposta(n);
      this.fim();
      throw new Error(erro);
    }
  }

  ponteiro(funcao) {
    if (this.p === 0) throw new Error(`validador-ie: Tabela.${funcao} depois de fim()`);
    if (this.instancia !== x) throw new Error('validador-ie: Tabela: o módulo foi reiniciado depois de uma falha; crie outra tabela');
    return this.p;
  }

  /**
   * Decides the columns from the first row with content; `largura`: the
   * table's used columns (the row's own length if not given). Gives
   * {cabecalho, uf, ie} (0-based columns); a usage error is an Error with
   * validar-ie's text.
   */
  colunas(linha, largura = linha?.length) {
    const p = this.ponteiro('colunas');
    if (!Array.isArray(linha)) throw new TypeError(`validador-ie: Tabela.colunas: a linha deve ser um array, não ${tipo(linha)}`);
    if (this.decidida) throw new Error('validador-ie: Tabela.colunas: as colunas já foram decididas');
    if (!Number.isInteger(largura) || largura < 0) throw new TypeError('validador-ie: Tabela.colunas: largura deve ser um inteiro positivo');
    const celulas = Array.from(linha, celulaDe);
    const n = celulas.length;
    let d;
    try {
      const total = celulas.reduce((t, c) => t + c.length, 0);
      reservar(4 * n + 3 * total + 8);
      const fins = (area + 3) & ~3, dados = fins + 4 * n, fim = area + capacidade;
      const f = new Uint32Array(x.memory.buffer, fins, n);
      let q = dados;
      for (let i = 0; i < n; ++i) {
        q += codificador.encodeInto(celulas[i], m8.subarray(q, fim)).written;
        f[i] = q - dados;
      }
      d = x.cj_tabela_decidir(p, dados, fins, n, largura);
    } catch (e) {
      throw renovar(e);
    }
    if (d < 0) throw new Error(lerResposta(x.cj_tabela_erro(p)));
    this.decidida = true;
    this.cabecalho = d ? celulas : null;
    this.uf = x.cj_tabela_coluna(p, 0);
    this.ie = x.cj_tabela_coluna(p, 1);
    return { cabecalho: d === 1, uf: this.uf, ie: this.ie };
  }

  /** True when `linha` is the header row, or repeats it (cell by cell, missing cells empty). */
  eCabecalho(linha) {
    const cab = this.cabecalho;
    if (!cab || !Array.isArray(linha)) return false;
    // The state and number cells first: most rows differ there.
    return celulaDe(linha[this.uf], this.uf) === (cab[this.uf] ?? '') &&
      celulaDe(linha[this.ie], this.ie) === (cab[this.ie] ?? '') && iguais(linha, cab);
  }

  /** The names of the new columns, as validar-ie writes them in a header: ['veredito'] or ['veredito', 'motivo']. */
  get nomes() { return lerResposta(x.cj_tabela_nomes(this.ponteiro('nomes'))).split('\t'); }

  /**
   * The cells to append to `linha` (its cells from the first column):
   * [veredito] or [veredito, motivo]; the header, and a row that repeats
   * it, get the new columns' names. A row without content counts as em
   * branco and gets []. `repeticoes`: the identical rows it stands for
   * (an .ods repeats rows), counted as many.
   */
  julgar(linha, repeticoes = 1) {
    const p = this.ponteiro('julgar');
    if (!Array.isArray(linha)) throw new TypeError(`validador-ie: Tabela.julgar: a linha deve ser um array, não ${tipo(linha)}`);
    if (!Number.isInteger(repeticoes) || repeticoes < 1) throw new TypeError('validador-ie: Tabela.julgar: repeticoes deve ser um inteiro a partir de 1');
    if (semConteudo(linha)) {
      x.cj_tabela_em_branco(p, repeticoes);
      return [];
    }
    if (!this.decidida) this.colunas(linha);
    if (this.eCabecalho(linha)) return this.nomes;
    const uf = celulaDe(linha[this.uf], this.uf), ie = celulaDe(linha[this.ie], this.ie);
    let v;
    try {
      dois(uf, ie);
      v = x.cj_tabela_julgar(p, area, na, area + na, nb, repeticoes);
    } catch (e) {
      throw renovar(e);
    }
    // The reason first: the words come through the same answer buffer.
    const motivo = this.explica ? lerResposta(v >>> 8) : '';
    palavras ??= [0, 1, 2, 3, 4, 5].map((r) => lerResposta(x.cj_tabela_palavra(r)));
    const palavra = palavras[v & 255];
    return this.explica ? [palavra, motivo] : [palavra];
  }

  /** `repeticoes` rows without content among those judged: counted em branco, as a CSV's blank records. */
  emBranco(repeticoes = 1) {
    if (!Number.isInteger(repeticoes) || repeticoes < 0) throw new TypeError('validador-ie: Tabela.emBranco: repeticoes deve ser um inteiro positivo');
    if (repeticoes) x.cj_tabela_em_branco(this.ponteiro('emBranco'), repeticoes);
  }

  /** The counts of the rows judged, as conferirLote gives them. */
  get contagem() {
    const p = this.ponteiro('contagem');
    return contagemDe((i) => x.cj_tabela_contagem(p, i));
  }

  /** Frees the table in the module (the garbage collector does it too, later). */
  fim() {
    if (this.p && this.instancia === x) x.cj_tabela_fim(this.p);
    tabelasSoltas?.unregister(this);
    this.p = 0;
  }
}
