// The stream: output buffers, record boundaries, and the reading loop.
#include "lote.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>

namespace ckie::lote {

// ---- Output ----------------------------------------------------------------

Saida::Saida(std::size_t capacidade) : capacidade_(std::max(capacidade, minimo)) {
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

int Escrever_Tudo(int fd, std::string_view s) {
  while (!s.empty()) {
    const std::ptrdiff_t w = plataforma::Escrever(fd, s.data(), s.size());
    if (w >= 0) s.remove_prefix(static_cast<std::size_t>(w));
    else if (errno != EINTR) return errno;
  }
  return 0;
}

bool Saida_Arquivo::despejar(const char* dados, std::size_t n) {
  // Interrupted part-way, a write goes on: the buffer ends at a record's end.
  erro_ = Escrever_Tudo(fd_, {dados, n});
  return erro_ == 0;
}

// ---- Record boundaries -----------------------------------------------------

std::size_t Varredor::fim(std::string_view s) {
  if (estado_ != Aspas::em_aspas) {
    // Usually no quote before the line end: the record ends there.
    const void* lf = std::memchr(s.data(), '\n', s.size());
    const std::size_t n = lf ? static_cast<std::size_t>(static_cast<const char*>(lf) - s.data()) : s.size();
    if (!std::memchr(s.data(), '"', n)) {
      if (lf) {
        estado_ = Aspas::inicio;
        return n + 1;
      }
      if (n > 0) estado_ = e_separador(s[n - 1]) ? Aspas::inicio : Aspas::sem_aspas;
      return std::string_view::npos;
    }
  }
  for (std::size_t i = 0; i < s.size(); ++i) {
    const char c = s[i];
    if (estado_ != Aspas::em_aspas && c == '\n') {
      estado_ = Aspas::inicio;
      return i + 1;
    }
    estado_ = estado_ != Aspas::em_aspas && e_separador(c) ? Aspas::inicio : Apos(estado_, c);
  }
  return std::string_view::npos;
}

// ---- The stream ------------------------------------------------------------

namespace {

constexpr std::string_view bom = "\xEF\xBB\xBF";
constexpr std::string_view motivo_longo = "registro com mais de 65536 bytes";

// `r` without the LF and the run of CRs before it.
std::string_view conteudo(std::string_view r) {
  if (!r.empty() && r.back() == '\n') r.remove_suffix(1);
  while (!r.empty() && r.back() == '\r') r.remove_suffix(1);
  return r;
}

}  // namespace

Leitor::Leitor(Saida& saida, Opcoes opcoes) : saida_(saida), opcoes_(std::move(opcoes)) {
  varredor_.separador(opcoes_.separador);
}

bool Leitor::alimentar(std::string_view bloco) {
  if (inicio_) {
    // A byte-order mark, perhaps split between pieces, is not part of the first record.
    while (bom_ < bom.size() && !bloco.empty() && bloco[0] == bom[bom_]) {
      ++bom_;
      bloco.remove_prefix(1);
    }
    if (bloco.empty() && bom_ < bom.size()) return true;
    inicio_ = false;
    if (bom_ < bom.size()) {
      consumir(bom.substr(0, bom_));
      bom_ = 0;
    }
  }
  consumir(bloco);
  return erro_de_uso_.empty() && !saida_.falhou();
}

bool Leitor::decidir(std::string_view primeiro, std::string_view fim, bool& cabecalho) {
  Decisao d = Decidir(primeiro, fim, opcoes_);
  cabecalho = d.cabecalho;
  if (!d.erro.empty()) {
    erro_de_uso_ = std::move(d.erro);
    return false;
  }
  configuracao_ = d.configuracao;
  decidido_ = true;
  varredor_.separador(configuracao_.separador);
  if (bom_ == bom.size()) saida_.escrever(bom);  // the output opens as the input did
  for (std::string_view v = vazios_; !v.empty();) {
    const std::size_t n = v.find('\n') + 1;  // each ends in LF
    Julgar(configuracao_, {}, v.substr(0, n), saida_, contagem_);
    v.remove_prefix(n);
  }
  vazios_.clear();
  return true;
}

void Leitor::registro(std::string_view r) {
  const std::string_view c = conteudo(r);
  const std::string_view fim = r.substr(c.size());
  if (!decidido_) {
    // A blank line tells neither separator nor columns: blank lines ahead of
    // the first record wait for it to decide (a few, not a file of them).
    if (c.empty() && vazios_.size() + fim.size() <= maximo_registro) {
      vazios_.append(fim);
      return;
    }
    bool cabecalho;
    if (!decidir(c, fim, cabecalho)) return;
    if (cabecalho) return Cabecalho(configuracao_, c, fim, saida_);
  }
  Julgar(configuracao_, c, fim, saida_, contagem_);
}

void Leitor::transbordar(std::string_view parte) {
  if (!transbordando_) {
    // The first record too long to keep decides from what was kept.
    if (!decidido_) {
      std::string inicio = pendente_;
      inicio.append(parte.substr(0, maximo_registro - std::min(maximo_registro, inicio.size())));
      bool cabecalho;  // not one: it cannot be read
      if (!decidir(inicio, "", cabecalho)) return;
    }
    transbordando_ = true;
    const std::string antes = std::move(pendente_);
    pendente_.clear();
    transbordar(antes);
  }
  const std::size_t k = parte.find_last_not_of('\r');
  if (k == std::string_view::npos) {
    crs_ += parte.size();
    return;
  }
  for (; crs_ > 0; --crs_) saida_.escrever("\r");  // CRs inside the record
  saida_.escrever(parte.substr(0, k + 1));
  crs_ = parte.size() - k - 1;
}

void Leitor::fechar_transbordo(std::string_view fim) {
  ++contagem_.erro;
  Sufixo_Erro(configuracao_, motivo_longo, saida_);
  if (fim.empty()) {  // the line end as read
    for (; crs_ > 0; --crs_) saida_.escrever("\r");
    saida_.escrever("\n");
  } else {  // at the end of the input, CRs dropped
    saida_.escrever(fim);
  }
  crs_ = 0;
  transbordando_ = false;
}

void Leitor::consumir(std::string_view bloco) {
  while (!bloco.empty() && erro_de_uso_.empty()) {
    if (decidido_ && pendente_.empty() && !transbordando_) {
      // At a record's start: the whole records of the piece in one run.
      bloco.remove_prefix(Julgar_Registros(configuracao_, bloco, saida_, contagem_));
      if (bloco.empty()) return;
    }
    const std::size_t n = varredor_.fim(bloco);
    if (n == std::string_view::npos) {
      if (transbordando_ || pendente_.size() + bloco.size() > maximo_registro) {
        transbordar(bloco);
      } else {
        pendente_.append(bloco);
      }
      return;
    }
    const std::string_view parte = bloco.substr(0, n);
    if (transbordando_ || pendente_.size() + n > maximo_registro) {
      // A first record too long decides from its start, however it came in.
      transbordar(parte.substr(0, n - 1));
      if (erro_de_uso_.empty()) fechar_transbordo({});
    } else if (pendente_.empty()) {
      registro(parte);
    } else {
      pendente_.append(parte);
      registro(pendente_);
      pendente_.clear();
    }
    bloco.remove_prefix(n);
  }
}

void Leitor::terminar() {
  if (inicio_ && bom_ > 0 && bom_ < bom.size()) {
    inicio_ = false;
    const std::size_t k = bom_;
    bom_ = 0;
    consumir(bom.substr(0, k));
  }
  if (!erro_de_uso_.empty()) return;
  if (transbordando_) {
    fechar_transbordo(configuracao_.fim);
  } else if (!pendente_.empty()) {
    const std::string_view c = conteudo(pendente_);
    bool cabecalho = false;
    if (decidido_ || decidir(c, "", cabecalho)) {
      if (cabecalho) {
        Cabecalho(configuracao_, c, configuracao_.fim, saida_);
      } else {
        Julgar(configuracao_, c, configuracao_.fim, saida_, contagem_);
      }
    }
    pendente_.clear();
  } else if (!decidido_ && !vazios_.empty()) {
    bool cabecalho;  // a file of blank lines: judged as a two-column file's
    decidir({}, {}, cabecalho);
  } else if (!decidido_ && bom_ == bom.size()) {
    saida_.escrever(bom);  // a file of a mark alone
  }
  saida_.esvaziar();
}

// ---- Reading ---------------------------------------------------------------

Fim Ler(int fd, Leitor& leitor, Saida& saida, bool imediato, const volatile std::sig_atomic_t* sinal,
        const plataforma::Sinais* sinais) {
  constexpr std::size_t tamanho = std::size_t{1} << 20;
  // At a cache line's start: a read into memory that is not copies several times slower.
  constexpr std::size_t linha = 64;
  const std::unique_ptr<char[]> memoria(new char[tamanho + linha]);
  char* const buffer = memoria.get() + (linha - reinterpret_cast<std::uintptr_t>(memoria.get()) % linha);
  for (;;) {
    if (sinal && *sinal) return Fim::sinal;
    const bool pronto = plataforma::Pronto(fd);
    if (saida.usados() > 0 && (imediato || !pronto) && !saida.esvaziar()) return Fim::escrita;
    if (!pronto) {
      plataforma::Esperar(fd, sinal, sinais);
      continue;
    }
    const std::ptrdiff_t r = plataforma::Ler(fd, buffer, tamanho);
    if (r < 0) {
      if (errno == EINTR || errno == EAGAIN) continue;
      return Fim::leitura;
    }
    if (r == 0) break;
    if (!leitor.alimentar({buffer, static_cast<std::size_t>(r)}))
      return leitor.erro_de_uso().empty() ? Fim::escrita : Fim::uso;
  }
  leitor.terminar();
  if (!leitor.erro_de_uso().empty()) return Fim::uso;
  return saida.falhou() ? Fim::escrita : Fim::lido;
}

}  // namespace ckie::lote
