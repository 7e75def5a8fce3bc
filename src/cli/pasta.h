// A workbook's batch: one sheet's rows judged as a CSV batch's records are
// (the same `Decidir` and `Julgar`), the verdict written into a copy of the
// workbook after the sheet's last used column, or the rows written out as
// CSV with the verdict appended.
#pragma once

#include <csignal>
#include <string>

#include "lote.h"

namespace ckie::lote {

struct Pedido_Pasta {
  std::string entrada;   // the workbook, never changed
  std::string destino;   // an existing file to write over (the caller renames it)
  bool csv = false;      // CSV into `destino`, else a workbook of the input's kind
  std::string formato;   // without csv: "xlsx" or "ods", which must be the input's
  char separador = ';';  // of the CSV
  std::string planilha;  // the sheet's name; empty: the first
  Opcoes opcoes;         // columns as for a CSV batch, also by letters (C, AB)
};

struct Resultado_Pasta {
  enum class Fim { lido, uso, escrita, sinal } fim = Fim::lido;
  std::string mensagem;  // with Fim::uso and Fim::escrita
  Contagem contagem;
};

// Reads the workbook and writes `destino`. Stops once `*sinal` is set.
Resultado_Pasta Conferir_Pasta(const Pedido_Pasta& pedido, const volatile std::sig_atomic_t* sinal);

}  // namespace ckie::lote
