// Every form compiled into the frame, and each state's list of rules in the
// classic set and in the set in force.
#include "regras.h"
#include "regras_vigentes.h"
#include "vetor.h"

namespace ckie {

namespace regras {
// Turns each declarative form into a constant rule at compile time, then groups the rules by state
// into two 27-row tables, one per rule set. A lookup picks a row by state index, and the row gives
// the function to call, the one or two rules behind it and their data for vector checks. The
// Validar functions at the end skip the tables and test one classic rule directly. DF is a copy of
// AC, so AC has to come first in this declaration.
constexpr Regra AC = compilar<formas::AC>(), AL = compilar<formas::AL>(), AP = compilar<formas::AP>(),
                AM = compilar<formas::AM>(), BA = compilar<formas::BA>(), CE = compilar<formas::CE>(),
                DF = AC, ES = compilar<formas::ES>(), GO = compilar<formas::GO>(), MA = compilar<formas::MA>(),
                MT = compilar<formas::MT>(), MS = compilar<formas::MS>(), MG = compilar<formas::MG>(),
                PA = compilar<formas::PA>(), PB = compilar<formas::PB>(), PR = compilar<formas::PR>(),
                PE = compilar<formas::PE>(), PI = compilar<formas::PI>(), RJ = compilar<formas::RJ>(),
                RN = compilar<formas::RN>(), RS = compilar<formas::RS>(), RO = compilar<formas::RO>(),
                RO_14 = compilar<formas::RO_14>(), RR = compilar<formas::RR>(), SC = compilar<formas::SC>(),
                SP = compilar<formas::SP>(), SE = compilar<formas::SE>(), TO = compilar<formas::TO>();
}  // namespace regras

namespace {

namespace v {
using namespace formas::vigentes;
constexpr Regra AC_ = compilar<AC>(), AP_ = compilar<AP>(), BA_9_ = compilar<BA_9>(), BA_8_ = compilar<BA_8>(),
                CE_ = compilar<CE>(), DF_ = compilar<DF>(), GO_ = compilar<GO>(), MA_ = compilar<MA>(),
                MT_9_ = compilar<MT_9>(), MT_11_ = compilar<MT_11>(),
                MS_ = compilar<MS>(), PA_ = compilar<PA>(), PE_9_ = compilar<PE_9>(), PE_14_ = compilar<PE_14>(),
                RN_9_ = compilar<RN_9>(), RN_10_ = compilar<RN_10>(), RS_ = compilar<RS>(), RO_ = compilar<RO>(),
                SP_12_ = compilar<SP_12>(), SP_P_ = compilar<SP_P>(), TO_9_ = compilar<TO_9>(),
                TO_11_ = compilar<TO_11>();
}  // namespace v

// Valid when either of two rules accepts.
template <const Regra& A, const Regra& B>
bool uma_ou_outra(const Cadeia& c) {
  // B runs only when A refuses. Taking the rules as template arguments leaves a plain function
  // with no state, so its address fits in a table row.
  return A.aceita(c) || B.aceita(c);
}

struct Linha {
  const Regra* a;
  // Null for a state with a single form; tabela reads that as a count of 1.
  const Regra* b = nullptr;
  // Must be set whenever b is, and built from the same two rules, since tabela copies it unchecked
  // as the state's test.
  bool (*ambas)(const Cadeia&) = nullptr;
  // The letter one of the state's forms puts before its digits, 0 when none does; only SP in force
  // sets it.
  char letra = 0;
};

template <std::size_t N>
constexpr std::array<Regras_Estado, N> tabela(const Linha (&linhas)[N], bool estrito) {
  std::array<Regras_Estado, N> t{};
  for (std::size_t i = 0; i < N; ++i) {
    const Linha& l = linhas[i];
    t[i] = {{l.a, l.b}, l.b ? 2u : 1u, l.b ? l.ambas : l.a->aceita, l.letra,
            {l.a->vetor, l.b ? l.b->vetor : nullptr}, l.a->vetor->vetorial && (!l.b || l.b->vetor->vetorial),
            estrito};
  }
  return t;
}

}  // namespace

using namespace regras;

// Constants, so that a check is safe even from another file's start-up code.
// clang-format off
constinit const std::array<Regras_Estado, 27> regras_classicas = tabela<27>({
    {&AC}, {&AL}, {&AP}, {&AM}, {&BA}, {&CE}, {&DF}, {&ES}, {&GO}, {&MA}, {&MT}, {&MS}, {&MG}, {&PA},
    {&PB}, {&PR}, {&PE}, {&PI}, {&RJ}, {&RN}, {&RS},
    {&RO, &RO_14, uma_ou_outra<RO, RO_14>},  // the nine-digit form, then the fourteen-digit form
    {&RR}, {&SC}, {&SP}, {&SE}, {&TO}}, false);

constinit const std::array<Regras_Estado, 27> regras_vigentes = tabela<27>({
    {&v::AC_}, {&AL}, {&v::AP_}, {&AM}, {&v::BA_9_, &v::BA_8_, uma_ou_outra<v::BA_9_, v::BA_8_>}, {&v::CE_},
    {&v::DF_}, {&ES}, {&v::GO_}, {&v::MA_}, {&v::MT_9_, &v::MT_11_, uma_ou_outra<v::MT_9_, v::MT_11_>}, {&v::MS_},
    {&MG}, {&v::PA_}, {&PB}, {&PR},
    {&v::PE_9_, &v::PE_14_, uma_ou_outra<v::PE_9_, v::PE_14_>}, {&PI}, {&RJ},
    {&v::RN_9_, &v::RN_10_, uma_ou_outra<v::RN_9_, v::RN_10_>}, {&v::RS_}, {&v::RO_}, {&RR}, {&SC},
    {&v::SP_12_, &v::SP_P_, uma_ou_outra<v::SP_12_, v::SP_P_>, 'P'}, {&SE},
    {&v::TO_9_, &v::TO_11_, uma_ou_outra<v::TO_9_, v::TO_11_>}}, true);
// clang-format on

bool Validar_AC(std::string_view s) { return Aceita(regras::AC, s); }
bool Validar_AL(std::string_view s) { return Aceita(regras::AL, s); }
bool Validar_AP(std::string_view s) { return Aceita(regras::AP, s); }
bool Validar_AM(std::string_view s) { return Aceita(regras::AM, s); }
bool Validar_BA(std::string_view s) { return Aceita(regras::BA, s); }
bool Validar_CE(std::string_view s) { return Aceita(regras::CE, s); }
bool Validar_DF(std::string_view s) { return Aceita(regras::DF, s); }
bool Validar_ES(std::string_view s) { return Aceita(regras::ES, s); }
bool Validar_GO(std::string_view s) { return Aceita(regras::GO, s); }
bool Validar_MA(std::string_view s) { return Aceita(regras::MA, s); }
bool Validar_MG(std::string_view s) { return Aceita(regras::MG, s); }
bool Validar_MT(std::string_view s) { return Aceita(regras::MT, s); }
bool Validar_MS(std::string_view s) { return Aceita(regras::MS, s); }
bool Validar_PA(std::string_view s) { return Aceita(regras::PA, s); }
bool Validar_PB(std::string_view s) { return Aceita(regras::PB, s); }
bool Validar_PR(std::string_view s) { return Aceita(regras::PR, s); }
bool Validar_PE(std::string_view s) { return Aceita(regras::PE, s); }
bool Validar_PI(std::string_view s) { return Aceita(regras::PI, s); }
bool Validar_RJ(std::string_view s) { return Aceita(regras::RJ, s); }
bool Validar_RN(std::string_view s) { return Aceita(regras::RN, s); }
bool Validar_RS(std::string_view s) { return Aceita(regras::RS, s); }
// Tests the nine-digit form alone, while the classic table row for RO takes either form.
bool Validar_RO(std::string_view s) { return Aceita(regras::RO, s); }
bool Validar_RO_14(std::string_view s) { return Aceita(regras::RO_14, s); }
bool Validar_RR(std::string_view s) { return Aceita(regras::RR, s); }
bool Validar_SC(std::string_view s) { return Aceita(regras::SC, s); }
bool Validar_SP(std::string_view s) { return Aceita(regras::SP, s); }
bool Validar_SE(std::string_view s) { return Aceita(regras::SE, s); }
bool Validar_TO(std::string_view s) { return Aceita(regras::TO, s); }

}  // namespace ckie
