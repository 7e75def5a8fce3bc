// The character routines, the layout table, the dispatcher and the road of a
// check: from the text as typed to a verdict and its reason.
#include "CKIE.h"

#include <algorithm>
#include <cstring>

#include "forma.h"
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
  const int i = Ler_Estado(uf);
  return i < 0 ? std::string_view{} : layouts[static_cast<std::size_t>(i)].mascara;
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

Veredito simples::Fora_Das_Regras(std::string_view inscricao, const Regras_Estado* r, std::size_t digitos) {
  if (digitos == 0 && E_Vazia(inscricao)) return Veredito::vazia;
  if (!r) return Veredito::erro;
  if (digitos == 0 && E_Isento(inscricao)) return Veredito::isento;
  if (r->estrito && Alheio(inscricao, r->letra) != std::string_view::npos) return Veredito::invalida;
  return Veredito::erro;
}

Veredito simples::Validar(std::string_view inscricao, const Regras_Estado* r) {
  return com_digitos(inscricao, r ? r->letra : 0, [&](const Cadeia& c) {
    if (c.size() == 0 || !r) [[unlikely]]
      return Fora_Das_Regras(inscricao, r, c.size());
    if (r->estrito && Alheio(inscricao, r->letra) != std::string_view::npos) return Veredito::invalida;
    return r->aceita(c) ? Veredito::valida : Veredito::invalida;
  });
}

Veredito Validar(std::string_view inscricao, std::string_view uf, Regras regras) {
  return vetorial ? vetor::Validar(inscricao, uf, regras) : simples::Validar(inscricao, Regras_Do_Estado(uf, regras));
}

void Validar_Lista(const char* dados, const std::uint32_t* fins, std::uint32_t base, const unsigned char* estados,
                   std::size_t quantos, Regras regras, unsigned char* saida) {
  if (vetorial) return vetor::Validar_Lista(dados, fins, base, estados, quantos, regras, saida);
  quadro::em_lista(dados, fins, base, estados, quantos, regras, saida, simples::Validar);
}

namespace {

// Up to `maximo` characters of the UTF-8 text `s` into `saida` (`cap`
// bytes), a byte that begins no character as U+FFFD. Gives the bytes written
// and, in `lidos`, the bytes of `s` they stand for.
std::size_t citar(std::string_view s, std::size_t maximo, char* saida, std::size_t cap, std::size_t& lidos) {
  std::size_t n = 0, i = 0;
  for (std::size_t caracteres = 0; i < s.size() && caracteres < maximo; ++caracteres) {
    const auto c = static_cast<unsigned char>(s[i]);
    const std::size_t k = c < 0x80 ? 1 : c < 0xC2 ? 0 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : c < 0xF5 ? 4 : 0;
    bool inteiro = k > 0 && i + k <= s.size();
    for (std::size_t j = 1; inteiro && j < k; ++j) inteiro = (static_cast<unsigned char>(s[i + j]) & 0xC0) == 0x80;
    if (inteiro && k > 2) {  // the shortest form, no surrogate, nothing past U+10FFFF
      const auto d = static_cast<unsigned char>(s[i + 1]);
      inteiro = !(c == 0xE0 && d < 0xA0) && !(c == 0xED && d >= 0xA0) && !(c == 0xF0 && d < 0x90) &&
                !(c == 0xF4 && d >= 0x90);
    }
    const std::string_view p = inteiro ? s.substr(i, k) : "\xEF\xBF\xBD";
    if (n + p.size() > cap) break;
    std::memcpy(saida + n, p.data(), p.size());
    n += p.size();
    i += inteiro ? k : 1;
  }
  lidos = i;
  return n;
}

}  // namespace

std::size_t Citar(std::string_view s, std::size_t maximo, char* saida, std::size_t cap) {
  std::size_t lidos;
  std::size_t n = citar(s, maximo, saida, cap - 3, lidos);
  if (lidos < s.size()) {  // "…": the text goes on
    std::memcpy(saida + n, "\xE2\x80\xA6", 3);
    n += 3;
  }
  return n;
}

Analise Analisar(std::string_view inscricao, std::string_view uf, Regras regras, bool completar_zeros) {
  Analise a;
  const int e = Ler_Estado(uf);
  a.estado = static_cast<std::int8_t>(e);
  a.estado_conhecido = e >= 0;
  const Regras_Estado* r = e >= 0 ? &Regras_De(e, regras) : nullptr;
  const std::string_view aparado = Aparar(inscricao);
  auto concluir = [&](Veredito v, Causa causa) {
    a.veredito = v;
    a.causa = causa;
    return a;
  };
  if (E_Vazia(inscricao)) return concluir(Veredito::vazia, E_Nula(inscricao) ? Causa::nula : Causa::vazia);
  if (!r) {
    a.n_citado_ = static_cast<std::uint8_t>(Citar(Aparar(uf), 40, a.citado_, sizeof a.citado_));
    return concluir(Veredito::erro, Causa::estado);
  }
  if (E_Isento(inscricao)) return concluir(Veredito::isento, Causa::isento);
  if (r->estrito) {
    if (const std::size_t i = Alheio(inscricao, r->letra); i != std::string_view::npos) {
      std::size_t lidos;
      a.n_citado_ = static_cast<std::uint8_t>(citar(inscricao.substr(i), 1, a.citado_, sizeof a.citado_, lidos));
      return concluir(Veredito::invalida, Causa::caractere);
    }
  }
  return com_digitos(inscricao, r->letra, [&](const Cadeia& c) {
    if (c.size() == 0) return concluir(Veredito::erro, Causa::sem_digitos);
    a.causa = Causa::regras;
    a.veredito = Veredito::invalida;
    for (const Regra* regra : *r) {
      const Motivo m = regra->motivo(c);
      if (m.teste == Teste::nenhum) {
        a.veredito = Veredito::valida;
        a.formas = 0;
        return a;
      }
      a.motivos[a.formas++] = m;
    }
    // The zeros a spreadsheet or an ERP dropped, when they make it valid.
    // Tried up to the longest of the state's layouts.
    std::size_t mais_longo = 0;
    for (const Formato& f : Formatos_De(Estados[static_cast<std::size_t>(e)], regras))
      mais_longo = std::max<std::size_t>(mais_longo, f.digitos);
    if (c.letra == 0 && aparado.find_first_not_of("0123456789.-/ ") == std::string_view::npos) {
      char completo[sizeof a.zeros_];
      for (std::size_t n = c.size() + 1; n <= mais_longo && n <= sizeof completo; ++n) {
        std::memset(completo, '0', n - c.size());
        std::memcpy(completo + (n - c.size()), c.inteira.data(), c.size());
        if (r->aceita(Cadeia({completo, n}))) {
          std::memcpy(a.zeros_, completo, n);
          a.n_zeros_ = static_cast<std::uint8_t>(n);
          if (completar_zeros) a.veredito = Veredito::valida;
          break;
        }
      }
    }
    return a;
  });
}

// ---- Reasons -----------------------------------------------------------------

namespace {

class Texto {
 public:
  Texto(char* saida, std::size_t cap) : p_(saida), fim_(saida + cap), inicio_(saida) {}
  // Cut between characters when it does not fit; nothing is written after.
  Texto& operator<<(std::string_view s) {
    std::size_t n = std::min(s.size(), static_cast<std::size_t>(fim_ - p_));
    if (n < s.size()) {
      while (n > 0 && (static_cast<unsigned char>(s[n]) & 0xC0) == 0x80) --n;
      fim_ = p_ + n;
    }
    if (n > 0) std::memcpy(p_, s.data(), n);
    p_ += n;
    return *this;
  }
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
  switch (a.causa) {
    case Causa::vazia: t << "número vazio"; break;
    case Causa::nula: t << "número nulo"; break;
    case Causa::estado: t << "estado desconhecido: «" << a.citado() << "»"; break;
    case Causa::isento: break;
    case Causa::caractere: t << "caractere inválido na inscrição: «" << a.citado() << "»"; break;
    case Causa::sem_digitos: t << "nenhum dígito na inscrição"; break;
    case Causa::regras:
      if (a.veredito == Veredito::valida) {
        if (!a.com_zeros().empty()) t << "completada com zeros à esquerda: " << a.com_zeros();
        break;
      }
      for (std::size_t i = 0; i < a.formas; ++i) {
        if (i > 0) t << "; ";
        if (a.formas > 1) t << a.motivos[i].forma << ": ";
        motivo(t, a.motivos[i]);
      }
      if (!a.com_zeros().empty()) t << "; com zeros à esquerda seria válida: " << a.com_zeros();
      break;
  }
  return t.tamanho();
}

std::string Explicar(const Analise& a) {
  char b[256];
  return std::string(b, Explicar(a, b, sizeof b));
}

}  // namespace ckie
