// How the engine reads what people write before any rule runs: a state by
// its code, name or IBGE number; the exempt word; an empty cell; and, in the
// rules in force, the characters a number may hold.
#include <algorithm>
#include <cstdint>
#include <cstring>

#include "forma.h"
#include "leitura.h"

namespace ckie {

namespace {

using leitura::ibge;
using leitura::nomes_estados;

// `s` (UTF-8) as ASCII lower-case letters and digits, accents of U+00C0 to
// U+00FF dropped, anything else left out; into `o` (`cap` bytes). Gives the
// length, or cap + 1 when it does not fit.
std::size_t letras(std::string_view s, char* o, std::size_t cap) {
  using leitura::sem_acento;
  std::size_t n = 0;
  for (std::size_t i = 0; i < s.size(); ++i) {
    auto c = static_cast<unsigned char>(s[i]);
    if (c >= 0x80) {
      if (c != 0xC3 || i + 1 == s.size()) continue;
      c = static_cast<unsigned char>(sem_acento[(static_cast<unsigned char>(s[++i]) + 0x40 - 0xC0) & 0x3F]);
    }
    if (c >= 'A' && c <= 'Z') c = static_cast<unsigned char>(c - 'A' + 'a');
    if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) {
      if (n == cap) return cap + 1;
      o[n++] = static_cast<char>(c);
    }
  }
  return n;
}

// Blanks and no-break spaces (U+00A0, as spreadsheets paste them) trimmed.
std::string_view aparar_espacos(std::string_view s) {
  for (bool mudou = true; mudou;) {
    mudou = false;
    s = Aparar(s);
    if (s.starts_with("\xC2\xA0")) s.remove_prefix(2), mudou = true;
    if (s.ends_with("\xC2\xA0")) s.remove_suffix(2), mudou = true;
  }
  return s;
}

bool sem_letras_alem(std::string_view s, std::string_view permitidos) {
  return std::all_of(s.begin(), s.end(), [&](char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || permitidos.find(c) != std::string_view::npos;
  });
}

}  // namespace

int Ler_Estado(std::string_view uf) {
  if (const int i = Indice_Maiusculo(uf); i >= 0) return i;
  uf = aparar_espacos(uf);
  if (const int i = Indice_Maiusculo(uf); i >= 0) return i;
  char l[24];
  const std::size_t n = letras(uf, l, sizeof l);
  if (n > sizeof l || n < 2) return -1;
  const std::string_view t(l, n);
  if (t[0] >= '0' && t[0] <= '9') {
    // A number alone: two digits, nothing beside them.
    if (n != 2 || uf.size() != 2 || t[1] < '0' || t[1] > '9') return -1;
    const int k = (t[0] - '0') * 10 + (t[1] - '0');
    const auto* e = std::find(std::begin(ibge), std::end(ibge), k);
    return e == std::end(ibge) ? -1 : static_cast<int>(e - std::begin(ibge));
  }
  // Two letters with dots or blanks between or after them ("S.P.", "s p").
  if (n == 2 && sem_letras_alem(uf, ". ")) return Indice_Maiusculo(t);
  const auto* e = std::find(std::begin(nomes_estados), std::end(nomes_estados), t);
  return e == std::end(nomes_estados) ? -1 : static_cast<int>(e - std::begin(nomes_estados));
}

bool E_Isento(std::string_view inscricao) {
  std::string_view s = Aparar(inscricao);
  while (!s.empty() && s.back() == '.') s.remove_suffix(1);
  constexpr std::string_view palavra = "ISENT";
  if (s.size() != palavra.size() + 1) return false;
  for (std::size_t i = 0; i < palavra.size(); ++i)
    if ((s[i] & ~0x20) != palavra[i]) return false;
  const char fim = static_cast<char>(s.back() & ~0x20);
  return fim == 'O' || fim == 'A';
}

bool E_Nula(std::string_view inscricao) {
  const std::string_view s = aparar_espacos(inscricao);
  if (s == "\\N") return true;
  constexpr std::string_view nulo = "NULL";
  return s.size() == nulo.size() &&
         std::equal(s.begin(), s.end(), nulo.begin(), [](char a, char b) { return (a & ~0x20) == b; });
}

bool E_Vazia(std::string_view inscricao) { return aparar_espacos(inscricao).empty() || E_Nula(inscricao); }

// Which bytes a number may hold in the rules in force, the letter aside.
namespace {
constexpr auto permitidos = [] {
  std::array<bool, 256> t{};
  for (char c : std::string_view("0123456789")) t[static_cast<unsigned char>(c)] = true;
  for (char c : leitura::separadores) t[static_cast<unsigned char>(c)] = true;
  return t;
}();
}  // namespace

std::size_t Alheio(std::string_view texto, char letra) {
  const std::string_view aparado = Aparar(texto);
  const std::size_t inicio = static_cast<std::size_t>(aparado.data() - texto.data());
  std::size_t i = 0;
  if (letra && !aparado.empty() && (aparado[0] & ~0x20) == letra) i = 1;
  for (; i < aparado.size(); ++i)
    if (!permitidos[static_cast<unsigned char>(aparado[i])]) return inicio + i;
  return std::string_view::npos;
}

bool Ler_Regras(std::string_view nome, Regras& regras) {
  if (nome == "vigentes") [[likely]] {  // the default, given on every call of some faces
    regras = Regras::vigentes;
    return true;
  }
  char t[9];
  std::size_t n = 0;
  for (std::size_t i = 0; i < nome.size(); ++i) {
    if (n == sizeof t) return false;
    char c = nome[i];
    if (c == '\xC3' && i + 1 < nome.size() && (nome[i + 1] == '\xA1' || nome[i + 1] == '\x81')) c = 'a', ++i;  // á Á
    t[n++] = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
  }
  const std::string_view lido(t, n);
  if (lido != "vigentes" && lido != "classicas") return false;
  regras = lido == "vigentes" ? Regras::vigentes : Regras::classicas;
  return true;
}

std::string_view Palavra(Veredito v) {
  constexpr std::string_view palavras[] = {"valida", "invalida", "erro", "isento", "vazia"};
  return palavras[static_cast<std::size_t>(v)];
}

}  // namespace ckie
