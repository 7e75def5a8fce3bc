// Workbooks as the spreadsheet shows them: an .xlsx (Office Open XML) or an
// .ods (OpenDocument) recognised by its contents, its sheets listed, one
// sheet's rows streamed as cell texts, and a copy of the workbook written
// with new cells after the sheet's last used column. Zip through libzip, XML
// through expat; the sheet's XML is streamed, so memory stays bounded
// whatever the number of rows (an .xlsx's shared strings are kept, packed).
//
// In the copy every other zip entry is kept byte for byte, and the sheet's
// XML is copied through with only the new cells inserted (and, in an .xlsx,
// the sheet's dimension and the rows' spans widened to hold them).
// Not thread-safe: one `TPasta` per thread.
#pragma once

#include <csignal>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace ckie::planilha {

enum class Tipo { xlsx, ods };

// What a file's first bytes say it is.
enum class Assinatura { outra, zip, ole2 };
Assinatura Ver_Assinatura(std::string_view inicio);

// The most one part (the sheet's XML, the shared strings) may inflate to:
// past it the workbook is refused as a zip bomb.
inline constexpr std::uint64_t maximo_parte = std::uint64_t{1} << 30;

// A workbook that cannot be read or written, with a message for the user.
struct Erro : std::runtime_error {
  using std::runtime_error::runtime_error;
};
// The output could not be written (a full disk...).
struct Erro_Escrita : Erro {
  using Erro::Erro;
};
// The run was stopped by the flag given to `Interromper_Com`.
struct Interrompida : Erro {
  Interrompida() : Erro("interrompida") {}
};

// One row with content. `celulas` by column from A (0), as shown: shared
// and inline strings as text, numbers from their stored value in full
// digits (3.9105610079E10 is 39105610079); empty where there is no cell.
struct Linha {
  std::uint64_t numero = 0;      // 1-based
  std::uint64_t repeticoes = 1;  // identical rows it stands for (.ods)
  std::vector<std::string> celulas;
};

// What goes after the last used column of a row: texts, left to right;
// none, nothing. `cabecalho`: styled as the row's last cell.
struct Acrescimo {
  std::vector<std::string> textos;
  bool cabecalho = false;
};

class Visitante {
 public:
  virtual ~Visitante() = default;
  // Every row with content, in order. Throwing stops the run.
  virtual void linha(const Linha& linha, Acrescimo& acrescimo) = 0;
};

class TPasta {
 public:
  // Opens `caminho` read-only; throws `Erro` when it is no workbook, is
  // damaged or encrypted.
  explicit TPasta(const std::string& caminho);
  ~TPasta();
  TPasta(const TPasta&) = delete;
  TPasta& operator=(const TPasta&) = delete;

  Tipo tipo() const { return tipo_; }
  // The sheets' names, in the workbook's order.
  const std::vector<std::string>& planilhas();
  // The index of the sheet named `nome` (the first when empty); throws
  // `Erro` naming the sheets there are.
  std::size_t planilha(std::string_view nome);

  // Columns the sheet uses: one past the last that holds a cell (.xlsx) or
  // a cell with content (.ods).
  std::size_t colunas(std::size_t planilha);

  // Streams the sheet's rows to `visitante`; what it adds is dropped.
  void Ler(std::size_t planilha, Visitante& visitante);

  // Writes over `destino`, an existing file, a copy of the workbook with
  // each row's `Acrescimo` (at most `novas` texts) from column `coluna`
  // (0-based) on. On an `Erro`, `destino` is left half-written for the
  // caller to remove; nothing else is left behind.
  void Gravar(std::size_t planilha, std::size_t coluna, std::size_t novas, Visitante& visitante,
              const std::string& destino);

  // Every reading and writing stops with `Interrompida` once `*sinal` is set.
  void Interromper_Com(const volatile std::sig_atomic_t* sinal);

  struct Dados;

 private:
  std::unique_ptr<Dados> d_;
  Tipo tipo_;
};

// Column letters of a 0-based column (0: A, 26: AA); the batch reader's
// Coluna_Das_Letras reads them back.
std::string Letras(std::size_t coluna);

// A number as stored in a cell (1.5E3, -0.25, 3.9105610079E10) in plain
// decimal digits, exactly, without exponent; `s` itself when it is no number.
std::string Decimal(std::string_view s);

}  // namespace ckie::planilha
