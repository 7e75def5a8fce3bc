// Character routines, layouts, the entry-mask algorithm and the dispatcher.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "CKIE.h"

namespace {

using namespace std::string_literals;

TEST(Caracteres, Rotinas) {
  EXPECT_EQ(ckie::Somente_Digitos("a1 b2-3"), "123");
  EXPECT_EQ(ckie::Somente_Digitos("-./ "), "");
  EXPECT_EQ(ckie::Somente_Digitos("１２٣3"), "3");  // other scripts' digits are dropped
  EXPECT_EQ(ckie::Aparar("\t12 "), "12");
  EXPECT_EQ(ckie::Aparar("\x01 1 2\x20"s), "1 2");
  EXPECT_EQ(ckie::Aparar(" \t\n\0"s), "");
  EXPECT_EQ(ckie::Aparar(u"\u00a0x "), u"\u00a0x");  // U+00A0 is above U+0020
  EXPECT_TRUE(ckie::Todos_Digitos(""));
  EXPECT_TRUE(ckie::Todos_Digitos("0123456789"));
  EXPECT_FALSE(ckie::Todos_Digitos("12a"));
  EXPECT_EQ(ckie::Valor_Digito('7'), 7);
  EXPECT_EQ(ckie::Caractere_Digito(7), '7');
  EXPECT_EQ(ckie::Caractere_Digito(10), ':');
  EXPECT_EQ(ckie::Caractere_Digito(11), ';');
}

struct Linha {
  const char* uf;
  const char* mascara;
  std::size_t posicoes;
};

// clang-format off
constexpr Linha tabela[] = {
    {"AC", "00.000.000/000-00", 13}, {"AL", "000000000", 9},        {"AP", "000000000", 9},
    {"AM", "00.000.000-0", 9},       {"BA", "000000-00", 8},        {"CE", "00000000-0", 9},
    {"DF", "00000000000-00", 13},    {"ES", "000000000", 9},        {"GO", "00.000.000-0", 9},
    {"MA", "000000000", 9},          {"MT", "0000000000-0", 11},    {"MS", "000000000", 9},
    {"MG", "000.000.000/0000", 13},  {"PA", "00-000000-0", 9},      {"PB", "00000000-0", 9},
    {"PR", "00000000-00", 10},       {"PE", "00.0.000.0000000-0", 14}, {"PI", "000000000", 9},
    {"RJ", "00.000.00-0", 8},        {"RN", "00.000.000-0", 9},     {"RS", "000/0000000", 10},
    {"RO", "000.00000-0", 9},        {"RR", "00000000-0", 9},       {"SC", "000.000.000", 9},
    {"SP", "000.000.000.000", 12},   {"SE", "00000000-0", 9},       {"TO", "00000000000", 11},
};
// clang-format on

TEST(Layouts, MascarasEZerosDosVinteESete) {
  ASSERT_EQ(std::size(tabela), ckie::Estados.size());
  for (std::size_t i = 0; i < std::size(tabela); ++i) {
    const Linha& l = tabela[i];
    EXPECT_EQ(ckie::Estados[i], l.uf);
    EXPECT_EQ(ckie::Indice_Estado(l.uf), static_cast<int>(i));
    const ckie::Layout* layout = ckie::Layout_De(l.uf);
    ASSERT_NE(layout, nullptr) << l.uf;
    EXPECT_EQ(layout->mascara, l.mascara);
    EXPECT_EQ(layout->zeros, std::string(l.posicoes, '0')) << l.uf;
    EXPECT_EQ(ckie::Mascara(l.uf), l.mascara);

    std::u16string DIE = u"lixo";
    const std::u16string mascara = ckie::Mascara_Inscricao(std::u16string(l.uf, l.uf + 2), DIE);
    EXPECT_EQ(mascara, std::u16string(l.mascara, l.mascara + std::strlen(l.mascara))) << l.uf;
    EXPECT_EQ(DIE, std::u16string(l.posicoes, u'0')) << l.uf;
  }
  for (const char* outro : {"pe", " PE", "PE ", "XX", "", "PEX"}) EXPECT_EQ(ckie::Layout_De(outro), nullptr) << outro;
  // The mask reads the state as people write it.
  for (const char* pe : {"pe", " PE", "PE ", "Pernambuco", "26"}) EXPECT_EQ(ckie::Mascara(pe), "00.0.000.0000000-0") << pe;
  for (const char* outro : {"XX", "", "PEX", "2 6"}) EXPECT_EQ(ckie::Mascara(outro), "") << outro;
}

TEST(Layouts, MascaraInscricaoComCodigoDesconhecido) {
  std::u16string DIE = u"000000000";
  EXPECT_EQ(ckie::Mascara_Inscricao(u"pe", DIE), u"0000");
  EXPECT_EQ(DIE, u"000000000");  // unchanged
  DIE.clear();
  EXPECT_EQ(ckie::Mascara_Inscricao(u"pe", DIE), u"");
  DIE = u" 12345";
  EXPECT_EQ(ckie::Mascara_Inscricao(u"XX", DIE), u"123");  // first four, trimmed
  DIE = u"ab";
  EXPECT_EQ(ckie::Mascara_Inscricao(u"XX", DIE), u"ab");
  DIE = u"1\u00e92\u00e93";  // UTF-16 characters, not bytes
  EXPECT_EQ(ckie::Mascara_Inscricao(u"XX", DIE), u"1\u00e92\u00e9");
}

TEST(Despachante, CodigoEmMaiusculasENumeroAparado) {
  EXPECT_TRUE(ckie::Validar_Estado("123456789", "se"));
  EXPECT_TRUE(ckie::Validar_Estado("123456789", "sE"));
  EXPECT_TRUE(ckie::Validar_Estado(" \t123456789 ", "SE"));
  EXPECT_FALSE(ckie::Validar_Estado("123456789", " SE"));
  EXPECT_FALSE(ckie::Validar_Estado("123456789", "XX"));
  EXPECT_FALSE(ckie::Validar_Estado("123456789", ""));
  EXPECT_FALSE(ckie::Validar_Estado("123456789", "ＳＥ"));  // only a to z are upper-cased
  EXPECT_FALSE(ckie::Validar_Estado("1 23456789", "SE"));  // inner blanks stay
}

TEST(Caminho, DoTextoDigitadoAoVeredito) {
  using ckie::Veredito;
  constexpr auto classicas = ckie::Regras::classicas, vigentes = ckie::Regras::vigentes;
  EXPECT_EQ(ckie::Validar("12345678-9", "se"), Veredito::valida);
  EXPECT_EQ(ckie::Validar("12.3.456.789", "PE", classicas), Veredito::invalida);
  // What comes before the rules, in either rule set: a blank number, an
  // unknown state, the exempt word, a number without digits.
  for (const ckie::Regras regras : {classicas, vigentes}) {
    EXPECT_EQ(ckie::Validar("123456789", "XX", regras), Veredito::erro);
    EXPECT_EQ(ckie::Validar("123456789", " SE ", regras), Veredito::valida);
    for (const char* vazio : {"", "   ", "\t", "NULL", "null", "\\N", "\xC2\xA0"}) {
      EXPECT_EQ(ckie::Validar(vazio, "RJ", regras), Veredito::vazia) << vazio;
      EXPECT_EQ(ckie::Validar(vazio, "XX", regras), Veredito::vazia) << vazio;  // nothing to check comes first
    }
    for (const char* isento : {"ISENTO", " isenta ", "Isento.", "ISENTO..."}) {
      EXPECT_EQ(ckie::Validar(isento, "SP", regras), Veredito::isento) << isento;
      EXPECT_EQ(ckie::Validar(isento, "XX", regras), Veredito::erro) << isento;
    }
    EXPECT_EQ(ckie::Validar("-./", "RJ", regras), Veredito::erro);
  }
  // A character other than digits and separators: dropped by the classic rules,
  // refused by those in force.
  for (const char* outro : {"&60000015", "SP790443516292", "790443516292abc", "790:443:516:292", "__.___-_", "ISENTOS"}) {
    EXPECT_EQ(ckie::Validar(outro, "SP", vigentes), Veredito::invalida) << outro;
    EXPECT_EQ(ckie::Validar(outro, "CE", vigentes), Veredito::invalida) << outro;
  }
  EXPECT_EQ(ckie::Validar("&60000015", "CE", classicas), Veredito::valida);
  EXPECT_EQ(ckie::Validar("SP790443516292abc", "SP", classicas), Veredito::valida);
  EXPECT_EQ(ckie::Validar("__.___-_", "RJ", classicas), Veredito::erro);
  EXPECT_EQ(ckie::Validar(" 790.443.516-292 \r\n", "SP", vigentes), Veredito::valida);  // the separators people write
  EXPECT_EQ(ckie::Validar("790 443\t516/292", "SP", vigentes), Veredito::valida);
  // Typed text longer than the stack buffer takes the same road.
  EXPECT_EQ(ckie::Validar(std::string(500, ' ') + "12345678-9", "SE"), Veredito::valida);
  EXPECT_EQ(ckie::Validar("790443516292" + std::string(500, '0'), "SP", classicas), Veredito::valida);
  EXPECT_EQ(ckie::Validar("790443516292" + std::string(500, '0'), "SP", vigentes), Veredito::invalida);
  EXPECT_EQ(ckie::Validar("790443516292" + std::string(500, ' ') + "x", "SP", vigentes), Veredito::invalida);
}

TEST(Caminho, MotivosForaDasRegras) {
  auto motivo = [](std::string_view ie, std::string_view uf, ckie::Regras regras = ckie::Regras::vigentes) {
    return ckie::Explicar(ckie::Analisar(ie, uf, regras));
  };
  EXPECT_EQ(motivo("-./", "SP"), "nenhum dígito na inscrição");
  EXPECT_EQ(motivo("", "SP"), "número vazio");
  EXPECT_EQ(motivo(" NULL ", "XX"), "número nulo");
  EXPECT_EQ(motivo("123", "XX"), "estado desconhecido: «XX»");
  EXPECT_EQ(motivo("abc", "  São Paul "), "estado desconhecido: «São Paul»");
  EXPECT_EQ(motivo("1", std::string(45, 'x')), "estado desconhecido: «" + std::string(40, 'x') + "…»");
  EXPECT_EQ(motivo("1", std::string(40, 'x')), "estado desconhecido: «" + std::string(40, 'x') + "»");
  EXPECT_EQ(motivo("1", "S\xE3o"), "estado desconhecido: «S\xEF\xBF\xBDo»");  // not UTF-8: U+FFFD in its place
  EXPECT_EQ(motivo("ISENTO", "SP"), "");
  EXPECT_EQ(motivo("&60000015", "CE"), "caractere inválido na inscrição: «&»");
  EXPECT_EQ(motivo("12345678é", "CE"), "caractere inválido na inscrição: «é»");
  EXPECT_EQ(motivo("1234567\xFF", "CE"), "caractere inválido na inscrição: «\xEF\xBF\xBD»");
  EXPECT_EQ(motivo("p011004243002", "SP"), "");  // SP's letter, in any case, before the digits
  EXPECT_EQ(motivo("01100424P3002", "SP"), "caractere inválido na inscrição: «P»");
  EXPECT_EQ(motivo("P032141840", "PE"), "caractere inválido na inscrição: «P»");
  EXPECT_EQ(motivo("&60000015", "CE", ckie::Regras::classicas), "");
  EXPECT_EQ(motivo("123456789", "SE"), "");
  EXPECT_EQ(motivo("1", "SE"), "esperados 9 dígitos, recebido 1");
  // A short buffer is never overrun, and never cut inside a character.
  char pequeno[10];
  EXPECT_EQ(ckie::Explicar(ckie::Analisar("123", "RO"), pequeno, sizeof pequeno), sizeof pequeno);
  const ckie::Analise desconhecido = ckie::Analisar("1", "é");
  for (std::size_t cap = 0; cap < 30; ++cap) {
    char b[30];
    const std::size_t n = ckie::Explicar(desconhecido, b, cap);
    ASSERT_LE(n, cap);
    EXPECT_TRUE(std::string_view("estado desconhecido: «é»").starts_with({b, n})) << cap;
    EXPECT_TRUE(n == 0 || (static_cast<unsigned char>(b[n - 1]) & 0xC0) != 0xC0) << cap;  // no lead byte left alone
  }
  // The rules called directly on text that is not a digit string.
  EXPECT_FALSE(ckie::Validar_ES("08212345a"));
}

// Zeros a spreadsheet dropped: never valid by themselves in force, named in
// the reason, and valid when asked for.
TEST(Caminho, ZerosAEsquerda) {
  struct {
    const char* uf;
    const char* numero;
    const char* motivo;
  } casos[] = {
      {"CE", "0", "esperados 9 dígitos, recebido 1; com zeros à esquerda seria válida: 000000000"},
      {"CE", "60000015", "esperados 9 dígitos, recebidos 8; com zeros à esquerda seria válida: 060000015"},
      {"CE", "19", "esperados 9 dígitos, recebidos 2; com zeros à esquerda seria válida: 000000019"},
      {"RO", "1721488", "esperados 14 dígitos, recebidos 7; com zeros à esquerda seria válida: 00000001721488"},
      {"SP", "10000000100", "forma de 12 dígitos: esperados 12 dígitos, recebidos 11; forma de produtor rural: "
                            "esperado P antes dos dígitos"},  // no zero in front makes it valid
  };
  for (const auto& c : casos) {
    const ckie::Analise a = ckie::Analisar(c.numero, c.uf);
    EXPECT_EQ(a.veredito, ckie::Veredito::invalida) << c.uf << ' ' << c.numero;
    EXPECT_EQ(ckie::Explicar(a), c.motivo) << c.uf << ' ' << c.numero;
    EXPECT_EQ(ckie::Validar(c.numero, c.uf), ckie::Veredito::invalida) << c.uf << ' ' << c.numero;
    const ckie::Analise completada = ckie::Analisar(c.numero, c.uf, ckie::Regras::vigentes, true);
    EXPECT_EQ(completada.veredito, a.com_zeros().empty() ? ckie::Veredito::invalida : ckie::Veredito::valida);
    if (!a.com_zeros().empty()) {
      EXPECT_EQ(ckie::Explicar(completada), "completada com zeros à esquerda: " + std::string(a.com_zeros()));
    }
  }
  // The classic rules fill CE and RO themselves.
  for (const char* ce : {"0", "19", "60000015"}) EXPECT_EQ(ckie::Validar(ce, "CE", ckie::Regras::classicas), ckie::Veredito::valida);
  EXPECT_EQ(ckie::Validar("1721488", "RO", ckie::Regras::classicas), ckie::Veredito::valida);
}

// States as people write them.
TEST(Estados, LidosComoSaoEscritos) {
  struct {
    const char* texto;
    int indice;
  } casos[] = {
      {"SP", 24}, {"sp", 24}, {" Sp\t", 24}, {"S.P.", 24}, {"s p", 24}, {"S. P.", 24}, {"\xC2\xA0SP\xC2\xA0", 24},
      {"São Paulo", 24}, {"SAO PAULO", 24}, {"sao paulo", 24}, {"são-paulo", 24}, {"35", 24}, {" 35 ", 24},
      {"Pará", 13}, {"PARA", 13}, {"Paraíba", 14}, {"Paraná", 15}, {"Mato Grosso do Sul", 11}, {"Mato Grosso", 10},
      {"Distrito Federal", 6}, {"Espírito Santo", 7}, {"Rio Grande do Norte", 19}, {"Rondônia", 21}, {"11", 21},
      {"53", 6}, {"12", 0}, {"AC", 0}, {"TO", 26}, {"Tocantins", 26},
      {"XX", -1}, {"", -1}, {"S", -1}, {"SPX", -1}, {"3 5", -1}, {"35a", -1}, {"10", -1}, {"54", -1},
      {"S.P.X", -1}, {"Sâo", -1}, {"ÁC", -1}, {"São Paulo do Norte", -1}, {"ＳＰ", -1},
  };
  for (const auto& c : casos) {
    EXPECT_EQ(ckie::Ler_Estado(c.texto), c.indice) << c.texto;
    EXPECT_EQ(ckie::Validar("790443516292", c.texto) == ckie::Veredito::valida, c.indice == 24) << c.texto;
  }
  for (int i = 0; i < 27; ++i) EXPECT_EQ(ckie::Ler_Estado(ckie::Estados[static_cast<std::size_t>(i)]), i);
}

TEST(Palavras, NomesDasRegras) {
  for (const char* nome : {"vigentes", "VIGENTES", "Vigentes"}) {
    ckie::Regras r = ckie::Regras::classicas;
    EXPECT_TRUE(ckie::Ler_Regras(nome, r)) << nome;
    EXPECT_EQ(r, ckie::Regras::vigentes) << nome;
  }
  for (const char* nome : {"classicas", "Clássicas", "CLÁSSICAS", "clÁssicas"}) {
    ckie::Regras r = ckie::Regras::vigentes;
    EXPECT_TRUE(ckie::Ler_Regras(nome, r)) << nome;
    EXPECT_EQ(r, ckie::Regras::classicas) << nome;
  }
  for (const char* outro : {"", " vigentes", "vigente", "classica", "vigentes2", "c lassicas", "clássicas\xC3"}) {
    ckie::Regras r = ckie::Regras::vigentes;
    EXPECT_FALSE(ckie::Ler_Regras(outro, r)) << outro;
    EXPECT_EQ(r, ckie::Regras::vigentes);
  }
}

TEST(Palavras, DosVereditos) {
  using ckie::Veredito;
  EXPECT_EQ(ckie::Palavra(Veredito::valida), "valida");
  EXPECT_EQ(ckie::Palavra(Veredito::invalida), "invalida");
  EXPECT_EQ(ckie::Palavra(Veredito::erro), "erro");
  EXPECT_EQ(ckie::Palavra(Veredito::isento), "isento");
  EXPECT_EQ(ckie::Palavra(Veredito::vazia), "vazia");
}

}  // namespace
