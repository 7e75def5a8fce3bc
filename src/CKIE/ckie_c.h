/* ckie_c.h: the rules engine for C, and for every language that calls C
 * (Python's ctypes, C#'s P/Invoke, Java's JNA, Free Pascal's `external`).
 *
 *   ckie_validar("07.229.710/282-36", "AC", CKIE_CLASSICAS)  -> CKIE_VALIDA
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
 * passed as an `int`.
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
  CKIE_SEM_DIGITOS = 3,   /* the number has no digit ("Um erro foi encontrado ...") */
  CKIE_SEM_MEMORIA = 4    /* no memory to copy a number of more than 64 characters */
} ckie_resultado;

/* Which rules: the classic ones (the default everywhere), or those in force
 * today where states changed their numbers. */
typedef enum ckie_regras { CKIE_CLASSICAS = 0, CKIE_VIGENTES = 1 } ckie_regras;

#define CKIE_NUMERO_ESTADOS 27

/* The most bytes, its NUL included, that each call writing a text answers:
 * a buffer of that size always holds the whole text. Within 1.x they never
 * grow. */
#define CKIE_MAX_INSCRICAO 24  /* ckie_mascara, ckie_zeros, ckie_formatar, ckie_gerar */
#define CKIE_MAX_EXPLICACAO 256 /* ckie_explicar */
#define CKIE_MAX_ESTADOS 81    /* ckie_estados: 27 codes and their separators */
#define CKIE_MAX_TEXTO 256     /* the most of all: one buffer for every call */

/* The number as typed (separators kept or not) for the state `uf` (any case). */
ckie_resultado CKIE_CHAMADA ckie_validar(const char* inscricao, const char* uf, int regras);

/* Why the rules refuse the number, in Portuguese ("dígito verificador 13:
 * esperado 6, encontrado 7"); the empty text when they accept it. At most
 * CKIE_MAX_EXPLICACAO bytes. */
size_t CKIE_CHAMADA ckie_explicar(const char* inscricao, const char* uf, int regras, char* saida, size_t cap);

/* The entry mask ("00.0.000.0000000-0") and the zero template ("00000000000000")
 * of `uf`, one of the 27 codes in upper case; the empty text for any other.
 * These, ckie_formatar and ckie_gerar answer at most CKIE_MAX_INSCRICAO bytes. */
size_t CKIE_CHAMADA ckie_mascara(const char* uf, char* saida, size_t cap);
size_t CKIE_CHAMADA ckie_zeros(const char* uf, char* saida, size_t cap);

/* The digits of `numero` placed into the layout of the form of `uf` (any case)
 * in `regras` that holds as many, SP's P kept in the rules in force; the empty
 * text when the state is unknown or the digits fill no such layout. */
size_t CKIE_CHAMADA ckie_formatar(const char* numero, const char* uf, int regras, char* saida, size_t cap);

/* The states whose rules accept `numero`: bit i for ckie_estado(i); 0 also
 * for a NULL text or an unknown rule set. */
uint32_t CKIE_CHAMADA ckie_detectar(const char* numero, int regras);

/* A number that the rules of `uf` (any case) accept, the same for the same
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

/* The library's version, "1.0.0"; CKIE_VERSAO is that of the header. */
const char* CKIE_CHAMADA ckie_versao(void);

#if defined(__GNUC__)
#pragma GCC visibility pop
#endif

#ifdef __cplusplus
}
#endif

#endif
