// Worked numbers of every state: the verdict and the reason it gives.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "CKIE.h"

namespace {

struct Caso {
  const char* uf;
  const char* digitos;
  const char* motivo;  // empty: valid
};

void PrintTo(const Caso& c, std::ostream* os) { *os << c.uf << ' ' << c.digitos; }

constexpr const char* valida = "";

// clang-format off
const Caso nove_digitos[] = {
    {"ES", "082123454", valida},  // S = 128, r = 7, expected 4
    {"ES", "082123455", "dígito verificador 9: esperado 4, encontrado 5"},
    {"ES", "08212345", "esperados 9 dígitos, recebidos 8"},
    {"ES", "0820123454", "esperados 9 dígitos, recebidos 10"},
    {"ES", "000000060", valida},  // r = 1 gives 0
    {"MA", "120000385", valida},
    {"PB", "160000017", valida},
    {"PI", "193016567", valida},
    {"SC", "251040011", valida},  // r = 10 gives 1
    {"SE", "271234563", valida},
    {"SE", "271234562", "dígito verificador 9: esperado 3, encontrado 2"},
    {"MS", "280000006", valida},
    {"MS", "380000006", "dígitos 1 e 2: esperado 28, encontrado 38"},
    {"PA", "159999995", valida},
    {"PA", "169999995", "dígitos 1 e 2: esperado 15, encontrado 16"},
    {"AL", "240000030", valida},  // 10 × S = 560, r = 10, mapping C gives 0
    {"AL", "240000031", "dígito verificador 9: esperado 0, encontrado 1"},
    {"AL", "250000030", "dígitos 1 e 2: esperado 24, encontrado 25"},
    {"AL", "2400000300", "esperados 9 dígitos, recebidos 10"},
    {"RN", "200000080", valida},
    {"RN", "200000081", "dígito verificador 9: esperado 0, encontrado 1"},
    {"RN", "200400401", valida},  // r = 1 gives 1
    {"AM", "041234561", valida},
    {"AM", "041234560", "dígito verificador 9: esperado 1, encontrado 0"},
    {"AM", "000000051", valida},  // S = 10, below 11: 11 - S
    {"AM", "000000050", "dígito verificador 9: esperado 1, encontrado 0"},
    {"AM", "000000140", valida},  // S = 11: mapping A
    {"AM", "000000000", "dígito verificador 9: esperado 11, que não é um dígito, encontrado 0"},
    {"CE", "060000015", valida},
    {"CE", "60000015", valida},   // read as 060000015
    {"CE", "0", valida},          // read as 000000000
    {"CE", "5", "dígito verificador 9: esperado 0, encontrado 5"},
    {"CE", "0600000150", "esperados até 9 dígitos, recebidos 10"},
    // 123456789 passes the frame; AL, MS and PA lack their prefixes.
    {"ES", "123456789", valida}, {"MA", "123456789", valida}, {"PB", "123456789", valida},
    {"PI", "123456789", valida}, {"SC", "123456789", valida}, {"SE", "123456789", valida},
    {"CE", "123456789", valida}, {"RN", "123456789", valida}, {"AM", "123456789", valida},
    {"AL", "123456789", "dígitos 1 e 2: esperado 24, encontrado 12"},
    {"MS", "123456789", "dígitos 1 e 2: esperado 28, encontrado 12"},
    {"PA", "123456789", "dígitos 1 e 2: esperado 15, encontrado 12"},
    {"ES", "000000000", valida}, {"RN", "000000000", valida}, {"CE", "000000000", valida},
};

const Caso faixas_e_formas[] = {
    // AP: the ranges of N choose p and d.
    {"AP", "030000009", valida},  // below the first range
    {"AP", "030000012", valida},  // first value of the first range, p = 5
    {"AP", "030170007", valida},  // last value of the first range
    {"AP", "030170011", valida},  // first value of the second range, p = 9
    {"AP", "030190225", valida},  // last value of the second range
    {"AP", "030190231", valida},  // above both ranges
    {"AP", "030170071", valida},  // r = 0 gives d = 1
    {"AP", "030170070", "dígito verificador 9: esperado 1, encontrado 0"},
    {"AP", "030000020", valida},  // r = 0, d = 0
    {"AP", "030190290", valida},
    {"AP", "030170020", valida},  // r = 1 gives 0
    {"AP", "010000070", valida},  // no prefix test
    {"AP", "123456789", valida},
    {"AP", "123456780", "dígito verificador 9: esperado 9, encontrado 0"},
    // GO: the single number, the range for r = 1, the leading digits.
    {"GO", "110944020", valida}, {"GO", "110944021", valida},
    {"GO", "110944022", "dígito verificador 9: esperado 0, encontrado 2"},
    {"GO", "110944029", "dígito verificador 9: esperado 0, encontrado 9"},
    {"GO", "101031051", valida},
    {"GO", "101031050", "dígito verificador 9: esperado 1, encontrado 0"},
    {"GO", "101199971", valida},
    {"GO", "101199970", "dígito verificador 9: esperado 1, encontrado 0"},
    {"GO", "101030860", valida},
    {"GO", "101030861", "dígito verificador 9: esperado 0, encontrado 1"},
    {"GO", "101200030", valida},
    {"GO", "101200031", "dígito verificador 9: esperado 0, encontrado 1"},
    {"GO", "151234566", valida}, {"GO", "101234562", valida}, {"GO", "111234565", valida},
    {"GO", "121234565", "dígitos 1 e 2: esperado 10, 11 ou 15, encontrado 12"},
    // MT: zeros in front up to eleven digits.
    {"MT", "12345678900", valida},
    {"MT", "12345678901", "dígito verificador 11: esperado 0, encontrado 1"},
    {"MT", "123456789", valida}, {"MT", "0123456789", valida}, {"MT", "00123456789", valida},
    {"MT", "1234567897", valida},
    {"MT", "12345678", "esperados ao menos 9 dígitos, recebidos 8"},
    {"MT", "0012345678912345", valida},  // judged by its first eleven digits
    // PE: mapping B.
    {"PE", "12345678901234", valida},
    {"PE", "12345678901235", "dígito verificador 14: esperado 4, encontrado 5"},
    {"PE", "12345678000041", valida},  // r = 0 gives 1
    {"PE", "12345678000040", "dígito verificador 14: esperado 1, encontrado 0"},
    {"PE", "12345678000130", valida},  // r = 1 gives 0
    {"PE", "123456789", "esperados 14 dígitos, recebidos 9; com zeros à esquerda seria válida: 00000123456789"},
    {"RJ", "12345674", valida},
    {"RJ", "12345675", "dígito verificador 8: esperado 4, encontrado 5"},
    {"RJ", "12000030", valida}, {"RJ", "12000090", valida},
    // RS: digits 1 to 3 from 001 to 467.
    {"RS", "0011234563", valida}, {"RS", "4671234563", valida},
    {"RS", "0001234560", "dígitos 1 a 3: esperado de 001 a 467, encontrado 000"},
    {"RS", "4681234566", "dígitos 1 a 3: esperado de 001 a 467, encontrado 468"},
    // RO: either form.
    {"RO", "123456781", valida},  // nine-digit form
    {"RO", "123456789", valida},  // fourteen-digit form only
    {"RO", "123450004", valida},  // fourteen-digit form only
    {"RO", "123450006", valida},  // nine-digit form only
    {"RO", "123450000", "forma de 9 dígitos: dígito verificador 9: esperado 6, encontrado 0; "
                        "forma de 14 dígitos: dígito verificador 14: esperado 4, encontrado 0"},
    {"RO", "123450021", valida}, {"RO", "123450080", valida},
    {"RO", "12345679", valida},   // six zeros in front
    {"RR", "241234568", valida},
    {"RR", "241234567", "dígito verificador 9: esperado 8, encontrado 7"},
    {"RR", "240000010", valida},
    {"RR", "240000019", "dígito verificador 9: esperado 0, encontrado 9"},
    {"RR", "251234568", "dígitos 1 e 2: esperado 24, encontrado 25"},
    // TO: digits 3 and 4 fixed, left out of the sum.
    {"TO", "12012345673", valida}, {"TO", "12022345673", valida},
    {"TO", "12032345673", valida}, {"TO", "12992345673", valida},
    {"TO", "12042345673", "dígitos 3 e 4: esperado 01, 02, 03 ou 99, encontrado 04"},
    {"TO", "12002345673", "dígitos 3 e 4: esperado 01, 02, 03 ou 99, encontrado 00"},
    {"TO", "12012345674", "dígito verificador 11: esperado 3, encontrado 4"},
};

const Caso dois_digitos[] = {
    {"AC", "0722971028236", valida},
    {"AC", "0722971028246", "dígito verificador 12: esperado 3, encontrado 4"},
    {"AC", "0722971028237", "dígito verificador 13: esperado 6, encontrado 7"},
    {"AC", "0100000000082", valida},
    {"AC", "7850429433900", valida},  // r = 1 and r = 0 both give 0
    {"AC", "010000000008", "esperados 13 dígitos, recebidos 12"},
    {"AC", "01000000000820", "esperados 13 dígitos, recebidos 14"},
    {"BA", "10000063", valida},  // modulus 10; digit 7 takes in 2 × digit 8
    {"BA", "10000064", "dígito verificador 8: esperado 3, encontrado 4"},
    {"BA", "10000073", "dígito verificador 7: esperado 6, encontrado 7"},
    {"BA", "80000084", valida},  // 8 takes modulus 10
    {"BA", "00084350", valida},
    {"BA", "60000032", valida},  // 6, 7 and 9 take modulus 11
    {"BA", "60000033", "dígito verificador 8: esperado 2, encontrado 3"},
    {"BA", "60000042", "dígito verificador 7: esperado 3, encontrado 4"},
    {"BA", "90000003", valida},
    {"BA", "70000096", valida},
    {"BA", "98249026", "dígito verificador 8: esperado 1, encontrado 6"},  // digits of modulus 10
    {"BA", "12518664", "dígito verificador 8: esperado 6, encontrado 4"},  // digits of modulus 11
    {"BA", "1000006", "esperados 8 dígitos, recebidos 7"},
    {"BA", "100000630", "esperados 8 dígitos, recebidos 9"},
    {"DF", "9247411667767", valida},
    {"DF", "9247411667777", "dígito verificador 12: esperado 6, encontrado 7"},
    {"DF", "9247411667768", "dígito verificador 13: esperado 7, encontrado 8"},
    {"DF", "4725767952008", valida},
    {"DF", "924741166776", "esperados 13 dígitos, recebidos 12"},
    {"MG", "0700000000059", valida},  // 7 × 2 = 14 counts 5
    {"MG", "0700000000049", "dígito verificador 12: esperado 5, encontrado 4"},
    {"MG", "0700000000058", "dígito verificador 13: esperado 9, encontrado 8"},
    {"MG", "0700000000032", "dígito verificador 12: esperado 5, encontrado 3"},
    {"MG", "0900000000012", valida},
    {"MG", "3100605304203", valida},
    {"MG", "6248437005310", valida},
    {"MG", "0000000000000", valida},
    {"MG", "070000000005", "esperados 13 dígitos, recebidos 12"},
    {"MG", "07000000000590", "esperados 13 dígitos, recebidos 14"},
    {"PR", "5386140849", valida},
    {"PR", "5386140859", "dígito verificador 9: esperado 4, encontrado 5"},
    {"PR", "5386140848", "dígito verificador 10: esperado 9, encontrado 8"},
    {"PR", "1000000082", valida},
    {"PR", "4316337100", valida},
    {"PR", "100000008", "esperados 10 dígitos, recebidos 9"},
    {"PR", "10000000820", "esperados 10 dígitos, recebidos 11"},
    {"SP", "790443516292", valida},
    {"SP", "790443517292", "dígito verificador 9: esperado 6, encontrado 7"},
    {"SP", "790443516293", "dígito verificador 12: esperado 2, encontrado 3"},
    {"SP", "100000001007", valida},  // r = 1 gives 1
    {"SP", "198123000790", valida},  // r = 10 gives 0
    {"SP", "000000000000", valida},
    {"SP", "10000000100", "esperados ao menos 12 dígitos, recebidos 11"},
    {"SP", "1000000010079", valida},  // the thirteenth digit takes no part
    {"SP", "1000000010089", "dígito verificador 12: esperado 7, encontrado 8"},
    {"BA", "00000000", valida}, {"PR", "0000000000", valida}, {"AC", "0000000000000", valida},
};
// clang-format on

class Numeros : public testing::TestWithParam<Caso> {};

TEST_P(Numeros, VereditoEMotivo) {
  const Caso& c = GetParam();
  const bool esperado = std::string_view(c.motivo).empty();
  EXPECT_EQ(ckie::Validar_Estado(c.digitos, c.uf, ckie::Regras::classicas), esperado);
  const ckie::Analise a = ckie::Analisar(c.digitos, c.uf, ckie::Regras::classicas);
  EXPECT_EQ(a.veredito, esperado ? ckie::Veredito::valida : ckie::Veredito::invalida);
  EXPECT_EQ(ckie::Explicar(a), c.motivo);
}

// AC and DF share one rule: every number of either gets the same answer from both.
TEST(AcreEDistritoFederal, MesmaRegra) {
  for (const Caso& c : dois_digitos) {
    const std::string_view uf = c.uf;
    if (uf != "AC" && uf != "DF") continue;
    EXPECT_EQ(ckie::Validar_AC(c.digitos), ckie::Validar_DF(c.digitos)) << c.digitos;
    EXPECT_EQ(ckie::Validar_AC(c.digitos), std::string_view(c.motivo).empty()) << c.digitos;
  }
}

INSTANTIATE_TEST_SUITE_P(NoveDigitos, Numeros, testing::ValuesIn(nove_digitos));
INSTANTIATE_TEST_SUITE_P(FaixasEFormas, Numeros, testing::ValuesIn(faixas_e_formas));
INSTANTIATE_TEST_SUITE_P(DoisDigitos, Numeros, testing::ValuesIn(dois_digitos));

// RO's two forms on their own: which form accepts which number.
TEST(Rondonia, CadaForma) {
  struct {
    const char* digitos;
    bool nove, catorze;
  } casos[] = {
      {"123456781", true, false}, {"123456789", false, true}, {"123450004", false, true},
      {"123450006", true, false}, {"123450000", false, false}, {"123450021", false, true},
      {"123450080", false, true}, {"12345679", false, true},
  };
  for (const auto& c : casos) {
    EXPECT_EQ(ckie::Validar_RO(c.digitos), c.nove) << c.digitos;
    EXPECT_EQ(ckie::Validar_RO_14(c.digitos), c.catorze) << c.digitos;
  }
}

// Longer than fourteen digits: no zeros in front, the sum over all digits but
// the last, the weights going on in their cycle (6 ... 2, then 9 ... 2 again),
// and the expected digit compared with digit 14.
bool ro14_longo(const std::string& s) {
  unsigned long long S = 0;
  unsigned peso = 7;
  for (std::size_t k = 0; k + 1 < s.size(); ++k) {
    peso = peso == 2 ? 9 : peso - 1;
    S += peso * static_cast<unsigned>(s[k] - '0');
  }
  const unsigned r = S % 11;
  return (r == 0 ? 1 : r == 1 ? 0 : 11 - static_cast<int>(r)) == s[13] - '0';
}

TEST(Rondonia, FormaDeCatorzeEmTextoLongo) {
  // With fifteen digits, digit 14 enters the sum with weight 9: 156 + 9 × 1 = 165, r = 0.
  EXPECT_FALSE(ckie::Validar_RO_14("00000123456781"));
  EXPECT_TRUE(ckie::Validar_RO_14("000001234567815"));
  EXPECT_TRUE(ckie::Validar_RO_14("000001234567810"));  // the last digit takes no part
  EXPECT_FALSE(ckie::Validar_RO_14("000001234567895"));
  // A million digits: the sum is far past 32 bits.
  std::string longo(1'000'000, '9');
  for (char d = '0'; d <= '9'; ++d) {
    longo[13] = d;
    EXPECT_EQ(ckie::Validar_RO_14(longo), ro14_longo(longo)) << d;
  }
  std::mt19937 aleatorio(7);
  for (int i = 0; i < 2000; ++i) {
    std::string s(15 + aleatorio() % 40, '0');
    for (char& c : s) c = static_cast<char>('0' + aleatorio() % 10);
    EXPECT_EQ(ckie::Validar_RO_14(s), ro14_longo(s)) << s;
    EXPECT_EQ(ckie::Validar_Estado(s, "RO", ckie::Regras::classicas), ro14_longo(s)) << s;
  }
}

TEST(Rondonia, FormaDeCatorzeGuardaSoOsDigitos) {
  EXPECT_TRUE(ckie::Validar_RO_14("123.456.789"));
  EXPECT_FALSE(ckie::Validar_RO("123.456.789"));  // the nine-digit form wants digits
}

}  // namespace
