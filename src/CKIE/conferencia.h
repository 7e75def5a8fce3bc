// A check as the component makes it, without any toolkit: its two fields
// (the number `DIE`, the state `DUF`), the mask it gives a state, the box a
// check shows, and where that box goes on the screen. TCKIE shows the box
// with Qt; the window of Windows (validador-ie.exe) with MessageBoxW; so a
// number and a state give the same box on both.
//
//   TConferencia c{u"0321418-40", u"PE"};   // the rules in force
//   const TConferencia::Caixa caixa = c.Julgar();   // Caixa::valida
//   TConferencia::Textos_De(caixa).texto;           // u"A IE fornecida foi validada."
//   c.Encerrar();                                   // once the box is closed: c.DIE == u"000000000"
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "CKIE.h"
#include "utf8.h"

class TConferencia {
 public:
  enum class Caixa : std::uint8_t { valida, invalida, erro };
  struct Textos {
    std::u16string_view titulo, texto;
    bool erro;  // the error icon, else the information icon
  };
  static constexpr Textos Textos_De(Caixa c) {
    constexpr std::array<Textos, 3> textos{{
        {u"IE Verdadeira", u"A IE fornecida foi validada.", false},
        {u"IE Falsa", u"A IE fornecida não foi validada.", true},
        {u"Erro", u"Um erro foi encontrado no processo de validação.", true},
    }};
    return textos[static_cast<std::size_t>(c)];
  }

  std::u16string DIE;  // the registration number, or a zero template
  std::u16string DUF;  // the state
  ckie::Regras regras = ckie::Regras::vigentes;

  // The entry mask of `estado`, and its zero template into `DIE`.
  // In force: the state as people write it, the mask of the form its numbers
  // take today (the first of the rules'); a text that is no state gives the
  // empty mask and leaves `DIE` alone.
  // Classic: one of the 27 codes, exactly; any other text gives the first
  // four characters of `DIE`, trimmed.
  std::u16string Mascara_Inscricao(std::u16string_view estado) {
    if (regras == ckie::Regras::classicas) return ckie::Mascara_Inscricao(estado, DIE);
    const ckie::Formatos formas = ckie::Formatos_De(ckie::Utf8(estado));
    if (formas.n == 0) return {};
    const ckie::Formato& hoje = formas.lista[0];
    DIE.assign(hoje.digitos, u'0');
    return {hoje.mascara.begin(), hoje.mascara.end()};
  }

  // The box that checking `DIE` for `DUF` shows; the fields as they are
  // while it is open.
  // In force: the engine's verdict (ckie::Validar), an unknown state, a
  // number without digits, an empty one or the exempt word giving "Erro";
  // `DUF` becomes the code of the state read ("São Paulo" gives "SP").
  // Classic: the digits of `DIE` alone; none is "Erro"; else `DUF` is
  // upper-cased, `DIE` holds the digits and their state's rule answers (an
  // unknown code "IE Falsa").
  Caixa Julgar() {
    if (regras != ckie::Regras::classicas) {
      const std::string estado = ckie::Utf8(DUF);
      if (const int i = ckie::Ler_Estado(estado); i >= 0) {
        const std::string_view uf = ckie::Estados[static_cast<std::size_t>(i)];
        DUF.assign(uf.begin(), uf.end());
      }
      switch (ckie::Validar(ckie::Utf8(DIE), estado)) {
        case ckie::Veredito::valida: return Caixa::valida;
        case ckie::Veredito::invalida: return Caixa::invalida;
        default: return Caixa::erro;  // nothing to check
      }
    }
    std::u16string digitos;
    for (char16_t c : DIE)
      if (c >= u'0' && c <= u'9') digitos += c;
    if (digitos.empty()) return Caixa::erro;
    for (char16_t& c : DUF)  // only "a" to "z" change
      if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - u'a' + u'A');
    DIE = std::move(digitos);
    return ckie::Validar_Estado(ckie::Utf8(DIE), ckie::Utf8(DUF), ckie::Regras::classicas) ? Caixa::valida
                                                                                            : Caixa::invalida;
  }

  // Once the box is closed, whatever happened: the judged number leaves the
  // fields, and `DIE` holds the zero template of `DUF`, or nothing.
  void Encerrar() {
    DIE.clear();
    Mascara_Inscricao(DUF);
  }

  // ---- Where a box goes ----------------------------------------------------

  struct Retangulo {
    int x = 0, y = 0, largura = 0, altura = 0;
    bool contem(int px, int py) const { return px >= x && px < x + largura && py >= y && py < y + altura; }
  };
  // The top-left corner of a box of `largura` by `altura` (its frame, as far
  // as it is known): centred on `area`, the screen's free part, as the
  // system's own boxes are; and never with one of its `botoes` (placed from
  // the box's corner) near the pointer, so that the second click of the
  // double-click that opened it does not close it.
  struct Ponto {
    int x, y;
  };
  static Ponto Canto_Da_Caixa(Retangulo area, int largura, int altura, std::span<const Retangulo> botoes,
                              Ponto ponteiro) {
    // The centre as Qt's QRect gives it: the middle pixel, the left one of two.
    const Ponto centro{(2 * area.x + area.largura - 1) / 2, (2 * area.y + area.altura - 1) / 2};
    Ponto canto{centro.x - largura / 2, centro.y - altura / 2};
    // The window manager's frame may move a button by up to a title bar.
    constexpr int folga = 40;
    for (const Retangulo& b : botoes) {
      const Retangulo perto{canto.x + b.x - folga, canto.y + b.y - folga, b.largura + 2 * folga, b.altura + 2 * folga};
      if (!perto.contem(ponteiro.x, ponteiro.y)) continue;
      const int acima = ponteiro.y - folga - altura;  // clear above the pointer, else below it
      canto.y = acima >= area.y ? acima : ponteiro.y + folga;
    }
    return canto;
  }
};
