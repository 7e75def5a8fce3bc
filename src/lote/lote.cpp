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
  if (estado_ != Aspas::em_aspas && quebra_ == 0) {
    // Usually no quote before the line end: the record ends there.
    const void* lf = std::memchr(s.data(), '\n', s.size());
    const std::size_t n = lf ? static_cast<std::size_t>(static_cast<const char*>(lf) - s.data()) : s.size();
    if (!std::memchr(s.data(), '"', n)) {
      if (lf) return terminar(n + 1);
      if (n > 0) estado_ = e_separador(s[n - 1]) ? Aspas::inicio : Aspas::sem_aspas;
      lido_ += n;
      return std::string_view::npos;
    }
  }
  for (std::size_t i = 0; i < s.size(); ++i) {
    const char c = s[i];
    if (estado_ == Aspas::em_aspas) {
      // A line end past a record's room does not end one: that record is too long anyway.
      if (c == '\n' && quebra_ == 0 && lido_ + i < maximo_registro) quebra_ = lido_ + i + 1;
      if (quebra_ != 0 && lido_ + i >= maximo_registro) return sem_fechamento();  // not closed within a record's room
    } else if (quebra_ != 0 && estado_ == Aspas::aspa && c != '"' && c != '\r' && c != '\n' && !e_separador(c)) {
      return sem_fechamento();  // text after the closing quote: that quote opened the next record's field
    }
    if (estado_ != Aspas::em_aspas && c == '\n') return terminar(i + 1);
    estado_ = estado_ != Aspas::em_aspas && e_separador(c) ? Aspas::inicio : Apos(estado_, c);
  }
  lido_ += s.size();
  return std::string_view::npos;
}

std::size_t Varredor::sem_fechamento() {
  const std::size_t q = quebra_, lido = lido_;
  *this = Varredor{separador_, q};
  cortado_ = true;
  return q >= lido ? q - lido : antes;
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

namespace {

// What a stream's start looks like when it is no spreadsheet export; empty
// when it may be one. `s` is not UTF-16.
std::string_view parece(std::string_view s) {
  constexpr struct {
    std::string_view assinatura, nome;
  } assinaturas[] = {
      {"%PDF-", "um documento PDF"},
      {"PK\x03\x04", "um arquivo zip (uma pasta de trabalho .xlsx ou .ods?)"},
      {"\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", "uma planilha do Excel 97-2003 (.xls) ou outro documento do Office antigo"},
      {"\x89PNG", "uma imagem PNG"},
      {"\xFF\xD8\xFF", "uma imagem JPEG"},
      {"GIF8", "uma imagem GIF"},
      {"\x1F\x8B", "um arquivo gzip"},
      {"Rar!", "um arquivo RAR"},
      {"7z\xBC\xAF", "um arquivo 7z"},
      {"\x7F" "ELF", "um programa"},
  };
  for (const auto& a : assinaturas)
    if (s.starts_with(a.assinatura)) return a.nome;
  // Control characters that no text holds, NUL above all.
  std::size_t controles = 0, nulos[2] = {};
  for (std::size_t i = 0; i < s.size(); ++i) {
    const auto c = static_cast<unsigned char>(s[i]);
    nulos[i % 2] += c == 0;
    controles += c < 0x20 && c != '\t' && c != '\n' && c != '\r' && c != '\f' && c != '\v' && c != 0x1A && c != 0x1B;
  }
  if (s.size() >= 4 && std::max(nulos[0], nulos[1]) * 3 > s.size() && std::min(nulos[0], nulos[1]) * 50 < s.size())
    return "texto UTF-16 sem a marca de ordem de bytes (diga --codificacao utf-16)";
  if (controles * 20 > s.size()) return "um arquivo binário";
  return {};
}

// The length of `s` without a UTF-8 sequence cut short at its end.
std::size_t sem_sequencia_cortada(std::string_view s) {
  std::size_t i = s.size(), k = 0;
  while (i > 0 && k < 4 && (static_cast<unsigned char>(s[i - 1]) & 0xC0) == 0x80) --i, ++k;
  if (i == 0) return s.size();
  const auto b = static_cast<unsigned char>(s[i - 1]);
  const std::size_t n = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 1;
  return n > k + 1 ? i - 1 : s.size();
}

void utf8(char32_t u, std::string& o) {
  if (u < 0x80) {
    o += static_cast<char>(u);
  } else if (u < 0x800) {
    o += static_cast<char>(0xC0 | u >> 6);
    o += static_cast<char>(0x80 | (u & 0x3F));
  } else if (u < 0x10000) {  // a lone surrogate too, so that it comes back as it was
    o += static_cast<char>(0xE0 | u >> 12);
    o += static_cast<char>(0x80 | (u >> 6 & 0x3F));
    o += static_cast<char>(0x80 | (u & 0x3F));
  } else {
    o += static_cast<char>(0xF0 | u >> 18);
    o += static_cast<char>(0x80 | (u >> 12 & 0x3F));
    o += static_cast<char>(0x80 | (u >> 6 & 0x3F));
    o += static_cast<char>(0x80 | (u & 0x3F));
  }
}

constexpr char32_t trocar(char32_t u, bool retornos) {
  return !retornos ? u : u == '\r' ? '\n' : u == '\n' ? '\r' : u;
}

}  // namespace

// What the reader writes, back into the file's own form: UTF-8 as UTF-16
// (with the input's byte-order mark first), CR and LF swapped back.
class Leitor::Saida_Codificada final : public Saida {
 public:
  Saida_Codificada(Saida& destino, bool utf16, bool grande, bool retornos, std::string_view marca)
      : Saida(0), destino_(destino), utf16_(utf16), grande_(grande), retornos_(retornos), marca_(marca) {}
  void abrir() {
    if (!marca_.empty()) destino_.escrever(marca_);
    marca_ = {};
  }

 protected:
  bool despejar(const char* dados, std::size_t n) override {
    abrir();
    std::string_view s(dados, n);
    if (!parcial_.empty()) {
      parcial_.append(s);
      s = parcial_;
    }
    o_.clear();
    std::size_t i = 0;
    if (!utf16_) {
      for (; i < s.size(); ++i) o_ += static_cast<char>(trocar(static_cast<unsigned char>(s[i]), retornos_));
    } else {
      while (i < s.size()) {
        const auto b = static_cast<unsigned char>(s[i]);
        const std::size_t k = b < 0xC0 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
        if (i + k > s.size()) break;
        char32_t u = k == 1 ? b : b & (0x7F >> k);
        for (std::size_t j = 1; j < k; ++j) u = u << 6 | (static_cast<unsigned char>(s[i + j]) & 0x3F);
        u = trocar(u, retornos_);
        if (u >= 0x10000) {
          unidade(static_cast<char16_t>(0xD800 + ((u - 0x10000) >> 10)));
          unidade(static_cast<char16_t>(0xDC00 + ((u - 0x10000) & 0x3FF)));
        } else {
          unidade(static_cast<char16_t>(u));
        }
        i += k;
      }
    }
    const std::string resto(s.substr(i));
    parcial_ = resto;
    destino_.escrever(o_);
    return !destino_.falhou();
  }

 private:
  void unidade(char16_t u) {
    const char a = static_cast<char>(u & 0xFF), b = static_cast<char>(u >> 8);
    o_ += grande_ ? b : a;
    o_ += grande_ ? a : b;
  }
  Saida& destino_;
  bool utf16_, grande_, retornos_;
  std::string_view marca_;
  std::string parcial_, o_;
};

Leitor::Leitor(Saida& saida, Opcoes opcoes) : destino_(saida), saida_(&saida), opcoes_(std::move(opcoes)) {
  varredor_.separador(opcoes_.separador);
}

Leitor::~Leitor() = default;

bool Leitor::alimentar(std::string_view bloco) {
  if (!preparado_) {
    amostra_.append(bloco);
    return amostra_.size() < amostra || preparar(false);
  }
  return transcrever(bloco);
}

bool Leitor::decidir_agora() {
  if (!preparado_ && !amostra_.empty()) return preparar(false);
  return erro_de_uso_.empty() && !destino_.falhou();
}

bool Leitor::preparar(bool final) {
  preparado_ = true;
  std::string a = std::move(amostra_);
  amostra_ = std::string();
  std::string_view inicio = std::string_view(a).substr(0, amostra);
  Codificacao cod = opcoes_.codificacao;
  if (cod == Codificacao::automatica && inicio.starts_with("\xFF\xFE")) cod = Codificacao::utf16le;
  if (cod == Codificacao::automatica && inicio.starts_with("\xFE\xFF")) cod = Codificacao::utf16be;
  std::string_view marca;
  if (cod == Codificacao::utf16le || cod == Codificacao::utf16be) {
    utf16_ = true;
    grande_ = cod == Codificacao::utf16be;
    marca = grande_ ? "\xFE\xFF" : "\xFF\xFE";
    if (inicio.starts_with(marca)) {
      a.erase(0, 2);
      inicio = std::string_view(a).substr(0, amostra);
    } else {
      marca = {};
    }
    cod = Codificacao::utf8;
  } else {
    if (const std::string_view p = parece(inicio); !p.empty()) {
      erro_de_uso_ = "o arquivo não é uma planilha em CSV ou TSV: parece ser " + std::string(p);
      return false;
    }
    if (cod == Codificacao::automatica)
      cod = Utf8_Valido(inicio.substr(0, final ? inicio.size() : sem_sequencia_cortada(inicio))) ? Codificacao::utf8
                                                                                                 : Codificacao::cp1252;
  }
  opcoes_.codificacao = cod;
  // A console shows the records in their encoding, which the output keeps.
  plataforma::Texto_Da_Saida(utf16_ ? (grande_ ? plataforma::Texto::utf16be : plataforma::Texto::utf16le)
                             : cod == Codificacao::cp1252 ? plataforma::Texto::cp1252 : plataforma::Texto::utf8);
  // Line ends of CR alone (old Macs): a CR before more text, and no LF.
  bool cr = false, lf = false;
  const std::size_t passo = utf16_ ? 2 : 1, baixo = utf16_ && grande_ ? 1 : 0;
  for (std::size_t i = 0; i + passo <= inicio.size() && !lf; i += passo) {
    const bool zero = !utf16_ || inicio[i + 1 - baixo] == 0;
    lf |= zero && inicio[i + baixo] == '\n';
    cr |= zero && inicio[i + baixo] == '\r' && i + passo < inicio.size();
  }
  retornos_ = cr && !lf;
  if (utf16_ || retornos_) {
    codificada_ = std::make_unique<Saida_Codificada>(destino_, utf16_, grande_, retornos_, marca);
    saida_ = codificada_.get();
  }
  return transcrever(a, final);
}

bool Leitor::transcrever(std::string_view bloco, bool final) {
  if (utf16_) {
    std::string_view s = bloco;
    if (!sobra_.empty()) {
      sobra_.append(bloco);
      s = sobra_;
    }
    transcrito_.clear();
    std::size_t i = 0;
    auto unidade = [&](std::size_t k) {
      const auto a = static_cast<unsigned char>(s[k]), b = static_cast<unsigned char>(s[k + 1]);
      return static_cast<char32_t>(grande_ ? a << 8 | b : b << 8 | a);
    };
    while (i + 2 <= s.size()) {
      char32_t u = unidade(i);
      std::size_t k = 2;
      if (u >= 0xD800 && u < 0xDC00) {
        if (i + 4 > s.size() && !final) break;  // its pair may come in the next piece
        if (i + 4 <= s.size()) {
          const char32_t v = unidade(i + 2);
          if (v >= 0xDC00 && v < 0xE000) u = 0x10000 + ((u - 0xD800) << 10) + (v - 0xDC00), k = 4;
        }
      }
      utf8(trocar(u, retornos_), transcrito_);
      i += k;
    }
    const std::string resto(s.substr(i));
    sobra_ = resto;
    entrar(transcrito_);
  } else if (retornos_) {
    transcrito_.assign(bloco);
    for (char& c : transcrito_) c = static_cast<char>(trocar(static_cast<unsigned char>(c), true));
    entrar(transcrito_);
  } else {
    entrar(bloco);
  }
  if (codificada_) codificada_->esvaziar();
  return erro_de_uso_.empty() && !destino_.falhou();
}

void Leitor::entrar(std::string_view bloco) {
  if (inicio_) {
    // A byte-order mark, perhaps split between pieces, is not part of the first record.
    while (bom_ < bom.size() && !bloco.empty() && bloco[0] == bom[bom_]) {
      ++bom_;
      bloco.remove_prefix(1);
    }
    if (bloco.empty() && bom_ < bom.size()) return;
    inicio_ = false;
    if (bom_ < bom.size()) {
      consumir(bom.substr(0, bom_));
      bom_ = 0;
    }
  }
  consumir(bloco);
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
  if (bom_ == bom.size()) saida_->escrever(bom);  // the output opens as the input did
  for (std::string_view v = vazios_; !v.empty();) {
    const std::size_t n = v.find('\n') + 1;  // each ends in LF
    Julgar(configuracao_, {}, v.substr(0, n), *saida_, contagem_);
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
    if (cabecalho) return Cabecalho(configuracao_, c, fim, *saida_);
  }
  Julgar(configuracao_, c, fim, *saida_, contagem_);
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
  for (; crs_ > 0; --crs_) saida_->escrever("\r");  // CRs inside the record
  saida_->escrever(parte.substr(0, k + 1));
  crs_ = parte.size() - k - 1;
}

void Leitor::fechar_transbordo(std::string_view fim) {
  ++contagem_.erro;
  Sufixo_Erro(configuracao_, motivo_longo, *saida_);
  if (fim.empty()) {  // the line end as read
    for (; crs_ > 0; --crs_) saida_->escrever("\r");
    saida_->escrever("\n");
  } else {  // at the end of the input, CRs dropped
    saida_->escrever(fim);
  }
  crs_ = 0;
  transbordando_ = false;
}

void Leitor::consumir(std::string_view bloco) {
  while (!bloco.empty() && erro_de_uso_.empty()) {
    if (decidido_ && pendente_.empty() && !transbordando_) {
      // At a record's start: the whole records of the piece in one run.
      bloco.remove_prefix(Julgar_Registros(configuracao_, bloco, *saida_, contagem_));
      if (bloco.empty()) return;
    }
    const std::size_t n = varredor_.fim(bloco);
    if (n == Varredor::antes) {
      bloco = retomar(bloco);
      continue;
    }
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

std::string_view Leitor::retomar(std::string_view depois) {
  // A stray quote: the record kept ends at its first line end; what follows
  // it is read again from a record's start.
  const std::size_t k = varredor_.comprimento();
  std::string resto(pendente_, k);
  resto.append(depois);  // before `retomada_`, which `depois` may lie in, changes
  pendente_.resize(k);
  registro(pendente_);
  pendente_.clear();
  retomada_ = std::move(resto);
  return retomada_;
}

void Leitor::terminar() {
  if (!preparado_ && !preparar(true)) return;
  if (!sobra_.empty()) {
    transcrever({}, true);  // a lone surrogate
    if (!erro_de_uso_.empty()) return;
  }
  if (inicio_ && bom_ > 0 && bom_ < bom.size()) {
    inicio_ = false;
    const std::size_t k = bom_;
    bom_ = 0;
    consumir(bom.substr(0, k));
  }
  while (!transbordando_ && erro_de_uso_.empty() && varredor_.aberto()) {
    const std::string resto(retomar({}));
    consumir(resto);
  }
  if (!erro_de_uso_.empty()) return;
  if (transbordando_) {
    fechar_transbordo(configuracao_.fim);
  } else if (!pendente_.empty()) {
    const std::string_view c = conteudo(pendente_);
    bool cabecalho = false;
    if (decidido_ || decidir(c, "", cabecalho)) {
      if (cabecalho) {
        Cabecalho(configuracao_, c, configuracao_.fim, *saida_);
      } else {
        Julgar(configuracao_, c, configuracao_.fim, *saida_, contagem_);
      }
    }
    pendente_.clear();
  } else if (!decidido_ && !vazios_.empty()) {
    bool cabecalho;  // a file of blank lines: judged as a two-column file's
    decidir({}, {}, cabecalho);
  } else if (!decidido_ && bom_ == bom.size()) {
    saida_->escrever(bom);  // a file of a mark alone
  }
  if (!erro_de_uso_.empty()) return;  // the last record could not be judged: nothing written
  saida_->esvaziar();
  if (codificada_) {
    codificada_->abrir();
    destino_.escrever(sobra_);  // half a UTF-16 unit at the very end, as it came
    sobra_.clear();
  }
  destino_.esvaziar();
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
    // The input pauses: what came decides, so that typed lines are answered.
    if (!pronto && !leitor.decidir_agora()) return leitor.erro_de_uso().empty() ? Fim::escrita : Fim::uso;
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
