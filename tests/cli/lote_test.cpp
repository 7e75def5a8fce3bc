// The batch reader: one output record for every input record, the record
// unchanged and its verdict beside it, whatever comes in.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "lote.h"

namespace {

// The reading of records, under the classic rules, whose numbers these cases
// use; the rules in force, the batch's default, have cases of their own.
struct Opcoes : ckie::lote::Opcoes {
  Opcoes() { regras = ckie::Regras::classicas; }
};

struct Resultado {
  std::string saida;
  ckie::lote::Contagem contagem;
  std::string erro_de_uso;
};

Opcoes com_explica() {
  Opcoes o;
  o.explica = true;
  return o;
}

// Feeds `entrada` in pieces of `pedaco` bytes (0: all at once).
Resultado ler(std::string_view entrada, const ckie::lote::Opcoes& opcoes = Opcoes(), std::size_t pedaco = 0) {
  ckie::lote::Saida_Texto saida;
  ckie::lote::Leitor leitor(saida, opcoes);
  if (pedaco == 0) pedaco = entrada.size() + 1;
  for (std::size_t i = 0; i < entrada.size(); i += pedaco)
    if (!leitor.alimentar(entrada.substr(i, pedaco))) break;
  leitor.terminar();
  return {saida.texto(), leitor.contagem(), leitor.erro_de_uso()};
}

TEST(Lote, FormatoDeSaida) {
  const Resultado r = ler(
      "SP\t790.443.516.292\n"
      "ac\t07.229.710/282-37\n"
      "RO\t123456789\r\n"
      "XX\t123\n"
      "PE\t-.-\n"
      "SE\t12345678-9;x,y\n",
      com_explica());
  EXPECT_EQ(r.saida,
            "SP\t790.443.516.292\tvalida\t\n"
            "ac\t07.229.710/282-37\tinvalida\tdígito verificador 13: esperado 6, encontrado 7\n"
            "RO\t123456789\tvalida\t\r\n"
            "XX\t123\terro\testado desconhecido: «XX»\n"
            "PE\t-.-\terro\tnenhum dígito na inscrição\n"
            "SE\t12345678-9;x,y\tvalida\t\n");
  EXPECT_EQ(r.contagem.valida, 3u);
  EXPECT_EQ(r.contagem.invalida, 1u);
  EXPECT_EQ(r.contagem.erro, 2u);
  // Without --explica, one new field; in the file's own separator.
  EXPECT_EQ(ler("SP\t790443516292\nPE\tx\n").saida, "SP\t790443516292\tvalida\nPE\tx\terro\n");
  EXPECT_EQ(ler("SP;790443516292\nRJ;12345674\n").saida, "SP;790443516292;valida\nRJ;12345674;valida\n");
  EXPECT_EQ(ler("SP,790.443.516.292\n").saida, "SP,790.443.516.292,valida\n");
}

// A no-break space a spreadsheet leaves at a number's end is no part of it
// (the rules in force would refuse it): the same verdict with --explica and
// without.
TEST(Lote, EspacoRigidoNoFimDoNumero) {
  const std::string entrada = "SP\t790.443.516.292\xC2\xA0\nSP\t\xC2\xA0" "790443516292\nSP\t79044351629\xC2\xA0\n";
  ckie::lote::Opcoes vigentes, explica;
  explica.explica = true;
  EXPECT_EQ(ler(entrada, vigentes).saida,
            "SP\t790.443.516.292\xC2\xA0\tvalida\nSP\t\xC2\xA0" "790443516292\tvalida\nSP\t79044351629\xC2\xA0\tinvalida\n");
  EXPECT_EQ(ler(entrada, explica).saida,
            "SP\t790.443.516.292\xC2\xA0\tvalida\t\nSP\t\xC2\xA0" "790443516292\tvalida\t\n"
            "SP\t79044351629\xC2\xA0\tinvalida\tforma de 12 dígitos: esperados 12 dígitos, recebidos 11; "
            "forma de produtor rural: esperado P antes dos dígitos\n");
}

// A reason that holds the separator is quoted, as a spreadsheet reads it.
TEST(Lote, MotivoComSeparadorVaiEntreAspas) {
  EXPECT_EQ(ler("RO;123450000\n", com_explica()).saida,
            "RO;123450000;invalida;\"forma de 9 dígitos: dígito verificador 9: esperado 6, encontrado 0; "
            "forma de 14 dígitos: dígito verificador 14: esperado 4, encontrado 0\"\n");
  EXPECT_EQ(ler("AC,0722971028237\n", com_explica()).saida,
            "AC,0722971028237,invalida,\"dígito verificador 13: esperado 6, encontrado 7\"\n");
}

TEST(Lote, RegistrosIlegiveis) {
  struct {
    std::string entrada;
    const char* saida;
  } casos[] = {
      {"SP 790443516292\n", "SP 790443516292\t\terro\tregistro sem separador (tabulação)\n"},
      {"AC\t0722971028\t236\n", "AC\t0722971028\t236\terro\tregistro com 3 campos; esperados 2\n"},
      {std::string("SP\t79\0" "0443516292\n", 17), nullptr},
      {"SP\t\xff\xfe\n", "SP\t\xff\xfe\terro\tcampo com UTF-8 inválido\n"},
      {"SP\t\xc3\n", "SP\t\xc3\terro\tcampo com UTF-8 inválido\n"},                 // cut short
      {"SP\t\xed\xa0\x80\n", "SP\t\xed\xa0\x80\terro\tcampo com UTF-8 inválido\n"},  // a surrogate
      {"SP\t\xc0\xb0\n", "SP\t\xc0\xb0\terro\tcampo com UTF-8 inválido\n"},          // overlong
      {"SP\t\"790443516292\n", "SP\t\"790443516292\terro\taspas sem fechamento\n"},
  };
  // After a first record, as the first record decides the separator.
  const std::string primeiro = "SP\t790443516292\n";
  Opcoes utf8 = com_explica();
  utf8.codificacao = ckie::lote::Codificacao::utf8;  // else bytes that are not UTF-8 are Windows-1252
  for (const auto& c : casos) {
    const Resultado r = ler(primeiro + c.entrada, utf8);
    if (c.saida) {
      EXPECT_EQ(r.saida, "SP\t790443516292\tvalida\t\n" + std::string(c.saida));
    } else {  // the record echoed byte for byte, NUL included
      EXPECT_EQ(r.saida, "SP\t790443516292\tvalida\t\n" + c.entrada.substr(0, 16) + "\terro\tcampo com byte NUL\n");
    }
    EXPECT_EQ(r.contagem.erro, 1u) << c.entrada;
  }
}

TEST(Lote, CamposLongos) {
  const std::string longo(1001, '1');
  EXPECT_EQ(ler("SP\t" + longo + "\n", com_explica()).saida,
            "SP\t" + longo + "\terro\tcampo com mais de 1000 caracteres\n");
  EXPECT_EQ(ler(longo + "\t1\n", com_explica()).saida, longo + "\t1\terro\tcampo com mais de 1000 caracteres\n");
  // A thousand characters of several bytes each are within the limit.
  std::string acentos;
  for (int i = 0; i < 999; ++i) acentos += "\u00e9";
  EXPECT_EQ(ler("SP\t1" + acentos + "\n").saida, "SP\t1" + acentos + "\tinvalida\n");
  std::string largos;  // two fields of 1,000 four-byte characters
  for (int i = 0; i < 1000; ++i) largos += "\U0001F600";
  const Resultado r = ler(largos + "\t" + largos + "\n", com_explica());
  std::string citado;  // the state quoted in the reason, cut at 40 characters
  for (int i = 0; i < 40; ++i) citado += "\U0001F600";
  EXPECT_TRUE(r.saida == largos + "\t" + largos + "\terro\testado desconhecido: «" + citado + "…»\n") << r.saida.substr(8000);
  // Other fields may be long: only the two are read.
  Opcoes colunas = com_explica();
  colunas.uf.posicao = 1, colunas.ie.posicao = 2;
  const std::string nota(5000, 'x');
  EXPECT_EQ(ler("SP;790443516292;" + nota + "\n", colunas).saida, "SP;790443516292;" + nota + ";valida;\n");
}

// A record too long to keep is echoed as it streams by, whatever the pieces.
TEST(Lote, RegistroLongoDemaisPassaAdiante) {
  const std::string longo = "SP;\"" + std::string(200000, '7') + "\n" + std::string(1000, '8') + "\"";
  const std::string entrada = "SP;790443516292\r\n" + longo + "\r\r\nSP;790443516292\n" + longo;
  const std::string esperada = "SP;790443516292;valida;\r\n" + longo + ";erro;registro com mais de 65536 bytes\r\r\n" +
                               "SP;790443516292;valida;\n" + longo + ";erro;registro com mais de 65536 bytes\r\n";
  for (std::size_t pedaco : {0, 1000, 65536, 65537})
    EXPECT_TRUE(ler(entrada, com_explica(), pedaco).saida == esperada) << pedaco;
  // One of exactly the largest size kept is judged.
  const std::string cheio = "SP;790443516292;" + std::string(ckie::lote::maximo_registro - 17, 'x') + "\n";
  Opcoes colunas;
  colunas.uf.posicao = 1, colunas.ie.posicao = 2;
  EXPECT_EQ(ler(cheio, colunas, 4096).contagem.valida, 1u);
  EXPECT_EQ(ler("x" + cheio, colunas, 4096).contagem.erro, 1u);
}

TEST(Lote, Isento) {
  const Resultado r = ler("SP\tISENTO\nSP\t790443516292\n\nPE\t Isento \nPE\tISENTO 1\nXX\tISENTO\n", com_explica());
  EXPECT_EQ(r.saida,
            "SP\tISENTO\tisento\t\n"
            "SP\t790443516292\tvalida\t\n"
            "\t\t\t\n"
            "PE\t Isento \tisento\t\n"
            "PE\tISENTO 1\tinvalida\tesperados 14 dígitos, recebido 1\n"
            "XX\tISENTO\terro\testado desconhecido: «XX»\n");
  EXPECT_EQ(r.contagem.isento, 2u);
  EXPECT_EQ(r.contagem.valida, 1u);
  EXPECT_EQ(r.contagem.erro, 1u);
  EXPECT_EQ(r.contagem.invalida, 1u);
  EXPECT_EQ(r.contagem.em_branco, 1u);
  // The feminine, and dots after the word, as invoices write it.
  EXPECT_EQ(ler("SP\tISENTA\nRJ\tIsento.\nMG\tisenta..\nPE\tISENTOS\n").saida,
            "SP\tISENTA\tisento\nRJ\tIsento.\tisento\nMG\tisenta..\tisento\nPE\tISENTOS\terro\n");
}

TEST(Lote, FimDeArquivo) {
  EXPECT_EQ(ler("").saida, "");
  EXPECT_EQ(ler("SP\t790443516292").saida, "SP\t790443516292\tvalida\n");  // no line end
  EXPECT_EQ(ler("SP\t790443516292\r").saida, "SP\t790443516292\tvalida\n");
  EXPECT_EQ(ler("SP;790443516292\r\nRJ;12345674").saida, "SP;790443516292;valida\r\nRJ;12345674;valida\r\n");
  EXPECT_EQ(ler("\n\n").contagem.em_branco, 2u);
  EXPECT_EQ(ler("\xEF\xBB\xBF").saida, "\xEF\xBB\xBF");
}

// Blank lines ahead of the first record wait for it to tell the separator,
// the columns and the header; each is still echoed and judged, in order.
TEST(Lote, LinhasEmBrancoAntesDoPrimeiroRegistro) {
  const std::string entrada = "\r\n\nUF;Nome;IE\nSP;a;790443516292\n\nRJ;b;12345674\n";
  for (std::size_t pedaco : {0, 1, 3}) {
    const Resultado r = ler("\xEF\xBB\xBF" + entrada, com_explica(), pedaco);
    EXPECT_EQ(r.saida,
              "\xEF\xBB\xBF;;;;\r\n;;;;\nUF;Nome;IE;veredito;motivo\n"
              "SP;a;790443516292;valida;\n;;;;\nRJ;b;12345674;valida;\n")
        << pedaco;
    EXPECT_EQ(r.contagem.em_branco, 3u);
    EXPECT_EQ(r.contagem.valida, 2u);
  }
  EXPECT_EQ(ler("\n\nSP\t790443516292").saida, "\t\t\n\t\t\nSP\t790443516292\tvalida\n");
}

// Any run of CRs before the line end ends the record; the line end is kept.
TEST(Lote, RetornosAntesDoFimDeLinha) {
  EXPECT_EQ(ler("SP;790443516292\r\r\r\nRJ;12345674\r\n").saida,
            "SP;790443516292;valida\r\r\r\nRJ;12345674;valida\r\n");
  EXPECT_EQ(ler("SP;79044351\r6292\n").saida, "SP;79044351\r6292;valida\n");  // a lone CR is data
}

TEST(Lote, MarcaDeOrdemDeBytes) {
  const std::string entrada = "\xEF\xBB\xBF" "SP;790443516292\nAC;0722971028236\n";
  for (std::size_t pedaco : {0, 1, 2}) {
    EXPECT_EQ(ler(entrada, Opcoes(), pedaco).saida, "\xEF\xBB\xBF" "SP;790443516292;valida\nAC;0722971028236;valida\n");
  }
  // Only at the start, and only whole.
  // Not a mark, and not UTF-8: Windows-1252, the reason written in it too.
  EXPECT_EQ(ler("\xEF\xBB" "SP;1\n", com_explica()).saida,
            "\xEF\xBB" "SP;1;erro;estado desconhecido: \xAB\xEF\xBBSP\xBB\n");
}

TEST(Lote, Aspas) {
  const Resultado r = ler(
      "\"SP\";\"790443516292\"\n"
      "\"AC\";\"07.229.710/282-36\"\n"
      "\"RJ\";12345674\n"
      "\"R\"\"J\";\"12345674\"\n"
      "\" rj \";\"1234\"\"5674\"\n",
      com_explica());
  EXPECT_EQ(r.saida,
            "\"SP\";\"790443516292\";\"valida\";\"\"\n"
            "\"AC\";\"07.229.710/282-36\";\"valida\";\"\"\n"
            "\"RJ\";12345674;\"valida\";\"\"\n"
            "\"R\"\"J\";\"12345674\";\"erro\";\"estado desconhecido: «R\"\"J»\"\n"
            "\" rj \";\"1234\"\"5674\";\"valida\";\"\"\n");
  // A quote inside an unquoted field is a character like any other: it
  // does not run on into the next line.
  EXPECT_EQ(ler("AC;07\"22971028236\nSP;\"790443516292\"\n").saida,
            "AC;07\"22971028236;valida\nSP;\"790443516292\";valida\n");
}

// A quote never closed costs its record alone: the record ends at its first
// line end, and reading resumes on the next line, however the input comes.
TEST(Lote, AspaPerdidaCustaUmRegistro) {
  const std::string valido = "SP;790443516292\n", resposta = "SP;790443516292;valida;\n";
  std::string muitos, muitos_julgados;
  // More than a record's room after the stray quote, with no quote to close it.
  for (int i = 0; i < 5000; ++i) muitos += valido, muitos_julgados += resposta;
  struct {
    std::string entrada, saida;
  } casos[] = {
      {valido + "SP;\"790443516292\n" + muitos, resposta + "SP;\"790443516292;erro;aspas sem fechamento\n" + muitos_julgados},
      // Closed by the next stray quote, with text after it: both cost one record.
      {"SP;\"7904\nRJ;\"1234\n" + valido, "SP;\"7904;erro;aspas sem fechamento\nRJ;\"1234;erro;aspas sem fechamento\n" + resposta},
      // At the end of the input, with no line end.
      {valido + "SP;\"1\n" + "SP;790443516292", resposta + "SP;\"1;erro;aspas sem fechamento\n" + resposta},
      // A quoted field over two lines, closed, is one record, as before.
      {valido + "SP;\"790443\n516292\"\r\n" + valido,
       resposta + "SP;\"790443\n516292\";valida;\r\n" + resposta},
  };
  for (const auto& c : casos) {
    for (std::size_t pedaco : {0, 1, 7, 4096}) {
      if (pedaco == 1 && c.entrada.size() > 10000) continue;  // quick
      const Resultado r = ler(c.entrada, com_explica(), pedaco);
      EXPECT_TRUE(r.saida == c.saida) << pedaco << ": " << r.saida.substr(0, 300);
    }
  }
}

TEST(Lote, Cabecalho) {
  struct {
    const char* entrada;
    const char* saida;
  } casos[] = {
      {"UF;IE\nSP;790443516292\n", "UF;IE;veredito;motivo\nSP;790443516292;valida;\n"},
      {"IE\tUF\r\n790443516292\tSP\r\n", "IE\tUF\tveredito\tmotivo\r\n790443516292\tSP\tvalida\t\r\n"},
      {"\"CNPJ\";\"IE\";\"UF\"\n\"1\";\"790443516292\";\"SP\"\n",
       "\"CNPJ\";\"IE\";\"UF\";\"veredito\";\"motivo\"\n\"1\";\"790443516292\";\"SP\";\"valida\";\"\"\n"},
      {"Razão Social,Inscrição Estadual,Estado\nA,0722971028236,AC\n",
       "Razão Social,Inscrição Estadual,Estado,veredito,motivo\nA,0722971028236,AC,valida,\n"},
      {"nome;inscricao_estadual;ESTADO\nx;0722971028236;AC\n",
       "nome;inscricao_estadual;ESTADO;veredito;motivo\nx;0722971028236;AC;valida;\n"},
      {"Nome;Inscri\xe7\xe3o Estadual;UF\nJo\xe3o;0722971028236;AC\n",  // Latin-1
       "Nome;Inscri\xe7\xe3o Estadual;UF;veredito;motivo\nJo\xe3o;0722971028236;AC;valida;\n"},
      {"Sigla,Número\nAC,0722971028236\n", "Sigla,Número,veredito,motivo\nAC,0722971028236,valida,\n"},
      // Names known by their words.
      {"Inscr. Estadual;Nome;Estado (UF)\n0722971028236;x;AC\n",
       "Inscr. Estadual;Nome;Estado (UF);veredito;motivo\n0722971028236;x;AC;valida;\n"},
      {"Insc Est\tCidade\tUF Cliente\n0722971028236\tRio Branco\tAC\n",
       "Insc Est\tCidade\tUF Cliente\tveredito\tmotivo\n0722971028236\tRio Branco\tAC\tvalida\t\n"},
      {"Nome,IE/RG,Sigla UF\nx,0722971028236,AC\n", "Nome,IE/RG,Sigla UF,veredito,motivo\nx,0722971028236,AC,valida,\n"},
  };
  for (const auto& c : casos) {
    const Resultado r = ler(c.entrada, com_explica());
    EXPECT_EQ(r.saida, c.saida);
    EXPECT_EQ(r.contagem.linhas(), 1u) << c.entrada;  // the header is not counted
  }
}

TEST(Lote, ColunasPorNomeOuPosicao) {
  const std::string entrada = "CNPJ;Inscrição Estadual;Estado;Obs\n1;790443516292;SP;a\n2;0722971028237;AC;\n3;1;AC\n";
  const std::string esperada =
      "CNPJ;Inscrição Estadual;Estado;Obs;veredito\n1;790443516292;SP;a;valida\n2;0722971028237;AC;;invalida\n"
      "3;1;AC;;invalida\n";
  Opcoes nomes, posicoes;
  nomes.uf.nome = "estado", nomes.ie.nome = "INSCRICAO ESTADUAL";
  posicoes.uf.posicao = 3, posicoes.ie.posicao = 2;
  EXPECT_EQ(ler(entrada).saida, esperada);
  EXPECT_EQ(ler(entrada, nomes).saida, esperada);
  EXPECT_EQ(ler(entrada, posicoes).saida, esperada);
  // Without a header, by position only; a record short of a column is `erro`.
  Opcoes explica = posicoes;
  explica.explica = true;
  EXPECT_EQ(ler("x;790443516292;SP\ny;1\n", explica).saida,
            "x;790443516292;SP;valida;\ny;1;;erro;registro sem a coluna 3\n");
  // Columns given the other way round: each record judged, none taken for a header.
  Opcoes trocadas;
  trocadas.uf.posicao = 2, trocadas.ie.posicao = 1, trocadas.explica = true;
  const Resultado r = ler("SP;790443516292\nSP;790443516292\n", trocadas);
  EXPECT_EQ(r.saida, "SP;790443516292;erro;estado desconhecido: «790443516292»\n"
                     "SP;790443516292;erro;estado desconhecido: «790443516292»\n");
  EXPECT_EQ(r.contagem.erro, 2u);
  // A separator given: the others are characters.
  Opcoes virgula;
  virgula.separador = ',';
  EXPECT_EQ(ler("SP,790443516292;x\nSP,790443516292\n", virgula).saida,
            "SP,790443516292;x,valida\nSP,790443516292,valida\n");
}

TEST(Lote, ColunasQueNaoSeSabe) {
  struct {
    std::string entrada;
    ckie::lote::Opcoes opcoes;
    const char* erro;
  } casos[] = {
      {"1;SP;790443516292\n", {}, "o arquivo tem 3 colunas: diga quais são a UF e a IE com --uf e --ie (nome ou posição)"},
      {"a;b;c\n1;SP;790443516292\n", {}, "o arquivo tem 3 colunas: diga quais são a UF e a IE com --uf e --ie (nome ou posição)"},
      {"UF;IE\n", {.uf = {0, "Estado"}, .ie = {}}, "--uf: não há coluna \"Estado\" no cabeçalho"},
      {"SP;1\n", {.uf = {3, ""}, .ie = {1, ""}}, "--uf 3: o primeiro registro tem 2 colunas"},
      {"SP;1;2\n", {.uf = {2, ""}, .ie = {2, ""}}, "--uf e --ie indicam a mesma coluna"},
      {"SP;1;2\n", {.uf = {1, ""}, .ie = {}}, "o arquivo tem 3 colunas: diga quais são a UF e a IE com --uf e --ie (nome ou posição)"},
      // Two names that could be the same column: the candidates named.
      {"UF;IE;Estado\n", {}, "várias colunas podem ser a UF: «UF», «Estado»; diga qual com --uf"},
      {"Inscr. Est.;UF;I.E.\n", {}, "várias colunas podem ser a IE: «Inscr. Est.», «I.E.»; diga qual com --ie"},
  };
  for (const auto& c : casos) {
    for (std::size_t pedaco : {0, 3}) {
      const Resultado r = ler(c.entrada, c.opcoes, pedaco);
      EXPECT_EQ(r.erro_de_uso, c.erro);
      EXPECT_EQ(r.saida, "");  // nothing judged: nothing written
    }
  }
}

// A sheet's first row: its cells as a TSV record, the spreadsheet's letters
// where a name is no header's, and never a column past the sheet's width.
TEST(Lote, ColunasDeUmaPlanilha) {
  using ckie::lote::Coluna;
  struct {
    std::vector<std::string> celulas;
    std::size_t largura;
    Coluna uf, ie;
    std::size_t coluna_uf, coluna_ie;
    bool cabecalho;
    const char* erro;
  } casos[] = {
      {{"Cliente", "UF", "IE"}, 3, {}, {}, 1, 2, true, ""},
      {{"Cliente", "Estado", "Número"}, 3, {0, "b"}, {0, "C"}, 1, 2, true, ""},
      {{"Cliente", "Estado", "Número"}, 3, {0, "Estado"}, {3, ""}, 1, 2, true, ""},
      // A cell with a tab or a quote stays one field.
      {{"a\tb", "UF", "IE \"x\""}, 3, {}, {0, "ie \"x\""}, 1, 2, true, ""},
      // Past XFD no letters; a header's name given twice is no guess at letters.
      {{"Cliente", "UF", "IE"}, 3, {0, "XFE"}, {}, 0, 0, false, "--uf: não há coluna \"XFE\" no cabeçalho"},
      {{"B", "X", "Y"}, 3, {0, "B"}, {0, "B"}, 0, 0, false, "--uf e --ie indicam a mesma coluna"},
      {{"SP"}, 1, {}, {}, 0, 0, false,
       "a planilha tem 1 coluna: diga quais são a UF e a IE com --uf e --ie (nome, posição ou letra)"},
      // Cells missing at the end of the first row: the sheet's width counts.
      {{"SP", "110042490114"}, 4, {1, ""}, {2, ""}, 0, 1, false, ""},
  };
  for (const auto& c : casos) {
    Opcoes o;
    o.uf = c.uf, o.ie = c.ie;
    const ckie::lote::Decisao d = ckie::lote::Decidir_Celulas(c.celulas, c.largura, o);
    EXPECT_EQ(d.erro, c.erro) << c.celulas[0];
    if (!d.erro.empty()) continue;
    EXPECT_EQ(d.configuracao.coluna_uf, c.coluna_uf) << c.celulas[0];
    EXPECT_EQ(d.configuracao.coluna_ie, c.coluna_ie) << c.celulas[0];
    EXPECT_EQ(d.cabecalho, c.cabecalho) << c.celulas[0];
  }
}

TEST(Lote, ContagensSeSomam) {
  ckie::lote::Contagem a{1, 2, 3, 4, 5, 6}, b{10, 20, 30, 40, 50, 60};
  a += b;
  EXPECT_EQ(a.valida, 11u);
  EXPECT_EQ(a.invalida, 22u);
  EXPECT_EQ(a.erro, 33u);
  EXPECT_EQ(a.isento, 44u);
  EXPECT_EQ(a.vazia, 55u);
  EXPECT_EQ(a.em_branco, 66u);
  EXPECT_EQ(a.linhas(), 231u);
}

// A random mix of records, as exporters write them, fed in pieces of random
// size: every record comes back byte for byte, in order, with the engine's
// verdict on its two fields.
TEST(Lote, MisturaAleatoriaEmPedacos) {
  std::mt19937 aleatorio(7);
  auto um = [&](auto& lista) { return lista[aleatorio() % std::size(lista)]; };
  const std::string_view ufs[] = {"SP", "AC", "RJ", "sp", "XX", "PE", "", "São Paulo", "35", " s.p. "};
  const std::string_view numeros[] = {"790443516292", "790.443.516.292", "0722971028236", "12345674",
                                      "18100100000049", "ISENTO", "1", "", "-.-", "07.229.710/282-37"};
  const std::string_view outros[] = {"", "x", "Jo\xe3o", "a\"b", "\"quoted, ; \t\nline\"", "\xff\xfe", "ç"};
  for (int rodada = 0; rodada < 40; ++rodada) {
    const char sep = "\t;,"[rodada % 3];
    const bool aspas = rodada % 4 == 1;
    const std::string_view fim = rodada % 5 == 2 ? "\r\n" : "\n";
    auto campo = [&](std::string_view v) {
      if (!aspas && v.find_first_of(std::string{sep, '"', '\n'}) == std::string_view::npos) return std::string(v);
      std::string q = "\"";
      for (char c : v) q += c == '"' ? "\"\"" : std::string(1, c);
      return q + "\"";
    };
    std::string entrada = campo("CNPJ") + sep + campo("UF") + sep + campo("Obs") + sep + campo("IE") + std::string(fim);
    std::string esperada = campo("CNPJ") + sep + campo("UF") + sep + campo("Obs") + sep + campo("IE") + sep +
                           (aspas ? "\"veredito\"" : "veredito") + std::string(fim);
    const int registros = static_cast<int>(aleatorio() % 300);
    std::uint64_t validas = 0;
    for (int i = 0; i < registros; ++i) {
      const std::string_view uf = um(ufs), ie = um(numeros);
      std::string r = campo(std::to_string(i)) + sep + campo(uf) + sep + campo(um(outros)) + sep + campo(ie);
      // The batch's word is the engine's, whatever the state or the number.
      const std::string_view palavra = ckie::Palavra(ckie::Validar(ie, uf));
      validas += palavra == "valida";
      entrada += r + std::string(fim);
      esperada += r + sep + (aspas ? "\"" + std::string(palavra) + "\"" : std::string(palavra)) + std::string(fim);
    }
    std::size_t i = 0;
    ckie::lote::Saida_Texto saida;
    ckie::lote::Leitor leitor(saida, {});
    while (i < entrada.size()) {
      const std::size_t n = 1 + aleatorio() % 200;
      ASSERT_TRUE(leitor.alimentar(std::string_view(entrada).substr(i, n)));
      i += n;
    }
    leitor.terminar();
    EXPECT_TRUE(saida.texto() == esperada) << "rodada " << rodada;
    EXPECT_EQ(leitor.contagem().linhas(), static_cast<std::uint64_t>(registros));
    EXPECT_EQ(leitor.contagem().valida, validas);
  }
}

// Whatever the bytes and however they are split, the same output, and the
// input found in it in order.
TEST(Lote, LixoBinarioEmPedacosQuaisquer) {
  std::mt19937 aleatorio(42);
  const std::string simbolos("SPAC0123456789\t;,.-/\r\n \"\xc3\xa9\xff\0", 28);
  for (int rodada = 0; rodada < 200; ++rodada) {
    std::string entrada(aleatorio() % 3000, '\0');
    for (char& c : entrada) c = simbolos[aleatorio() % simbolos.size()];
    if (rodada % 10 == 0) entrada.insert(entrada.size() / 2, std::string(70000, '7'));
    // A first record with more than two fields and no header cannot be judged.
    constexpr std::string_view cabecalhos[] = {"UF;IE\n", "a,UF,IE\r\n", "\"IE\"\t\"UF\"\n", ""};
    entrada.insert(0, cabecalhos[rodada % 4]);
    const Resultado inteiro = ler(entrada, com_explica());
    // The input is a subsequence of the output, but for line ends at its very end.
    std::string_view e = entrada;
    while (!e.empty() && (e.back() == '\r' || e.back() == '\n')) e.remove_suffix(1);
    std::size_t k = 0;
    for (char c : inteiro.saida) k += k < e.size() && c == e[k];
    EXPECT_TRUE(k == e.size() || (inteiro.saida.empty() && !inteiro.erro_de_uso.empty())) << rodada;
    for (std::size_t pedaco : {1, 7, 4096}) EXPECT_TRUE(ler(entrada, com_explica(), pedaco).saida == inteiro.saida);
  }
}

}  // namespace
