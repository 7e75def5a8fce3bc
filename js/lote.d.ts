// validador-ie/lote: as listas e os arquivos, no motor do validar-ie compilado para WebAssembly.
// No Node e num Web Worker o módulo carrega na primeira chamada; numa página, `await iniciar()` antes.
// Argumentos de tipo errado dão TypeError.
import type { OpcoesRegras } from './index.js';

export type { Regras, OpcoesRegras, Veredito } from './index.js';

/** Carrega o módulo. Chamar de novo dá a mesma promessa. */
export function iniciar(): Promise<void>;

/**
 * Muitos números de uma vez: para cada um, 1 se válido para o seu estado, 0 se não
 * (o mesmo que `validar`). `ufs`: um estado para cada número, ou um só para todos.
 */
export function validarMuitos(ies: readonly string[], ufs: readonly string[] | string, opcoes?: OpcoesFios): Uint8Array;

export interface OpcoesFios extends OpcoesRegras {
  /** Quantos threads no Node 20.16 ou mais novo (por padrão um por núcleo, até 16); nos navegadores, sempre 1.
   * Num Node mais antigo, mais de 1 dá um Error. */
  fios?: number;
}

export interface OpcoesLinhas extends OpcoesFios {
  /** O estado de todas as linhas, que então são só o número; lido como `validar` o lê. */
  uf?: string;
}

/**
 * Um byte por linha de `linhas` (um texto ou os seus bytes UTF-8): 1 se válida.
 * Cada linha é `UF<tab, ; ou ,>NÚMERO`, ou só o número com `opcoes.uf`.
 */
export function validarLinhas(linhas: string | Uint8Array, opcoes?: OpcoesLinhas): Uint8Array;

export interface OpcoesLote extends OpcoesRegras {
  /** --explica: o motivo numa coluna a mais. */
  explica?: boolean;
  /** --uf: o nome da coluna no cabeçalho ou a sua posição, a partir de 1. */
  uf?: string | number;
  /** --ie: o nome da coluna no cabeçalho ou a sua posição, a partir de 1. */
  ie?: string | number;
  /** --separador; sem ele, o que mais aparece no primeiro registro. */
  separador?: '\t' | 'tab' | ';' | ',';
}

export interface Contagem {
  valida: number;
  invalida: number;
  erro: number;
  isento: number;
  /** Registros de número vazio, NULL ou \N. */
  vazia: number;
  /** Registros de campos todos vazios (as linhas vazias do fim de uma planilha), ecoados com veredito vazio. */
  emBranco: number;
}

export interface Resultado<T> {
  /** Byte a byte o que o validar-ie escreve na saída padrão. */
  saida: T;
  contagem: Contagem;
}

/** Fluxos aceitos: um ReadableStream (fetch, File.stream()) ou um iterável assíncrono (um Readable do Node). */
export type Fluxo = ReadableStream<Uint8Array | string> | AsyncIterable<Uint8Array | ArrayBuffer | string>;

/**
 * O lote do validar-ie: cada registro de um CSV/TSV com o veredito numa coluna nova.
 * Um erro de uso (colunas que não se sabe quais são) dá um Error com o texto do validar-ie.
 */
export function conferirLote(entrada: string, opcoes?: OpcoesLote): Resultado<string>;
export function conferirLote(entrada: Uint8Array, opcoes?: OpcoesLote): Resultado<Uint8Array>;
export function conferirLote(entrada: Fluxo, opcoes?: OpcoesLote): Promise<Resultado<Uint8Array>>;

/** O que uma edição do campo fez. */
export interface Edicao {
  /** Para onde vai o cursor. */
  cursor: number;
  /** Uma posição foi preenchida ou esvaziada: a entrada agora é do usuário. */
  mudou: boolean;
  /** Algo foi recusado: um sinal (bipe), uma vez. */
  recusou: boolean;
}

/**
 * O modelo de um campo com máscara, o mesmo da janela: uma máscara ('0' a posição de um dígito; qualquer
 * outro caractere um separador, mostrado no lugar) ou as formas dos números de um estado, a mostrada
 * escolhida pelo que se digita; o que cada posição tem e para onde vai a digitação.
 * O campo do formulário só o mostra e lhe passa as teclas. As posições são índices em `exibido`.
 * Cada campo guarda o modelo no módulo: `fim()` o libera (o coletor de lixo também, mais tarde).
 */
export class CampoMascarado {
  constructor(mascara?: string);
  /** Outra máscara: os dígitos ficam, na ordem; os que não cabem esperam por uma máscara mais longa. */
  definir(mascara: string): void;
  /**
   * As formas dos números do estado `uf` (lido como se escreve: 'PE', 'pernambuco', '26') nas regras pedidas:
   * os dígitos ficam, na forma mais curta que os comporta. Dá o código do estado, ou '' para um texto que
   * não é estado (o campo como estava). As formas que o campo já tem não mudam nada.
   */
  definirEstado(uf: string, opcoes?: OpcoesRegras): string;
  /** As máscaras das suas formas, a mais curta primeiro. */
  readonly mascaras: string[];
  /**
   * Teclas digitadas (ou o texto de um método de entrada) sobre a seleção [inicio, fim): um dígito além da
   * forma mostrada, ou um separador que uma forma mais longa tem ali, passa a essa forma; o "P" de SP, à do
   * produtor rural.
   */
  inserir(inicio: number, fim: number, texto: string): Edicao;
  /**
   * Um texto colado sobre a seleção, a partir da primeira posição vazia quando o cursor está além dela:
   * o texto do próprio campo como estava, qualquer outro pelos seus dígitos (e o "P" de SP); recusado
   * inteiro quando os seus dígitos não cabem, nunca cortado.
   */
  colar(inicio: number, fim: number, texto: string): Edicao;
  /** Backspace (`paraTras`), Delete ou recortar sobre a seleção; os dígitos que ficam tomam a forma mais curta que os comporta. */
  excluir(inicio: number, fim: number, paraTras: boolean): Edicao;
  /** Onde um clique em `posicao` põe o cursor: na primeira posição vazia, quando além dela. */
  clicar(posicao: number): number;
  /** Apaga todas as posições e as preenche da esquerda com `digitos`. */
  preencher(digitos: string): void;
  readonly mascara: string;
  /** O que o campo mostra: '_' em cada posição vazia. */
  readonly exibido: string;
  /** O texto do campo: um espaço em cada posição vazia. */
  readonly texto: string;
  readonly digitos: string;
  /** Os dígitos que uma nova máscara poria: os mostrados e os que uma máscara mais curta guardou. */
  readonly digitosMantidos: string;
  readonly completa: boolean;
  /** A primeira posição vazia; -1 quando completo. */
  readonly primeiraLacuna: number;
  /** Um texto colado com o desenho do próprio campo, a digitar como está (com `lacunas`). */
  proprioLayout(texto: string): boolean;
  /**
   * Digita um caractere com o cursor em `posicao`: dá o novo cursor, ou -1 quando o caractere é recusado.
   * Com `lacunas` (o texto do próprio campo colado), '_' e ' ' esvaziam uma posição.
   */
  digitar(posicao: number, caractere: string, lacunas?: boolean): number;
  /** Esvazia as posições em [de, ate). */
  apagar(de: number, ate: number): void;
  /** Backspace em `posicao`: esvazia o dígito antes dela; dá o novo cursor. */
  apagarAntes(posicao: number): number;
  /** A primeira posição de dígito a partir de `posicao`, ou o fim. */
  proximaPosicao(posicao: number): number;
  /** Guarda o campo como está, para `restaurar` (o Esc de um formulário). */
  guardar(): void;
  restaurar(): void;
  fim(): void;
}

export interface OpcoesTabela extends OpcoesRegras {
  /** --explica: o motivo numa coluna a mais. */
  explica?: boolean;
  /** --uf: o nome da coluna no cabeçalho, a sua posição (a partir de 1) ou as suas letras ('B', 'AB'). */
  uf?: string | number;
  /** --ie: do mesmo modo. */
  ie?: string | number;
}

export interface Colunas {
  /** A primeira linha é o cabeçalho. */
  cabecalho: boolean;
  /** A coluna da UF, a partir de 0. */
  uf: number;
  /** A coluna do número, a partir de 0. */
  ie: number;
}

/** Uma célula como a biblioteca da planilha a dá: texto, número (passado por String()) ou vazia. */
export type Celula = string | number | bigint | null | undefined;

/**
 * As linhas de uma tabela (a planilha lida por qualquer biblioteca) conferidas como o validar-ie confere as
 * de uma pasta .xlsx ou .ods. A primeira linha com conteúdo decide as colunas e se é o cabeçalho.
 * Um erro de uso (colunas que não se sabe quais são) dá um Error com o texto do validar-ie.
 * Cada tabela guarda o seu estado no módulo: `fim()` o libera (o coletor de lixo também, mais tarde).
 */
export class Tabela {
  constructor(opcoes?: OpcoesTabela);
  /** Decide as colunas pela primeira linha com conteúdo; `largura`: as colunas usadas da tabela (padrão: as da linha). */
  colunas(linha: readonly Celula[], largura?: number): Colunas;
  /**
   * As células a acrescentar à linha: [veredito] ou, com `explica`, [veredito, motivo]. O cabeçalho, e uma linha
   * que o repete, ganham os nomes das colunas novas; uma linha sem conteúdo conta em branco e ganha [].
   * `repeticoes`: as linhas iguais que ela representa (o .ods repete linhas), contadas todas.
   */
  julgar(linha: readonly Celula[], repeticoes?: number): string[];
  /** `repeticoes` linhas sem conteúdo entre as conferidas (faltando na planilha): contam em branco. */
  emBranco(repeticoes?: number): void;
  /** A linha é o cabeçalho, ou o repete. */
  eCabecalho(linha: readonly Celula[]): boolean;
  /** Os nomes das colunas novas, como o validar-ie os escreve num cabeçalho: ['veredito'] ou ['veredito', 'motivo']. */
  readonly nomes: string[];
  readonly contagem: Contagem;
  fim(): void;
}
