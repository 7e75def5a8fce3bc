// The road in vectors against the plain road, byte by byte: the same digits
// kept and the same verdict on every length from 0 to 40, every byte value,
// all 27 states in both cases, unknown codes and both rule sets.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "CKIE.h"
#include "vetor.h"

namespace {

class Vetores : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!ckie::vetor::disponivel()) GTEST_SKIP() << "no SSSE3 on this machine";
  }
};

std::string digitos_de(std::string_view s, std::size_t (*manter)(std::string_view, char*)) {
  std::string d(s.size(), '\0');
  d.resize(manter(s, d.data()));
  return d;
}

// A text of `n` bytes: mostly digits and the separators of the layouts,
// with any byte at all mixed in.
std::string texto(std::mt19937& g, std::size_t n) {
  static constexpr std::string_view comuns = "0123456789012345678901234567890123456789.-/ Pp";
  std::string s(n, '\0');
  for (char& c : s)
    c = g() % 4 == 0 ? static_cast<char>(g() % 256) : comuns[g() % comuns.size()];
  return s;
}

TEST_F(Vetores, MantemOsMesmosDigitos) {
  std::mt19937 g(41);
  for (std::size_t n = 0; n <= 100; ++n) {
    for (int k = 0; k < 300; ++k) {
      const std::string s = texto(g, n);
      ASSERT_EQ(digitos_de(s, ckie::vetor::Somente_Digitos), digitos_de(s, ckie::simples::Somente_Digitos))
          << testing::PrintToString(s);
    }
  }
  // Every byte value at every place of every length up to 40, among digits.
  for (std::size_t n = 1; n <= 40; ++n) {
    for (std::size_t i = 0; i < n; ++i) {
      for (int b = 0; b < 256; ++b) {
        std::string s(n, '7');
        s[i] = static_cast<char>(b);
        const std::string esperado = b >= '0' && b <= '9' ? s : std::string(n - 1, '7');
        ASSERT_EQ(digitos_de(s, ckie::vetor::Somente_Digitos), esperado) << n << ' ' << i << ' ' << b;
      }
    }
  }
}

// Valid numbers of each state as generated, near misses, the same typed in
// the layout or with blanks and a letter around, and random texts.
std::vector<std::string> numeros(std::mt19937_64& g, std::string_view uf, ckie::Regras regras) {
  std::vector<std::string> v;
  std::mt19937 h(static_cast<std::uint32_t>(g()));
  for (int k = 0; k < 120; ++k) {
    const ckie::Gerado n = ckie::Gerar(uf, ckie::Aleatorio::De(g), regras);
    std::string d(n.numero()), f(n.formatado());
    v.push_back(d);
    v.push_back(f);
    v.push_back(" " + f + "\t");
    v.push_back((k % 2 ? "p" : "P") + d);
    d[h() % d.size()] = static_cast<char>('0' + h() % 10);
    v.push_back(d);
    f[h() % f.size()] = static_cast<char>(h() % 256);
    v.push_back(f);
  }
  for (std::size_t n = 0; n <= 40; ++n)
    for (int k = 0; k < 12; ++k) v.push_back(texto(h, n));
  // Sums near 0 (AM's own digits below 11) and zeros put in front (CE, MT, RO).
  for (std::size_t n = 1; n <= 16; ++n) {
    v.emplace_back(n, '0');
    for (std::size_t i = 0; i < n; ++i)
      for (char c : {'1', '9'}) {
        std::string s(n, '0');
        s[i] = c;
        v.push_back(s);
        s[n - 1] = static_cast<char>('0' + h() % 10);
        v.push_back(s);
      }
  }
  return v;
}

TEST_F(Vetores, OMesmoVereditoEmTodoEstado) {
  std::mt19937_64 g(2026);
  for (ckie::Regras regras : {ckie::Regras::classicas, ckie::Regras::vigentes}) {
    for (std::string_view e : ckie::Estados) {
      const std::string minusculo{static_cast<char>(e[0] | 0x20), static_cast<char>(e[1] | 0x20)};
      int validas = 0;
      for (const std::string& n : numeros(g, e, regras)) {
        for (const std::string& uf : {std::string(e), minusculo, std::string("XX"), std::string(), std::string(e.substr(0, 1)) + "Z"}) {
          const ckie::Regras_Estado* r = ckie::Regras_Do_Codigo(uf, regras);
          const ckie::Veredito v = ckie::vetor::Validar(n, r);
          ASSERT_EQ(v, ckie::simples::Validar(n, r)) << uf << ' ' << testing::PrintToString(n);
          validas += uf == e && v == ckie::Veredito::valida;
        }
      }
      EXPECT_GE(validas, 240) << e;  // the generated numbers, in digits and in the layout
    }
  }
}

// Validar_Lista over many numbers of every state, and codes past the 27,
// laid end to end, against the plain road on each number alone: on the road
// chosen (the list as a piece of a longer one), and on the vectors where
// they run.
TEST(Lista, ComoCadaUm) {
  const bool vetorial = ckie::vetor::disponivel();
  std::mt19937_64 g(11);
  for (ckie::Regras regras : {ckie::Regras::classicas, ckie::Regras::vigentes}) {
    std::string dados;
    std::vector<std::uint32_t> fins;
    std::vector<unsigned char> estados;
    for (std::size_t e = 0; e < ckie::Estados.size(); ++e)
      for (const std::string& n : numeros(g, ckie::Estados[e], regras)) {
        dados += n;
        fins.push_back(static_cast<std::uint32_t>(dados.size()));
        estados.push_back(static_cast<unsigned char>(fins.size() % 31 == 0 ? 27 + g() % 229 : e));
      }
    const std::size_t n = fins.size();
    std::vector<unsigned char> vetores(n, 9), escolhida(n, 9);
    if (vetorial) ckie::vetor::Validar_Lista(dados.data(), fins.data(), 0, estados.data(), n, regras, vetores.data());
    // The same list as a piece of a longer one, its ends counted from 1000 bytes before it.
    std::vector<std::uint32_t> adiante(fins);
    for (std::uint32_t& f : adiante) f += 1000;
    ckie::Validar_Lista(dados.data(), adiante.data(), 1000, estados.data(), n, regras, escolhida.data());
    std::size_t de = 0, validas = 0;
    for (std::size_t k = 0; k < n; ++k) {
      const std::string_view s(dados.data() + de, fins[k] - de);
      const ckie::Regras_Estado* r = estados[k] < 27 ? &ckie::Regras_De(estados[k], regras) : nullptr;
      const unsigned char esperado = ckie::simples::Validar(s, r) == ckie::Veredito::valida;
      if (vetorial) {
        ASSERT_EQ(vetores[k], esperado) << k << ' ' << testing::PrintToString(s);
      }
      ASSERT_EQ(escolhida[k], esperado) << k << ' ' << testing::PrintToString(s);
      validas += esperado;
      de = fins[k];
    }
    EXPECT_GT(validas, n / 10);
  }
}

// Every byte value in every place of a valid number of each state.
TEST_F(Vetores, CadaByteEmCadaLugar) {
  std::mt19937_64 g(7);
  for (std::string_view e : ckie::Estados) {
    const ckie::Regras_Estado* r = ckie::Regras_Do_Codigo(e, ckie::Regras::classicas);
    const ckie::Gerado n = ckie::Gerar(e, ckie::Aleatorio::De(g));
    for (std::string_view base : {n.numero(), n.formatado()}) {
      for (std::size_t i = 0; i <= base.size(); ++i) {
        for (int b = 0; b < 256; ++b) {
          std::string s(base);
          s.insert(i, 1, static_cast<char>(b));
          ASSERT_EQ(ckie::vetor::Validar(s, r), ckie::simples::Validar(s, r)) << e << ' ' << testing::PrintToString(s);
          if (i < base.size()) {
            s.erase(i, 1);
            s[i] = static_cast<char>(b);
            ASSERT_EQ(ckie::vetor::Validar(s, r), ckie::simples::Validar(s, r)) << e << ' ' << testing::PrintToString(s);
          }
        }
      }
    }
  }
}

// Every text of two bytes finds the state whose code it spells in capitals
// or small letters, and no other.
TEST(Codigos, QualquerCaixa) {
  auto maiuscula = [](unsigned char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : static_cast<char>(c); };
  for (unsigned a = 0; a < 256; ++a) {
    for (unsigned b = 0; b < 256; ++b) {
      const char uf[2] = {static_cast<char>(a), static_cast<char>(b)};
      const std::string acima = {maiuscula(static_cast<unsigned char>(a)), maiuscula(static_cast<unsigned char>(b))};
      int esperado = -1;
      for (std::size_t i = 0; i < ckie::Estados.size(); ++i)
        if (ckie::Estados[i] == acima) esperado = static_cast<int>(i);
      ASSERT_EQ(ckie::Indice_Maiusculo({uf, 2}), esperado) << a << ' ' << b;
    }
  }
  EXPECT_EQ(ckie::Indice_Maiusculo("S"), -1);
  EXPECT_EQ(ckie::Indice_Maiusculo("SPX"), -1);
}

}  // namespace
