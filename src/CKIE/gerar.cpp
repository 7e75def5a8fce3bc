// Numbers made from the rules themselves: random digits, the fixed digits and
// ranges a form allows, then its check digits computed in the rule's order.
#include <algorithm>
#include <array>
#include <cstring>

#include "CKIE.h"
#include "conferir.h"
#include "forma.h"

namespace ckie {

namespace {

std::uint64_t ate(Aleatorio& a, std::uint64_t n) { return a.proximo(a.estado) % n; }

void escrever(char* d, unsigned de, unsigned ate_pos, std::uint32_t valor) {
  for (unsigned k = ate_pos; k >= de; --k, valor /= 10) d[k - 1] = static_cast<char>('0' + valor % 10);
}

// One value of a set, every value as likely.
std::uint32_t sortear(const Conjunto& c, Aleatorio& a) {
  std::uint32_t valores[1000];
  std::size_t n = 0;
  for (std::uint32_t v = 0; v < 1000; ++v)
    if (c.contem(v)) valores[n++] = v;
  return valores[ate(a, n)];
}

// A number of `n` digits that `forma` should accept, in `d` (the filled
// string when the form puts zeros in front); false when the draw cannot give
// one (AM with a zero sum), for the caller to draw again.
bool tentar(const Forma& forma, std::size_t n, Aleatorio& a, char* d) {
  const std::size_t cheio = std::max<std::size_t>(n, forma.comprimento.zeros_ate);
  std::memset(d, '0', Cadeia::guardados + posicoes);
  for (std::size_t k = cheio - n; k < cheio; ++k) d[k] = static_cast<char>('0' + ate(a, 10));

  // Ranges of the digits ahead of the check digit (AP, GO): each range, and
  // the values outside them, as likely as one another.
  const Verificador& primeiro = forma.verificadores[0];
  if (!primeiro.faixas.empty()) {
    const std::size_t regiao = ate(a, primeiro.faixas.size() + 1);
    if (regiao < primeiro.faixas.size()) {
      const Faixa& f = primeiro.faixas[regiao];
      escrever(d, 1, primeiro.digito - 1u, static_cast<std::uint32_t>(f.de + ate(a, f.ate - f.de + 1)));
    } else {
      const std::uint32_t N = quadro::valor(d, 1, primeiro.digito - 1u);
      for (const Faixa& f : primeiro.faixas)
        if (N >= f.de && N <= f.ate) return false;
    }
  }
  if (const Condicao& t = forma.condicao; t.de != 0) {
    if (primeiro.faixas.empty() || !t.valores.contem(quadro::valor(d, t.de, t.ate)))
      escrever(d, t.de, t.ate, sortear(t.valores, a));
  }
  for (const Verificador& v : forma.verificadores) {
    if (v.digito == 0) break;
    const int e = quadro::esperado(forma, v, d, std::string_view(d, cheio));
    if (e < 0 || e > 9) return false;
    d[v.digito - 1] = static_cast<char>('0' + e);
  }
  return true;
}

// The digits of `numero`, in order, in the "*" of `desenho`.
std::size_t no_desenho(std::string_view desenho, std::string_view numero, char* saida) {
  auto c = numero.begin();
  for (std::size_t j = 0; j < desenho.size(); ++j) {
    if (desenho[j] != '*') {
      saida[j] = desenho[j];
      continue;
    }
    while (*c < '0' || *c > '9') ++c;
    saida[j] = *c++;
  }
  return desenho.size();
}

std::size_t estrelas(std::string_view desenho) {
  return static_cast<std::size_t>(std::count(desenho.begin(), desenho.end(), '*'));
}

// One draw: a form of the state, then a number for it; false when the draw
// gives none.
bool sortear_numero(const Regras_Estado& r, const Layout& layout, Aleatorio& a, Gerado& g) {
  char d[Cadeia::guardados + posicoes];
  const Forma& forma = *r.regras[ate(a, r.n)]->forma;  // any of the state's forms
  const std::string_view desenho = forma.desenho.empty() ? layout.desenho : forma.desenho;
  const std::size_t n = estrelas(desenho);
  if (!tentar(forma, n, a, d)) return false;
  const std::size_t cheio = std::max<std::size_t>(n, forma.comprimento.zeros_ate);
  Cadeia c(std::string_view(d + cheio - n, n));
  c.letra = forma.letra;
  if (!r.aceita(c)) return false;  // a range met by chance
  const std::size_t letra = forma.letra ? 1 : 0;
  g.digitos[0] = forma.letra;
  std::memcpy(g.digitos + letra, c.d, n);
  g.n_digitos = static_cast<std::uint8_t>(n + letra);
  g.n_texto = static_cast<std::uint8_t>(no_desenho(desenho, c.inteira, g.texto));
  return true;
}

// SplitMix64: the fallback's own source.
struct Mistura {
  std::uint64_t x;
  std::uint64_t operator()() {
    std::uint64_t z = x += 0x9E3779B97F4A7C15;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EB;
    return z ^ (z >> 31);
  }
};

// A uniform source seldom fails a draw (AM's zero sums, a check digit of 10,
// a range met by chance: about 1 in 10,000 for the worst state), so it never
// reaches the fallback in practice.
constexpr int sorteios = 64;

// One number per state and rule set, for a source that failed every draw
// (one that always gives 0, say). Drawn from a fixed source, so the search
// is the same on every run: built once, it ends for any caller.
const Gerado& reserva(int estado, Regras regras) {
  static const auto tabela = [] {
    std::array<std::array<Gerado, 27>, 2> t{};
    for (const Regras rr : {Regras::classicas, Regras::vigentes}) {
      for (std::size_t i = 0; i < Estados.size(); ++i) {
        Mistura m{0x43'4B'49'45u + i};
        Aleatorio a = Aleatorio::De(m);
        const Layout& layout = *Layout_De(Estados[i]);
        while (!sortear_numero(Regras_De(static_cast<int>(i), rr), layout, a, t[static_cast<std::size_t>(rr)][i])) {
        }
      }
    }
    return t;
  }();
  return tabela[static_cast<std::size_t>(regras)][static_cast<std::size_t>(estado)];
}

// The layout of a state's form that holds `n` digits after the letter
// `letra` (0: none): a form's own, or the state's for a form without one.
std::string_view desenho_para(const Regras_Estado& r, const Layout& layout, char letra, std::size_t n) {
  for (const Regra* regra : r) {
    const Forma& f = *regra->forma;
    const std::string_view desenho = f.desenho.empty() ? layout.desenho : f.desenho;
    if (f.letra == letra && estrelas(desenho) == n) return desenho;
  }
  // A length the rules take without a layout of their own (RO's nine digits
  // in the rules in force): the state's layout.
  return letra == 0 && estrelas(layout.desenho) == n ? layout.desenho : std::string_view{};
}

}  // namespace

Gerado Gerar(std::string_view uf, Aleatorio aleatorio, Regras regras) {
  Gerado g;
  const int i = Ler_Estado(uf);
  if (i < 0) return g;
  const Layout& layout = *Layout_De(Estados[static_cast<std::size_t>(i)]);
  const Regras_Estado& r = Regras_De(i, regras);
  for (int k = 0; k < sorteios; ++k)
    if (sortear_numero(r, layout, aleatorio, g)) return g;
  return reserva(i, regras);
}

std::uint32_t Detectar(std::string_view numero, Regras regras) {
  std::uint32_t estados = 0;
  for (std::size_t i = 0; i < Estados.size(); ++i)
    if (Validar(numero, Estados[i], regras) == Veredito::valida) estados |= std::uint32_t{1} << i;
  return estados;
}

std::size_t Formatar(std::string_view numero, std::string_view uf, char* saida, Regras regras) {
  const int i = Ler_Estado(uf);
  if (i < 0) return 0;
  const Regras_Estado& r = Regras_De(i, regras);
  const char letra = Letra_Lida(numero, r.letra);
  const auto n = static_cast<std::size_t>(
      std::count_if(numero.begin(), numero.end(), [](char c) { return c >= '0' && c <= '9'; }));
  const std::string_view desenho = desenho_para(r, *Layout_De(Estados[static_cast<std::size_t>(i)]), letra, n);
  return desenho.empty() ? 0 : no_desenho(desenho, numero, saida);
}

Formatos Formatos_De(std::string_view uf, Regras regras) {
  // Each state's formats in each rule set, their masks beside them: built
  // once, from the rows.
  struct Tabela {
    std::array<std::array<Formatos, 27>, 2> formatos{};
    std::array<std::array<std::array<std::array<char, 24>, 2>, 27>, 2> mascaras{};
  };
  static Tabela tabela;
  // Filled where it lies: the formats point into its masks.
  static const bool pronto = [](Tabela& t) {
    for (const Regras rr : {Regras::classicas, Regras::vigentes}) {
      const auto k = static_cast<std::size_t>(rr);
      for (std::size_t i = 0; i < Estados.size(); ++i) {
        const Layout& layout = *Layout_De(Estados[i]);
        Formatos& f = t.formatos[k][i];
        auto juntar = [&](std::string_view desenho, char letra) {
          for (const Formato& visto : f)
            if (visto.desenho == desenho) return;
          std::array<char, 24>& m = t.mascaras[k][i][f.n];
          std::transform(desenho.begin(), desenho.end(), m.begin(), [](char c) { return c == '*' ? '0' : c; });
          f.lista[f.n++] = {desenho, {m.data(), desenho.size()}, static_cast<std::uint8_t>(estrelas(desenho)), letra};
        };
        if (rr == Regras::classicas) {
          juntar(layout.desenho, 0);
          continue;
        }
        for (const Regra* regra : Regras_De(static_cast<int>(i), rr))
          juntar(regra->forma->desenho.empty() ? layout.desenho : regra->forma->desenho, regra->forma->letra);
      }
    }
    return true;
  }(tabela);
  (void)pronto;
  const int i = Ler_Estado(uf);
  return i < 0 ? Formatos{} : tabela.formatos[static_cast<std::size_t>(regras)][static_cast<std::size_t>(i)];
}

}  // namespace ckie
