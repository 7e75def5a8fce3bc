// One record: its fields, the run's configuration fixed from the first
// record, and the verdict appended to the record as new fields.
#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <vector>

#include "lote.h"

namespace ckie::lote {

Coluna Coluna_Da_Opcao(std::string_view s, const char* opcao, std::string& erro) {
  Coluna c;
  if (s.empty()) return c;
  if (s.find_first_not_of("0123456789") != std::string_view::npos) {
    c.nome = s;
  } else {
    c.posicao = s.size() > 9 ? 0 : std::stoul(std::string(s));
    if (c.posicao == 0 && erro.empty()) erro = std::string(opcao) + ": as colunas contam a partir de 1";
  }
  return c;
}

namespace {

// A number a spreadsheet wrote in scientific notation, its digits lost:
// "4,02186E+11", "9.32868e11".
bool cientifica(std::string_view s);

// Its E stands among the last five characters ("E+308" at most): most
// numbers are told apart by those alone, four of them read as one word.
inline bool talvez_cientifica(std::string_view s) {
  if (s.size() < 5) return cientifica(s);
  std::uint32_t w;
  std::memcpy(&w, s.data() + s.size() - 4, 4);
  const std::uint32_t x = (w | 0x20202020u) ^ 0x65656565u;  // a zero byte where an 'E' or 'e' is
  return (((x - 0x01010101u) & ~x & 0x80808080u) != 0 || (s[s.size() - 5] | 0x20) == 'e') && cientifica(s);
}

// The usual pair, judged at once: a code of two letters and a number that
// begins with a digit (so no ISENTO, null or blank ahead of it), ends in
// no no-break space (which trimming takes off, the rules would refuse) and
// is no scientific notation. False: `Julgar_Campos` has to judge them.
// The two-letter codes of the states, in any case: bit 26 * first + second
// letter (A = 0), looked up without a call.
constexpr auto codigos = [] {
  std::array<std::uint64_t, 26 * 26 / 64 + 1> bits{};
  for (std::string_view e : Estados) {
    const int k = (e[0] - 'A') * 26 + (e[1] - 'A');
    bits[static_cast<std::size_t>(k / 64)] |= std::uint64_t{1} << (k % 64);
  }
  return bits;
}();
inline bool codigo_conhecido(std::string_view uf) {
  const unsigned a = static_cast<unsigned char>(uf[0] & ~0x20) - 'A', b = static_cast<unsigned char>(uf[1] & ~0x20) - 'A';
  if (a >= 26 || b >= 26) return false;
  const unsigned k = a * 26 + b;
  return codigos[k / 64] >> (k % 64) & 1;
}

inline bool julgar_rapido(const Configuracao& c, std::string_view uf, std::string_view ie, Julgamento& j) {
  // Branches that go the same way record after record, the verdict's own aside.
  if (c.explica || c.completar_zeros || uf.size() != 2 || !codigo_conhecido(uf) || ie.empty() || ie[0] < '0' ||
      ie[0] > '9' || ie.back() == '\xA0' || talvez_cientifica(ie))
    return false;
  j.resposta = static_cast<Resposta>(Validar(ie, uf, c.regras));
  j.tamanho = 0;
  return true;
}

bool cientifica(std::string_view s) {
  std::size_t i = 0;
  auto digitos = [&] {
    const std::size_t k = i;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i;
    return i > k;
  };
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
  if (!digitos()) return false;
  if (i < s.size() && (s[i] == ',' || s[i] == '.')) {
    ++i;
    if (!digitos()) return false;
  }
  if (i == s.size() || (s[i] != 'E' && s[i] != 'e')) return false;
  ++i;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
  return digitos() && i == s.size();
}

// A field's text without blanks at its ends, no-break spaces included.
std::string_view aparar_campo(std::string_view s) {
  // Usually nothing to trim.
  if (!s.empty() && static_cast<unsigned char>(s.front()) > ' ' && s.front() != '\xC2' &&
      static_cast<unsigned char>(s.back()) > ' ' && s.back() != '\xA0')
    return s;
  for (bool mudou = true; mudou;) {
    mudou = false;
    s = Aparar(s);
    if (s.starts_with("\xC2\xA0")) s.remove_prefix(2), mudou = true;
    if (s.ends_with("\xC2\xA0")) s.remove_suffix(2), mudou = true;
  }
  return s;
}

void motivo(Julgamento& j, std::string_view a, std::string_view b = {}, std::string_view d = {}) {
  std::size_t n = 0;
  for (std::string_view p : {a, b, d}) {
    const std::size_t k = std::min(p.size(), sizeof j.texto - n);
    if (k > 0) std::memcpy(j.texto + n, p.data(), k);
    n += k;
  }
  j.tamanho = static_cast<std::uint16_t>(n);
}

}  // namespace

void Julgar_Campos(const Configuracao& c, std::string_view uf, std::string_view ie, Julgamento& j) {
  j.tamanho = 0;
  if (julgar_rapido(c, uf, ie, j)) return;
  ie = aparar_campo(ie);
  if (talvez_cientifica(ie) && Ler_Estado(uf) >= 0) {
    j.resposta = Resposta::erro;
    if (c.explica)
      motivo(j, "número em notação científica: a planilha cortou os dígitos; formate a coluna como texto antes de "
                "exportar");
    return;
  }
  if (!c.explica && !c.completar_zeros) {  // the verdict alone
    j.resposta = static_cast<Resposta>(Validar(ie, uf, c.regras));
    return;
  }
  const Analise a = Analisar(ie, uf, c.regras, c.completar_zeros);
  j.resposta = static_cast<Resposta>(a.veredito);
  if (c.explica) j.tamanho = static_cast<std::uint16_t>(Explicar(a, j.texto, sizeof j.texto));
}

namespace {

constexpr std::string_view palavras[6] = {"valida", "invalida", "erro", "isento", "vazia", ""};
constexpr std::string_view motivo_longo = "registro com mais de 65536 bytes";
static_assert(maximo_registro == 65536);
// Room for a field of `maximo_campo` characters of four bytes, and one more.
constexpr std::size_t bytes_campo = 4 * maximo_campo + 4;

bool branco(char c) { return c == ' ' || c == '\t'; }

bool contem(std::string_view s, char c) { return !s.empty() && std::memchr(s.data(), c, s.size()); }

std::string_view aparar(std::string_view s) {
  while (!s.empty() && branco(s.front())) s.remove_prefix(1);
  while (!s.empty() && branco(s.back())) s.remove_suffix(1);
  return s;
}

// The raw fields a record is made of: where the state and number fields
// lie, quotes included, and how many fields there are.
struct Partes {
  std::string_view uf, ie;
  std::size_t n = 0;
  bool aberta = false;  // the record ends inside a quoted field
};

// Calls `campo(i, bruto)` for every field; true when the record ends inside quotes.
template <class F>
bool campos(std::string_view r, char sep, F&& campo, bool sabido_sem_aspas = false) {
  std::size_t n = 0, inicio = 0;
  if (r.empty()) {
    campo(n, r);
    return false;
  }
  if (sabido_sem_aspas || !std::memchr(r.data(), '"', r.size())) {
    for (;;) {
      const void* s = std::memchr(r.data() + inicio, sep, r.size() - inicio);
      const std::size_t fim = s ? static_cast<std::size_t>(static_cast<const char*>(s) - r.data()) : r.size();
      campo(n++, r.substr(inicio, fim - inicio));
      if (!s) return false;
      inicio = fim + 1;
    }
  }
  Aspas e = Aspas::inicio;
  for (std::size_t i = 0; i < r.size(); ++i) {
    const char c = r[i];
    if (c == sep && e != Aspas::em_aspas) {
      campo(n++, r.substr(inicio, i - inicio));
      inicio = i + 1;
      e = Aspas::inicio;
    } else {
      e = Apos(e, c);
    }
  }
  campo(n, r.substr(inicio));
  return e == Aspas::em_aspas;
}

Partes partir(std::string_view r, char sep, std::size_t uf, std::size_t ie, bool sem_aspas) {
  Partes p;
  if (sem_aspas && uf == 0 && ie == 1 && r.size() > 2 && r[2] == sep && r[0] != sep && r[1] != sep) {
    // The usual record: a two-letter code first.
    p.uf = r.substr(0, 2);
    p.ie = r.substr(3);
    p.n = contem(p.ie, sep) ? 3 : 2;
    if (p.n == 2) return p;
  }
  p.aberta = campos(
      r, sep,
      [&](std::size_t i, std::string_view bruto) {
        if (i == uf) p.uf = bruto;
        if (i == ie) p.ie = bruto;
        p.n = i + 1;
      },
      sem_aspas);
  return p;
}

// Neither NUL nor a byte of a multi-byte character: the fields of such
// records need no check of their own.
bool limpo(std::string_view s) {
  std::uint64_t alto = 0;
  std::size_t i = 0;
  for (; i + 8 <= s.size(); i += 8) {
    std::uint64_t w;
    std::memcpy(&w, s.data() + i, 8);
    alto |= w;
  }
  for (; i < s.size(); ++i) alto |= static_cast<unsigned char>(s[i]);
  return (alto & 0x8080808080808080) == 0 && !contem(s, '\0');
}

// A field's text: unquoted ("" a quote; anything after the closing quote
// kept), then trimmed. Copies into `buffer` (`bytes_campo` bytes) only when
// quoted; a text that does not fit comes back with a null data pointer.
std::string_view valor(std::string_view bruto, char* buffer) {
  if (bruto.empty() || bruto[0] != '"') return aparar(bruto);
  std::size_t n = 0;
  bool dentro = true;
  for (std::size_t i = 1; i < bruto.size(); ++i) {
    const char c = bruto[i];
    if (dentro && c == '"') {
      if (i + 1 < bruto.size() && bruto[i + 1] == '"') {
        ++i;
      } else {
        dentro = false;
        continue;
      }
    }
    if (n == bytes_campo) return {};
    buffer[n++] = c;
  }
  return aparar({buffer, n});
}

}  // namespace

bool Utf8_Valido(std::string_view s) {
  const auto* p = reinterpret_cast<const unsigned char*>(s.data());
  const auto* fim = p + s.size();
  while (p < fim) {
    const unsigned c = *p;
    if (c < 0x80) { ++p; continue; }
    std::size_t n;
    unsigned min, cp;
    if ((c & 0xE0) == 0xC0) { n = 1; min = 0x80; cp = c & 0x1F; }
    else if ((c & 0xF0) == 0xE0) { n = 2; min = 0x800; cp = c & 0x0F; }
    else if ((c & 0xF8) == 0xF0) { n = 3; min = 0x10000; cp = c & 0x07; }
    else return false;
    if (static_cast<std::size_t>(fim - p) <= n) return false;
    for (std::size_t i = 1; i <= n; ++i) {
      if ((p[i] & 0xC0) != 0x80) return false;
      cp = cp << 6 | (p[i] & 0x3Fu);
    }
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
    p += n + 1;
  }
  return true;
}

namespace {

// Windows-1252's characters 0x80 to 0x9F; its five holes kept as the C1
// controls of the same numbers, as Windows reads them.
constexpr char16_t cp1252_80[32] = {0x20AC, 0x81,   0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x8D,   0x017D, 0x8F,
                                    0x90,   0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x9D,   0x017E, 0x0178};

// Windows-1252 text as UTF-8, into `o` (3 bytes for each of `s`).
std::string_view De_Cp1252(std::string_view s, char* o) {
  char* const inicio = o;
  for (char ch : s) {
    const auto b = static_cast<unsigned char>(ch);
    const char32_t u = b < 0x80 ? b : b < 0xA0 ? cp1252_80[b - 0x80] : b;
    if (u < 0x80) {
      *o++ = static_cast<char>(u);
    } else if (u < 0x800) {
      *o++ = static_cast<char>(0xC0 | u >> 6);
      *o++ = static_cast<char>(0x80 | (u & 0x3F));
    } else {
      *o++ = static_cast<char>(0xE0 | u >> 12);
      *o++ = static_cast<char>(0x80 | (u >> 6 & 0x3F));
      *o++ = static_cast<char>(0x80 | (u & 0x3F));
    }
  }
  return {inicio, static_cast<std::size_t>(o - inicio)};
}

// UTF-8 text as Windows-1252 into `o` (as many bytes as `s`); "?" for a
// character it lacks.
std::string_view Para_Cp1252(std::string_view s, char* o) {
  char* const inicio = o;
  for (std::size_t i = 0; i < s.size();) {
    const auto b = static_cast<unsigned char>(s[i]);
    char32_t u = b;
    std::size_t n = 1;
    if (b >= 0xC0 && b < 0xE0 && i + 1 < s.size()) u = (b & 0x1Fu) << 6 | (s[i + 1] & 0x3Fu), n = 2;
    else if (b >= 0xE0 && b < 0xF0 && i + 2 < s.size()) u = (b & 0x0Fu) << 12 | (s[i + 1] & 0x3Fu) << 6 | (s[i + 2] & 0x3Fu), n = 3;
    else if (b >= 0xF0) u = '?', n = std::min<std::size_t>(4, s.size() - i);
    i += n;
    if (u < 0x80 || (u >= 0xA0 && u < 0x100)) {
      *o++ = static_cast<char>(u);
      continue;
    }
    char c = '?';
    for (int k = 0; k < 32; ++k)
      if (cp1252_80[k] == u) c = static_cast<char>(0x80 + k);
    *o++ = c;
  }
  return {inicio, static_cast<std::size_t>(o - inicio)};
}

std::size_t caracteres(std::string_view s) {
  std::size_t n = 0;
  for (char c : s) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return n;
}

// Why the state or number field cannot be read as text; empty when it can.
// `simples`: known to be ASCII without NUL.
std::string_view ilegivel(std::string_view s, bool simples) {
  if (s.data() == nullptr) return "campo com mais de 1000 caracteres";
  if (s.size() <= maximo_campo && simples) return "";
  if (contem(s, '\0')) return "campo com byte NUL";
  if (!Utf8_Valido(s)) return "campo com UTF-8 inválido";
  if (caracteres(s) > maximo_campo) return "campo com mais de 1000 caracteres";
  return "";
}

// Writes a new field: the separator, then `t`, quoted when the file quotes
// or when `t` holds the separator, a quote or a line break. At most
// 2 * t.size() + 3 bytes.
// `simples`: `t` is known to hold none of those.
char* campo(char* o, const Configuracao& c, std::string_view t, bool simples = false) {
  *o++ = c.separador;
  if (!simples && !c.aspas) {
    simples = true;
    for (char especial : {c.separador, '"', '\r', '\n'}) simples &= !contem(t, especial);
  }
  if (!c.aspas && simples) {
    if (!t.empty()) std::memcpy(o, t.data(), t.size());
    return o + t.size();
  }
  *o++ = '"';
  for (char ch : t) {
    if (ch == '"') *o++ = '"';
    *o++ = ch;
  }
  *o++ = '"';
  return o;
}

std::string_view nome_separador(char s) { return s == '\t' ? "tabulação" : s == ';' ? ";" : ","; }

// ---- The header --------------------------------------------------------------

// A column's name as compared: ASCII letters and digits only, lower case,
// accents dropped (from UTF-8 or Latin-1 text).
std::string normalizar(std::string_view s) {
  // U+00C0 to U+00FF without their accents; '.' where nothing is kept.
  constexpr std::string_view sem_acento = "aaaaaaaceeeeiiiidnooooo.ouuuuy..aaaaaaaceeeeiiiidnooooo.ouuuuy.y";
  const bool utf8 = Utf8_Valido(s);
  std::string n;
  for (std::size_t i = 0; i < s.size(); ++i) {
    auto c = static_cast<unsigned char>(s[i]);
    if (utf8 && c >= 0x80) {  // only U+00C0 to U+00FF are letters to keep
      if (c != 0xC3) continue;
      c = static_cast<unsigned char>(static_cast<unsigned char>(s[++i]) + 0x40);
    }
    if (c >= 0xC0) c = static_cast<unsigned char>(sem_acento[c - 0xC0]);
    if (c >= 'A' && c <= 'Z') c = static_cast<unsigned char>(c - 'A' + 'a');
    if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) n += static_cast<char>(c);
  }
  return n;
}

// What a header name says of its column, from its words (letters and digits,
// lower case, accents dropped): the number when it holds "insc" with "est"
// ("Inscr. Est.", "Inscrição Estadual"), or is IE ("I.E.", "IE/RG"); the
// state when it is or holds UF, Estado or Sigla ("UF Cliente", "Estado (UF)").
enum class Nome { outro, uf, ie };

Nome classificar(std::string_view s) {
  const bool utf8 = Utf8_Valido(s);
  std::vector<std::string> palavras(1);
  for (std::size_t i = 0; i < s.size(); ++i) {
    auto c = static_cast<unsigned char>(s[i]);
    if (utf8 && c >= 0x80) {
      if (c != 0xC3 || i + 1 == s.size()) continue;
      c = static_cast<unsigned char>(static_cast<unsigned char>(s[++i]) + 0x40);
    }
    if (c >= 0xC0) {
      constexpr std::string_view sem_acento = "aaaaaaaceeeeiiiidnooooo.ouuuuy..aaaaaaaceeeeiiiidnooooo.ouuuuy.y";
      c = static_cast<unsigned char>(sem_acento[c - 0xC0]);
    }
    if (c >= 'A' && c <= 'Z') c = static_cast<unsigned char>(c - 'A' + 'a');
    if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) {
      palavras.back() += static_cast<char>(c);
    } else if (c != '.' && !palavras.back().empty()) {
      palavras.emplace_back();  // "I.E." is one word
    }
  }
  if (palavras.back().empty()) palavras.pop_back();
  auto tem = [&](auto&& f) { return std::any_of(palavras.begin(), palavras.end(), f); };
  auto comeca = [](std::string_view p) { return [p](const std::string& w) { return w.starts_with(p); }; };
  auto e = [](std::string_view p) { return [p](const std::string& w) { return w == p; }; };
  if (tem(comeca("insc")) && tem(comeca("est"))) return Nome::ie;
  if (tem(e("uf")) || tem(e("estado")) || tem(e("sigla")) || tem(e("siglauf"))) return Nome::uf;
  if (tem(e("ie")) || tem(e("ierg")) || tem(e("inscricao"))) return Nome::ie;
  return Nome::outro;
}

// The separator of a record: the most frequent of tab, ';' and ',' outside
// quotes, in that order on a tie; tab when there is none.
char achar_separador(std::string_view r) {
  std::size_t conta[3] = {};
  Aspas e = Aspas::inicio;
  for (char c : r) {
    const int s = c == '\t' ? 0 : c == ';' ? 1 : c == ',' ? 2 : -1;
    if (s >= 0 && e != Aspas::em_aspas) {
      ++conta[s];
      e = Aspas::inicio;
    } else {
      e = Apos(e, c);
    }
  }
  const std::size_t m = std::max_element(conta, conta + 3) - conta;
  return conta[m] == 0 ? '\t' : "\t;,"[m];
}

}  // namespace

// ---- Deciding --------------------------------------------------------------

Decisao Decidir(std::string_view primeiro, std::string_view fim, const Opcoes& o) {
  Decisao d;
  Configuracao& c = d.configuracao;
  c.explica = o.explica;
  c.regras = o.regras;
  c.completar_zeros = o.completar_zeros;
  c.codificacao = o.codificacao == Codificacao::cp1252 ? Codificacao::cp1252 : Codificacao::utf8;
  c.fim = fim.size() > 1 ? "\r\n" : "\n";
  c.separador = o.separador ? o.separador : achar_separador(primeiro);

  std::vector<std::string_view> brutos;
  campos(primeiro, c.separador, [&](std::size_t, std::string_view b) { brutos.push_back(b); });
  const std::size_t n = brutos.size();
  std::vector<std::string> nomes, textos;
  std::vector<Nome> tipos;
  std::vector<char> buffer(bytes_campo), convertido(3 * bytes_campo);
  c.aspas = !primeiro.empty();
  for (std::string_view b : brutos) {
    c.aspas &= !b.empty() && b[0] == '"';
    std::string_view v = valor(b, buffer.data());
    if (v.data() && c.codificacao == Codificacao::cp1252) v = De_Cp1252(v, convertido.data());
    nomes.push_back(v.data() ? normalizar(v) : "");
    textos.emplace_back(v.data() ? v : "");
    tipos.push_back(v.data() ? classificar(v) : Nome::outro);
  }
  // The one column of a kind, npos when none; a usage error when several.
  constexpr std::size_t nenhuma = std::string_view::npos;
  auto achar = [&](Nome tipo, std::string& empate) {
    std::size_t achada = nenhuma;
    std::string candidatas;
    for (std::size_t i = 0; i < n; ++i) {
      if (tipos[i] != tipo) continue;
      if (!candidatas.empty()) candidatas += ", ";
      candidatas += "«" + textos[i] + "»";
      if (achada != nenhuma) empate = candidatas;
      else achada = i;
    }
    if (!empate.empty()) empate = candidatas;
    return achada;
  };

  std::size_t colunas[2] = {nenhuma, nenhuma};
  const Coluna* dadas[2] = {&o.uf, &o.ie};
  constexpr const char* opcao[2] = {"--uf", "--ie"};
  for (int k = 0; k < 2; ++k) {
    const Coluna& col = *dadas[k];
    if (col.posicao > 0) {
      if (col.posicao > n) {
        d.erro = std::string(opcao[k]) + ' ' + std::to_string(col.posicao) + ": o primeiro registro tem " +
                 std::to_string(n) + (n == 1 ? " coluna" : " colunas");
        return d;
      }
      colunas[k] = col.posicao - 1;
    } else if (!col.nome.empty()) {
      const std::string nome = normalizar(col.nome);
      const auto i = std::find(nomes.begin(), nomes.end(), nome);
      if (nome.empty() || i == nomes.end()) {
        d.erro = std::string(opcao[k]) + ": não há coluna \"" + col.nome + "\" no cabeçalho";
        return d;
      }
      colunas[k] = static_cast<std::size_t>(i - nomes.begin());
      d.cabecalho = true;
    }
  }
  std::string empate_uf, empate_ie;
  const std::size_t ru = achar(Nome::uf, empate_uf), ri = achar(Nome::ie, empate_ie);
  // Names of both kinds: a header, whose ties only a column given settles.
  if (ru != nenhuma && ri != nenhuma) {
    d.cabecalho = true;
    for (int k = 0; k < 2; ++k) {
      const std::string& empate = k == 0 ? empate_uf : empate_ie;
      if (colunas[k] == nenhuma && !empate.empty()) {
        d.erro = std::string("várias colunas podem ser ") + (k == 0 ? "a UF: " : "a IE: ") + empate +
                 "; diga qual com " + opcao[k];
        return d;
      }
    }
  }
  if (d.cabecalho) {
    if (colunas[0] == nenhuma) colunas[0] = ru;
    if (colunas[1] == nenhuma) colunas[1] = ri;
  }
  const bool nenhuma_dada = !o.uf.dada() && !o.ie.dada();
  if (colunas[0] == nenhuma || colunas[1] == nenhuma) {
    if (n > 2 || !nenhuma_dada) {
      d.erro = "o arquivo tem " + std::to_string(n) + (n == 1 ? " coluna" : " colunas") +
               ": diga quais são a UF e a IE com --uf e --ie (nome ou posição)";
      return d;
    }
    // Two fields, no header: the state is where the first record has one.
    colunas[0] = 0, colunas[1] = 1;
    if (n == 2 && textos[0].size() <= maximo_campo && Ler_Estado(textos[0]) < 0 && Ler_Estado(textos[1]) >= 0)
      colunas[0] = 1, colunas[1] = 0;
  }
  if (colunas[0] == colunas[1]) {
    d.erro = "--uf e --ie indicam a mesma coluna";
    return d;
  }
  c.coluna_uf = colunas[0], c.coluna_ie = colunas[1];
  c.exatos = nenhuma_dada && n <= 2;
  c.campos = std::max<std::size_t>(n, 2);

  // Unnamed columns: a first record whose state and number hold no digit
  // and whose state is no state names them. (A number in the state's place
  // is a record with its columns the other way round: taken for a header,
  // every record like it would then pass unjudged as its repeat.)
  if (!d.cabecalho && std::max(c.coluna_uf, c.coluna_ie) < n) {
    const std::string_view uf = textos[c.coluna_uf], ie = textos[c.coluna_ie];
    auto sem_digito = [](std::string_view t) {
      return std::none_of(t.begin(), t.end(), [](char ch) { return ch >= '0' && ch <= '9'; });
    };
    d.cabecalho = !uf.empty() && Ler_Estado(uf) < 0 && !E_Isento(ie) && sem_digito(ie) && sem_digito(uf) &&
                  !normalizar(uf).empty() && !normalizar(ie).empty() && !E_Vazia(ie);
  }
  if (d.cabecalho) c.cabecalho = primeiro;
  return d;
}

// ---- Writing ---------------------------------------------------------------

void Cabecalho(const Configuracao& c, std::string_view registro, std::string_view fim, Saida& saida) {
  saida.escrever(registro);
  char nomes[64];
  char* o = campo(nomes, c, "veredito");
  if (c.explica) o = campo(o, c, "motivo");
  saida.escrever({nomes, static_cast<std::size_t>(o - nomes)});
  saida.escrever(fim);
}

void Sufixo_Erro(const Configuracao& c, std::string_view motivo, Saida& saida) {
  char* inicio = saida.reservar(2 * (palavras[2].size() + motivo.size()) + 6);
  char* o = campo(inicio, c, palavras[2]);
  if (c.explica) o = campo(o, c, motivo);
  saida.avancar(static_cast<std::size_t>(o - inicio));
}

namespace {

// Every field empty, or blanks only.
bool em_branco(std::string_view r, char sep) {
  if (aparar(r).empty()) return true;
  bool vazio = true;
  char b[bytes_campo];
  campos(r, sep, [&](std::size_t, std::string_view bruto) {
    const std::string_view v = valor(bruto, b);
    vazio &= v.data() == nullptr ? false : v.empty();
  });
  return vazio;
}

// The fields of a Windows-1252 file, judged as UTF-8: off the usual road,
// with its own room for the longer text.
[[gnu::noinline]] void julgar_cp1252(const Configuracao& c, std::string_view uf, std::string_view ie, Julgamento& j) {
  char du[3 * maximo_campo], di[3 * maximo_campo];
  Julgar_Campos(c, De_Cp1252(uf, du), De_Cp1252(ie, di), j);
}

// `sem_aspas`, `simples`: the record is known to hold no quote, to be ASCII
// without NUL; `legiveis`: bytes readable from its start.
void julgar(const Configuracao& c, std::string_view r, std::string_view fim, Saida& saida, Contagem& contagem,
            bool sem_aspas, bool simples, std::size_t legiveis) {
  if (r.size() + fim.size() > maximo_registro) {
    ++contagem.erro;
    saida.escrever(r);
    Sufixo_Erro(c, motivo_longo, saida);
    saida.escrever(fim);
    return;
  }
  if (!c.cabecalho.empty() && r.size() == c.cabecalho.size() && r == c.cabecalho) return Cabecalho(c, r, fim, saida);
  const Partes p = partir(r, c.separador, c.coluna_uf, c.coluna_ie, sem_aspas);
  Julgamento j;
  auto erro = [&](std::string_view m) {
    j.resposta = Resposta::erro;
    if (c.explica) {
      std::memcpy(j.texto, m.data(), m.size());
      j.tamanho = static_cast<std::uint16_t>(m.size());
    }
  };
  if ((r.empty() || branco(r[0]) || r[0] == c.separador || r[0] == '"') && em_branco(r, c.separador)) {
    j.resposta = Resposta::em_branco;
  } else if (p.aberta) {
    erro("aspas sem fechamento");
  } else if (c.exatos && p.n != 2) {
    char m[64];
    const int k = p.n == 1 ? std::snprintf(m, sizeof m, "registro sem separador (%s)",
                                           std::string(nome_separador(c.separador)).c_str())
                           : std::snprintf(m, sizeof m, "registro com %zu campos; esperados 2", p.n);
    erro({m, static_cast<std::size_t>(k)});
  } else if (p.n <= std::max(c.coluna_uf, c.coluna_ie)) {
    char m[64];
    const int k = std::snprintf(m, sizeof m, "registro sem a coluna %zu", std::max(c.coluna_uf, c.coluna_ie) + 1);
    erro({m, static_cast<std::size_t>(k)});
  } else {
    char bu[bytes_campo], bi[bytes_campo];
    std::string_view uf = valor(p.uf, bu), ie = valor(p.ie, bi);
    std::string_view ruim;
    if (!simples || uf.size() > maximo_campo || ie.size() > maximo_campo || !uf.data() || !ie.data()) {
      if (c.codificacao == Codificacao::cp1252) {
        ruim = !uf.data() || !ie.data() || uf.size() > maximo_campo || ie.size() > maximo_campo
                   ? "campo com mais de 1000 caracteres"
               : contem(uf, '\0') || contem(ie, '\0') ? "campo com byte NUL"
                                                         : "";
      } else {
        ruim = ilegivel(uf, simples);
        if (ruim.empty()) ruim = ilegivel(ie, simples);
      }
    }
    if (!ruim.empty()) {
      erro(ruim);
    } else if (c.codificacao == Codificacao::cp1252 && !simples) {
      julgar_cp1252(c, uf, ie, j);
    } else if (!julgar_rapido(c, uf, ie, j)) {
      Julgar_Campos(c, uf, ie, j);
    }
  }
  const int v = static_cast<int>(j.resposta);
  contagem.contar(j.resposta);
  std::string_view motivo = j.motivo();
  // In place: each character becomes one byte, from one byte or more.
  if (c.codificacao == Codificacao::cp1252 && !motivo.empty()) motivo = Para_Cp1252(motivo, j.texto);

  // The record as read, padded to the first record's fields, then the verdict.
  const std::size_t falta = p.n < c.campos ? c.campos - p.n : 0;
  char* const inicio =
      saida.reservar(std::max<std::size_t>(r.size(), 32) + falta + 2 * (palavras[v].size() + motivo.size()) + 6 + fim.size());
  char* o = inicio;
  // Short records, the usual ones, copied as one fixed-size word.
  constexpr std::size_t palavra_inteira = 32;
  const std::size_t copia = legiveis >= palavra_inteira && r.size() <= palavra_inteira ? palavra_inteira : r.size();
  if (copia > 0) std::memcpy(o, r.data(), copia);
  o += r.size();
  if (falta > 0) std::memset(o, c.separador, falta);
  o += falta;
  if (!c.aspas) {
    // The verdict words, padded for a fixed-size copy.
    static constexpr char palavras8[6][9] = {"valida\0\0", "invalida", "erro\0\0\0\0", "isento\0\0", "vazia\0\0\0", ""};
    *o++ = c.separador;
    std::memcpy(o, palavras8[v], 8);
    o += palavras[v].size();
  } else {
    o = campo(o, c, palavras[v], true);
  }
  // A reason may quote the state field, and so hold anything.
  if (c.explica) o = campo(o, c, motivo);
  if (fim.size() == 1) *o = fim[0];
  else if (!fim.empty()) std::memcpy(o, fim.data(), fim.size());
  saida.avancar(static_cast<std::size_t>(o + fim.size() - inicio));
}

}  // namespace

std::string_view Palavra(Resposta r) { return palavras[static_cast<int>(r)]; }

std::string_view Campo_Ilegivel(std::string_view campo) { return ilegivel(campo.data() ? campo : "", false); }

Julgamento Julgar_Celulas(const Configuracao& c, std::string_view uf, std::string_view ie) {
  std::string_view ruim = Campo_Ilegivel(uf);
  if (ruim.empty()) ruim = Campo_Ilegivel(ie);
  if (ruim.empty()) return Julgar_Campos(c, uf, ie);
  Julgamento j;
  j.resposta = Resposta::erro;
  j.tamanho = static_cast<std::uint16_t>(std::min(ruim.size(), sizeof j.texto));
  std::memcpy(j.texto, ruim.data(), j.tamanho);
  return j;
}

void Julgar(const Configuracao& c, std::string_view r, std::string_view fim, Saida& saida, Contagem& contagem) {
  julgar(c, r, fim, saida, contagem, false, false, r.size());
}

std::size_t Julgar_Registros(const Configuracao& c, std::string_view lidos, Saida& saida, Contagem& contagem,
                             std::size_t ate) {
  const std::string_view registros = lidos.substr(0, ate);
  if (contem(registros, '"')) {
    // Quotes: a line end may lie inside a field, and whether a quote was
    // stray may be known only from what follows the records.
    Varredor v;
    v.separador(c.separador);
    std::size_t feito = 0;
    // From a record's start, a stray quote's record ends within what was scanned.
    for (std::size_t n; feito < registros.size() && (n = v.fim(lidos.substr(feito))) < Varredor::antes; feito += n) {
      const std::string_view r = lidos.substr(feito, n - 1);
      const std::size_t k = r.find_last_not_of('\r') + 1;  // 0 when none
      julgar(c, r.substr(0, k), lidos.substr(feito + k, n - k), saida, contagem, false, false, k);
    }
    return feito;
  }
  const bool simples = limpo(registros);
  const char* p = registros.data();
  const char* const fim = p + registros.size();
  while (p < fim) {
    const char* lf = static_cast<const char*>(std::memchr(p, '\n', static_cast<std::size_t>(fim - p)));
    if (!lf) break;
    const char* q = lf;
    while (q > p && q[-1] == '\r') --q;
    julgar(c, {p, static_cast<std::size_t>(q - p)}, {q, static_cast<std::size_t>(lf + 1 - q)}, saida, contagem, true,
           simples, static_cast<std::size_t>(fim - p));
    p = lf + 1;
  }
  return static_cast<std::size_t>(p - registros.data());
}

}  // namespace ckie::lote
