// A workbook's cells as the spreadsheet shows them: numbers from their
// stored value in plain digits, and column letters both ways.
#include <gtest/gtest.h>

#include "lote.h"
#include "planilha.h"

namespace {

using ckie::lote::Coluna_Das_Letras;
using ckie::planilha::Decimal;
using ckie::planilha::Letras;

TEST(Planilha, NumeroGuardadoEmDigitos) {
  const std::pair<const char*, const char*> casos[] = {
      {"3.9105610079E10", "39105610079"},  // as Excel stores a long number
      {"5.5865110067E+10", "55865110067"},
      {"110042490114", "110042490114"},
      {"0110042490114", "110042490114"},  // a number keeps no leading zero
      {"1.5E3", "1500"},
      {"-0.25", "-0.25"},
      {"1E-3", "0.001"},
      {"2.50", "2.5"},
      {"-0", "0"},
      {"12345678901234567890123", "12345678901234567890123"},  // past a double's digits, still exact
      {"ISENTO", "ISENTO"},                                     // no number: as it is
      {"1E401", "1E401"},  // past any exponent a cell can hold: as it is
      {"1.2.3", "1.2.3"},
  };
  for (const auto& [guardado, mostrado] : casos) EXPECT_EQ(Decimal(guardado), mostrado) << guardado;
}

TEST(Planilha, LetrasDasColunas) {
  const std::pair<const char*, long> casos[] = {{"A", 0}, {"c", 2}, {"Z", 25}, {"AA", 26}, {"AZ", 51},
                                                {"XFD", 16383}, {"XFE", -1}, {"", -1}, {"A1", -1}, {"AAAA", -1}};
  for (const auto& [letras, coluna] : casos) {
    EXPECT_EQ(Coluna_Das_Letras(letras), coluna) << letras;
    if (coluna >= 0 && letras[0] >= 'A' && letras[0] <= 'Z') {
      EXPECT_EQ(Letras(static_cast<std::size_t>(coluna)), letras);
    }
  }
}

}  // namespace
