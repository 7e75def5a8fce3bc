// The batch reader: one output line for every input line, whatever comes in.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "lote.h"

namespace {

struct Resultado {
  std::string saida;
  ckie::lote::Contagem contagem;
};

// Feeds `entrada` in pieces of `pedaco` bytes (0: all at once).
Resultado ler(std::string_view entrada, bool explica = false, std::size_t pedaco = 0) {
  ckie::lote::Saida_Texto saida;
  ckie::lote::Leitor leitor(saida, explica);
  if (pedaco == 0) pedaco = entrada.size() + 1;
  for (std::size_t i = 0; i < entrada.size(); i += pedaco) leitor.alimentar(entrada.substr(i, pedaco));
  leitor.terminar();
  return {saida.texto(), leitor.contagem()};
}

std::size_t linhas(std::string_view s) { return static_cast<std::size_t>(std::count(s.begin(), s.end(), '\n')); }

TEST(Lote, FormatoDeSaida) {
  const Resultado r = ler(
      "SP\t790.443.516.292\n"
      "ac;07.229.710/282-37\n"
      "RO,123456789\r\n"
      "XX\t123\n"
      "PE\t-.-\n"
      "SE\t12345678-9;x,y\n",
      true);
  EXPECT_EQ(r.saida,
            "SP\t790.443.516.292\tvalida\t\n"
            "ac\t07.229.710/282-37\tinvalida\tdígito verificador 13: esperado 6, encontrado 7\n"
            "RO\t123456789\tvalida\t\n"
            "XX\t123\tinvalida\testado desconhecido\n"
            "PE\t-.-\terro\tnenhum dígito na inscrição\n"
            "SE\t12345678-9;x,y\tvalida\t\n");
  EXPECT_EQ(r.contagem.valida, 3u);
  EXPECT_EQ(r.contagem.invalida, 2u);
  EXPECT_EQ(r.contagem.erro, 1u);
  // Without --explica, three fields.
  EXPECT_EQ(ler("SP\t790443516292\nPE\tx\n").saida, "SP\t790443516292\tvalida\nPE\tx\terro\n");
}

TEST(Lote, LinhasIlegiveis) {
  struct {
    std::string entrada;
    const char* motivo;
  } casos[] = {
      {"\n", "linha vazia"},
      {"\r\n", "linha vazia"},
      {"SP 790443516292\n", "linha sem separador (tabulação, ; ou ,)"},
      {"SP\t1\t2\n", "linha com mais de dois campos"},
      {std::string("SP\t79\0" "0443516292\n", 17), "linha com byte NUL"},
      {"SP\t\xff\xfe\n", "linha com UTF-8 inválido"},
      {"SP\t\xc3\n", "linha com UTF-8 inválido"},           // cut short
      {"SP\t\xed\xa0\x80\n", "linha com UTF-8 inválido"},   // a surrogate
      {"SP\t\xc0\xb0\n", "linha com UTF-8 inválido"},       // overlong
      {"SP\t" + std::string(1001, '1') + "\n", "campo com mais de 1000 caracteres"},
      {std::string(1001, 'S') + "\t1\n", "campo com mais de 1000 caracteres"},
      {"SP\t" + std::string(100000, '1') + "\n", "campo com mais de 1000 caracteres"},
  };
  for (const auto& c : casos) {
    const Resultado r = ler(c.entrada, true);
    EXPECT_EQ(r.saida, std::string("\t\terro\t") + c.motivo + "\n") << c.motivo;
    EXPECT_EQ(r.contagem.erro, 1u);
  }
  // A thousand characters of several bytes each are within the limit.
  std::string acentos;
  for (int i = 0; i < 999; ++i) acentos += "\u00e9";
  EXPECT_EQ(ler("SP\t1" + acentos + "\n").saida, "SP\t1" + acentos + "\tinvalida\n");
  std::string largos;  // the longest line kept: two fields of 1,000 four-byte characters
  for (int i = 0; i < 1000; ++i) largos += "\U0001F600";
  const Resultado r = ler(largos + "\t" + largos + "\n", true);
  EXPECT_TRUE(r.saida == largos + "\t" + largos + "\terro\tnenhum dígito na inscrição\n") << r.saida.substr(8000);
}

TEST(Lote, IsentoEntreOutrasLinhas) {
  const Resultado r = ler("SP\tISENTO\nSP\t790443516292\n\nPE;Isento\nPE\tISENTO 1\n", true);
  EXPECT_EQ(r.saida,
            "SP\tISENTO\tisento\t\n"
            "SP\t790443516292\tvalida\t\n"
            "\t\terro\tlinha vazia\n"
            "PE\tIsento\tisento\t\n"
            "PE\tISENTO 1\tinvalida\tesperados 14 dígitos, recebido 1\n");
  EXPECT_EQ(r.contagem.isento, 2u);
  EXPECT_EQ(r.contagem.valida, 1u);
  EXPECT_EQ(r.contagem.erro, 1u);
  EXPECT_EQ(r.contagem.invalida, 1u);
}

TEST(Lote, FimDeArquivo) {
  EXPECT_EQ(ler("").saida, "");
  EXPECT_EQ(ler("SP\t790443516292").saida, "SP\t790443516292\tvalida\n");  // no line end
  EXPECT_EQ(ler("SP\t790443516292\r").saida, "SP\t790443516292\tvalida\n");
  EXPECT_EQ(ler("\n\n").contagem.erro, 2u);
}

// Whatever the bytes and however they are split, one line out per line in,
// and the same lines.
TEST(Lote, LixoBinarioEmPedacosQuaisquer) {
  std::mt19937 aleatorio(42);
  const std::string simbolos("SPAC0123456789\t;,.-/\r\n \xc3\xa9\xff\0", 27);
  for (int rodada = 0; rodada < 200; ++rodada) {
    std::string entrada(aleatorio() % 3000, '\0');
    for (char& c : entrada) c = simbolos[aleatorio() % simbolos.size()];
    if (rodada % 10 == 0) entrada.insert(entrada.size() / 2, std::string(20000, '7'));
    const Resultado inteiro = ler(entrada, true);
    const std::size_t esperadas = linhas(entrada) + (!entrada.empty() && entrada.back() != '\n');
    EXPECT_EQ(linhas(inteiro.saida), esperadas);
    EXPECT_EQ(inteiro.contagem.linhas(), esperadas);
    for (std::size_t pedaco : {1, 7, 4096}) EXPECT_EQ(ler(entrada, true, pedaco).saida, inteiro.saida);
  }
}

}  // namespace
