
// ---- The masked field -------------------------------------------------------------
// (montar.mjs puts this file after lote.js, in the same scope.)

const decodificador16 = new TextDecoder('utf-16le');
// A field left to the garbage collector frees its model in the module.
const camposSoltos = typeof FinalizationRegistry === 'function'
  ? new FinalizationRegistry(({ p, instancia }) => { if (x === instancia) x.cj_campo_fim(p); })
  : null;

function posicaoDe(p, funcao) {
  if (!Number.isInteger(p)) throw new TypeError(`validador-ie: CampoMascarado.${funcao}: a posição deve ser um inteiro, não ${tipo(p)}`);
  return Math.max(-1, Math.min(p, 0x7fffffff));
}

// An edit's answer: the caret, whether the entry changed, whether something was refused.
const edicaoDe = (v) => ({ cursor: v & 0x1fffffff, mudou: (v & (1 << 29)) !== 0, recusou: (v & (1 << 30)) !== 0 });

/**
 * The model of a masked entry field, the window's own: one mask ("0" a
 * digit's position, any other character a separator shown in place) or the
 * forms of a state's numbers, the one shown chosen from what is typed; what
 * each position holds and where typing goes. The page's field drives one;
 * any form field can. Positions are indices into `exibido`.
 */
class CampoMascarado {
  constructor(mascara = '') {
    pronto('CampoMascarado');
    this.p = x.cj_campo_novo();
    if (this.p === 0) throw new RangeError('validador-ie: não há memória para o campo');
    this.instancia = x;
    camposSoltos?.register(this, { p: this.p, instancia: x }, this);
    if (mascara !== '') this.definir(mascara);
  }
  ponteiro(funcao) {
    if (this.p === 0) throw new Error(`validador-ie: CampoMascarado.${funcao} depois de fim()`);
    if (this.instancia !== x) throw new Error('validador-ie: CampoMascarado: o módulo foi reiniciado depois de uma falha; crie outro campo');
    return this.p;
  }
  // `s` as UTF-16 into the model's input; gives its length.
  escrever(s, funcao, nome) {
    texto(s, `CampoMascarado.${funcao}`, nome);
    const p = x.cj_campo_entrada(this.ponteiro(funcao), s.length);
    if (p === 0 && s.length) throw new RangeError('validador-ie: não há memória para um texto desse tamanho');
    const u = new Uint16Array(x.memory.buffer, p, s.length);
    for (let i = 0; i < s.length; ++i) u[i] = s.charCodeAt(i);
    return s.length;
  }
  ler(qual, funcao) {
    const n = x.cj_campo_ler(this.ponteiro(funcao), qual);
    const p = x.cj_campo_saida(this.p);
    return decodificador16.decode(new Uint8Array(x.memory.buffer, p, 2 * n));
  }
  /** A new mask; the digits stay, in order, those that do not fit kept aside for a longer one. */
  definir(mascara) {
    const n = this.escrever(mascara, 'definir', 'mascara');
    x.cj_campo_definir(this.p, n);
  }
  /**
   * The forms of the state `uf`, read as people write it ('PE', 'pernambuco',
   * '26'), in `opcoes.regras`: the digits stay, in the shortest form that
   * holds them. Gives the state's code, or '' for a text that is no state
   * (the field unchanged). The forms it already has change nothing.
   */
  definirEstado(uf, opcoes) {
    const n = this.escrever(uf, 'definirEstado', 'uf');
    const r = regrasDe(opcoes, 'CampoMascarado.definirEstado');
    const i = x.cj_campo_definir_estado(this.p, n, r);
    return i < 0 ? '' : estados()[i];
  }
  /** The masks of its forms, shortest first. */
  get mascaras() { return this.ler(5, 'mascaras').split('\n').slice(1); }
  /** Blanks every position, then fills them from the left with the digits of `digitos`. */
  preencher(digitos) {
    const n = this.escrever(digitos, 'preencher', 'digitos');
    x.cj_campo_preencher(this.p, n);
  }
  get mascara() { return this.ler(0, 'mascara'); }
  /** What the field shows: "_" in each blank position. */
  get exibido() { return this.ler(1, 'exibido'); }
  /** The field's text: a space in each blank position. */
  get texto() { return this.ler(2, 'texto'); }
  get digitos() { return this.ler(3, 'digitos'); }
  /** The digits a new mask would place: those shown, then those a shorter mask kept aside. */
  get digitosMantidos() { return this.ler(4, 'digitosMantidos'); }
  get completa() { return x.cj_campo_completa(this.ponteiro('completa')) !== 0; }
  /** The first blank position; -1 when complete. */
  get primeiraLacuna() { return x.cj_campo_primeira_lacuna(this.ponteiro('primeiraLacuna')); }
  /** A paste with the field's own layout, to be typed as it is (with `lacunas`); any other is typed as its digits. */
  proprioLayout(t) {
    const n = this.escrever(t, 'proprioLayout', 'texto');
    return x.cj_campo_proprio_layout(this.p, n) !== 0;
  }
  /**
   * Types one character with the caret at `posicao`: gives the new caret,
   * or -1 when the character is refused. With `lacunas` (a paste of the
   * field's own text), "_" and " " blank a position as a digit fills it.
   */
  digitar(posicao, caractere, lacunas = false) {
    const p = posicaoDe(posicao, 'digitar');
    texto(caractere, 'CampoMascarado.digitar', 'caractere');
    if (caractere.length !== 1) return -1;  // one UTF-16 unit: no mask holds any other
    return x.cj_campo_digitar(this.ponteiro('digitar'), p, caractere.charCodeAt(0), lacunas ? 1 : 0);
  }
  /** Blanks the positions in [de, ate). */
  apagar(de, ate) { x.cj_campo_apagar(this.ponteiro('apagar'), posicaoDe(de, 'apagar'), posicaoDe(ate, 'apagar')); }
  /** Backspace at `posicao`: blanks the digit before it; gives the new caret. */
  apagarAntes(posicao) { return x.cj_campo_apagar_antes(this.ponteiro('apagarAntes'), posicaoDe(posicao, 'apagarAntes')); }
  /** The first digit position from `posicao` on, or the end. */
  proximaPosicao(posicao) { return x.cj_campo_proxima_posicao(this.ponteiro('proximaPosicao'), posicaoDe(posicao, 'proximaPosicao')); }
  /**
   * Keys typed (or an input method's text) over the selection [inicio, fim):
   * a digit past the form shown, or a separator a longer form has there,
   * takes that form; SP's "P" its rural form. Gives { cursor, mudou, recusou }:
   * the new caret, whether the entry changed, whether to signal a refusal.
   */
  inserir(inicio, fim, t) { return this.editar('inserir', inicio, fim, t, x.cj_campo_inserir); }
  /**
   * A paste over the selection, from the first blank position when the caret
   * lies past it: the field's own text as it was, any other text as its
   * digits (and SP's "P"); refused whole when its digits do not all fit.
   */
  colar(inicio, fim, t) { return this.editar('colar', inicio, fim, t, x.cj_campo_colar); }
  /** Backspace (`paraTras`), Delete or Cut over the selection; the digits left take the shortest form that holds them. */
  excluir(inicio, fim, paraTras) {
    const de = posicaoDe(inicio, 'excluir'), ate = posicaoDe(fim, 'excluir');
    return edicaoDe(x.cj_campo_excluir(this.ponteiro('excluir'), de, ate, paraTras ? 1 : 0));
  }
  /** Where a click at `posicao` puts the caret: the first blank position when past it. */
  clicar(posicao) { return x.cj_campo_clicar(this.ponteiro('clicar'), posicaoDe(posicao, 'clicar')); }
  editar(funcao, inicio, fim, t, chamar) {
    const de = posicaoDe(inicio, funcao), ate = posicaoDe(fim, funcao);
    const n = this.escrever(t, funcao, 'texto');
    return edicaoDe(chamar(this.p, de, ate, n));
  }
  /** Keeps the field as it is, for `restaurar` (the Escape of a form field). */
  guardar() { x.cj_campo_guardar(this.ponteiro('guardar')); }
  restaurar() { x.cj_campo_restaurar(this.ponteiro('restaurar')); }
  /** Frees the model in the module (the garbage collector does it too, later). */
  fim() {
    if (this.p && this.instancia === x) x.cj_campo_fim(this.p);
    camposSoltos?.unregister(this);
    this.p = 0;
  }
}
