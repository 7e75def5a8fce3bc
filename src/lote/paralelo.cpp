// The batch on several threads. The reader (the calling thread) reads into
// a ring of blocks and cuts each at its last record boundary, the rest
// carried into the next block; workers judge the blocks' whole records; one
// writer writes the blocks in the order they were read and frees them. The
// ring bounds what is in flight, so memory does not grow with the input.
#include "paralelo.h"

#include <cerrno>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "plataforma.h"

namespace ckie::lote {

namespace {

// Appends to a string chosen before each use: the reader's own output.
class Saida_Acrescenta final : public Saida {
 public:
  Saida_Acrescenta() : Saida(0) {}
  void destino(std::string* d) { destino_ = d; }

 protected:
  bool despejar(const char* dados, std::size_t n) override {
    destino_->append(dados, n);
    return true;
  }

 private:
  std::string* destino_ = nullptr;
};

// Offset just past the last record that ends in `s`, which begins at a
// record's start; 0 when none does. The boundaries `Julgar_Registros` finds.
std::size_t ultimo_fim(std::string_view s, char separador) {
  if (!std::memchr(s.data(), '"', s.size())) {
    const char* lf = plataforma::Ultimo(s.data(), '\n', s.size());
    return lf ? static_cast<std::size_t>(lf - s.data()) + 1 : 0;
  }
  Varredor v;
  v.separador(separador);
  std::size_t feito = 0;
  for (std::size_t n; feito < s.size() && (n = v.fim(s.substr(feito))) < Varredor::antes;) feito += n;
  return feito;
}

// A piece of a worker's output, from a pool allocated once and reused, so
// that memory neither grows nor scatters whatever the records give.
struct Pedaco {
  static constexpr std::size_t tamanho = std::size_t{1} << 16;
  std::unique_ptr<char[]> dados;
  std::size_t usados = 0;
};

struct Bloco {
  std::size_t numero = 0;  // in the input's order
  std::unique_ptr<char[]> memoria;
  char* entrada = nullptr;  // in `memoria`, at a cache line
  std::string_view registros;    // whole records for a worker; empty: nothing to judge
  std::string_view lidos;        // the records and what was read after them, which their ends were found in
  std::string sequencial;        // what the reader judged itself, written first
  std::vector<Pedaco> pedacos;   // then what the worker judged
  Contagem contagem;
  bool pronto = false;           // judged: written at its turn
};

// The ring of blocks and the threads around it. The workers' output waits
// for its turn in at most `maximo_pedacos` pieces; the block whose turn it
// is gets pieces beyond them, so the run always goes on.
class Corrida {
 public:
  static constexpr std::size_t maximo_pedacos = (std::size_t{12} << 20) / Pedaco::tamanho;

  // A read into memory not at a cache line's start copies several times slower.
  static constexpr std::size_t linha = 64;

  Corrida(int saida, std::size_t blocos, std::size_t capacidade) : saida_(saida), blocos_(blocos) {
    for (Bloco& b : blocos_) {
      b.memoria.reset(new char[capacidade + 2 * linha]);
      b.entrada = b.memoria.get() + (linha - reinterpret_cast<std::uintptr_t>(b.memoria.get()) % linha);
    }
  }

  Corrida(const Corrida&) = delete;
  Corrida& operator=(const Corrida&) = delete;
  // Sounds once a write has failed: wakes the reader waiting for input.
  const plataforma::Alarme& alarme() const { return alarme_; }

  // The reader's side: the next free block (waits for one), then hands it in.
  Bloco& proximo() {
    std::unique_lock l(m_);
    livre_.wait(l, [&] { return lidos_ - escritos_ < blocos_.size(); });
    return blocos_[lidos_ % blocos_.size()];
  }
  void entregar(Bloco& b) {
    bool vez;
    {
      const std::lock_guard l(m_);
      b.numero = lidos_++;
      b.pronto = b.registros.empty();
      if (!b.pronto) fila_.push_back(&b);
      vez = b.pronto && b.numero == escritos_;
    }
    if (!b.registros.empty()) trabalho_.notify_one();
    if (vez) pronto_.notify_one();  // the writer waits for no other block
  }
  // Before the first block with records; fixed from then on.
  void fixar(const Configuracao& c) { configuracao_ = c; }
  void encerrar() {
    const std::lock_guard l(m_);
    fim_ = true;
    trabalho_.notify_all();
    pronto_.notify_all();
    espaco_.notify_all();
  }
  bool falhou() const {
    const std::lock_guard l(m_);
    return erro_ != 0;
  }
  int erro() const { return erro_; }                     // after the threads end
  const Contagem& contagem() const { return contagem_; }  // after the threads end

  void trabalhar() {
    // A worker's output, into its block's pieces.
    class Saida_Bloco final : public Saida {
     public:
      explicit Saida_Bloco(Corrida& c) : Saida(0), corrida_(c) {}
      Bloco* bloco = nullptr;

     protected:
      bool despejar(const char* dados, std::size_t n) override {
        while (n > 0) {
          if (bloco->pedacos.empty() || bloco->pedacos.back().usados == Pedaco::tamanho)
            bloco->pedacos.push_back(corrida_.pedaco(*bloco));
          Pedaco& p = bloco->pedacos.back();
          const std::size_t k = std::min(n, Pedaco::tamanho - p.usados);
          std::memcpy(p.dados.get() + p.usados, dados, k);
          p.usados += k;
          dados += k;
          n -= k;
        }
        return true;
      }

     private:
      Corrida& corrida_;
    } saida(*this);
    for (;;) {
      Bloco* b;
      bool falhou;
      {
        std::unique_lock l(m_);
        trabalho_.wait(l, [&] { return !fila_.empty() || fim_; });
        if (fila_.empty()) return;
        b = fila_.front();
        fila_.pop_front();
        falhou = erro_ != 0;
      }
      if (!falhou) {  // after a failed write, nothing more is judged
        saida.bloco = b;
        Julgar_Registros(configuracao_, b->lidos, saida, b->contagem, b->registros.size());
        saida.esvaziar();
      }
      bool vez;
      {
        const std::lock_guard l(m_);
        b->pronto = true;
        vez = b->numero == escritos_;
      }
      if (vez) pronto_.notify_one();
    }
  }

  void escrever() {
    for (;;) {
      Bloco* b;
      {
        std::unique_lock l(m_);
        pronto_.wait(l, [&] { return (escritos_ < lidos_ && blocos_[escritos_ % blocos_.size()].pronto) || (fim_ && escritos_ == lidos_); });
        if (escritos_ == lidos_) return;
        b = &blocos_[escritos_ % blocos_.size()];
      }
      int erro = escrever_tudo(b->sequencial);
      for (const Pedaco& p : b->pedacos)
        if (erro == 0) erro = escrever_tudo({p.dados.get(), p.usados});
      const std::lock_guard l(m_);
      if (erro != 0 && erro_ == 0) {
        erro_ = erro;
        alarme_.soar();
      }
      if (erro_ == 0) contagem_ += b->contagem;
      for (Pedaco& p : b->pedacos) livres_.push_back(std::move(p.dados));
      em_uso_ -= b->pedacos.size();
      b->pedacos.clear();
      b->sequencial.clear();
      b->contagem = {};
      b->pronto = false;
      ++escritos_;
      livre_.notify_one();
      espaco_.notify_all();
    }
  }

 private:
  // A free piece for `b`'s output: waits while all are taken, unless it is
  // `b`'s turn to be written (or nothing more will be).
  Pedaco pedaco(const Bloco& b) {
    std::unique_lock l(m_);
    espaco_.wait(l, [&] { return em_uso_ < maximo_pedacos || b.numero == escritos_ || erro_ != 0; });
    ++em_uso_;
    Pedaco p;
    if (livres_.empty()) {
      l.unlock();
      p.dados.reset(new char[Pedaco::tamanho]);
    } else {
      p.dados = std::move(livres_.back());
      livres_.pop_back();
    }
    return p;
  }
  // 0, or the errno of the write that failed; once one has, writes nothing.
  int escrever_tudo(std::string_view s) const { return erro_ == 0 ? Escrever_Tudo(saida_, s) : 0; }

  const int saida_;
  plataforma::Alarme alarme_;
  mutable std::mutex m_;
  std::condition_variable livre_, trabalho_, pronto_, espaco_;
  std::vector<Bloco> blocos_;
  std::size_t lidos_ = 0, escritos_ = 0;  // blocks handed in, written
  std::deque<Bloco*> fila_;               // blocks waiting for a worker
  std::vector<std::unique_ptr<char[]>> livres_;  // pieces free for any block
  std::size_t em_uso_ = 0;                // pieces holding output
  bool fim_ = false;
  int erro_ = 0;                          // a write failed
  Configuracao configuracao_;
  Contagem contagem_;
};

enum class Leitura { mais, fim, sinal, erro };

// Reads into `buffer` from `n` on, until it is full or, once some bytes
// came, the input has no more for now (what came is judged before waiting);
// or until `alarme` has sounded. A regular file never makes a read wait.
Leitura encher(int fd, bool regular, char* buffer, std::size_t& n, std::size_t capacidade,
               const volatile std::sig_atomic_t* sinal, const plataforma::Sinais* sinais, const plataforma::Alarme& alarme) {
  const std::size_t inicio = n;
  while (n < capacidade) {
    if (sinal && *sinal) return Leitura::sinal;
    if (!regular && !plataforma::Pronto(fd)) {
      if (n > inicio) return Leitura::mais;
      plataforma::Esperar(fd, sinal, sinais, &alarme);
      if (alarme.soou()) return Leitura::mais;
      continue;
    }
    const std::ptrdiff_t r = plataforma::Ler(fd, buffer + n, capacidade - n);
    if (r < 0) {
      if (errno == EINTR || errno == EAGAIN) continue;
      return Leitura::erro;
    }
    if (r == 0) return Leitura::fim;
    n += static_cast<std::size_t>(r);
  }
  return Leitura::mais;
}

}  // namespace

unsigned Processadores() { return plataforma::Processadores(); }

Desfecho Ler_Em_Paralelo(int entrada, int saida, const Opcoes& opcoes, const Paralelo& paralelo,
                         const volatile std::sig_atomic_t* sinal, const plataforma::Sinais* sinais) {
  // Two blocks in flight for each worker keep them all busy; past 64 blocks
  // memory would grow with the threads asked for, and more workers than
  // blocks would have nothing to judge.
  constexpr std::size_t maximo_blocos = 64;
  const std::size_t blocos = std::min<std::size_t>(2 * std::size_t{std::max(1u, paralelo.trabalhadores)} + 2, maximo_blocos);
  const unsigned trabalhadores = static_cast<unsigned>(std::min<std::size_t>(std::max(1u, paralelo.trabalhadores), blocos - 2));
  const std::size_t bloco = std::max<std::size_t>(paralelo.bloco, 1);  // read at a time
  // Room for a record carried over, as long as kept, and a block's read.
  const std::size_t capacidade = maximo_registro + bloco;
  Corrida corrida(saida, blocos, capacidade);
  const bool regular = plataforma::Regular(entrada);

  std::vector<std::thread> threads;
  {
    // The signals come to the reader, whose waits they cut short.
    const plataforma::Sinais_Bloqueados bloqueados(sinais);
    threads.emplace_back(&Corrida::escrever, &corrida);
    for (unsigned i = 0; i < trabalhadores; ++i) threads.emplace_back(&Corrida::trabalhar, &corrida);
  }

  // The first record, a record too long to keep and the last one go through
  // the single-thread reader: they depend on what came before.
  Saida_Acrescenta sequencial;
  Leitor leitor(sequencial, opcoes);
  Desfecho d;
  std::string resto;  // a record under way, carried into the next block
  bool fixada = false;
  Bloco* b = nullptr;
  std::size_t inicio = 0, n = 0;  // where the data lie in `b`
  // The scan of a record under way in `b`, so that what was read before is
  // not scanned again as more comes.
  Varredor corte;
  std::size_t visto = 0;
  for (Leitura l = Leitura::mais; l == Leitura::mais && !corrida.falhou();) {
    if (!b) {
      b = &corrida.proximo();
      // The rest just before a cache line, where the read goes.
      inicio = (Corrida::linha - resto.size() % Corrida::linha) % Corrida::linha;
      std::memcpy(b->entrada + inicio, resto.data(), resto.size());
      n = inicio + resto.size();
      resto.clear();
      corte = Varredor{};
      corte.separador(leitor.configuracao().separador);
      visto = 0;
    }
    const bool entre = leitor.entre_registros();
    l = encher(entrada, regular, b->entrada, n, std::min(inicio + capacidade, n + bloco), sinal, sinais, corrida.alarme());
    if (l == Leitura::erro) d.erro = errno;
    std::string_view dados(b->entrada + inicio, n - inicio);

    std::size_t fim_registros = 0;  // of the whole records in `dados`, once the reader is between them
    if (entre) {
      std::size_t k = corte.fim(dados.substr(visto));
      if (k == std::string_view::npos) {
        visto = dados.size();
        if (l == Leitura::mais && dados.size() <= maximo_registro) continue;  // read on into the same block
      } else {
        k = k == Varredor::antes ? corte.comprimento() : visto + k;  // a stray quote's record ends earlier
        fim_registros = k + ultimo_fim(dados.substr(k), leitor.configuracao().separador);
      }
    }
    sequencial.destino(&b->sequencial);
    if (!entre) {
      // Before the first record is decided, all of it; then to the record's end.
      std::size_t k = leitor.decidido() ? leitor.fim_do_registro(dados) : std::string_view::npos;
      if (k == std::string_view::npos) k = dados.size();
      if (!leitor.alimentar(dados.substr(0, k))) break;  // a usage error: nothing is written
      // From a pipe, what came decides, so that typed lines are answered.
      if (!regular && l == Leitura::mais && !leitor.decidir_agora()) break;
      sequencial.esvaziar();
      dados.remove_prefix(k);
    }
    b->registros = {};
    if (leitor.entre_registros()) {
      if (!fixada) corrida.fixar(leitor.configuracao());
      fixada = true;
      const std::size_t k = entre ? fim_registros : ultimo_fim(dados, leitor.configuracao().separador);
      b->registros = dados.substr(0, k);
      b->lidos = dados;
      resto.assign(dados.substr(k));
    }
    corrida.entregar(*b);
    b = nullptr;

    if (resto.size() > maximo_registro || l == Leitura::fim) {
      // Echoed as it streams by, or judged at the end.
      Bloco& t = corrida.proximo();
      t.registros = {};
      sequencial.destino(&t.sequencial);
      leitor.alimentar(resto);
      resto.clear();
      if (l == Leitura::fim) leitor.terminar();
      sequencial.esvaziar();
      corrida.entregar(t);
    }
    if (l == Leitura::sinal) d.fim = Fim::sinal;
    if (l == Leitura::erro) d.fim = Fim::leitura;
  }
  corrida.encerrar();
  for (std::thread& t : threads) t.join();

  if (!leitor.erro_de_uso().empty()) {
    d.fim = Fim::uso;
    d.erro_de_uso = leitor.erro_de_uso();
  } else if (corrida.erro() != 0) {
    d.fim = Fim::escrita;
    d.erro = corrida.erro();
  }
  d.contagem = corrida.contagem();
  d.contagem += leitor.contagem();
  return d;
}

}  // namespace ckie::lote
