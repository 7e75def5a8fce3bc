// Batch checking: lines "UF<TAB>NUMERO" in, one verdict line out for every
// line in, in order. Streams with fixed buffers, whatever the input's size.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "CKIE.h"

namespace ckie::lote {

// A large output buffer, handed on in big pieces.
class Saida {
 public:
  explicit Saida(std::size_t capacidade = std::size_t{1} << 20);
  virtual ~Saida() = default;
  Saida(const Saida&) = delete;
  Saida& operator=(const Saida&) = delete;

  // Room for `n` more bytes (n at most the capacity), then `avancar` by
  // as many as were written.
  char* reservar(std::size_t n) {
    if (n > capacidade_ - usados_) esvaziar();
    return buffer_.get() + usados_;
  }
  void avancar(std::size_t n) { usados_ += n; }
  void escrever(std::string_view s);
  // Hands the buffer on; false once a write has failed.
  bool esvaziar();

 protected:
  virtual bool despejar(const char* dados, std::size_t n) = 0;

 private:
  std::unique_ptr<char[]> buffer_;
  std::size_t capacidade_;
  std::size_t usados_ = 0;
  bool ok_ = true;
};

// Writes to a file descriptor.
class Saida_Arquivo final : public Saida {
 public:
  explicit Saida_Arquivo(int fd) : fd_(fd) {}

 protected:
  bool despejar(const char* dados, std::size_t n) override;

 private:
  int fd_;
};

// Collects everything in a string (tests, fuzzing).
class Saida_Texto final : public Saida {
 public:
  Saida_Texto() : Saida(0) {}
  const std::string& texto() { esvaziar(); return texto_; }

 protected:
  bool despejar(const char* dados, std::size_t n) override {
    texto_.append(dados, n);
    return true;
  }

 private:
  std::string texto_;
};

struct Contagem {
  std::uint64_t valida = 0, invalida = 0, erro = 0, isento = 0;
  std::uint64_t linhas() const { return valida + invalida + erro + isento; }
};

// The longest a field may be, in characters.
inline constexpr std::size_t maximo_campo = 1000;

// Splits a byte stream, fed in pieces of any size, into lines and judges each.
class Leitor {
 public:
  Leitor(Saida& saida, bool explica, Regras regras = Regras::classicas);
  void alimentar(std::string_view bloco);
  // Judges the last line when the stream does not end with a line end.
  void terminar();
  const Contagem& contagem() const { return contagem_; }

 private:
  // `verificada`: known free of NUL and invalid UTF-8; `legiveis`: bytes
  // readable from the line's start (at least its size).
  void linha(std::string_view l, bool verificada, std::size_t legiveis);
  void erro(std::string_view motivo);

  Saida& saida_;
  bool explica_;
  Regras regras_;
  Contagem contagem_;
  std::string pendente_;    // a line split between two pieces
  bool descartando_ = false;  // inside a line too long to keep
};

// Reads `fd` to its end through a `Leitor`; false on a read error (errno set).
bool Ler(int fd, Leitor& leitor);

}  // namespace ckie::lote
