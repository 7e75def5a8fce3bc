// The entry field's model (TCampo_IE), key by key, as the window, the page
// and any other face drive it: a state's forms chosen from what is typed,
// pastes refused whole, clicks placed on the first blank position.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "CKIE.h"
#include "TCampo_IE.h"

namespace {

using ckie::Regras;

std::u16string u16(std::string_view s) { return {s.begin(), s.end()}; }
std::string u8(std::u16string_view s) {
  std::string r;
  for (char16_t c : s) r += c < 0x80 ? static_cast<char>(c) : '?';
  return r;
}

// A field as a face holds it: the model, the selection, the beeps.
struct Campo {
  TCampo_IE m;
  std::size_t de = 0, ate = 0;
  int bipes = 0;
  bool mudou = false;

  explicit Campo(std::string_view uf, Regras regras = Regras::vigentes) {
    EXPECT_GE(m.Definir_Estado(u16(uf), regras), 0) << uf;
  }
  void aplicar(TCampo_IE::Edicao e) {
    de = ate = e.cursor;
    bipes += e.recusou;
    mudou |= e.mudou;
  }
  // One key at a time; what the field shows after each.
  std::vector<std::string> teclar(std::string_view teclas) {
    std::vector<std::string> vistos;
    for (char c : teclas) {
      const char16_t k = static_cast<unsigned char>(c);
      aplicar(m.Inserir(de, ate, {&k, 1}));
      vistos.push_back(u8(m.Exibido()));
    }
    return vistos;
  }
  void colar(std::u16string_view t) { aplicar(m.Colar(de, ate, t)); }
  void colar(std::string_view t) { colar(std::u16string_view(u16(t))); }
  void backspace() { aplicar(m.Excluir(de, ate, true)); }
  void del() { aplicar(m.Excluir(de, ate, false)); }
  void clicar(std::size_t p) { de = ate = m.Clicar(p); }
  void selecionar(std::size_t a, std::size_t b) { de = a, ate = b; }
  void tudo() { selecionar(0, m.Exibido().size()); }
  std::string exibido() const { return u8(m.Exibido()); }
  std::string mascara() const { return u8(m.Mascara()); }
};

TEST(Campo, PeNoveDigitosTeclaATecla) {
  Campo c("PE");
  EXPECT_EQ(c.exibido(), "_______-__");
  const std::vector<std::string> vistos = {
      "0______-__", "03_____-__", "032____-__", "0321___-__", "03214__-__", "032141_-__",
      "0321418-__",  // the caret past "-"
      "0321418-__",  // "-" typed where the caret already is
      "0321418-4_", "0321418-40"};
  EXPECT_EQ(c.teclar("0321418-40"), vistos);
  EXPECT_EQ(c.de, 10u);
  EXPECT_EQ(c.bipes, 0);
  EXPECT_TRUE(c.m.Completa());
  EXPECT_EQ(ckie::Validar(u8(c.m.Texto()), "PE"), ckie::Veredito::valida);
}

TEST(Campo, PeQuatorzeDigitos) {
  // Digits only: the tenth takes the fourteen-digit form, the digits in it.
  Campo c("PE");
  const std::vector<std::string> vistos = c.teclar("18100100000049");
  EXPECT_EQ(vistos[8], "1810010-00");
  EXPECT_EQ(vistos[9], "18.1.001.0000___-_");
  EXPECT_EQ(vistos.back(), "18.1.001.0000004-9");
  EXPECT_EQ(c.bipes, 0);
  EXPECT_EQ(c.mascara(), "00.0.000.0000000-0");
  // A fifteenth digit has no form: refused.
  c.teclar("1");
  EXPECT_EQ(c.bipes, 1);
  EXPECT_EQ(c.exibido(), "18.1.001.0000004-9");

  // With its separators: the first "." is no separator of the nine-digit
  // form, but is the fourteen-digit form's at that point.
  Campo s("PE");
  const std::vector<std::string> com = s.teclar("18.1.001.0000004-9");
  EXPECT_EQ(com[1], "18_____-__");
  EXPECT_EQ(com[2], "18._.___._______-_");
  EXPECT_EQ(com[3], "18.1.___._______-_");
  EXPECT_EQ(com[4], "18.1.___._______-_");  // the "." already passed
  EXPECT_EQ(com.back(), "18.1.001.0000004-9");
  EXPECT_EQ(s.bipes, 0);
}

TEST(Campo, ApagarVoltaAFormaMaisCurta) {
  Campo c("PE");
  c.teclar("0321418401");
  EXPECT_EQ(c.exibido(), "03.2.141.8401___-_");
  EXPECT_EQ(c.de, 13u);
  c.backspace();
  EXPECT_EQ(c.exibido(), "0321418-40");
  EXPECT_EQ(c.de, 10u);  // after the same nine digits
  c.backspace();
  EXPECT_EQ(c.exibido(), "0321418-4_");
  // Everything selected and a digit typed: the shortest form again.
  c.teclar("4");
  c.teclar("1");
  EXPECT_EQ(c.mascara(), "00.0.000.0000000-0");
  c.tudo();
  EXPECT_EQ(c.teclar("9"), std::vector<std::string>{"9______-__"});
}

TEST(Campo, UmBuracoNoMeioNaoMudaAForma) {
  // Erasing the middle of a fourteen-digit number leaves a hole: the form
  // stays, so that the digits typed into it land where they were and the
  // end of the number is kept.
  Campo c("PE");
  c.teclar("18100100000049");
  c.selecionar(5, 12);  // "001.000"
  c.del();
  EXPECT_EQ(c.exibido(), "18.1.___.___0004-9");
  EXPECT_EQ(c.mascara(), "00.0.000.0000000-0");
  c.teclar("001000");
  EXPECT_EQ(c.exibido(), "18.1.001.0000004-9");
}

TEST(Campo, NaOutraFormaCadaBuracoFicaNoLugar) {
  // A hole among the first nine digits of PE's fourteen-digit form: erasing
  // the tenth digit takes the nine-digit form, the hole where it was.
  Campo c("PE");
  c.teclar("0321418401");
  c.selecionar(3, 4);
  c.del();
  EXPECT_EQ(c.exibido(), "03._.141.8401___-_");
  c.selecionar(13, 13);
  c.backspace();
  EXPECT_EQ(c.exibido(), "03_1418-40");
  EXPECT_EQ(c.de, 10u);
  c.clicar(10);
  EXPECT_EQ(c.de, 2u);  // on the hole
  c.teclar("2");
  EXPECT_EQ(c.exibido(), "0321418-40");
  // Erasing SP's rural P with the first digits: the holes stay in front, so
  // the digits typed again overwrite no other.
  Campo sp("SP");
  sp.teclar("P011004243002");
  sp.selecionar(0, 5);
  sp.del();
  EXPECT_EQ(sp.exibido(), "___.004.243.002");
  EXPECT_EQ(sp.de, 0u);
  sp.teclar("011");
  EXPECT_EQ(sp.exibido(), "011.004.243.002");
  // Blanks given to Preencher stay blank.
  sp.m.Preencher(u"01 004");
  EXPECT_EQ(sp.exibido(), "01_.004.___.___");
}

TEST(Campo, FormasDeCadaEstado) {
  struct Caso {
    const char *uf, *teclas, *campo;
    int bipes;
  };
  const Caso casos[] = {
      {"BA", "12345663", "123456-63", 0},
      {"BA", "9266939-15", "9266939-15", 0},  // the "-" after seven digits: the nine-digit form
      {"BA", "926693915", "9266939-15", 0},
      {"RN", "200400401", "20.040.040-1", 0},
      {"RN", "2000400400", "20.0.040.040-0", 0},
      {"RN", "20.0.040.040-0", "20.0.040.040-0", 0},
      {"TO", "290227836", "290227836", 0},
      {"TO", "29010227836", "29010227836", 0},
      {"MT", "141234565", "14123456-5", 0},
      {"MT", "00130000019", "0013000001-9", 0},
      {"RO", "00000000625213", "0000000062521-3", 0},
      {"RO", "101625213", "101625213____-_", 0},  // one form, fourteen digits
      {"MG", "06230790400811", "062.307.904/0081", 1},
      {"SP", "P011004243002", "P-01100424.3/002", 0},
      {"SP", "p-01100424.3/002", "P-01100424.3/002", 0},
      {"SP", "790443516292", "790.443.516.292", 0},
  };
  for (const Caso& k : casos) {
    Campo c(k.uf);
    c.teclar(k.teclas);
    EXPECT_EQ(c.exibido(), k.campo) << k.uf << ' ' << k.teclas;
    EXPECT_EQ(c.bipes, k.bipes) << k.uf << ' ' << k.teclas;
  }
}

// Every number the rules in force accept, typed as its digits or in its
// layout, shows as validar-ie --formata writes it, and its text validates.
TEST(Campo, NumerosGeradosDeCadaEstado) {
  std::mt19937_64 g(20270101);
  for (const Regras regras : {Regras::vigentes, Regras::classicas}) {
    for (std::string_view uf : ckie::Estados) {
      for (int i = 0; i < 20; ++i) {
        const ckie::Gerado n = ckie::Gerar(uf, ckie::Aleatorio::De(g), regras);
        for (const std::string_view teclas : {n.numero(), n.formatado()}) {
          Campo c(uf, regras);
          c.teclar(teclas);
          EXPECT_EQ(c.exibido(), n.formatado()) << uf << ' ' << teclas;
          EXPECT_EQ(c.bipes, 0) << uf << ' ' << teclas;
          EXPECT_EQ(ckie::Validar(u8(c.m.Texto()), uf, regras), ckie::Veredito::valida) << uf << ' ' << teclas;
          Campo colado(uf, regras);
          colado.colar(teclas);
          EXPECT_EQ(colado.exibido(), n.formatado()) << uf << ' ' << teclas;
        }
      }
    }
  }
}

TEST(Campo, ProdutorRuralDeSP) {
  Campo c("SP");
  EXPECT_EQ(c.teclar("P"), std::vector<std::string>{"P-________._/___"});
  EXPECT_EQ(c.de, 2u);
  EXPECT_TRUE(c.mudou);
  c.teclar("011004243002");
  EXPECT_EQ(c.exibido(), "P-01100424.3/002");
  EXPECT_EQ(ckie::Validar(u8(c.m.Texto()), "SP"), ckie::Veredito::valida);
  // Backspace just after "P-" erases the letter: the twelve digits, without it.
  c.selecionar(2, 2);
  c.backspace();
  EXPECT_EQ(c.exibido(), "011.004.243.002");
  EXPECT_EQ(c.de, 0u);
  // "p" typed anywhere gives the letter back; Delete on it takes it away.
  c.selecionar(15, 15);
  c.teclar("p");
  EXPECT_EQ(c.exibido(), "P-01100424.3/002");
  c.selecionar(0, 0);
  c.del();
  EXPECT_EQ(c.exibido(), "011.004.243.002");
  EXPECT_EQ(c.bipes, 0);
  // A letter no form begins with is refused.
  c.teclar("Q");
  EXPECT_EQ(c.bipes, 1);
  // In the classic rules SP has no rural form.
  Campo classica("SP", Regras::classicas);
  classica.teclar("P");
  EXPECT_EQ(classica.bipes, 1);
  EXPECT_EQ(classica.exibido(), "___.___.___.___");
}

TEST(Campo, ColarMaisDigitosDoQueCabemERecusado) {
  Campo c("MG");
  c.teclar("062");
  c.colar("06230790400811");  // fourteen digits: MG has thirteen
  EXPECT_EQ(c.bipes, 1);
  EXPECT_EQ(c.exibido(), "062.___.___/____");
  EXPECT_EQ(c.de, 4u);  // the caret where it was
  // Not even over a selection, nor where the field could take some.
  c.tudo();
  c.colar("1234567890123456");
  EXPECT_EQ(c.bipes, 2);
  EXPECT_EQ(c.exibido(), "062.___.___/____");
  c.colar(std::u16string(1'000'000, u'7'));
  EXPECT_EQ(c.bipes, 3);
  EXPECT_EQ(c.exibido(), "062.___.___/____");
  // Pasted after digits already there, the digits that do not fit refuse the whole paste.
  Campo p("PE");
  p.teclar("12345");
  p.colar("1234567890");  // 5 + 10: past the fourteen-digit form
  EXPECT_EQ(p.exibido(), "12345__-__");
  EXPECT_EQ(p.bipes, 1);
  p.colar("123456789");  // 5 + 9: the fourteen-digit form
  EXPECT_EQ(p.exibido(), "12.3.451.2345678-9");
  EXPECT_EQ(p.bipes, 1);
}

TEST(Campo, ColadoNumCampoVazioComecaNaPrimeiraPosicao) {
  // A click in the middle of an empty field: the caret on its first position.
  Campo c("PE");
  c.clicar(6);
  EXPECT_EQ(c.de, 0u);
  c.colar("0321418-40");
  EXPECT_EQ(c.exibido(), "0321418-40");
  EXPECT_EQ(ckie::Validar(u8(c.m.Texto()), "PE"), ckie::Veredito::valida);
  // The caret put past the first blank by other means (End): the paste still starts there.
  Campo d("PE");
  d.teclar("032");
  d.selecionar(10, 10);
  d.colar("1418-40");
  EXPECT_EQ(d.exibido(), "0321418-40");
  // A click in a complete field stays where it is; past a hole, on the hole.
  EXPECT_EQ(d.m.Clicar(4), 4u);
  d.selecionar(3, 3);
  d.del();
  EXPECT_EQ(d.m.Clicar(9), 3u);
  EXPECT_EQ(d.m.Clicar(2), 2u);
}

TEST(Campo, ColarLimpa) {
  struct Caso {
    std::u16string colado;
    const char* campo;
  };
  const Caso casos[] = {
      {u"0321418-40", "0321418-40"},
      {u"'0321418-40", "0321418-40"},        // a spreadsheet's apostrophe
      {u"=\"0321418-40\"", "0321418-40"},    // its formula for text
      {u"\u00a00321418\u201340\u00a0", "0321418-40"},  // no-break spaces, an en dash
      {u"IE: 03.2.141.840-1", "03.2.141.8401___-_"},
      {u"(03) 2141840", "0321418-40"},
      {u"\t0321418-40\r\n", "0321418-40"},
      {u"18.1.001.0000004-9", "18.1.001.0000004-9"},  // the fourteen-digit form's own text
      {u"18.1.001.000____-_", "1810010-00"},         // ... with blanks: nine digits, the shorter form
  };
  for (const Caso& k : casos) {
    Campo c("PE");
    c.colar(k.colado);
    EXPECT_EQ(c.exibido(), k.campo) << u8(k.colado);
    EXPECT_EQ(c.bipes, 0) << u8(k.colado);
  }
  // The rural P, in any case, after blanks and quotes; "IE:" has no digit.
  Campo sp("SP");
  sp.colar(" p-01100424.3/002 ");
  EXPECT_EQ(sp.exibido(), "P-01100424.3/002");
  sp.tudo();
  sp.colar("'P011004243002");
  EXPECT_EQ(sp.exibido(), "P-01100424.3/002");
  sp.colar("IE:");
  EXPECT_EQ(sp.bipes, 1);
  EXPECT_EQ(sp.exibido(), "P-01100424.3/002");
  // Blanks alone over a selection erase it.
  sp.selecionar(2, 16);
  sp.colar(" ");
  EXPECT_EQ(sp.exibido(), "P-________._/___");
  EXPECT_EQ(sp.bipes, 1);
}

TEST(Campo, OutroEstadoGuardaOsDigitos) {
  Campo c("PE");
  c.teclar("18100100000049");
  // Through PI's nine positions and back: all fourteen kept.
  EXPECT_EQ(c.m.Definir_Estado(u"PI", Regras::vigentes), 17);
  EXPECT_EQ(c.exibido(), "181001000");
  EXPECT_EQ(c.m.Definir_Estado(u"pernambuco", Regras::vigentes), 16);
  EXPECT_EQ(c.exibido(), "18.1.001.0000004-9");
  // The state read as people write it; a text that is no state changes nothing.
  EXPECT_EQ(c.m.Definir_Estado(u"São Paulo", Regras::vigentes), 24);
  EXPECT_EQ(c.exibido(), "181.001.000.000");
  EXPECT_EQ(c.m.Definir_Estado(u"XX", Regras::vigentes), -1);
  EXPECT_EQ(c.exibido(), "181.001.000.000");
  // The same forms again change nothing: a hole stays.
  c.selecionar(0, 0);
  c.del();
  EXPECT_EQ(c.m.Definir_Estado(u" sp ", Regras::vigentes), 24);
  EXPECT_EQ(c.exibido(), "_81.001.000.000");
  // Other rules, other forms.
  EXPECT_EQ(c.m.Definir_Estado(u"26", Regras::classicas), 16);
  EXPECT_EQ(c.mascara(), "00.0.000.0000000-0");
  EXPECT_EQ(c.m.Formas().size(), 1u);
}

TEST(Campo, UmaMascaraSo) {
  // The classic window's field: one mask, whatever it is.
  TCampo_IE m;
  EXPECT_TRUE(m.Vazia());
  m.Definir(u"0000");
  EXPECT_EQ(m.Inserir(0, 0, u"12345").cursor, 4u);
  EXPECT_EQ(u8(m.Exibido()), "1234");
  EXPECT_TRUE(m.Colar(0, 4, u"99999").recusou);
  EXPECT_EQ(u8(m.Exibido()), "1234");
  m.Definir(u"00.000.00-0");
  EXPECT_EQ(u8(m.Exibido()), "12.34_.__-_");
  EXPECT_EQ(m.Formas().size(), 1u);
}

TEST(Campo, LerEstadoDeUtf16) {
  EXPECT_EQ(TCampo_IE::Ler_Estado(u"São Paulo"), 24);
  EXPECT_EQ(TCampo_IE::Ler_Estado(u"PERNAMBUCO"), 16);
  EXPECT_EQ(TCampo_IE::Ler_Estado(u"\u00a0s.p.\u00a0"), 24);
  EXPECT_EQ(TCampo_IE::Ler_Estado(u"SP\xd800"), -1);  // a lone surrogate
  EXPECT_EQ(TCampo_IE::Ler_Estado(u"\U0001F600"), -1);
}

}  // namespace
