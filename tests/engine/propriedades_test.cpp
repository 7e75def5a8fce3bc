// Properties over many numbers: a number a rule accepts fails at a check
// digit once that digit is changed, and the reason names that digit.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "CKIE.h"
#include "regras.h"

namespace {

struct Regra {
  const char* nome;
  const ckie::Regra& regra;
  bool (*validar)(std::string_view);
  std::size_t comprimento;
  std::vector<unsigned> verificadores;  // positions of the check digits
};

// Each rule, its usual length and its check digits (the independent statement
// of where they stand).
const std::vector<Regra>& regras() {
  namespace r = ckie::regras;
  static const std::vector<Regra> todas = {
      {"AC", r::AC, ckie::Validar_AC, 13, {12, 13}}, {"AL", r::AL, ckie::Validar_AL, 9, {9}},
      {"AP", r::AP, ckie::Validar_AP, 9, {9}},       {"AM", r::AM, ckie::Validar_AM, 9, {9}},
      {"BA", r::BA, ckie::Validar_BA, 8, {7, 8}},    {"CE", r::CE, ckie::Validar_CE, 9, {9}},
      {"DF", r::DF, ckie::Validar_DF, 13, {12, 13}}, {"ES", r::ES, ckie::Validar_ES, 9, {9}},
      {"GO", r::GO, ckie::Validar_GO, 9, {9}},       {"MA", r::MA, ckie::Validar_MA, 9, {9}},
      {"MG", r::MG, ckie::Validar_MG, 13, {12, 13}}, {"MT", r::MT, ckie::Validar_MT, 11, {11}},
      {"MS", r::MS, ckie::Validar_MS, 9, {9}},       {"PA", r::PA, ckie::Validar_PA, 9, {9}},
      {"PB", r::PB, ckie::Validar_PB, 9, {9}},       {"PR", r::PR, ckie::Validar_PR, 10, {9, 10}},
      {"PE", r::PE, ckie::Validar_PE, 14, {14}},     {"PI", r::PI, ckie::Validar_PI, 9, {9}},
      {"RJ", r::RJ, ckie::Validar_RJ, 8, {8}},       {"RN", r::RN, ckie::Validar_RN, 9, {9}},
      {"RS", r::RS, ckie::Validar_RS, 10, {10}},     {"RO", r::RO, ckie::Validar_RO, 9, {9}},
      {"RO_14", r::RO_14, ckie::Validar_RO_14, 14, {14}},
      {"RR", r::RR, ckie::Validar_RR, 9, {9}},       {"SC", r::SC, ckie::Validar_SC, 9, {9}},
      {"SP", r::SP, ckie::Validar_SP, 12, {9, 12}},  {"SE", r::SE, ckie::Validar_SE, 9, {9}},
      {"TO", r::TO, ckie::Validar_TO, 11, {11}},
  };
  return todas;
}

// Numbers the rule accepts: random digits, then every value of the check
// digits tried until one fits.
std::vector<std::string> aceitos(const Regra& regra, std::mt19937& aleatorio, std::size_t quantos) {
  std::vector<std::string> achados;
  for (int tentativa = 0; tentativa < 400000 && achados.size() < quantos; ++tentativa) {
    std::string s(regra.comprimento, '0');
    for (char& c : s) c = static_cast<char>('0' + aleatorio() % 10);
    const unsigned a = regra.verificadores.front() - 1, b = regra.verificadores.back() - 1;
    for (int v = 0; v < 100; ++v) {
      s[a] = static_cast<char>('0' + v / 10);
      s[b] = static_cast<char>('0' + v % 10);
      if (regra.validar(s)) {
        achados.push_back(s);
        break;
      }
    }
  }
  return achados;
}

TEST(Propriedades, DigitoVerificadorTrocadoFalhaNele) {
  std::mt19937 aleatorio(20261222);
  for (const Regra& regra : regras()) {
    const std::vector<std::string> numeros = aceitos(regra, aleatorio, 300);
    ASSERT_EQ(numeros.size(), 300u) << regra.nome;
    for (const std::string& numero : numeros) {
      ASSERT_EQ(ckie::Conferir(regra.regra, numero).teste, ckie::Teste::nenhum);
      for (unsigned k : regra.verificadores) {
        for (char d = '0'; d <= '9'; ++d) {
          std::string trocado = numero;
          if (trocado[k - 1] == d) continue;
          trocado[k - 1] = d;
          // GO's single number takes 0 and 1 as its ninth digit.
          if (std::string_view(regra.nome) == "GO" && trocado.starts_with("11094402") && d <= '1') continue;
          const ckie::Motivo m = ckie::Conferir(regra.regra, trocado);
          EXPECT_FALSE(regra.validar(trocado)) << regra.nome << ' ' << trocado;
          EXPECT_EQ(m.teste, ckie::Teste::verificador) << regra.nome << ' ' << trocado;
          EXPECT_EQ(m.de, k) << regra.nome << ' ' << trocado;
          EXPECT_EQ(m.encontrado, d - '0');
        }
      }
    }
  }
}

// Through the dispatcher the reason names the changed digit too (RO's other
// form may still accept it).
TEST(Propriedades, PeloDespachanteOMotivoNomeiaODigito) {
  std::mt19937 aleatorio(5);
  for (const Regra& regra : regras()) {
    const std::string_view nome = regra.nome;
    if (nome.starts_with("RO")) continue;
    for (const std::string& numero : aceitos(regra, aleatorio, 50)) {
      ASSERT_EQ(ckie::Validar(numero, nome, ckie::Regras::classicas), ckie::Veredito::valida);
      const unsigned k = regra.verificadores.back();
      std::string trocado = numero;
      trocado[k - 1] = trocado[k - 1] == '9' ? '0' : static_cast<char>(trocado[k - 1] + 1);
      if (nome == "GO" && trocado.starts_with("11094402")) continue;
      const std::string motivo = ckie::Explicar(ckie::Analisar(trocado, nome, ckie::Regras::classicas));
      EXPECT_TRUE(motivo.starts_with("dígito verificador " + std::to_string(k) + ":")) << nome << ' ' << motivo;
    }
  }
}

TEST(Propriedades, RondoniaPorQualquerForma) {
  std::mt19937 aleatorio(11);
  for (int i = 0; i < 20000; ++i) {
    std::string s(1 + aleatorio() % 16, '0');
    for (char& c : s) c = static_cast<char>('0' + aleatorio() % 10);
    EXPECT_EQ(ckie::Validar_Estado(s, "RO", ckie::Regras::classicas), ckie::Validar_RO(s) || ckie::Validar_RO_14(s)) << s;
  }
}

// A valid CE number stays valid without its leading zeros; MT's nine and ten
// digits are its eleven with zeros in front.
TEST(Propriedades, ZerosAEsquerda) {
  std::mt19937 aleatorio(3);
  for (const char* uf : {"CE", "MT"}) {
    const Regra& regra = *std::find_if(regras().begin(), regras().end(),
                                       [&](const Regra& r) { return std::string_view(r.nome) == uf; });
    for (const std::string& numero : aceitos(regra, aleatorio, 200)) {
      std::string curto = numero;
      while (curto.size() > 1 && curto.front() == '0') {
        curto.erase(0, 1);
        const bool longo_bastante = std::string_view(uf) == "CE" || curto.size() >= 9;
        EXPECT_EQ(regra.validar(curto), longo_bastante) << uf << ' ' << curto;
      }
    }
  }
}

}  // namespace
