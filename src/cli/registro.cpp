// One record: its fields, the run's configuration fixed from the first
// record, and the verdict appended to the record as new fields.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "lote.h"

namespace ckie::lote {

int Indice_Codigo(std::string_view uf) {
  if (uf.size() != 2) return -1;
  const char u[2] = {static_cast<char>(uf[0] & ~0x20), static_cast<char>(uf[1] & ~0x20)};
  return Indice_Estado({u, 2});
}

bool E_Isento(std::string_view numero) {
  constexpr std::string_view palavra = "ISENTO";
  if (numero.size() != palavra.size()) return false;
  for (std::size_t i = 0; i < palavra.size(); ++i)
    if ((numero[i] & ~0x20) != palavra[i]) return false;
  return true;
}

namespace {

constexpr std::string_view palavras[4] = {"valida", "invalida", "erro", "isento"};
constexpr int isento = 3;  // the verdict beside the engine's three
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

bool utf8_valido(std::string_view s) {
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
  if (!utf8_valido(s)) return "campo com UTF-8 inválido";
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
  const bool utf8 = utf8_valido(s);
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

// Header names of the state and number columns, as `normalizar` leaves them.
constexpr std::string_view nomes_uf[] = {"uf", "estado", "sigla", "siglauf", "siglaestado", "ufie"};
constexpr std::string_view nomes_ie[] = {"ie", "inscricaoestadual", "inscestadual", "inscricao",
                                         "numeroie", "numerodaie", "ieestadual"};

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
  c.fim = fim.size() > 1 ? "\r\n" : "\n";
  c.separador = o.separador ? o.separador : achar_separador(primeiro);

  std::vector<std::string_view> brutos;
  campos(primeiro, c.separador, [&](std::size_t, std::string_view b) { brutos.push_back(b); });
  const std::size_t n = brutos.size();
  std::vector<std::string> nomes;
  std::vector<char> buffer(bytes_campo);
  c.aspas = !primeiro.empty();
  for (std::string_view b : brutos) {
    c.aspas &= !b.empty() && b[0] == '"';
    const std::string_view v = valor(b, buffer.data());
    nomes.push_back(v.data() ? normalizar(v) : "");
  }
  auto achar = [&](auto& lista) {
    for (std::size_t i = 0; i < n; ++i)
      if (std::find(std::begin(lista), std::end(lista), nomes[i]) != std::end(lista)) return i;
    return std::string_view::npos;
  };

  constexpr std::size_t nenhuma = std::string_view::npos;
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
  const std::size_t ru = achar(nomes_uf), ri = achar(nomes_ie);
  if (ru != nenhuma && ri != nenhuma && ru != ri) d.cabecalho = true;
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
    colunas[0] = 0, colunas[1] = 1;
  }
  if (colunas[0] == colunas[1]) {
    d.erro = "--uf e --ie indicam a mesma coluna";
    return d;
  }
  c.coluna_uf = colunas[0], c.coluna_ie = colunas[1];
  c.exatos = nenhuma_dada && n <= 2;
  c.campos = std::max<std::size_t>(n, 2);

  // Unnamed columns: a first record whose number holds no digit and whose
  // state is no state code names them.
  if (!d.cabecalho && std::max(c.coluna_uf, c.coluna_ie) < n) {
    char bu[bytes_campo], bi[bytes_campo];
    const std::string_view uf = valor(brutos[c.coluna_uf], bu), ie = valor(brutos[c.coluna_ie], bi);
    d.cabecalho = uf.data() && ie.data() && !uf.empty() && Indice_Codigo(uf) < 0 && !E_Isento(ie) &&
                  std::none_of(ie.begin(), ie.end(), [](char ch) { return ch >= '0' && ch <= '9'; }) &&
                  !normalizar(uf).empty() && !normalizar(ie).empty();
  }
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
  const Partes p = partir(r, c.separador, c.coluna_uf, c.coluna_ie, sem_aspas);
  char texto_motivo[256];
  std::string_view motivo;
  int v = 2;
  if (aparar(r).empty()) {
    motivo = "linha vazia";
  } else if (p.aberta) {
    motivo = "aspas sem fechamento";
  } else if (c.exatos && p.n != 2) {
    const int k = p.n == 1 ? std::snprintf(texto_motivo, sizeof texto_motivo, "registro sem separador (%s)",
                                           std::string(nome_separador(c.separador)).c_str())
                           : std::snprintf(texto_motivo, sizeof texto_motivo, "registro com %zu campos; esperados 2", p.n);
    motivo = {texto_motivo, static_cast<std::size_t>(k)};
  } else if (p.n <= std::max(c.coluna_uf, c.coluna_ie)) {
    const int k = std::snprintf(texto_motivo, sizeof texto_motivo, "registro sem a coluna %zu",
                                std::max(c.coluna_uf, c.coluna_ie) + 1);
    motivo = {texto_motivo, static_cast<std::size_t>(k)};
  } else {
    char bu[bytes_campo], bi[bytes_campo];
    const std::string_view uf = valor(p.uf, bu), ie = valor(p.ie, bi);
    if (!simples || uf.size() > maximo_campo || ie.size() > maximo_campo || !uf.data() || !ie.data()) {
      motivo = ilegivel(uf, simples);
      if (motivo.empty()) motivo = ilegivel(ie, simples);
    }
    if (!motivo.empty()) {
    } else if (E_Isento(ie)) {
      // Exempt only in a known state; elsewhere the state is what is wrong.
      v = Indice_Codigo(uf) >= 0 ? isento : static_cast<int>(Veredito::invalida);
      if (v != isento && c.explica) motivo = "estado desconhecido";
    } else if (c.explica) {
      const Analise a = Analisar(ie, uf, c.regras);
      v = static_cast<int>(a.veredito);
      motivo = {texto_motivo, Explicar(a, texto_motivo, sizeof texto_motivo)};
    } else {
      v = static_cast<int>(Validar(ie, uf, c.regras));
    }
  }
  contagem.valida += v == static_cast<int>(Veredito::valida);
  contagem.invalida += v == static_cast<int>(Veredito::invalida);
  contagem.erro += v == static_cast<int>(Veredito::erro);
  contagem.isento += v == isento;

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
    constexpr char palavras8[4][9] = {"valida\0\0", "invalida", "erro\0\0\0\0", "isento\0\0"};
    *o++ = c.separador;
    std::memcpy(o, palavras8[v], 8);
    o += palavras[v].size();
  } else {
    o = campo(o, c, palavras[v], true);
  }
  // Reasons hold no quote nor line break; a ';' or ',' perhaps.
  if (c.explica) o = campo(o, c, motivo, !contem(motivo, c.separador));
  if (fim.size() == 1) *o = fim[0];
  else if (!fim.empty()) std::memcpy(o, fim.data(), fim.size());
  saida.avancar(static_cast<std::size_t>(o + fim.size() - inicio));
}

}  // namespace

void Julgar(const Configuracao& c, std::string_view r, std::string_view fim, Saida& saida, Contagem& contagem) {
  julgar(c, r, fim, saida, contagem, false, false, r.size());
}

std::size_t Julgar_Registros(const Configuracao& c, std::string_view registros, Saida& saida, Contagem& contagem) {
  if (contem(registros, '"')) {
    // Quotes: a line end may lie inside a field.
    Varredor v;
    v.separador(c.separador);
    std::size_t feito = 0;
    for (std::size_t n; feito < registros.size() && (n = v.fim(registros.substr(feito))) != std::string_view::npos;
         feito += n) {
      const std::string_view r = registros.substr(feito, n - 1);
      const std::size_t k = r.find_last_not_of('\r') + 1;  // 0 when none
      julgar(c, r.substr(0, k), registros.substr(feito + k, n - k), saida, contagem, false, false, k);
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
