// The table every face answers (tests/respostas), through the C++ interface
// and the C one.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CKIE.h"
#include "ckie_c.h"
#include "respostas.h"

namespace {

const std::vector<Resposta> respostas = Ler_Respostas();

TEST(Respostas, Cpp) {
  for (const Resposta& r : respostas) {
    SCOPED_TRACE(r.nome());
    const ckie::Analise a = ckie::Analisar(r.ie, r.uf, r.conjunto());
    EXPECT_EQ(ckie::Palavra(a.veredito), r.veredito);
    EXPECT_EQ(ckie::Explicar(a), r.motivo);
    EXPECT_EQ(ckie::Palavra(ckie::Validar(r.ie, r.uf, r.conjunto())), r.veredito);
    if (r.conjunto() == ckie::Regras::vigentes) {  // the default
      EXPECT_EQ(ckie::Palavra(ckie::Validar(r.ie, r.uf)), r.veredito);
      EXPECT_EQ(ckie::Explicar(ckie::Analisar(r.ie, r.uf)), r.motivo);
    }
  }
}

// ckie_validar's codes, as ckie_c.h documents them: an unknown state is
// refused; a number without a digit, blank or exempt has nothing to check.
ckie_resultado Codigo(const Resposta& r) {
  if (r.veredito == "valida") return CKIE_VALIDA;
  if (r.veredito == "invalida" || r.motivo.starts_with("estado desconhecido")) return CKIE_INVALIDA;
  return CKIE_SEM_DIGITOS;
}

TEST(Respostas, C) {
  for (const Resposta& r : respostas) {
    SCOPED_TRACE(r.nome());
    const int regras = r.conjunto() == ckie::Regras::vigentes ? CKIE_VIGENTES : CKIE_CLASSICAS;
    const char* palavra = ckie_veredito(r.ie.c_str(), r.uf.c_str(), regras);
    ASSERT_NE(palavra, nullptr);
    EXPECT_EQ(palavra, r.veredito);
    char motivo[CKIE_MAX_EXPLICACAO];
    EXPECT_EQ(ckie_explicar(r.ie.c_str(), r.uf.c_str(), regras, motivo, sizeof motivo), r.motivo.size() + 1);
    EXPECT_EQ(motivo, r.motivo);
    EXPECT_EQ(ckie_validar(r.ie.c_str(), r.uf.c_str(), regras), Codigo(r));
  }
}

}  // namespace
