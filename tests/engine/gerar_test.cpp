// Generated numbers pass their rule and cover what it allows; detection and
// formatting.
#include <gtest/gtest.h>

#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "CKIE.h"

namespace {

std::vector<std::string> gerar(std::string_view uf, std::size_t quantos, std::uint64_t semente,
                               ckie::Regras regras = ckie::Regras::classicas) {
  std::mt19937_64 aleatorio(semente);
  std::vector<std::string> r;
  for (std::size_t i = 0; i < quantos; ++i) r.emplace_back(ckie::Gerar(uf, ckie::Aleatorio::De(aleatorio), regras).numero());
  return r;
}

TEST(Gerar, CadaEstadoPassaNaPropriaRegraEComOTamanhoDoLayout) {
  std::mt19937_64 aleatorio(7);
  for (std::string_view uf : ckie::Estados) {
    const std::string_view mascara = ckie::Mascara(uf);
    for (int i = 0; i < 2000; ++i) {
      const ckie::Gerado g = ckie::Gerar(uf, ckie::Aleatorio::De(aleatorio), ckie::Regras::classicas);
      ASSERT_EQ(g.numero().size(), ckie::Layout_De(uf)->zeros.size()) << uf;
      ASSERT_TRUE(ckie::Validar_Estado(g.numero(), uf, ckie::Regras::classicas)) << uf << ' ' << g.numero();
      ASSERT_EQ(g.formatado().size(), mascara.size());
      for (std::size_t k = 0; k < mascara.size(); ++k)  // digits where the mask has "0"
        ASSERT_EQ(mascara[k] == '0', g.formatado()[k] >= '0' && g.formatado()[k] <= '9') << g.formatado();
      ASSERT_EQ(ckie::Somente_Digitos(g.formatado()), g.numero());
    }
  }
}

TEST(Gerar, MesmaSementeMesmosNumeros) {
  EXPECT_EQ(gerar("SP", 50, 42), gerar("SP", 50, 42));
  EXPECT_NE(gerar("SP", 50, 42), gerar("SP", 50, 43));
  EXPECT_EQ(gerar("sp", 5, 1), gerar("SP", 5, 1));  // the code as a check reads it
  std::mt19937_64 aleatorio(1);
  EXPECT_EQ(ckie::Gerar("XX", ckie::Aleatorio::De(aleatorio)).n_digitos, 0u);
}

// Over a modest sample, every prefix, range, middle pair, modulus and form
// that a rule allows turns up.
TEST(Gerar, CobreTudoOQueARegraPermite) {
  auto valores = [](std::string_view uf, std::size_t de, std::size_t n) {
    std::set<std::string> vistos;
    for (const std::string& s : gerar(uf, 400, 11)) vistos.insert(s.substr(de, n));
    return vistos;
  };
  EXPECT_EQ(valores("GO", 0, 2), (std::set<std::string>{"10", "11", "15"}));
  EXPECT_EQ(valores("TO", 2, 2), (std::set<std::string>{"01", "02", "03", "99"}));
  EXPECT_EQ(valores("AL", 0, 2), (std::set<std::string>{"24"}));
  EXPECT_EQ(valores("MS", 0, 2), (std::set<std::string>{"28"}));
  EXPECT_EQ(valores("PA", 0, 2), (std::set<std::string>{"15"}));
  EXPECT_EQ(valores("RR", 0, 2), (std::set<std::string>{"24"}));

  // RS: digits 1 to 3 from 001 to 467, from both ends of the bound.
  const std::set<std::string> rs = valores("RS", 0, 3);
  EXPECT_GT(rs.size(), 200u);
  EXPECT_LE(*rs.begin(), "050");
  EXPECT_GE(*rs.rbegin(), "420");
  EXPECT_LE(*rs.rbegin(), "467");
  EXPECT_FALSE(rs.count("000"));

  // AP: below, inside and above its two ranges of N.
  std::map<int, int> ap;
  for (const std::string& s : gerar("AP", 400, 13)) {
    const long N = std::stol(s.substr(0, 8));
    ap[N < 3000001 ? 0 : N <= 3017000 ? 1 : N <= 3019022 ? 2 : 3]++;
  }
  EXPECT_GT(ap[1], 50);
  EXPECT_GT(ap[2], 50);
  EXPECT_GT(ap[0] + ap[3], 50);

  // BA: both moduli, chosen by digit 1.
  std::set<bool> onze;
  for (const std::string& s : gerar("BA", 100, 17)) onze.insert(s[0] == '6' || s[0] == '7' || s[0] == '9');
  EXPECT_EQ(onze.size(), 2u);

  // RO: numbers only the nine-digit form takes, and only the fourteen-digit one.
  int so_nove = 0, so_catorze = 0;
  for (const std::string& s : gerar("RO", 200, 19)) {
    so_nove += ckie::Validar_RO(s) && !ckie::Validar_RO_14(s);
    so_catorze += !ckie::Validar_RO(s) && ckie::Validar_RO_14(s);
  }
  EXPECT_GT(so_nove, 20);
  EXPECT_GT(so_catorze, 20);
}

std::vector<std::string> detectados(std::string_view numero, ckie::Regras regras = ckie::Regras::classicas) {
  std::vector<std::string> r;
  const std::uint32_t e = ckie::Detectar(numero, regras);
  for (std::size_t i = 0; i < ckie::Estados.size(); ++i)
    if (e >> i & 1) r.emplace_back(ckie::Estados[i]);
  return r;
}

TEST(Detectar, EstadosQueAceitam) {
  using V = std::vector<std::string>;
  // The nine-digit frame is shared.
  EXPECT_EQ(detectados("123456789"), (V{"AP", "AM", "CE", "ES", "MA", "MT", "PB", "PI", "RN", "RO", "SC", "SE"}));
  // AL's prefix; AM's sum of 56 and RO's fourteen-digit form take it too.
  EXPECT_EQ(detectados("240000030"), (V{"AL", "AP", "AM", "CE", "ES", "MA", "MT", "PB", "PI", "RN", "RO", "SC", "SE"}));
  EXPECT_EQ(detectados("790.443.516.292"), (V{"SP"}));
  EXPECT_EQ(detectados("0722971028236"), (V{"AC", "DF", "RO"}));  // RO: S = 236, r = 5, 6
  // Past RS's bound, but MT's and RO's sums both give 6.
  EXPECT_EQ(detectados("4681234566"), (V{"MT", "RO"}));
  EXPECT_EQ(detectados("4681234567"), V{});
  EXPECT_EQ(detectados("12345"), V{});
  EXPECT_EQ(detectados("sem dígitos"), V{});
  // In force: CE, MT and RO take no zeros in front; MT's nine digits are its own form.
  EXPECT_EQ(detectados("123456789", ckie::Regras::vigentes), (V{"AM", "CE", "ES", "MA", "MT", "PB", "PI", "SC", "SE", "TO"}));
  EXPECT_EQ(detectados("0722971028236", ckie::Regras::vigentes), (V{"DF"}));
}

TEST(Formatar, NoLayoutDoEstado) {
  constexpr auto classicas = ckie::Regras::classicas, vigentes = ckie::Regras::vigentes;
  struct {
    const char* uf;
    const char* numero;
    ckie::Regras regras;
    const char* formatado;  // empty: fills no layout
  } casos[] = {
      {"AC", "0722971028236", classicas, "07.229.710/282-36"},
      {"MG", "0623079040081", classicas, "062.307.904/0081"},
      {"PE", "18100100000049", classicas, "18.1.001.0000004-9"},
      {"rs", "0011234563", classicas, "001/1234563"},
      {"SP", "790.443.516-292", classicas, "790.443.516.292"},  // other separators are dropped
      {"SP", "79044351629", classicas, ""},                     // eleven digits
      {"SP", "7904435162921", classicas, ""},                   // thirteen
      {"XX", "123", classicas, ""},
      {"XX", "123", vigentes, ""},
      // The rules in force: each form in its own layout.
      {"SP", "P011004243002", vigentes, "P-01100424.3/002"},
      {"sp", " p-01100424.3/002", vigentes, "P-01100424.3/002"},  // the letter as a check reads it
      {"SP", "790443516292", vigentes, "790.443.516.292"},
      {"SP", "P79044351629", vigentes, ""},  // a P and eleven digits
      {"PE", "032141840", vigentes, "0321418-40"},
      {"PE", "18100100000049", vigentes, "18.1.001.0000004-9"},
      {"TO", "290227836", vigentes, "290227836"},
      {"TO", "29010227836", vigentes, "29010227836"},
      {"BA", "427171134", vigentes, "4271711-34"},
      {"BA", "75918906", vigentes, "759189-06"},
      {"RN", "2091898872", vigentes, "20.9.189.887-2"},
      {"RO", "75918988700009", vigentes, "7591898870000-9"},
      {"RO", "101625219", vigentes, "101.62521-9"},  // nine digits, in the state's layout (though invalid)
      {"MT", "140000003", vigentes, "14000000-3"},
      {"MT", "00130000019", vigentes, "0013000001-9"},
      {"são paulo", "790443516292", vigentes, "790.443.516.292"},
      {"35", "790443516292", classicas, "790.443.516.292"},
      {"RO", "75918988700009", classicas, ""},       // the classic layout has nine
      {"PE", "032141840", classicas, ""},
      {"SP", "P011004243002", classicas, "011.004.243.002"},  // no letter in the classic rules
  };
  for (const auto& c : casos) {
    char f[24];
    EXPECT_EQ(std::string(f, ckie::Formatar(c.numero, c.uf, f, c.regras)), c.formatado) << c.uf << ' ' << c.numero;
  }
}

// Whatever Gerar makes, in either rule set, formats back to its own text and
// still passes.
TEST(Formatar, TudoOQueGerarFaz) {
  std::mt19937_64 aleatorio(23);
  for (const ckie::Regras regras : {ckie::Regras::classicas, ckie::Regras::vigentes}) {
    for (std::string_view uf : ckie::Estados) {
      for (int i = 0; i < 500; ++i) {
        const ckie::Gerado g = ckie::Gerar(uf, ckie::Aleatorio::De(aleatorio), regras);
        for (const std::string_view entrada : {g.numero(), g.formatado()}) {
          char f[24];
          const std::string_view formatado(f, ckie::Formatar(entrada, uf, f, regras));
          ASSERT_EQ(formatado, g.formatado()) << uf << ' ' << entrada;
          ASSERT_EQ(ckie::Validar(formatado, uf, regras), ckie::Veredito::valida) << uf << ' ' << formatado;
        }
      }
    }
  }
}

// Sources that no uniform generator would be: Gerar still ends, with a number
// the rules accept, for every state in both rule sets.
TEST(Gerar, TerminaComQualquerFonte) {
  struct Constante {
    std::uint64_t v;
    std::uint64_t operator()() const { return v; }
  };
  struct Contador {
    std::uint64_t v = 0;
    std::uint64_t operator()() { return v++; }
  };
  for (const ckie::Regras regras : {ckie::Regras::classicas, ckie::Regras::vigentes}) {
    for (std::string_view uf : ckie::Estados) {
      Constante zero{0}, uns{~std::uint64_t{0}};
      Contador contador;
      for (const ckie::Aleatorio a : {ckie::Aleatorio::De(zero), ckie::Aleatorio::De(uns), ckie::Aleatorio::De(contador)}) {
        const ckie::Gerado g = ckie::Gerar(uf, a, regras);
        ASSERT_GT(g.n_digitos, 0u) << uf;
        EXPECT_EQ(ckie::Validar(g.numero(), uf, regras), ckie::Veredito::valida) << uf << ' ' << g.numero();
        EXPECT_EQ(ckie::Validar(g.formatado(), uf, regras), ckie::Veredito::valida) << uf << ' ' << g.formatado();
      }
    }
  }
  // AM's sum of all zeros gives no check digit: the case that once never ended.
  Constante zero{0};
  const ckie::Gerado am = ckie::Gerar("AM", ckie::Aleatorio::De(zero));
  EXPECT_TRUE(ckie::Validar_AM(am.numero())) << am.numero();
  EXPECT_NE(am.numero(), "000000000");
}

}  // namespace
