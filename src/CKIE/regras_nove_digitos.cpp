// Twelve states whose numbers have nine digits and one check digit: the sum of
// digits 1 to 8 with weights 9 to 2, a remainder by 11 and its mapping,
// compared with digit 9. Each state is its row; only AL, MS and PA add a
// prefix, AL, AM and RN a formula of their own, and CE shorter numbers.
#include "conferir.h"
#include "regras.h"

namespace ckie::formas {

namespace {

struct Linha {
  Comprimento comprimento;
  const char* prefixo;  // digits 1 and 2, or none
  std::uint8_t fator;   // r = (fator * S) mod 11
  Mapa mapa;
};

constexpr Forma nove_digitos(std::string_view nome, Linha l) {
  return {
      .nome = nome,
      .comprimento = l.comprimento,
      .condicao = l.prefixo ? Condicao{1, 2, l.prefixo} : Condicao{},
      .verificadores = {{{.digito = 9,
                          .soma = {1, {9, 8, 7, 6, 5, 4, 3, 2}},
                          .modulo = 11,
                          .mapa = l.mapa,
                          .fator = l.fator}}},
  };
}

}  // namespace

// clang-format off
//                                        length accepted     prefix  r = (fator × S) mod 11, mapping
constexpr Forma AL = nove_digitos("AL", {exatamente(9),      "24",     10, Mapa::C});
constexpr Forma AM = nove_digitos("AM", {exatamente(9),      nullptr,   1, Mapa::AM});
constexpr Forma CE = nove_digitos("CE", {{0, 9, /*zeros*/9}, nullptr,   1, Mapa::A});
constexpr Forma ES = nove_digitos("ES", {exatamente(9),      nullptr,   1, Mapa::A});
constexpr Forma MA = nove_digitos("MA", {exatamente(9),      nullptr,   1, Mapa::A});
constexpr Forma MS = nove_digitos("MS", {exatamente(9),      "28",      1, Mapa::A});
constexpr Forma PA = nove_digitos("PA", {exatamente(9),      "15",      1, Mapa::A});
constexpr Forma PB = nove_digitos("PB", {exatamente(9),      nullptr,   1, Mapa::A});
constexpr Forma PI = nove_digitos("PI", {exatamente(9),      nullptr,   1, Mapa::A});
constexpr Forma RN = nove_digitos("RN", {exatamente(9),      nullptr,  10, Mapa::C});
constexpr Forma SC = nove_digitos("SC", {exatamente(9),      nullptr,   1, Mapa::A});
constexpr Forma SE = nove_digitos("SE", {exatamente(9),      nullptr,   1, Mapa::A});
// clang-format on

}  // namespace ckie::formas

namespace ckie {

namespace regras {
constexpr Regra AL = compilar<formas::AL>();
constexpr Regra AM = compilar<formas::AM>();
constexpr Regra CE = compilar<formas::CE>();
constexpr Regra ES = compilar<formas::ES>();
constexpr Regra MA = compilar<formas::MA>();
constexpr Regra MS = compilar<formas::MS>();
constexpr Regra PA = compilar<formas::PA>();
constexpr Regra PB = compilar<formas::PB>();
constexpr Regra PI = compilar<formas::PI>();
constexpr Regra RN = compilar<formas::RN>();
constexpr Regra SC = compilar<formas::SC>();
constexpr Regra SE = compilar<formas::SE>();
}  // namespace regras

bool Validar_AL(std::string_view s) { return Aceita(regras::AL, s); }
bool Validar_AM(std::string_view s) { return Aceita(regras::AM, s); }
bool Validar_CE(std::string_view s) { return Aceita(regras::CE, s); }
bool Validar_ES(std::string_view s) { return Aceita(regras::ES, s); }
bool Validar_MA(std::string_view s) { return Aceita(regras::MA, s); }
bool Validar_MS(std::string_view s) { return Aceita(regras::MS, s); }
bool Validar_PA(std::string_view s) { return Aceita(regras::PA, s); }
bool Validar_PB(std::string_view s) { return Aceita(regras::PB, s); }
bool Validar_PI(std::string_view s) { return Aceita(regras::PI, s); }
bool Validar_RN(std::string_view s) { return Aceita(regras::RN, s); }
bool Validar_SC(std::string_view s) { return Aceita(regras::SC, s); }
bool Validar_SE(std::string_view s) { return Aceita(regras::SE, s); }

}  // namespace ckie
