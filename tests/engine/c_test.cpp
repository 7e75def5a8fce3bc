// The C interface (ckie_c.h): the engine's answers, buffers of every size
// that matters, and wrong arguments refused.
#include "ckie_c.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "CKIE.h"

namespace {

// Holds the C interface to the C++ engine: most tests compute the expected answer with the engine
// and ask the C call for the same one. Calls that write text pass through conferir_texto, which
// first asks for the size without a buffer, then repeats the call at several capacities through
// com_buffer, where guard bytes reveal a write past the end. Fixed literals cover what the
// comparison alone would not show, such as the differences between rule sets, cuts inside a
// character and refused arguments.
struct Caso {
  const char* uf;
  const char* numero;
  int regras;
};

const Caso casos[] = {
    {"AC", "07.229.710/282-36", CKIE_CLASSICAS}, {"AC", "07.229.710/282-37", CKIE_CLASSICAS},
    {"sp", "790.443.516.292", CKIE_CLASSICAS},   {"PE", "0321418-40", CKIE_CLASSICAS},
    {"PE", "0321418-40", CKIE_VIGENTES},         {"SP", "P-01100424.4/002", CKIE_VIGENTES},
    {"RO", "123450000", CKIE_CLASSICAS},         {"XX", "123", CKIE_CLASSICAS},
    {"SP", "abc", CKIE_CLASSICAS},               {"MG", "0623079040081", CKIE_CLASSICAS},
    {"São Paulo", "ISENTO", CKIE_VIGENTES},       {"35", "790443516292", CKIE_VIGENTES},
    {"SP", "", CKIE_VIGENTES},                   {"SP", "abc", CKIE_VIGENTES},
    {"XX", "", CKIE_VIGENTES},                   {"PE", "032141840", CKIE_VIGENTES},
};

// Every value but CKIE_VIGENTES becomes the classic rules, so this can't stand in for the C
// interface's refusal of unknown rule sets.
ckie::Regras regras_de(int r) { return r == CKIE_VIGENTES ? ckie::Regras::vigentes : ckie::Regras::classicas; }

// The text of a buffer call, asked for with a buffer of `cap` bytes behind
// which guard bytes must stay untouched.
template <class F>
std::string com_buffer(F f, std::size_t cap, std::size_t& resposta) {
  // The eight guard bytes exist even for cap 0, when f gets a null pointer and the whole vector
  // must stay untouched.
  std::vector<char> b(cap + 8, '#');
  resposta = f(cap ? b.data() : nullptr, cap);
  for (std::size_t k = cap; k < b.size(); ++k) EXPECT_EQ(b[k], '#') << "written past " << cap << " bytes";
  if (cap == 0) return {};
  // The NUL has to lie within the capacity, even when the text was cut.
  EXPECT_LT(std::strlen(b.data()), cap);
  return b.data();
}

// Every size that matters: none, one byte, one byte short, exact; and the
// answer within the header's maximum for the call.
template <class F>
void conferir_texto(F f, const std::string& esperado, std::size_t maximo) {
  std::size_t n = 0;
  com_buffer(f, 0, n);
  // The size counts the NUL: "0321418-40" has 10 characters and answers 11. The assertion ends the
  // check here on a mismatch, since the capacities below are derived from n.
  ASSERT_EQ(n, esperado.size() + 1);
  EXPECT_LE(n, maximo);
  EXPECT_LE(maximo, std::size_t{CKIE_MAX_TEXTO});
  for (std::size_t cap : {std::size_t{1}, n - 1, n, n + 5}) {
    // An empty expected text gives n = 1, so n - 1 is 0, a size already tried above.
    if (cap == 0) continue;
    std::size_t resposta = 0;
    const std::string t = com_buffer(f, cap, resposta);
    EXPECT_EQ(resposta, n) << "cap " << cap;
    if (cap >= n) {
      EXPECT_EQ(t, esperado);
    } else {
      EXPECT_EQ(esperado.compare(0, t.size(), t), 0) << t;
      // Of the cap - 1 bytes left for text, up to four may stay unused, because a cut steps back
      // to the start of a UTF-8 character. The 4 is added on the left so that the unsigned sizes
      // don't wrap below zero.
      EXPECT_GE(t.size() + 4, cap - 1) << "cut more than one character";
    }
  }
}

TEST(InterfaceC, ValidarDaOVereditoDoMotor) {
  for (const Caso& c : casos) {
    const ckie::Analise a = ckie::Analisar(c.numero, c.uf, regras_de(c.regras));
    const ckie::Veredito v = a.veredito;
    // The codes keep their meaning: an unknown state is refused, and whatever
    // holds no digit (empty, ISENTO) has none.
    const bool recusado = v == ckie::Veredito::invalida || (v == ckie::Veredito::erro && !a.estado_conhecido);
    const ckie_resultado esperado = v == ckie::Veredito::valida ? CKIE_VALIDA
                                    : recusado                  ? CKIE_INVALIDA
                                                                : CKIE_SEM_DIGITOS;
    EXPECT_EQ(ckie_validar(c.numero, c.uf, c.regras), esperado) << c.uf << ' ' << c.numero;
    EXPECT_EQ(ckie_veredito(c.numero, c.uf, c.regras), ckie::Palavra(v)) << c.uf << ' ' << c.numero;
    EXPECT_EQ(ckie_ler_estado(c.uf), ckie::Ler_Estado(c.uf));
  }
  EXPECT_EQ(ckie_validar("0321418-40", "PE", CKIE_VIGENTES), CKIE_VALIDA);
  EXPECT_EQ(ckie_validar("0321418-40", "PE", CKIE_CLASSICAS), CKIE_INVALIDA);
  EXPECT_EQ(ckie_validar("", "SP", CKIE_CLASSICAS), CKIE_SEM_DIGITOS);
  EXPECT_EQ(ckie_validar("ISENTO", "SP", CKIE_VIGENTES), CKIE_SEM_DIGITOS);
  EXPECT_STREQ(ckie_veredito("ISENTO", "São Paulo", CKIE_VIGENTES), "isento");
  EXPECT_STREQ(ckie_veredito("", "XX", CKIE_VIGENTES), "vazia");
  EXPECT_STREQ(ckie_veredito("1", "XX", CKIE_CLASSICAS), "erro");
  EXPECT_EQ(ckie_ler_estado("35"), 24);
  EXPECT_EQ(ckie_ler_estado(nullptr), -1);
  // CKIE_COMPLETAR_ZEROS added to the rule set: the zeros a spreadsheet dropped.
  EXPECT_EQ(ckie_validar("60000015", "CE", CKIE_VIGENTES), CKIE_INVALIDA);
  EXPECT_EQ(ckie_validar("60000015", "CE", CKIE_VIGENTES | CKIE_COMPLETAR_ZEROS), CKIE_VALIDA);
  EXPECT_STREQ(ckie_veredito("60000015", "CE", CKIE_VIGENTES | CKIE_COMPLETAR_ZEROS), "valida");
  char b[CKIE_MAX_EXPLICACAO];
  ckie_explicar("60000015", "CE", CKIE_VIGENTES | CKIE_COMPLETAR_ZEROS, b, sizeof b);
  EXPECT_STREQ(b, "completada com zeros à esquerda: 060000015");
}

TEST(InterfaceC, FormatarSegueAsRegras) {
  char b[24];
  // "P-01100424.3/002" has 16 characters, and the NUL makes 17.
  EXPECT_EQ(ckie_formatar("P011004243002", "sp", CKIE_VIGENTES, b, sizeof b), 17u);
  EXPECT_STREQ(b, "P-01100424.3/002");
  EXPECT_EQ(ckie_formatar("032141840", "PE", CKIE_VIGENTES, b, sizeof b), 11u);
  EXPECT_STREQ(b, "0321418-40");
  EXPECT_EQ(ckie_formatar("032141840", "PE", CKIE_CLASSICAS, b, sizeof b), 1u);  // fits no classic layout: ""
  EXPECT_STREQ(b, "");
}

TEST(InterfaceC, TextosEmBuffersDeTodoTamanho) {
  for (const Caso& c : casos) {
    SCOPED_TRACE(std::string(c.uf) + ' ' + c.numero);
    conferir_texto([&](char* b, std::size_t cap) { return ckie_explicar(c.numero, c.uf, c.regras, b, cap); },
                   ckie::Explicar(ckie::Analisar(c.numero, c.uf, regras_de(c.regras))), CKIE_MAX_EXPLICACAO);
    char f[24];
    conferir_texto([&](char* b, std::size_t cap) { return ckie_formatar(c.numero, c.uf, c.regras, b, cap); },
                   std::string(f, ckie::Formatar(c.numero, c.uf, f, regras_de(c.regras))), CKIE_MAX_INSCRICAO);
    conferir_texto([&](char* b, std::size_t cap) { return ckie_mascara(c.uf, b, cap); },
                   std::string(ckie::Mascara(c.uf)), CKIE_MAX_INSCRICAO);
    const int e = ckie::Ler_Estado(c.uf);
    const ckie::Layout* l = e < 0 ? nullptr : ckie::Layout_De(ckie::Estados[static_cast<std::size_t>(e)]);
    conferir_texto([&](char* b, std::size_t cap) { return ckie_zeros(c.uf, b, cap); },
                   l ? std::string(l->zeros) : std::string(), CKIE_MAX_INSCRICAO);
    std::string mascaras;
    for (const ckie::Formato& f : ckie::Formatos_De(c.uf, regras_de(c.regras))) {
      if (!mascaras.empty()) mascaras += ' ';
      mascaras += f.mascara;
    }
    conferir_texto([&](char* b, std::size_t cap) { return ckie_mascaras(c.uf, c.regras, b, cap); }, mascaras,
                   CKIE_MAX_MASCARAS);
  }
}

TEST(InterfaceC, MascarasDeTodosOsEstadosNoMaximo) {
  for (int i = 0; i < CKIE_NUMERO_ESTADOS; ++i) {
    SCOPED_TRACE(ckie_estado(i));
    const ckie::Layout* l = ckie::Layout_De(ckie_estado(i));
    // Asserted before l->zeros is read, since Layout_De can return null.
    ASSERT_NE(l, nullptr);
    conferir_texto([&](char* b, std::size_t cap) { return ckie_mascara(ckie_estado(i), b, cap); },
                   std::string(ckie::Mascara(ckie_estado(i))), CKIE_MAX_INSCRICAO);
    conferir_texto([&](char* b, std::size_t cap) { return ckie_zeros(ckie_estado(i), b, cap); },
                   std::string(l->zeros), CKIE_MAX_INSCRICAO);
  }
}

TEST(InterfaceC, TextoCortadoEntreCaracteres) {
  // "dígito ...": a buffer of 3 bytes holds "d" and the NUL, not half of "í".
  char b[3];
  // An answer larger than the buffer is how a caller learns that the text was cut.
  ASSERT_GT(ckie_explicar("07.229.710/282-37", "AC", CKIE_CLASSICAS, b, sizeof b), sizeof b);
  EXPECT_STREQ(b, "d");
  // One byte for "d", two for "í" in UTF-8 and one for the NUL: four bytes are the least that hold
  // both characters.
  char c[4];
  ckie_explicar("07.229.710/282-37", "AC", CKIE_CLASSICAS, c, sizeof c);
  EXPECT_STREQ(c, "dí");
}

TEST(InterfaceC, GerarComoOMotorComAMesmaSemente) {
  for (int regras : {CKIE_CLASSICAS, CKIE_VIGENTES})
    for (std::uint64_t semente : {1u, 7u, 42u})
      for (int i = 0; i < CKIE_NUMERO_ESTADOS; ++i) {
        // Seeded anew for each state, as the C call takes the seed every time. That also lets
        // conferir_texto repeat the call at each capacity and expect the same number.
        std::mt19937_64 g(semente);
        const ckie::Gerado esperado = ckie::Gerar(ckie_estado(i), ckie::Aleatorio::De(g), regras_de(regras));
        conferir_texto([&](char* b, std::size_t cap) { return ckie_gerar(ckie_estado(i), semente, regras, 0, b, cap); },
                       std::string(esperado.formatado()), CKIE_MAX_INSCRICAO);
        // With the flag at 1 the answer is compared with numero(), the bare number, and with 0
        // above it is compared with formatado().
        conferir_texto([&](char* b, std::size_t cap) { return ckie_gerar(ckie_estado(i), semente, regras, 1, b, cap); },
                       std::string(esperado.numero()), CKIE_MAX_INSCRICAO);
      }
  char b[8] = "x";
  // An unknown state is not a refused argument: the answer is 1 for the NUL alone, and the "x" in
  // the buffer is replaced by the empty text.
  EXPECT_EQ(ckie_gerar("XX", 1, CKIE_CLASSICAS, 0, b, sizeof b), 1u);
  EXPECT_STREQ(b, "");
}

TEST(InterfaceC, DetectarEstadosEVersao) {
  EXPECT_EQ(ckie_detectar("0722971028236", CKIE_CLASSICAS), ckie::Detectar("0722971028236", ckie::Regras::classicas));
  EXPECT_EQ(ckie_detectar("0321418-40", CKIE_VIGENTES), ckie::Detectar("0321418-40", ckie::Regras::vigentes));
  EXPECT_NE(ckie_detectar("0722971028236", CKIE_CLASSICAS), 0u);
  std::string lista;
  for (int i = 0; i < CKIE_NUMERO_ESTADOS; ++i) {
    EXPECT_EQ(ckie_estado(i), ckie::Estados[static_cast<std::size_t>(i)]);
    lista += std::string(i ? " " : "") + ckie_estado(i);
  }
  conferir_texto([](char* b, std::size_t cap) { return ckie_estados(b, cap); }, lista, CKIE_MAX_ESTADOS);
  EXPECT_EQ(ckie_estado(-1), nullptr);
  EXPECT_EQ(ckie_estado(CKIE_NUMERO_ESTADOS), nullptr);
  EXPECT_STREQ(ckie_versao(), CKIE_VERSAO);
}

TEST(InterfaceC, NumeroMuitoLongo) {
  const std::string longo = std::string(100, '.') + "07.229.710/282-36" + std::string(100, ' ');
  EXPECT_EQ(ckie_validar(longo.c_str(), "AC", CKIE_CLASSICAS), CKIE_VALIDA);
  const std::string digitos(200, '1');
  conferir_texto([&](char* b, std::size_t cap) { return ckie_explicar(digitos.c_str(), "AC", CKIE_CLASSICAS, b, cap); },
                 ckie::Explicar(ckie::Analisar(digitos, "AC", ckie::Regras::classicas)), CKIE_MAX_EXPLICACAO);
}

TEST(InterfaceC, ArgumentosErradosRecusados) {
  char b[32] = "intacto";
  EXPECT_EQ(ckie_validar(nullptr, "SP", CKIE_CLASSICAS), CKIE_USO_INCORRETO);
  EXPECT_EQ(ckie_validar("1", nullptr, CKIE_CLASSICAS), CKIE_USO_INCORRETO);
  EXPECT_EQ(ckie_validar("1", "SP", 2), CKIE_USO_INCORRETO);
  EXPECT_EQ(ckie_validar("1", "SP", -1), CKIE_USO_INCORRETO);
  EXPECT_EQ(ckie_explicar(nullptr, "SP", CKIE_CLASSICAS, b, sizeof b), 0u);
  EXPECT_EQ(ckie_explicar("1", "SP", 9, b, sizeof b), 0u);
  EXPECT_EQ(ckie_mascara(nullptr, b, sizeof b), 0u);
  EXPECT_EQ(ckie_mascaras(nullptr, CKIE_VIGENTES, b, sizeof b), 0u);
  EXPECT_EQ(ckie_mascaras("SP", 2, b, sizeof b), 0u);
  EXPECT_EQ(ckie_veredito(nullptr, "SP", CKIE_VIGENTES), nullptr);
  EXPECT_EQ(ckie_veredito("1", "SP", 7), nullptr);
  EXPECT_EQ(ckie_zeros(nullptr, b, sizeof b), 0u);
  EXPECT_EQ(ckie_formatar("1", nullptr, CKIE_CLASSICAS, b, sizeof b), 0u);
  EXPECT_EQ(ckie_formatar("1", "SP", 3, b, sizeof b), 0u);
  EXPECT_EQ(ckie_gerar(nullptr, 1, CKIE_CLASSICAS, 0, b, sizeof b), 0u);
  EXPECT_EQ(ckie_gerar("SP", 1, 5, 0, b, sizeof b), 0u);
  EXPECT_STREQ(b, "intacto");
  EXPECT_EQ(ckie_detectar(nullptr, CKIE_CLASSICAS), 0u);
  EXPECT_EQ(ckie_detectar("0722971028236", 4), 0u);
}

}  // namespace
