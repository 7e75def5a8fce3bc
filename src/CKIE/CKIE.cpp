// The character routines, the layout table, the dispatcher and the road of a
// check: from the text as typed to a verdict and its reason.
#include "CKIE.h"

#include <algorithm>
#include <cstring>

#include "vetor.h"

namespace ckie {

// ---- Character routines ------------------------------------------------

namespace {

// The cast to unsigned char folds two range checks into one: characters below "0" wrap round to
// large values, so "/" gives 255 and ":" gives 10, both refused by the single comparison.
constexpr bool digito(char c) { return static_cast<unsigned char>(c - '0') < 10; }

// Eight characters at once are all digits: every high nibble 3, every low
// nibble at most 9 (adding 6 carries into no high nibble).
bool oito_digitos(std::uint64_t w) {
  constexpr std::uint64_t alto = 0xF0F0F0F0F0F0F0F0, baixo = 0x0F0F0F0F0F0F0F0F;
  // Traced on one byte: "9" is 0x39, and 9 + 6 = 0x0F leaves the high nibble clear; ":" is 0x3A,
  // and 10 + 6 = 0x10 sets it, so the block is refused. Masking with `baixo` first keeps every sum
  // at 0x15 or less, so no byte carries into its neighbour and the byte order of the machine does
  // not matter.
  return (w & alto) == 0x3030303030303030 && (((w & baixo) + 0x0606060606060606) & alto) == 0;
}

// Chosen once; until then (from another file's start-up code) the plain road,
// which answers the same.
const bool vetorial = vetor::disponivel();

}  // namespace

namespace simples {

// Each character is stored before it is known to be a digit, and `n` moves on only when it is one,
// so the next character overwrites a rejected one: "1.2" stores "1", then ".", then "2" over the
// ".", and gives 2. This is why `saida` needs room for the whole of `s`, and why bytes from the
// returned count onwards may hold leftovers.
std::size_t Somente_Digitos(std::string_view s, char* saida) {
  std::size_t n = 0, i = 0;
  for (; i + 8 <= s.size(); i += 8) {
    std::uint64_t w;
    // Copied rather than read through a cast pointer, because the text may start at any alignment;
    // the loop's bound guarantees eight readable bytes.
    std::memcpy(&w, s.data() + i, 8);
    if (oito_digitos(w)) {
      std::memcpy(saida + n, &w, 8);
      n += 8;
      continue;
    }
    // One separator anywhere in the block sends all eight characters through the one-by-one road.
    for (std::size_t k = i; k < i + 8; ++k) {
      saida[n] = s[k];
      n += digito(s[k]);
    }
  }
  for (; i < s.size(); ++i) {
    saida[n] = s[i];
    n += digito(s[i]);
  }
  return n;
}

}  // namespace simples

std::size_t Somente_Digitos(std::string_view s, char* saida) {
  return vetorial ? vetor::Somente_Digitos(s, saida) : simples::Somente_Digitos(s, saida);
}

std::string Somente_Digitos(std::string_view s) {
  // Sized for the worst case, where every character is a digit, then cut to the real count.
  std::string d(s.size(), '\0');
  d.resize(Somente_Digitos(s, d.data()));
  return d;
}

namespace {

template <class Char>
std::basic_string_view<Char> aparar(std::basic_string_view<Char> s) {
  // A negative char, as UTF-8 bytes from 0x80 up are where char is signed, converts to a huge
  // unsigned value, so accented text at the ends is not taken for a blank.
  auto branco = [](Char c) { return static_cast<std::uint32_t>(c) <= 0x20; };
  while (!s.empty() && branco(s.front())) s.remove_prefix(1);
  while (!s.empty() && branco(s.back())) s.remove_suffix(1);
  return s;
}

}  // namespace

std::string_view Aparar(std::string_view s) { return aparar(s); }
std::u16string_view Aparar(std::u16string_view s) { return aparar(s); }

bool Todos_Digitos(std::string_view s) { return std::all_of(s.begin(), s.end(), digito); }

// ---- States and layouts ----------------------------------------------------

namespace {

// The order must be that of `Estados`: the two arrays are paired by index alone when `layouts` is
// built, so a swapped entry would give a state another's layout.
constexpr std::array<std::string_view, 27> desenhos = {
    /* AC */ "**.***.***/***-**", /* AL */ "*********",        /* AP */ "*********",
    /* AM */ "**.***.***-*",      /* BA */ "******-**",        /* CE */ "********-*",
    /* DF */ "***********-**",    /* ES */ "*********",        /* GO */ "**.***.***-*",
    /* MA */ "*********",         /* MT */ "**********-*",     /* MS */ "*********",
    /* MG */ "***.***.***/****",  /* PA */ "**-******-*",      /* PB */ "********-*",
    /* PR */ "********-**",       /* PE */ "**.*.***.*******-*", /* PI */ "*********",
    /* RJ */ "**.***.**-*",       /* RN */ "**.***.***-*",     /* RS */ "***/*******",
    /* RO */ "***.*****-*",       /* RR */ "********-*",       /* SC */ "***.***.***",
    /* SP */ "***.***.***.***",   /* SE */ "********-*",       /* TO */ "***********",
};

// Room for the longest layout, PE's 18 characters; `zeros` below must likewise cover the largest
// count of "*", PE's 14.
constexpr std::size_t largura = 20;
constexpr std::string_view zeros = "00000000000000000000";

// The entry mask is the layout with every "*" replaced by "0".
constexpr auto mascaras = [] {
  std::array<std::array<char, largura>, 27> m{};
  for (std::size_t i = 0; i < desenhos.size(); ++i)
    for (std::size_t k = 0; k < desenhos[i].size(); ++k) m[i][k] = desenhos[i][k] == '*' ? '0' : desenhos[i][k];
  return m;
}();

// Every view in a `Layout` points into constants with static storage, so pointers and views handed
// out by the lookups stay valid for the whole run. AC's layout has 13 "*", hence a template of 13
// zeros.
constexpr auto layouts = [] {
  std::array<Layout, 27> t{};
  for (std::size_t i = 0; i < desenhos.size(); ++i) {
    const auto posicoes = static_cast<std::size_t>(std::count(desenhos[i].begin(), desenhos[i].end(), '*'));
    t[i] = {Estados[i], desenhos[i], zeros.substr(0, posicoes), {mascaras[i].data(), desenhos[i].size()}};
  }
  return t;
}();

// A capital's place in the alphabet (26 or more for anything else).
constexpr unsigned letra(char c) { return static_cast<unsigned char>(c) - unsigned{'A'}; }

}  // namespace

// The length is tested first, so neither uf[0] nor uf[1] is read from a shorter text.
int Indice_Estado(std::string_view uf) { return uf.size() == 2 ? quadro::indice(letra(uf[0]), letra(uf[1])) : -1; }

const Layout* Layout_De(std::string_view uf) {
  const int i = Indice_Estado(uf);
  return i < 0 ? nullptr : &layouts[static_cast<std::size_t>(i)];
}

std::string_view Mascara(std::string_view uf) {
  const Layout* l = Layout_De(uf);
  return l ? l->mascara : std::string_view{};
}

std::u16string Mascara_Inscricao(std::u16string_view estado, std::u16string& DIE) {
  std::string_view desenho;
  for (const Layout& l : layouts) {
    if (std::equal(estado.begin(), estado.end(), l.uf.begin(), l.uf.end())) {
      DIE.assign(l.zeros.begin(), l.zeros.end());
      desenho = l.desenho;
      break;
    }
  }
  std::u16string resultado;
  std::size_t k = 0;
  // `k` counts the "*" met so far and runs on across both loops below; a "*" with no character of
  // `DIE` left adds nothing.
  auto anexar = [&](char c) {
    if (c != '*') {
      resultado += static_cast<char16_t>(c);
    } else if (k++ < DIE.size()) {
      resultado += DIE[k - 1];
    }
  };
  for (char c : desenho) anexar(c);
  // For a known state the layout has already used up `DIE`, so these four add nothing. For any
  // other text `desenho` is empty, and they alone yield the first four characters of `DIE`.
  for (char c : std::string_view("****")) anexar(c);
  return std::u16string(Aparar(resultado));
}

// ---- Checking ------------------------------------------------------------

namespace {

// Calls `f` with the digits of a typed text laid out for the rules, and the
// letter `letra` (any case) when the text begins with it: on the stack,
// unless the text is very long.
template <class F>
[[gnu::noinline]] auto com_digitos_longos(std::string_view texto, char letra, F f) {
  std::string d(texto.size(), '\0');
  d.resize(simples::Somente_Digitos(texto, d.data()));
  Cadeia c(d);
  c.letra = letra;
  return f(c);
}

template <class F>
auto com_digitos(std::string_view texto, char letra, F f) {
  // Read from the raw text, since the digit filter below would drop the letter.
  letra = Letra_Lida(texto, letra);
  // The test is on the text's length, not its digit count, because the filter may write one byte
  // for every character it reads.
  if (texto.size() > Cadeia::guardados) return com_digitos_longos(texto, letra, f);
  Cadeia c;
  const std::size_t n = simples::Somente_Digitos(texto, c.d);
  // Puts zeros over whatever the filter left after the digits, so the positions behind a short
  // number have a known content. `c.d` therefore needs room for `guardados` + `posicoes`
  // characters.
  std::memset(c.d + n, '0', posicoes);
  // Keeps the true digit count, so the zeros of the padding do not count as part of the number.
  c.inteira = {c.d, n};
  c.letra = letra;
  return f(c);
}

}  // namespace

bool Validar_Estado(std::string_view numero, std::string_view uf, Regras regras) {
  const Regras_Estado* r = Regras_Do_Codigo(uf, regras);
  if (!r) return false;
  numero = Aparar(numero);
  // Nothing is dropped here, unlike in `Validar`: a text with other characters goes to the rules
  // as it stands, one form at a time, and one acceptance is enough.
  if (Todos_Digitos(numero)) return r->aceita(Cadeia(numero));
  for (const Regra* regra : *r)
    if (Aceita(*regra, numero)) return true;
  return false;
}

// `r` may be null for an unknown code. The lack of digits is tested first, so "abc" gives `erro`
// whatever the state, while "123" with an unknown code gives `invalida`.
Veredito simples::Validar(std::string_view inscricao, const Regras_Estado* r) {
  return com_digitos(inscricao, r ? r->letra : 0, [r](const Cadeia& c) {
    if (c.size() == 0) return Veredito::erro;
    return r && r->aceita(c) ? Veredito::valida : Veredito::invalida;
  });
}

Veredito Validar(std::string_view inscricao, std::string_view uf, Regras regras) {
  return vetorial ? vetor::Validar(inscricao, uf, regras) : simples::Validar(inscricao, Regras_Do_Codigo(uf, regras));
}

void Validar_Lista(const char* dados, const std::uint32_t* fins, std::uint32_t base, const unsigned char* estados,
                   std::size_t quantos, Regras regras, unsigned char* saida) {
  if (vetorial) return vetor::Validar_Lista(dados, fins, base, estados, quantos, regras, saida);
  quadro::em_lista(dados, fins, base, estados, quantos, regras, saida, simples::Validar);
}

Analise Analisar(std::string_view inscricao, std::string_view uf, Regras regras) {
  const Regras_Estado* r = Regras_Do_Codigo(uf, regras);
  return com_digitos(inscricao, r ? r->letra : 0, [r](const Cadeia& c) {
    Analise a;
    // A fresh `Analise` already says `erro`, with no forms.
    if (c.size() == 0) return a;
    a.veredito = Veredito::invalida;
    a.estado_conhecido = r != nullptr;
    if (!r) return a;
    // The first form that accepts ends the search, and setting `formas` back to 0 discards the
    // reasons gathered from earlier forms. `motivos` has two places, so a state may have at most
    // two rules here.
    for (const Regra* regra : *r) {
      const Motivo m = regra->motivo(c);
      if (m.teste == Teste::nenhum) {
        a.veredito = Veredito::valida;
        a.formas = 0;
        return a;
      }
      a.motivos[a.formas++] = m;
    }
    return a;
  });
}

// ---- Reasons -----------------------------------------------------------------

namespace {

// Appends to a fixed buffer and silently cuts what does not fit; no terminating zero is written,
// so callers must use `tamanho()`.
class Texto {
 public:
  Texto(char* saida, std::size_t cap) : p_(saida), fim_(saida + cap), inicio_(saida) {}
  Texto& operator<<(std::string_view s) {
    const std::size_t n = std::min(s.size(), static_cast<std::size_t>(fim_ - p_));
    std::memcpy(p_, s.data(), n);
    p_ += n;
    return *this;
  }
  // Digits are produced from the last to the first, filling `b` from its end. `largura` pads with
  // zeros: 7 at width 3 gives "007". The body runs at least once, so 0 prints as "0".
  Texto& numero(std::size_t v, unsigned largura = 1) {
    char b[24];
    char* q = b + sizeof b;
    do {
      *--q = static_cast<char>('0' + v % 10);
      v /= 10;
    } while (v != 0 || b + sizeof b - q < static_cast<long>(largura));
    return *this << std::string_view(q, static_cast<std::size_t>(b + sizeof b - q));
  }
  std::size_t tamanho() const { return static_cast<std::size_t>(p_ - inicio_); }

 private:
  char* p_;
  char* fim_;
  char* inicio_;
};

// "10 11 15" -> "10, 11 ou 15"; "001-467" -> "de 001 a 467".
void valores(Texto& t, std::string_view lista) {
  bool primeiro = true;
  while (!lista.empty()) {
    const std::size_t fim = std::min(lista.find(' '), lista.size());
    const std::string_view item = lista.substr(0, fim);
    // The item and its blank are removed before anything is written, so an empty `lista` marks the
    // last item and selects " ou ". The min covers that item, which has no blank after it.
    lista.remove_prefix(std::min(fim + 1, lista.size()));
    if (!primeiro) t << (lista.empty() ? " ou " : ", ");
    primeiro = false;
    if (const std::size_t traco = item.find('-'); traco != std::string_view::npos)
      t << "de " << item.substr(0, traco) << " a " << item.substr(traco + 1);
    else
      t << item;
  }
}

void motivo(Texto& t, const Motivo& m) {
  switch (m.teste) {
    case Teste::nenhum: break;
    case Teste::comprimento:
      t << "esperados ";
      // Equal limits come first; after that, 8 to 9 reads "de 8 a 9", while an open end or a zero
      // minimum gets its own wording.
      if (m.min == m.max) {
        t.numero(m.min);
      } else if (m.max == sem_limite) {
        t << "ao menos ";
        t.numero(m.min);
      } else if (m.min == 0) {
        t << "até ";
        t.numero(m.max);
      } else {
        t << "de ";
        t.numero(m.min) << " a ";
        t.numero(m.max);
      }
      t << " dígitos, " << (m.recebidos == 1 ? "recebido " : "recebidos ");
      t.numero(m.recebidos);
      break;
    case Teste::digitos: t << "há caracteres que não são dígitos"; break;
    case Teste::letra: t << "esperado " << m.permitidos << " antes dos dígitos"; break;
    case Teste::condicao:
      t << (m.de == m.ate ? "dígito " : "dígitos ");
      t.numero(m.de);
      if (m.ate != m.de) {
        t << (m.ate == m.de + 1 ? " e " : " a ");
        t.numero(m.ate);
      }
      t << ": esperado ";
      valores(t, m.permitidos);
      t << ", encontrado ";
      // Padded to the number of digits tested, so leading zeros survive: a value of 7 at digits 1
      // to 3 shows as "007".
      t.numero(static_cast<std::size_t>(m.encontrado), m.ate - m.de + 1u);
      break;
    case Teste::verificador:
      t << "dígito verificador ";
      t.numero(m.de) << ": esperado ";
      t.numero(static_cast<std::size_t>(m.esperado));
      // A computed check value can be 10 or more, which no single typed digit could match.
      if (m.esperado > 9) t << ", que não é um dígito";
      t << ", encontrado ";
      t.numero(static_cast<std::size_t>(m.encontrado));
      break;
  }
}

}  // namespace

std::size_t Explicar(const Analise& a, char* saida, std::size_t cap) {
  Texto t(saida, cap);
  // Must come before the test of the state: an `erro` leaves `estado_conhecido` false even for a
  // known code.
  if (a.veredito == Veredito::erro) {
    t << "nenhum dígito na inscrição";
  } else if (!a.estado_conhecido) {
    t << "estado desconhecido";
  } else {
    // A valid number has `formas` 0, so nothing is written. The form's name is added only when
    // several were tried, to tell their reasons apart.
    for (std::size_t i = 0; i < a.formas; ++i) {
      if (i > 0) t << "; ";
      if (a.formas > 1) t << a.motivos[i].forma << ": ";
      motivo(t, a.motivos[i]);
    }
  }
  return t.tamanho();
}

std::string Explicar(const Analise& a) {
  char b[256];
  return std::string(b, Explicar(a, b, sizeof b));
}

}  // namespace ckie
