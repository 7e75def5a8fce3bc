// Writes a two-column batch file of N records "UF<SEP>NUMERO" from the mixed
// workload, SEP a tab unless given (";" or ","), some records ending CR LF.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "amostras.h"

int main(int argc, char** argv) {
  const std::size_t linhas = argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 10'000'000;
  const char separador = argc > 2 && argv[2][0] ? argv[2][0] : '\t';
  const auto a = ckie::bench::amostras(1 << 20, 7);
  std::string buf;
  for (std::size_t i = 0; i < linhas; ++i) {
    const auto& x = a[i & (a.size() - 1)];
    buf += x.uf;
    buf += separador;
    buf += x.numero;
    buf += i % 32 == 3 ? "\r\n" : "\n";
    if (buf.size() > (1 << 20)) {
      std::fwrite(buf.data(), 1, buf.size(), stdout);
      buf.clear();
    }
  }
  std::fwrite(buf.data(), 1, buf.size(), stdout);
}
