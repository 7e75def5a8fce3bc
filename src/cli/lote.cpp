#include "lote.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "CKIE.h"

namespace ckie::lote {

// ---- Output ----------------------------------------------------------------

// Room for the longest line and its reason, whatever was asked.
Saida::Saida(std::size_t capacidade)
    : capacidade_(std::max(capacidade, std::size_t{1} << 16)) {
  buffer_.reset(new char[capacidade_]);
}

void Saida::escrever(std::string_view s) {
  while (!s.empty()) {
    const std::size_t n = std::min(s.size(), capacidade_ - usados_);
    std::memcpy(buffer_.get() + usados_, s.data(), n);
    usados_ += n;
    s.remove_prefix(n);
    if (!s.empty()) esvaziar();
  }
}

bool Saida::esvaziar() {
  if (usados_ > 0 && ok_) ok_ = despejar(buffer_.get(), usados_);
  usados_ = 0;
  return ok_;
}

bool Saida_Arquivo::despejar(const char* dados, std::size_t n) {
  while (n > 0) {
    const ssize_t w = ::write(fd_, dados, n);
    if (w < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    dados += w;
    n -= static_cast<std::size_t>(w);
  }
  return true;
}

// ---- Lines -----------------------------------------------------------------

namespace {

// Longer than this, a line must hold a field of over 1,000 characters
// (at most four bytes each) and is not kept.
constexpr std::size_t maximo_linha = 2 * 4 * maximo_campo + 192;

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

// Neither NUL nor a byte of a multi-byte character: the lines of such a
// piece need no check of their own.
bool limpo(std::string_view s) {
  std::uint64_t alto = 0;
  std::size_t i = 0;
  for (; i + 8 <= s.size(); i += 8) {
    std::uint64_t w;
    std::memcpy(&w, s.data() + i, 8);
    alto |= w;
  }
  for (; i < s.size(); ++i) alto |= static_cast<unsigned char>(s[i]);
  return (alto & 0x8080808080808080) == 0 && !std::memchr(s.data(), '\0', s.size());
}

// What follows the two fields, padded for a whole-word copy.
struct Sufixo {
  char texto[16];
  std::size_t n;
};
constexpr Sufixo sufixos[2][4] = {
    {{"\tvalida\n", 8}, {"\tinvalida\n", 10}, {"\terro\n", 6}, {"\tisento\n", 8}},
    {{"\tvalida\t", 8}, {"\tinvalida\t", 10}, {"\terro\t", 6}, {"\tisento\t", 8}},  // a reason follows
};
constexpr int isento = 3;  // the verdict beside the engine's three

// The word written on invoices by those exempt from registration.
bool e_isento(std::string_view numero) {
  numero = Aparar(numero);
  constexpr std::string_view palavra = "ISENTO";
  if (numero.size() != palavra.size()) return false;
  for (std::size_t i = 0; i < palavra.size(); ++i)
    if ((numero[i] & ~0x20) != palavra[i]) return false;
  return true;
}
constexpr std::size_t palavra_inteira = 32;  // lines this short are copied as one word

}  // namespace

Leitor::Leitor(Saida& saida, bool explica, Regras regras) : saida_(saida), explica_(explica), regras_(regras) {
  pendente_.reserve(maximo_linha + 1);
}

void Leitor::erro(std::string_view motivo) {
  ++contagem_.erro;
  saida_.escrever("\t\terro");
  if (explica_) {
    saida_.escrever("\t");
    saida_.escrever(motivo);
  }
  saida_.escrever("\n");
}

void Leitor::linha(std::string_view l, bool verificada, std::size_t legiveis) {
  if (!l.empty() && l.back() == '\r') l.remove_suffix(1);
  if (l.size() > maximo_linha) return erro("campo com mais de 1000 caracteres");
  if (l.empty()) return erro("linha vazia");
  if (!verificada) {
    if (std::memchr(l.data(), '\0', l.size())) return erro("linha com byte NUL");
    if (!utf8_valido(l)) return erro("linha com UTF-8 inválido");
  }

  // Usually a tab after a two-letter code.
  std::size_t sep = l.size() > 2 && l[2] == '\t' ? 2 : l.find('\t');
  const bool tab = sep != std::string_view::npos;
  if (!tab) sep = l.find_first_of(";,");
  if (sep == std::string_view::npos) return erro("linha sem separador (tabulação, ; ou ,)");
  const std::string_view uf(l.data(), sep), numero(l.data() + sep + 1, l.size() - sep - 1);
  if (tab && std::memchr(numero.data(), '\t', numero.size())) return erro("linha com mais de dois campos");
  if (l.size() > maximo_campo && (caracteres(uf) > maximo_campo || caracteres(numero) > maximo_campo))
    return erro("campo com mais de 1000 caracteres");

  int v;
  char motivo[256];
  std::size_t n_motivo = 0;
  if (e_isento(numero)) {
    v = isento;
  } else if (explica_) {
    const Analise a = Analisar(numero, uf, regras_);
    v = static_cast<int>(a.veredito);
    n_motivo = Explicar(a, motivo, sizeof motivo);
  } else {
    v = static_cast<int>(Validar(numero, uf, regras_));
  }
  contagem_.valida += v == static_cast<int>(Veredito::valida);
  contagem_.invalida += v == static_cast<int>(Veredito::invalida);
  contagem_.erro += v == static_cast<int>(Veredito::erro);
  contagem_.isento += v == isento;

  // The line as read, its separator made a tab, then the verdict.
  char* o = saida_.reservar(std::max(l.size(), palavra_inteira) + sizeof(Sufixo::texto) + n_motivo + 1);
  std::memcpy(o, l.data(), legiveis >= palavra_inteira && l.size() <= palavra_inteira ? palavra_inteira : l.size());
  o[sep] = '\t';
  char* q = o + l.size();
  const Sufixo& sufixo = sufixos[explica_][v];
  std::memcpy(q, sufixo.texto, sizeof sufixo.texto);
  q += sufixo.n;
  if (explica_) {
    std::memcpy(q, motivo, n_motivo);
    q += n_motivo;
    *q++ = '\n';
  }
  saida_.avancar(static_cast<std::size_t>(q - o));
}

void Leitor::alimentar(std::string_view bloco) {
  const bool verificado = limpo(bloco);
  const char* const fim_bloco = bloco.data() + bloco.size();
  while (!bloco.empty()) {
    const char* fim = static_cast<const char*>(std::memchr(bloco.data(), '\n', bloco.size()));
    const std::size_t n = fim ? static_cast<std::size_t>(fim - bloco.data()) : bloco.size();
    const std::string_view parte = bloco.substr(0, n);
    if (!fim) {
      // The rest of the piece begins a line; keep it for the next piece.
      if (!descartando_ && pendente_.size() + n <= maximo_linha + 1) {
        pendente_.append(parte);
      } else {
        descartando_ = true;
        pendente_.clear();
      }
      return;
    }
    if (descartando_) {
      descartando_ = false;
      erro("campo com mais de 1000 caracteres");
    } else if (!pendente_.empty()) {
      if (pendente_.size() + n <= maximo_linha + 1) {
        pendente_.append(parte);
        linha(pendente_, false, pendente_.size());
      } else {
        erro("campo com mais de 1000 caracteres");
      }
      pendente_.clear();
    } else {
      linha(parte, verificado, static_cast<std::size_t>(fim_bloco - parte.data()));
    }
    bloco.remove_prefix(n + 1);
  }
}

void Leitor::terminar() {
  if (descartando_) {
    descartando_ = false;
    erro("campo com mais de 1000 caracteres");
  } else if (!pendente_.empty()) {
    linha(pendente_, false, pendente_.size());
    pendente_.clear();
  }
  saida_.esvaziar();
}

bool Ler(int fd, Leitor& leitor) {
  constexpr std::size_t tamanho = std::size_t{1} << 20;
  const std::unique_ptr<char[]> buffer(new char[tamanho]);
  for (;;) {
    const ssize_t r = ::read(fd, buffer.get(), tamanho);
    if (r < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (r == 0) break;
    leitor.alimentar({buffer.get(), static_cast<std::size_t>(r)});
  }
  leitor.terminar();
  return true;
}

}  // namespace ckie::lote
