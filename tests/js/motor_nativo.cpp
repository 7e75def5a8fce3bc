// The native side of the npm package's differential test
// (js/testes/diferencial.test.mjs): the C++ engine's answers to requests on
// standard input, for the JavaScript engine's to be compared with byte for
// byte. A request is its operation and arguments, separated by 0x1F and
// ended by 0x1E; so is each answer, both rule sets in turn (classic, then
// in force). No text of a request holds either byte.
//   v UF IE    Validar (1 valid, 0 not), Analisar's verdict as a word and Explicar's reason
//   z UF IE    the same with the zeros in front completed (Analisar's completar_zeros)
//   f UF IE    Formatar ('' when it gives nothing)
//   d IE       Detectar, the states' bits
//   e UF       Ler_Estado (-1: none), Mascara, the zero template, Formatos_De's masks (spaced)
//   g UF S     Gerar's formatted number from std::mt19937_64(S)
//   .          (no answer) everything answered so far is written out
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include <unistd.h>

#include "CKIE.h"

namespace {

using ckie::Regras;
constexpr Regras conjuntos[] = {Regras::classicas, Regras::vigentes};
constexpr char campo = '\x1f', fim = '\x1e';

std::string saida;

void por(std::string_view s) { (saida += s) += campo; }
void por(int v) { por(std::to_string(v)); }

void responder(const std::vector<std::string_view>& a) {
  const char op = a[0].empty() ? ' ' : a[0][0];
  const std::string_view uf = a.size() > 1 ? a[1] : "", ie = a.size() > 2 ? a[2] : "";
  for (const Regras r : conjuntos) {
    switch (op) {
      case 'v': case 'z': {
        const ckie::Analise an = ckie::Analisar(ie, uf, r, op == 'z');
        if (op == 'v') por(ckie::Validar(ie, uf, r) == ckie::Veredito::valida ? 1 : 0);
        por(ckie::Palavra(an.veredito));
        por(ckie::Explicar(an));
        break;
      }
      case 'f': {
        char f[24];
        por({f, ckie::Formatar(ie, uf, f, r)});
        break;
      }
      case 'd': por(static_cast<int>(ckie::Detectar(uf, r))); break;
      case 'e': {
        const int i = ckie::Ler_Estado(uf);
        if (r == Regras::classicas) {
          por(i);
          por(ckie::Mascara(uf));
          por(i < 0 ? "" : ckie::Layout_De(ckie::Estados[static_cast<std::size_t>(i)])->zeros);
        }
        std::string m;
        for (const ckie::Formato& f : ckie::Formatos_De(uf, r)) (m += m.empty() ? "" : " ") += f.mascara;
        por(m);
        break;
      }
      case 'g': {
        std::mt19937_64 aleatorio(std::strtoull(std::string(ie).c_str(), nullptr, 10));
        por(ckie::Gerar(uf, ckie::Aleatorio::De(aleatorio), r).formatado());
        break;
      }
      default: std::fprintf(stderr, "motor_nativo: operação desconhecida: %.*s\n", static_cast<int>(a[0].size()), a[0].data()); std::exit(2);
    }
  }
  saida.back() = fim;
}

}  // namespace

int main() {
  std::string entrada;
  char bloco[1 << 16];
  std::size_t lido = 0;  // where the next request begins
  // read(), not fread(): a piece's requests are answered without waiting for more.
  for (ssize_t n; (n = read(0, bloco, sizeof bloco)) > 0;) {
    entrada.append(bloco, static_cast<std::size_t>(n));
    for (std::size_t f; (f = entrada.find(fim, lido)) != std::string::npos; lido = f + 1) {
      const std::string_view pedido(entrada.data() + lido, f - lido);
      if (pedido == ".") {
        std::fwrite(saida.data(), 1, saida.size(), stdout);
        std::fflush(stdout);
        saida.clear();
        continue;
      }
      std::vector<std::string_view> a;
      for (std::size_t de = 0;;) {
        const std::size_t c = pedido.find(campo, de);
        a.push_back(pedido.substr(de, c - de));
        if (c == std::string_view::npos) break;
        de = c + 1;
      }
      responder(a);
    }
    entrada.erase(0, lido);
    lido = 0;
  }
  std::fwrite(saida.data(), 1, saida.size(), stdout);
  return 0;
}
