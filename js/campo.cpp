// The entry field's model (the window's TCampo_IE) for the package's
// CampoMascarado: texts pass as UTF-16 code units, as JavaScript holds them.
// Positions are indices into the shown text, clamped to it; -1 is "none".
#include "ckie_js.h"

#include <algorithm>
#include <new>
#include <optional>
#include <string>

#include "TCampo_IE.h"

namespace {

struct Campo {
  TCampo_IE modelo{u'/'}, guardado{u'/'};  // guardado: what `cj_campo_restaurar` brings back
  std::u16string entrada, saida;
  std::size_t posicao(int p) const { return std::min(static_cast<std::size_t>(std::max(p, 0)), modelo.Mascara().size()); }
  std::u16string_view texto(std::size_t n) const { return {entrada.data(), n}; }
};

int indice(std::optional<std::size_t> p) { return p ? static_cast<int>(*p) : -1; }

// An edit as JavaScript reads it: the caret, then 2**29 when the entry
// changed and 2**30 when something was refused.
int edicao(TCampo_IE::Edicao e) {
  return static_cast<int>(e.cursor) | (e.mudou ? 1 << 29 : 0) | (e.recusou ? 1 << 30 : 0);
}

}  // namespace

EXPORTAR Campo* cj_campo_novo() { return new (std::nothrow) Campo; }
EXPORTAR void cj_campo_fim(Campo* c) { delete c; }
// Room for `n` code units of a text argument.
EXPORTAR char16_t* cj_campo_entrada(Campo* c, std::size_t n) {
  c->entrada.resize(n);
  return c->entrada.data();
}
EXPORTAR void cj_campo_definir(Campo* c, std::size_t n) { c->modelo.Definir(c->texto(n)); }
// The state's index in ckie::Estados, -1 for no state (the field unchanged).
EXPORTAR int cj_campo_definir_estado(Campo* c, std::size_t n, int r) {
  return c->modelo.Definir_Estado(c->texto(n), cj::regras(r));
}
EXPORTAR void cj_campo_preencher(Campo* c, std::size_t n) { c->modelo.Preencher(c->texto(n)); }
EXPORTAR int cj_campo_proprio_layout(Campo* c, std::size_t n) { return c->modelo.Proprio_Layout(c->texto(n)); }

// One of the model's texts into `cj_campo_saida`: 0 the mask, 1 as shown,
// 2 the text, 3 the digits, 4 the digits kept, 5 the masks of its forms,
// each after a "\n". Gives its length.
EXPORTAR std::size_t cj_campo_ler(Campo* c, int qual) {
  const TCampo_IE& m = c->modelo;
  switch (qual) {
    case 0: c->saida = m.Mascara(); break;
    case 1: c->saida = m.Exibido(); break;
    case 2: c->saida = m.Texto(); break;
    case 3: c->saida = m.Digitos(); break;
    case 4: c->saida = m.Digitos_Mantidos(); break;
    default:
      c->saida.clear();
      for (const TCampo_IE::Forma& f : m.Formas()) c->saida += u'\n' + f.mascara;
      break;
  }
  return c->saida.size();
}
EXPORTAR const char16_t* cj_campo_saida(Campo* c) { return c->saida.data(); }

EXPORTAR int cj_campo_completa(Campo* c) { return c->modelo.Completa(); }
EXPORTAR int cj_campo_primeira_lacuna(Campo* c) { return indice(c->modelo.Primeira_Lacuna()); }
EXPORTAR int cj_campo_digitar(Campo* c, int p, int caractere, int lacunas) {
  return indice(c->modelo.Digitar(c->posicao(p), static_cast<char16_t>(caractere), lacunas != 0));
}
EXPORTAR void cj_campo_apagar(Campo* c, int de, int ate) {
  if (const std::size_t d = c->posicao(de), a = c->posicao(ate); a > d) c->modelo.Excluir(d, a, false);
}
EXPORTAR int cj_campo_apagar_antes(Campo* c, int p) {
  const std::size_t q = c->posicao(p);
  return static_cast<int>(c->modelo.Excluir(q, q, true).cursor);
}
EXPORTAR int cj_campo_proxima_posicao(Campo* c, int p) {
  return static_cast<int>(c->modelo.Proxima_Posicao(c->posicao(p)));
}
// The edits over the selection [de, ate), the text at `cj_campo_entrada`.
EXPORTAR int cj_campo_inserir(Campo* c, int de, int ate, std::size_t n) {
  return edicao(c->modelo.Inserir(c->posicao(de), c->posicao(std::max(de, ate)), c->texto(n)));
}
EXPORTAR int cj_campo_colar(Campo* c, int de, int ate, std::size_t n) {
  return edicao(c->modelo.Colar(c->posicao(de), c->posicao(std::max(de, ate)), c->texto(n)));
}
EXPORTAR int cj_campo_excluir(Campo* c, int de, int ate, int antes) {
  return edicao(c->modelo.Excluir(c->posicao(de), c->posicao(std::max(de, ate)), antes != 0));
}
EXPORTAR int cj_campo_clicar(Campo* c, int p) { return static_cast<int>(c->modelo.Clicar(c->posicao(p))); }
EXPORTAR void cj_campo_guardar(Campo* c) { c->guardado = c->modelo; }
EXPORTAR void cj_campo_restaurar(Campo* c) { c->modelo = c->guardado; }
