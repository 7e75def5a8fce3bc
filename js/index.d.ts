// validador-ie: a Inscrição Estadual (IE) de cada um dos 27 estados,
// conferida pelo motor do validar-ie em WebAssembly.
// Todas as funções, fora iniciar(), pedem o módulo carregado: `await iniciar()` uma vez antes.
// Argumentos de tipo errado dão TypeError.

/** Quais regras: as em vigor hoje (o padrão, como no validar-ie) ou as clássicas. */
export type Regras = 'vigentes' | 'classicas';

export interface OpcoesRegras {
  /** Padrão: 'vigentes'. */
  regras?: Regras;
}

export type Veredito = 'valida' | 'invalida' | 'erro' | 'isento';

export interface Analise {
  /** 'isento': a palavra ISENTO para um estado conhecido. */
  veredito: Veredito;
  /** Por que o número foi recusado, em português; '' quando válido ou isento. */
  motivo: string;
}

/** Carrega o motor. Chamar de novo dá a mesma promessa. */
export function iniciar(): Promise<void>;

/** true quando as regras de `uf` (em qualquer caixa) aceitam `ie` (com ou sem separadores). */
export function validar(ie: string, uf: string, opcoes?: OpcoesRegras): boolean;

/** O veredito do validar-ie e o motivo da recusa. */
export function analisar(ie: string, uf: string, opcoes?: OpcoesRegras): Analise;

/** A máscara de entrada do estado ('00.0.000.0000000-0'); '' para um código desconhecido. */
export function mascara(uf: string): string;

/** As máscaras de todas as formas que as regras aceitam, a mais curta primeiro na ordem das regras. */
export function mascaras(uf: string, opcoes?: OpcoesRegras): string[];

/** O modelo de zeros do estado ('00000000000000'); '' para um código desconhecido. */
export function zeros(uf: string): string;

/** Os dígitos de `ie` no formato do estado; '' quando o estado é desconhecido ou os dígitos não cabem. */
export function formatar(ie: string, uf: string, opcoes?: OpcoesRegras): string;

export interface OpcoesGerar extends OpcoesRegras {
  /** A mesma semente dá o mesmo número (o primeiro de `validar-ie --gera UF --semente S`); sem ela, um ao acaso. */
  semente?: number | bigint;
}

/** Um número válido do estado, no seu formato; '' para um código desconhecido. */
export function gerar(uf: string, opcoes?: OpcoesGerar): string;

/** Os estados cujas regras aceitam `ie`, na ordem de `estados()`. */
export function detectar(ie: string, opcoes?: OpcoesRegras): string[];

/** Os 27 códigos, na ordem da lista da janela: ['AC', 'AL', ..., 'TO']. */
export function estados(): string[];

/**
 * Muitos números de uma vez: para cada um, 1 se válido para o seu estado, 0 se não
 * (o mesmo que `validar`). `ufs`: um estado para cada número, ou um só para todos.
 */
export function validarMuitos(ies: readonly string[], ufs: readonly string[] | string, opcoes?: OpcoesFios): Uint8Array;

export interface OpcoesFios extends OpcoesRegras {
  /** Quantos threads no Node (por padrão um por núcleo, até 16); nos navegadores, sempre 1. */
  fios?: number;
}

export interface OpcoesLinhas extends OpcoesFios {
  /** O estado de todas as linhas, que então são só o número. */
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
