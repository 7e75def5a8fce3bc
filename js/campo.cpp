// The masked entry field's model (the window's TMascara) for the package's
// CampoMascarado: texts pass as UTF-16 code units, as JavaScript holds them.
// Positions are indices into the shown text, clamped to it; -1 is "none".
#include "ckie_js.h"

#include <algorithm>
#include <new>
#include <optional>
#include <string>

#include "TMascara.h"

namespace {

struct Campo {
  TMascara modelo{u'/'}, guardado{u'/'};  // guardado: what `cj_campo_restaurar` brings back
  std::u16string entrada, saida;
  std::size_t posicao(int p) const { return std::min(static_cast<std::size_t>(std::max(p, 0)), modelo.Mascara().size()); }
};

int indice(std::optional<std::size_t> p) { return p ? static_cast<int>(*p) : -1; }

}  // namespace

EXPORTAR Campo* cj_campo_novo() { return new (std::nothrow) Campo; }
EXPORTAR void cj_campo_fim(Campo* c) { delete c; }
// Room for `n` code units of a text argument.
EXPORTAR char16_t* cj_campo_entrada(Campo* c, std::size_t n) {
  c->entrada.resize(n);
  return c->entrada.data();
}
EXPORTAR void cj_campo_definir(Campo* c, std::size_t n) { c->modelo.Definir({c->entrada.data(), n}); }
EXPORTAR void cj_campo_preencher(Campo* c, std::size_t n) { c->modelo.Preencher({c->entrada.data(), n}); }
EXPORTAR int cj_campo_proprio_layout(Campo* c, std::size_t n) { return c->modelo.Proprio_Layout({c->entrada.data(), n}); }

// One of the model's texts into `cj_campo_saida`: 0 the mask, 1 as shown,
// 2 the text, 3 the digits, 4 the digits kept. Gives its length.
EXPORTAR std::size_t cj_campo_ler(Campo* c, int qual) {
  const TMascara& m = c->modelo;
  switch (qual) {
    case 0: c->saida = m.Mascara(); break;
    case 1: c->saida = m.Exibido(); break;
    case 2: c->saida = m.Texto(); break;
    case 3: c->saida = m.Digitos(); break;
    default: c->saida = m.Digitos_Mantidos(); break;
  }
  return c->saida.size();
}
EXPORTAR const char16_t* cj_campo_saida(Campo* c) { return c->saida.data(); }

EXPORTAR int cj_campo_completa(Campo* c) { return c->modelo.Completa(); }
EXPORTAR int cj_campo_primeira_lacuna(Campo* c) { return indice(c->modelo.Primeira_Lacuna()); }
EXPORTAR int cj_campo_digitar(Campo* c, int p, int caractere, int lacunas) {
  return indice(c->modelo.Digitar(c->posicao(p), static_cast<char16_t>(caractere), lacunas != 0));
}
EXPORTAR void cj_campo_apagar(Campo* c, int de, int ate) { c->modelo.Apagar(c->posicao(de), c->posicao(std::max(de, ate))); }
EXPORTAR int cj_campo_apagar_antes(Campo* c, int p) { return static_cast<int>(c->modelo.Apagar_Antes(c->posicao(p))); }
EXPORTAR int cj_campo_proxima_posicao(Campo* c, int p) {
  return static_cast<int>(c->modelo.Proxima_Posicao(c->posicao(p)));
}
EXPORTAR void cj_campo_guardar(Campo* c) { c->guardado = c->modelo; }
EXPORTAR void cj_campo_restaurar(Campo* c) { c->modelo = c->guardado; }
