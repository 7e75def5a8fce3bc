/* Loads the library named, checks a number through it, closes it, and checks
 * that it left the process, twice over: what a plug-in host or Python's
 * ctypes counts on. One GNU_UNIQUE symbol would keep it loaded for good.
 *   descarregar BIBLIOTECA */
#include <dlfcn.h>
#include <stdio.h>

#include "ckie_c.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    fprintf(stderr, "uso: descarregar BIBLIOTECA\n");
    return 2;
  }
  for (int vez = 1; vez <= 2; ++vez) {
    void* h = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
    if (h == NULL) {
      fprintf(stderr, "descarregar: %s\n", dlerror());
      return 1;
    }
    ckie_resultado (*validar)(const char*, const char*, int);
    *(void**)&validar = dlsym(h, "ckie_validar"); /* POSIX's way from an object to a function pointer */
    if (validar == NULL || validar("790.443.516.292", "SP", CKIE_CLASSICAS) != CKIE_VALIDA) {
      fprintf(stderr, "descarregar: ckie_validar missing or wrong in %s\n", argv[1]);
      return 1;
    }
    if (dlclose(h) != 0) {
      fprintf(stderr, "descarregar: %s\n", dlerror());
      return 1;
    }
    if (dlopen(argv[1], RTLD_NOW | RTLD_NOLOAD) != NULL) {
      fprintf(stderr, "descarregar: %s still loaded after dlclose (load %d)\n", argv[1], vez);
      return 1;
    }
  }
  printf("descarregar: %s unloaded by dlclose\n", argv[1]);
  return 0;
}
