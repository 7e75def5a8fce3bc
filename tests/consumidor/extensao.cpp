// A plug-in with the engine inside: the static library must be position
// independent to link into it, the shared one is loaded beside it.
#include "CKIE.h"

extern "C" __attribute__((visibility("default"))) int extensao_validar(const char* numero, const char* uf,
                                                                       int vigentes) {
  return static_cast<int>(ckie::Validar(numero, uf, vigentes ? ckie::Regras::vigentes : ckie::Regras::classicas));
}
