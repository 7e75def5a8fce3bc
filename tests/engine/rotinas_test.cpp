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
  for (const char* outro : {"pe", " PE", "PE ", "XX", "", "PEX"}) {
    EXPECT_EQ(ckie::Layout_De(outro), nullptr) << outro;
    EXPECT_EQ(ckie::Mascara(outro), "") << outro;
  }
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
  EXPECT_EQ(ckie::Validar("12345678-9", "se"), Veredito::valida);
  EXPECT_EQ(ckie::Validar("12.3.456.789", "PE"), Veredito::invalida);
  EXPECT_EQ(ckie::Validar("123456789", "XX"), Veredito::invalida);
  EXPECT_EQ(ckie::Validar("123456789", " PE"), Veredito::invalida);
  for (const char* vazio : {"", "-./", "   ", "__.___-_"}) {
    EXPECT_EQ(ckie::Validar(vazio, "RJ"), Veredito::erro) << vazio;
    EXPECT_EQ(ckie::Validar(vazio, "XX"), Veredito::erro) << vazio;
  }
  // Typed text longer than the stack buffer takes the same road.
  EXPECT_EQ(ckie::Validar(std::string(500, ' ') + "12345678-9", "SE"), Veredito::valida);
  EXPECT_EQ(ckie::Validar("790443516292" + std::string(500, '0'), "SP"), Veredito::valida);
}

TEST(Caminho, MotivosForaDasRegras) {
  EXPECT_EQ(ckie::Explicar(ckie::Analisar("-./", "SP")), "nenhum dígito na inscrição");
  EXPECT_EQ(ckie::Explicar(ckie::Analisar("123", "XX")), "estado desconhecido");
  EXPECT_EQ(ckie::Explicar(ckie::Analisar("123456789", "SE")), "");
  EXPECT_EQ(ckie::Explicar(ckie::Analisar("1", "SE")), "esperados 9 dígitos, recebido 1");
  // A short buffer is never overrun.
  char pequeno[10];
  EXPECT_EQ(ckie::Explicar(ckie::Analisar("123", "RO"), pequeno, sizeof pequeno), sizeof pequeno);
  // The rules called directly on text that is not a digit string.
  EXPECT_FALSE(ckie::Validar_ES("08212345a"));
}

}  // namespace
