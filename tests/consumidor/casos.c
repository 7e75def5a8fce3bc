/* The cases of casos.tsv through the C interface (ckie_c.h), compiled as C11:
 * every text asked for with no buffer, a one-byte buffer, a buffer one byte
 * short and one of exactly the size the library answers; and every state's
 * generated numbers passing its own rules. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "ckie_c.h"

/* Runs a table of cases, one per line with five tab-separated fields: operation, state, number,
   rule set and expected text. main splits a copy of each line and dispatches on the first field:
   verdicts and detected states are compared in place, while the calls that fill a buffer go
   through conferir_texto. Generated numbers, wrong arguments and the version follow. A failed
   check prints a line and adds to falhas, which decides the exit status. */
enum { CAMPOS = 5, GUARDA = 8 };
static int falhas = 0;

static void falhou(const char* linha, const char* o_que) {
  printf("%s: %s\n", linha, o_que);
  ++falhas;
}

/* Splits `linha` on tabs in place; gives the number of fields. */
static int dividir(char* linha, char* c[CAMPOS]) {
  int n = 0;
  c[n++] = linha;
  /* Counting stops at CAMPOS + 1, enough to show that a line has too many fields. With fewer tabs
     the last entries of c stay unset, so the caller must check the count before reading them. */
  for (char* p = linha; *p && n <= CAMPOS; ++p)
    if (*p == '\t') {
      *p = '\0';
      if (n < CAMPOS) c[n] = p + 1;
      ++n;
    }
  return n;
}

/* The text of operation `op` on the fields, into `b` of `cap` bytes. */
static int texto(const char* op, char* c[CAMPOS], int regras, char* b, size_t cap) {
  if (!strcmp(op, "explicar")) return (int)ckie_explicar(c[2], c[1], regras, b, cap);
  if (!strcmp(op, "mascara")) return (int)ckie_mascara(c[1], b, cap);
  if (!strcmp(op, "zeros")) return (int)ckie_zeros(c[1], b, cap);
  if (!strcmp(op, "estados")) return (int)ckie_estados(b, cap);
  /* What is left is "formatar", since main lets only the five text operations through. */
  return (int)ckie_formatar(c[2], c[1], regras, b, cap);
}

static void conferir_texto(const char* linha, char* c[CAMPOS], int regras) {
  char b[512 + GUARDA];
  const size_t n = (size_t)texto(c[0], c, regras, NULL, 0);
  /* Zero is how the library refuses a call, and above 512 the guard bytes would fall outside b. */
  if (n == 0 || n > 512) {
    falhou(linha, "no size");
    return;
  }
  /* The sizes tried are 1, n - 1 and n: for n = 12 they are 1, 11 and 12, and for n = 2 just 1 and
     2. */
  for (size_t cap = 1; cap <= n; cap = cap == 1 && n > 2 ? n - 1 : cap + 1) {
    /* Refilled each round, so the guard check doesn't meet bytes left by the previous size. */
    memset(b, '#', sizeof b);
    if ((size_t)texto(c[0], c, regras, b, cap) != n) falhou(linha, "the size depends on the buffer");
    for (size_t k = cap; k < cap + GUARDA; ++k)
      if (b[k] != '#') {
        falhou(linha, "written past the buffer");
        return;
      }
    if (strlen(b) >= cap) falhou(linha, "no NUL in the buffer");
    if (strncmp(b, c[4], strlen(b)) != 0) falhou(linha, "not the beginning of the text");
    /* The prefix check above also accepts a text cut short, so the full size needs an exact
       comparison. */
    if (cap == n && strcmp(b, c[4]) != 0) {
      printf("%s: got \"%s\"\n", linha, b);
      ++falhas;
    }
  }
}

static const char* nome(ckie_resultado r) {
  switch (r) {
    case CKIE_VALIDA: return "valida";
    case CKIE_INVALIDA: return "invalida";
    case CKIE_SEM_DIGITOS: return "sem_digitos";
    default: return "a wrong argument";
  }
}

int main(int argc, char** argv) {
  if (argc != 2) return fprintf(stderr, "usage: casos_c casos.tsv\n"), 2;
  FILE* f = fopen(argv[1], "r");
  if (!f) return perror(argv[1]), 2;
  int casos = 0;
  char linha[1024], copia[1024];
  while (fgets(linha, sizeof linha, f)) {
    linha[strcspn(linha, "\n")] = '\0';
    if (linha[0] == '\0' || linha[0] == '#') continue;
    strcpy(copia, linha);
    char* c[CAMPOS];
    ++casos;
    if (dividir(copia, c) != CAMPOS) {
      falhou(linha, "not five fields");
      continue;
    }
    const int regras = !strcmp(c[3], "vigentes") ? CKIE_VIGENTES : CKIE_CLASSICAS;
    if (!strcmp(c[0], "validar")) {
      const char* obtido = nome(ckie_validar(c[2], c[1], regras));
      if (strcmp(obtido, c[4]) != 0) printf("%s: got \"%s\"\n", linha, obtido), ++falhas;
    } else if (!strcmp(c[0], "veredito")) {
      const char* obtido = ckie_veredito(c[2], c[1], regras);
      if (!obtido || strcmp(obtido, c[4]) != 0) printf("%s: got \"%s\"\n", linha, obtido ? obtido : "NULL"), ++falhas;
    } else if (!strcmp(c[0], "detectar")) {
      char estados[128] = "";
      const uint32_t bits = ckie_detectar(c[2], regras);
      for (int i = 0; i < CKIE_NUMERO_ESTADOS; ++i)
        if (bits >> i & 1) {
          if (estados[0]) strcat(estados, " ");
          strcat(estados, ckie_estado(i));
        }
      if (strcmp(estados, c[4]) != 0) printf("%s: got \"%s\"\n", linha, estados), ++falhas;
    } else if (!strcmp(c[0], "explicar") || !strcmp(c[0], "mascara") || !strcmp(c[0], "zeros") ||
               !strcmp(c[0], "formatar") || !strcmp(c[0], "estados")) {
      conferir_texto(linha, c, regras);
    } else {
      falhou(linha, "unknown operation");
    }
  }
  fclose(f);

  for (int regras = CKIE_CLASSICAS; regras <= CKIE_VIGENTES; ++regras)
    for (uint64_t semente = 1; semente <= 10; ++semente)
      for (int i = 0; ckie_estado(i); ++i) {
        char numero[32];
        ++casos;
        if (ckie_gerar(ckie_estado(i), semente, regras, 0, numero, sizeof numero) > sizeof numero ||
            ckie_validar(numero, ckie_estado(i), regras) != CKIE_VALIDA) {
          printf("generated %s for %s refused\n", numero, ckie_estado(i));
          ++falhas;
        }
      }
  if (ckie_validar(NULL, "SP", CKIE_CLASSICAS) != CKIE_USO_INCORRETO || ckie_mascara(NULL, NULL, 0) != 0 ||
      ckie_validar("1", "SP", 7) != CKIE_USO_INCORRETO)
    falhou("wrong arguments", "not refused");
  if (strcmp(ckie_versao(), CKIE_VERSAO) != 0) falhou(ckie_versao(), "not the header's version");
  printf("casos_c: %d cases, %d failed (libckie %s)\n", casos, falhas, ckie_versao());
  return casos > 0 && falhas == 0 ? EXIT_SUCCESS : EXIT_FAILURE;
}
