// validador-ie: a Inscrição Estadual (IE) de cada um dos 27 estados, conferida
// como o validar-ie confere, em JavaScript: tudo síncrono, nada a carregar.
// As listas e os arquivos (conferirLote, validarLinhas, validarMuitos, Tabela,
// CampoMascarado) estão em 'validador-ie/lote'.
// Argumentos de tipo errado dão TypeError.

/** Quais regras: as em vigor hoje (o padrão, como no validar-ie) ou as clássicas. */
export type Regras = 'vigentes' | 'classicas';

export interface OpcoesRegras {
  /** Padrão: 'vigentes'. */
  regras?: Regras;
}

/** Os 27 códigos, como o pacote os dá (`estados()`, `detectar`, `lerEstado`). Nas entradas, um estado é um
 * `string`: o código em qualquer caixa, com pontos ('S.P.'), o nome com ou sem acentos, o número do IBGE ('35'). */
export type Estado =
  | 'AC' | 'AL' | 'AP' | 'AM' | 'BA' | 'CE' | 'DF' | 'ES' | 'GO' | 'MA' | 'MT' | 'MS' | 'MG' | 'PA'
  | 'PB' | 'PR' | 'PE' | 'PI' | 'RJ' | 'RN' | 'RS' | 'RO' | 'RR' | 'SC' | 'SP' | 'SE' | 'TO';

export interface OpcoesAnalise extends OpcoesRegras {
  /** Como --completar-zeros: o número a que só faltam zeros à esquerda é válido (o motivo diz com quais). */
  completarZeros?: boolean;
}

export type Veredito = 'valida' | 'invalida' | 'erro' | 'isento' | 'vazia';

export interface Analise {
  /** 'isento': a palavra ISENTO (ou ISENTA, em qualquer caixa) de um estado conhecido; 'vazia': um número em
   * branco, NULL ou \N; 'erro': um estado desconhecido, ou um número sem nenhum dígito. */
  veredito: Veredito;
  /** Por que o número foi recusado, em português; '' quando válido ou isento. */
  motivo: string;
}

/** Nada a carregar: uma promessa já resolvida, para quem a chamava nas versões anteriores. */
export function iniciar(): Promise<void>;

/** true quando as regras de `uf` aceitam `ie` (com ou sem separadores). */
export function validar(ie: string, uf: string, opcoes?: OpcoesAnalise): boolean;

/** O veredito do validar-ie e o motivo da recusa. */
export function analisar(ie: string, uf: string, opcoes?: OpcoesAnalise): Analise;

/** O código do estado escrito como as pessoas o escrevem ('sp', 'S.P.', 'São Paulo', '35' dão 'SP'); null se não for um. */
export function lerEstado(uf: string): Estado | null;

/** A máscara de entrada do estado ('00.0.000.0000000-0'); '' para um código desconhecido. */
export function mascara(uf: string): string;

/** As máscaras de todas as formas que as regras aceitam, a mais curta primeiro na ordem das regras. */
export function mascaras(uf: string, opcoes?: OpcoesRegras): string[];

/** O modelo de zeros do estado ('00000000000000'); '' para um código desconhecido. */
export function zeros(uf: string): string;

/** Os dígitos de `ie` no formato do estado; '' quando o estado é desconhecido ou os dígitos não cabem. */
export function formatar(ie: string, uf: string, opcoes?: OpcoesRegras): string;

export interface OpcoesGerar extends OpcoesRegras {
  /** A mesma semente (um inteiro de 0 a 2**64 - 1; acima de 2**53, um bigint) dá o mesmo número (o primeiro de
   * `validar-ie --gera UF --semente S`); sem ela, um ao acaso. */
  semente?: number | bigint;
}

/** Um número válido do estado, no seu formato; '' para um código desconhecido. */
export function gerar(uf: string, opcoes?: OpcoesGerar): string;

/** Os estados cujas regras aceitam `ie`, na ordem de `estados()`. */
export function detectar(ie: string, opcoes?: OpcoesRegras): Estado[];

/** Os 27 códigos, na ordem da lista da janela: ['AC', 'AL', ..., 'TO']. */
export function estados(): Estado[];
