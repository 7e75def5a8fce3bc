/* ckie_c.h: the rules engine for C, and for every language that calls C
 * (Python's ctypes, C#'s P/Invoke, Java's JNA, Free Pascal's `external`).
 *
 *   ckie_validar("01.004.823/001-12", "AC", CKIE_VIGENTES)   -> CKIE_VALIDA
 *   ckie_veredito("ISENTO", "São Paulo", CKIE_VIGENTES)       -> "isento"
 *   char m[24]; ckie_mascara("PE", m, sizeof m)               -> 19, m = "00.0.000.0000000-0"
 *
 * Texts in and out are NUL-terminated UTF-8. The functions that write a text
 * take the caller's buffer `saida` of `cap` bytes and answer the bytes the
 * whole text needs, its NUL included: the text is whole when the answer is at
 * most `cap`; otherwise call again with a buffer of the answer's size. They
 * never write past `cap` bytes; with `cap` >= 1 the buffer always ends in a
 * NUL, a cut text cut between characters; with `cap` 0 nothing is written and
 * `saida` may be NULL. The answer 0 means a wrong argument (a NULL text, a
 * rule set that is not one of `ckie_regras`) or, for a number of more than 64
 * characters, no memory for its copy.
 *
 * Every function is pure and thread-safe, throws nothing and keeps nothing;
 * apart from that copy of a very long number nothing is allocated, and what a
 * function answers as a pointer is static. `regras` is a `ckie_regras`,
 * passed as an `int`: CKIE_VIGENTES, the rules in force, is what every other
 * face of the engine uses unless told otherwise.
 *
 * A state (`uf`) is read as people write it: its code in any case, dotted
 * ("S.P."), its name with or without accents ("São Paulo"), its IBGE number
 * ("35"), blanks around it ignored (see ckie_ler_estado).
 */
#ifndef CKIE_C_H
#define CKIE_C_H

#include <stddef.h>
#include <stdint.h>

#include "ckie_versao.h"

#ifdef __cplusplus
extern "C" {
#endif

#if defined(__GNUC__)
#pragma GCC visibility push(default)
#endif

/* The calling convention: on 32-bit Windows stdcall, the only one that
 * 32-bit Office's VBA calls (and C#'s default there); elsewhere there is one. */
#if defined(_WIN32) && !defined(_WIN64)
#define CKIE_CHAMADA __stdcall
#else
#define CKIE_CHAMADA
#endif

/* The verdict on a number, or why there is none. The numbers are those of
 * validar-ie's exit status. */
typedef enum ckie_resultado {
  CKIE_VALIDA = 0,        /* the rules of the state accept the number */
  CKIE_INVALIDA = 1,      /* they refuse it, or the state is not one of the 27 */
  CKIE_USO_INCORRETO = 2, /* a NULL text or an unknown rule set */
  CKIE_SEM_DIGITOS = 3,   /* the number has no digit: empty, ISENTO ("Um erro foi encontrado ...") */
  CKIE_SEM_MEMORIA = 4    /* no memory to copy a number of more than 64 characters */
} ckie_resultado;

/* Which rules: those in force today, where states changed their numbers (the
 * default of every face), or the classic ones. */
typedef enum ckie_regras { CKIE_CLASSICAS = 0, CKIE_VIGENTES = 1 } ckie_regras;

/* Added to `regras` (CKIE_VIGENTES | CKIE_COMPLETAR_ZEROS): a number that is
 * valid once zeros are put in front of it (dropped by a spreadsheet or an ERP)
 * is valid, as validar-ie --completar-zeros judges it. Since 1.1. */
#define CKIE_COMPLETAR_ZEROS 0x100

#define CKIE_NUMERO_ESTADOS 27

/* The most bytes, its NUL included, that each call writing a text answers:
 * a buffer of that size always holds the whole text. Within 1.x they never
 * grow. */
#define CKIE_MAX_INSCRICAO 24  /* ckie_mascara, ckie_zeros, ckie_formatar, ckie_gerar */
#define CKIE_MAX_EXPLICACAO 256 /* ckie_explicar */
#define CKIE_MAX_ESTADOS 81    /* ckie_estados: 27 codes and their separators */
#define CKIE_MAX_MASCARAS 48   /* ckie_mascaras: two masks and a space (since 1.1) */
#define CKIE_MAX_TEXTO 256     /* the most of all: one buffer for every call */

/* The number as typed (separators kept or not) for the state `uf`. */
ckie_resultado CKIE_CHAMADA ckie_validar(const char* inscricao, const char* uf, int regras);

/* The verdict as every face says it, a static word: "valida", "invalida",
 * "erro" (an unknown state, a number without a digit), "isento" (ISENTO or
 * ISENTA, any case, of a known state), "vazia" (a blank number, NULL); NULL
 * for a NULL text, an unknown rule set or no memory. Since 1.1. */
const char* CKIE_CHAMADA ckie_veredito(const char* inscricao, const char* uf, int regras);

/* Why, in Portuguese, as validar-ie --explica says it ("dígito verificador 13:
 * esperado 2, encontrado 3", "estado desconhecido: «XX»", "número vazio"); the
 * empty text when the rules accept the number, and for ISENTO. At most
 * CKIE_MAX_EXPLICACAO bytes. */
size_t CKIE_CHAMADA ckie_explicar(const char* inscricao, const char* uf, int regras, char* saida, size_t cap);

/* The index of state `uf` in ckie_estado's order (0 for AC ... 26 for TO),
 * read as people write it ("sp", "S.P.", "São Paulo", "35"); -1 for any other
 * text or NULL. Since 1.1. */
int CKIE_CHAMADA ckie_ler_estado(const char* uf);

/* The entry mask ("00.0.000.0000000-0") and the zero template ("00000000000000")
 * of the state's layout in the classic rules; the empty text for a text that
 * is no state. These, ckie_formatar and ckie_gerar answer at most
 * CKIE_MAX_INSCRICAO bytes. */
size_t CKIE_CHAMADA ckie_mascara(const char* uf, char* saida, size_t cap);
size_t CKIE_CHAMADA ckie_zeros(const char* uf, char* saida, size_t cap);

/* The entry masks of the layouts the state's numbers take in `regras`,
 * separated by a space, in the rules' order: "0000000-00 00.0.000.0000000-0"
 * for PE in force, one mask in the classic rules; the empty text for an
 * unknown state. At most CKIE_MAX_MASCARAS bytes. Since 1.1. */
size_t CKIE_CHAMADA ckie_mascaras(const char* uf, int regras, char* saida, size_t cap);

/* The digits of `numero` placed into the layout of the form of `uf`
 * in `regras` that holds as many, SP's P kept in the rules in force; the empty
 * text when the state is unknown or the digits fill no such layout. */
size_t CKIE_CHAMADA ckie_formatar(const char* numero, const char* uf, int regras, char* saida, size_t cap);

/* The states whose rules accept `numero`: bit i for ckie_estado(i); 0 also
 * for a NULL text or an unknown rule set. */
uint32_t CKIE_CHAMADA ckie_detectar(const char* numero, int regras);

/* A number that the rules of `uf` accept, the same for the same
 * `semente` (validar-ie --gera UF --semente S gives it first): in the state's
 * layout, or its digits alone when `so_digitos` is not 0; the empty text for
 * an unknown state. */
size_t CKIE_CHAMADA ckie_gerar(const char* uf, uint64_t semente, int regras, int so_digitos, char* saida,
                  size_t cap);

/* The 27 state codes in the window's order, separated by spaces:
 * "AC AL AP ... TO". */
size_t CKIE_CHAMADA ckie_estados(char* saida, size_t cap);
/* The code of state `indice` ("AC" for 0 ... "TO" for 26); NULL outside 0 to 26. */
const char* CKIE_CHAMADA ckie_estado(int indice);

/* The library's version, "1.1.0"; CKIE_VERSAO is that of the header. */
const char* CKIE_CHAMADA ckie_versao(void);

#if defined(__GNUC__)
#pragma GCC visibility pop
#endif

#ifdef __cplusplus
}
#endif

#endif
