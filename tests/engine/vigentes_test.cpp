// The rules in force today beside the classic ones: the published examples,
// what one set accepts and the other refuses, and the reasons.
#include <gtest/gtest.h>

#include <random>
#include <set>
#include <string>

#include "CKIE.h"

namespace {

using ckie::Regras;

struct Caso {
  const char* uf;
  const char* numero;
  bool classica;        // valid under the classic rules
  const char* vigente;  // the reason under the rules in force; empty: valid
};

void PrintTo(const Caso& c, std::ostream* os) { *os << c.uf << ' ' << c.numero; }

// clang-format off
const Caso casos[] = {
    // PE: seven digits and two check digits (published 0321418-40), and the fourteen-digit form.
    {"PE", "0321418-40", false, ""},
    {"PE", "0321418-41", false, "forma de 9 dígitos: dígito verificador 9: esperado 0, encontrado 1; "
                                "forma de 14 dígitos: esperados 14 dígitos, recebidos 9"},
    {"PE", "0321418-50", false, "forma de 9 dígitos: dígito verificador 8: esperado 4, encontrado 5; "
                                "forma de 14 dígitos: esperados 14 dígitos, recebidos 9"},
    {"PE", "18.1.001.0000004-9", true, ""},
    // BA: nine digits, the modulus chosen by digit 2 (published 1234567-48, 1623456-51); eight keep the classic rule.
    {"BA", "1234567-48", false, ""},
    {"BA", "1623456-51", false, ""},
    {"BA", "1234567-49", false, "forma de 9 dígitos: dígito verificador 9: esperado 8, encontrado 9; "
                                "forma de 8 dígitos: esperados 8 dígitos, recebidos 9"},
    {"BA", "10000063", true, ""},
    // GO: prefixes 20 to 29 opened.
    {"GO", "200000004", false, ""},  // S = 18, r = 7
    {"GO", "290000009", false, ""},
    {"GO", "200000005", false, "dígito verificador 9: esperado 4, encontrado 5"},
    {"GO", "121234565", false, "dígitos 1 e 2: esperado 10, 11, 15 ou de 20 a 29, encontrado 12"},
    {"GO", "110944021", true, ""},   // the single number still stands
    // TO: the middle pair dropped; the eleven-digit form still stands.
    {"TO", "290227836", false, ""},
    {"TO", "29010227836", true, ""},
    // DF: prefix 07 or 08. AC: prefix 01.
    {"DF", "0722971028236", true, ""},
    {"DF", "0800000000095", true, ""},  // 08 since 07 ran out
    {"DF", "9247411667767", true, "dígitos 1 e 2: esperado 07 ou 08, encontrado 92"},
    {"AC", "0100000000082", true, ""},
    {"AC", "0722971028236", true, "dígitos 1 e 2: esperado 01, encontrado 07"},
    // RS: past 467, and 800 and 900; 000 still refused.
    {"RS", "4681234566", false, ""},
    {"RS", "8001234566", false, ""},  // S = 93, r = 5
    {"RS", "9001234564", false, ""},
    {"RS", "0001234560", false, "dígitos 1 a 3: esperado de 001 a 999, encontrado 000"},
    // RN: prefix 20; nine digits, or ten with weights 10 to 2 (example 2000400400).
    {"RN", "2000400400", false, ""},
    {"RN", "200400401", true, ""},
    {"RN", "123456789", true, "forma de 9 dígitos: dígitos 1 e 2: esperado 20, encontrado 12; "
                              "forma de 10 dígitos: esperados 10 dígitos, recebidos 9"},
    // SP: exactly twelve digits, or a rural producer's P (published P-01100424.3/002).
    {"SP", "P-01100424.3/002", false, ""},
    {"SP", "p011004243999", false, ""},  // any case; the last three digits are not checked
    {"SP", "P-01100424.4/002", false, "forma de 12 dígitos: há caracteres que não são dígitos; "
                                      "forma de produtor rural: dígito verificador 9: esperado 3, encontrado 4"},
    {"SP", "P-11100424.3/002", false, "forma de 12 dígitos: há caracteres que não são dígitos; "
                                      "forma de produtor rural: dígito 1: esperado 0, encontrado 1"},
    {"SP", "790.443.516.292", true, ""},
    {"SP", "1000000010079", true, "forma de 12 dígitos: esperados 12 dígitos, recebidos 13; "
                                  "forma de produtor rural: esperado P antes dos dígitos"},
    // MS: 28 only, as classic; no number beginning with 50 was ever issued.
    {"MS", "501234560", false, "dígitos 1 e 2: esperado 28, encontrado 50"},
    {"MS", "500000000", false, "dígitos 1 e 2: esperado 28, encontrado 50"},  // its check digit right
    {"MS", "283559578", true, ""},
    {"MS", "280000006", true, ""},
    // PA: 15 or 75 to 79 (both ends of the new range). AP: 03. MA: 12.
    {"PA", "750000007", false, ""},  // S = 103, r = 4
    {"PA", "790000008", false, ""},
    {"PA", "159999995", true, ""},
    {"AP", "030000012", true, ""},
    {"AP", "010000070", true, "dígitos 1 e 2: esperado 03, encontrado 01"},
    {"MA", "120000385", true, ""},
    {"MA", "082123454", true, "dígitos 1 e 2: esperado 12, encontrado 08"},
    // MT: nine digits (issued since 2023, beginning with 14) or eleven, no more, no other length.
    {"MT", "123456789", true, ""},
    {"MT", "140000003", true, ""},
    {"MT", "00130000019", true, ""},
    {"MT", "0130000019", true, "forma de 9 dígitos: esperados 9 dígitos, recebidos 10; "
                               "forma de 11 dígitos: esperados 11 dígitos, recebidos 10; "
                               "com zeros à esquerda seria válida: 00130000019"},
    {"MT", "0012345678912345", true, "forma de 9 dígitos: esperados 9 dígitos, recebidos 16; "
                                     "forma de 11 dígitos: esperados 11 dígitos, recebidos 16"},
    // RO: the fourteen-digit form only, all fourteen digits written.
    {"RO", "00000000625213", true, ""},
    {"RO", "0000000062521-3", true, ""},
    {"RO", "123456789", true, "esperados 14 dígitos, recebidos 9; com zeros à esquerda seria válida: 00000123456789"},
    {"RO", "00000123456781", false, "dígito verificador 14: esperado 9, encontrado 1"},
    {"RO", "000001234567815", true, "esperados 14 dígitos, recebidos 15"},
    // CE: nine digits, no zeros put in front.
    {"CE", "060000015", true, ""},
    {"CE", "60000015", true, "esperados 9 dígitos, recebidos 8; com zeros à esquerda seria válida: 060000015"},
    // Unchanged states answer as before.
    {"SC", "251040011", true, ""},
    {"MG", "0623079040081", true, ""},
    {"AM", "000000000", false, "dígito verificador 9: esperado 11, que não é um dígito, encontrado 0"},
};
// clang-format on

class Vigentes : public testing::TestWithParam<Caso> {};

TEST_P(Vigentes, AoLadoDasClassicas) {
  const Caso& c = GetParam();
  EXPECT_EQ(ckie::Validar(c.numero, c.uf, Regras::classicas) == ckie::Veredito::valida, c.classica);
  const ckie::Analise a = ckie::Analisar(c.numero, c.uf, Regras::vigentes);
  EXPECT_EQ(ckie::Explicar(a), c.vigente);
  EXPECT_EQ(ckie::Validar(c.numero, c.uf, Regras::vigentes), a.veredito);
}

INSTANTIATE_TEST_SUITE_P(Estados, Vigentes, testing::ValuesIn(casos));

TEST(Vigentes, OPSoPesaParaSaoPauloNasVigentes) {
  EXPECT_EQ(ckie::Validar("P-01100424.3/002", "PE", Regras::vigentes), ckie::Veredito::invalida);
  EXPECT_EQ(ckie::Validar("P", "SP", Regras::vigentes), ckie::Veredito::erro);
  EXPECT_TRUE(ckie::Validar_Estado("P011004243002", "sp", Regras::vigentes));
  EXPECT_FALSE(ckie::Validar_Estado("P011004243002", "SP", Regras::classicas));
  EXPECT_EQ(ckie::Detectar("P-01100424.3/002", Regras::vigentes), 1u << 24);  // SP alone
}

// Generated numbers pass the rules in force, of every form a state has there.
TEST(Vigentes, GerarCobreCadaForma) {
  std::mt19937_64 aleatorio(23);
  for (std::string_view uf : ckie::Estados) {
    std::set<std::size_t> tamanhos;
    for (int i = 0; i < 300; ++i) {
      const ckie::Gerado g = ckie::Gerar(uf, ckie::Aleatorio::De(aleatorio), Regras::vigentes);
      ASSERT_EQ(ckie::Validar(g.numero(), uf, Regras::vigentes), ckie::Veredito::valida) << uf << ' ' << g.numero();
      ASSERT_EQ(ckie::Validar(g.formatado(), uf, Regras::vigentes), ckie::Veredito::valida) << g.formatado();
      tamanhos.insert(g.numero().size());
    }
    const std::set<std::size_t> esperados = uf == "PE" ? std::set<std::size_t>{9, 14}
                                           : uf == "BA" ? std::set<std::size_t>{8, 9}
                                           : uf == "TO" ? std::set<std::size_t>{9, 11}
                                           : uf == "RN" ? std::set<std::size_t>{9, 10}
                                           : uf == "SP" ? std::set<std::size_t>{12, 13}  // 13: P and twelve digits
                                           : uf == "RO" ? std::set<std::size_t>{14}
                                           : uf == "MT" ? std::set<std::size_t>{9, 11}
                                           : std::set<std::size_t>{ckie::Layout_De(uf)->zeros.size()};
    EXPECT_EQ(tamanhos, esperados) << uf;
  }
}

}  // namespace
