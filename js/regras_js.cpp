// Writes the engine's rules as a JavaScript module (regras.js, on standard
// output) for the npm package's engine in JavaScript (motor.js): every form
// of every state in both rule sets, read from the rows the C++ engine runs
// (regras_*.h, through each state's list in regras.cpp), the layouts, and
// what the engine reads states and numbers by (leitura.h). Run at build
// time: nothing of it is typed by hand in JavaScript, so a row changed here
// changes every runtime.
#include <algorithm>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "CKIE.h"
#include "conferir.h"
#include "forma.h"
#include "leitura.h"

namespace {

using namespace ckie;

std::string texto(std::string_view s) {
  std::string r = "'";
  for (char c : s) {
    if (c == '\'' || c == '\\') r += '\\';
    if (c == '\t') {
      r += "\\t";
      continue;
    }
    r += c;
  }
  return r + "'";
}

template <class T>
std::string lista(const T& itens, auto escrever) {
  std::string r = "[";
  for (const auto& i : itens) (r += r.size() > 1 ? ", " : "") += escrever(i);
  return r + "]";
}

std::string numero(unsigned v) { return std::to_string(v); }

// [digito, [pesos of positions 1 to ultima], ultima, modulo, mapa, fator, algarismos, [[de, ate, soma, r0, r1]]]
std::string verificador(const Verificador& v) {
  std::vector<unsigned> pesos(v.soma.peso.begin(), v.soma.peso.begin() + v.soma.ultima);
  return "[" + numero(v.digito) + ", " + lista(pesos, numero) + ", " + numero(v.soma.ultima) + ", " +
         numero(v.modulo) + ", " + numero(static_cast<unsigned>(v.mapa)) + ", " + numero(v.fator) + ", " +
         (v.algarismos ? "1" : "0") + ", " + lista(v.faixas, [](const Faixa& f) {
           return "[" + numero(f.de) + ", " + numero(f.ate) + ", " + numero(f.soma) + ", " + numero(f.r0) + ", " +
                  numero(f.r1) + "]";
         }) + "]";
}

// [nome, min, max, zeros_ate, letra, desenho, [de, ate, valores] | 0, [valor, aceitos] | 0,
//  [posicao, onze] | 0, qualquer_texto, [verificadores]]
std::string forma(const Forma& f) {
  std::vector<const Verificador*> vs;
  for (const Verificador& v : f.verificadores)
    if (v.digito != 0) vs.push_back(&v);
  const Condicao& c = f.condicao;
  return "[" + texto(f.nome) + ", " + numero(f.comprimento.min) + ", " + numero(f.comprimento.max) + ", " +
         numero(f.comprimento.zeros_ate) + ", " + texto(f.letra ? std::string(1, f.letra) : "") + ", " +
         texto(f.desenho) + ", " +
         (c.de ? "[" + numero(c.de) + ", " + numero(c.ate) + ", " + texto(c.valores.texto()) + "]" : "0") + ", " +
         (f.excecao ? "[" + numero(f.excecao->valor) + ", " + texto(f.excecao->aceitos) + "]" : "0") + ", " +
         (f.troca.posicao ? "[" + numero(f.troca.posicao) + ", " + texto(f.troca.onze.texto()) + "]" : "0") + ", " +
         (f.qualquer_texto ? "1" : "0") + ", " + lista(vs, [](const Verificador* v) { return verificador(*v); }) +
         "]";
}

}  // namespace

int main() {
  std::vector<const Forma*> formas;  // each once, in the order first met
  auto indice = [&](const Forma* f) {
    auto i = std::find(formas.begin(), formas.end(), f);
    if (i == formas.end()) i = formas.insert(i, f);
    return static_cast<unsigned>(i - formas.begin());
  };
  // Each rule set: each state's [letra, estrito, its forms' indices].
  std::string conjuntos[2];
  for (const Regras r : {Regras::classicas, Regras::vigentes}) {
    std::string& s = conjuntos[static_cast<int>(r)];
    s = "[\n";
    for (std::size_t i = 0; i < Estados.size(); ++i) {
      const Regras_Estado& e = Regras_De(static_cast<int>(i), r);
      std::vector<unsigned> k;
      for (const Regra* regra : e) k.push_back(indice(regra->forma));
      s += "  [" + texto(e.letra ? std::string(1, e.letra) : "") + ", " + (e.estrito ? "1" : "0") + ", " +
           lista(k, numero) + "],\n";
    }
    s += "]";
  }
  std::string saida =
      "// The engine's rules, written by js/regras_js.cpp from its C++ rows at build time: do not edit.\n";
  saida += "const ESTADOS = " + lista(Estados, texto) + ";\n";
  saida += "const DESENHOS = " + lista(Estados, [](std::string_view uf) { return texto(Layout_De(uf)->desenho); }) + ";\n";
  saida += "const NOMES = " + lista(leitura::nomes_estados, texto) + ";\n";
  saida += "const IBGE = " + lista(leitura::ibge, [](std::uint8_t v) { return numero(v); }) + ";\n";
  saida += "const SEM_ACENTO = " + texto(leitura::sem_acento) + ";\n";
  saida += "const SEPARADORES = " + texto(leitura::separadores) + ";\n";
  // The remainder-to-digit mappings, by Mapa; AM maps the sum itself.
  std::string mapas = "[";
  for (const auto& t : quadro::tabelas) (mapas += mapas.size() > 1 ? ", " : "") += lista(t, [](std::int8_t v) { return numero(static_cast<unsigned>(v)); });
  saida += "const MAPAS = " + mapas + "];\n";
  saida += "const MAPA_A = " + numero(static_cast<unsigned>(Mapa::A)) + ", MAPA_AM = " +
           numero(static_cast<unsigned>(Mapa::AM)) + ", SEM_LIMITE = " + numero(sem_limite) + ";\n";
  saida += "const CLASSICAS = " + conjuntos[0] + ";\n";
  saida += "const VIGENTES = " + conjuntos[1] + ";\n";
  saida += "const FORMAS = [\n";
  for (const Forma* f : formas) saida += "  " + forma(*f) + ",\n";
  saida += "];\n";
  saida +=
      "export { CLASSICAS, DESENHOS, ESTADOS, FORMAS, IBGE, MAPAS, MAPA_A, MAPA_AM, NOMES, SEM_ACENTO, SEM_LIMITE, "
      "SEPARADORES, VIGENTES };\n";
  std::fwrite(saida.data(), 1, saida.size(), stdout);
  return std::ferror(stdout) ? 1 : 0;
}
