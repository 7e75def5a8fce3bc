// Writes a batch file of N lines "UF<TAB>NUMERO" from the mixed workload,
// some lines with ";" or "," as separator and CRLF line ends.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "amostras.h"

int main(int argc, char** argv) {
  const std::size_t linhas = argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 10'000'000;
  const auto a = ckie::bench::amostras(1 << 20, 7);
  std::string buf;
  for (std::size_t i = 0; i < linhas; ++i) {
    const auto& x = a[i & (a.size() - 1)];
    buf += x.uf;
    buf += i % 16 == 5 ? ';' : i % 16 == 9 ? ',' : '\t';
    buf += x.numero;
    buf += i % 32 == 3 ? "\r\n" : "\n";
    if (buf.size() > (1 << 20)) {
      std::fwrite(buf.data(), 1, buf.size(), stdout);
      buf.clear();
    }
  }
  std::fwrite(buf.data(), 1, buf.size(), stdout);
}
