// The batch on several threads: one reader cuts the input into blocks of
// whole records, workers judge blocks with `Julgar_Registros`, one writer
// writes their output in the input's order. What needs the whole stream's
// history (the first record, a record too long to keep, the last record
// without a line end) goes through the single-thread `Leitor`, so the output
// is byte for byte that of `Ler`.
#pragma once

#include <csignal>
#include <cstddef>
#include <string>

#include "lote.h"

namespace ckie::lote {

struct Paralelo {
  unsigned trabalhadores = 2;  // threads judging blocks
  // Bytes read at a time; blocks in flight are bounded, so is memory.
  std::size_t bloco = std::size_t{1} << 16;
};

struct Desfecho {
  Fim fim = Fim::lido;
  Contagem contagem;        // of the records written
  std::string erro_de_uso;  // with Fim::uso
  int erro = 0;             // errno of the read or write that failed
};

// Reads `entrada` to its end and writes the judged records to `saida`, as
// `Ler` does with a `Leitor` and a `Saida_Arquivo`. Judged records are
// written as soon as their turn comes. Once `*sinal` is set, or a write
// fails, reads no more; on a signal, writes the blocks already cut, in order.
Desfecho Ler_Em_Paralelo(int entrada, int saida, const Opcoes& opcoes, const Paralelo& paralelo,
                          const volatile std::sig_atomic_t* sinal = nullptr,
                          const plataforma::Sinais* sinais = nullptr);

// The threads `-j` uses by default: the processors this process may run on.
unsigned Processadores();

}  // namespace ckie::lote
