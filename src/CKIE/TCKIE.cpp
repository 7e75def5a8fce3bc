#include "TCKIE.h"

#include <QAbstractButton>
#include <QCursor>
#include <QLayout>
#include <QMessageBox>
#include <QScreen>
#include <QShowEvent>
#include <QWidget>
#include <vector>

#include "CKIE.h"
#include "conferencia.h"

namespace {

QString qs(std::u16string_view s) {
  return QString::fromUtf16(s.data(), static_cast<qsizetype>(s.size()));
}
// The component's fields, for the check without Qt.
TConferencia conferencia(const TCKIE& c) {
  return {c.Inscricao().toStdU16String(), c.Estado().toStdU16String(), static_cast<ckie::Regras>(c.Regras())};
}
}  // namespace

const QString TCKIE::Texto_Valida = qs(TConferencia::Textos_De(TConferencia::Caixa::valida).texto);
const QString TCKIE::Texto_Invalida = qs(TConferencia::Textos_De(TConferencia::Caixa::invalida).texto);
const QString TCKIE::Texto_Erro = qs(TConferencia::Textos_De(TConferencia::Caixa::erro).texto);
const QString TCKIE::Titulo_Valida = qs(TConferencia::Textos_De(TConferencia::Caixa::valida).titulo);
const QString TCKIE::Titulo_Invalida = qs(TConferencia::Textos_De(TConferencia::Caixa::invalida).titulo);
const QString TCKIE::Titulo_Erro = qs(TConferencia::Textos_De(TConferencia::Caixa::erro).titulo);

namespace {

// Placed when first shown, once its size is known and before it is mapped.
class Caixa_Centrada : public QMessageBox {
 public:
  using QMessageBox::QMessageBox;

 protected:
  void showEvent(QShowEvent* e) override {
    QMessageBox::showEvent(e);  // sized, and centred over its parent
    if (e->spontaneous()) return;
    if (layout()) layout()->activate();  // its final size, and where its button sits
    const QScreen* tela = parentWidget() ? parentWidget()->screen() : screen();
    const QRect area = tela->availableGeometry();
    const QRect moldura = frameGeometry();  // as far as it is known before the box is mapped
    const QPoint margem = geometry().topLeft() - moldura.topLeft();
    std::vector<TConferencia::Retangulo> botoes;
    for (const QAbstractButton* b : buttons()) {
      const QPoint p = margem + b->mapTo(this, QPoint(0, 0));
      botoes.push_back({p.x(), p.y(), b->width(), b->height()});
    }
    const QPoint ponteiro = QCursor::pos(tela);
    const TConferencia::Ponto canto = TConferencia::Canto_Da_Caixa({area.x(), area.y(), area.width(), area.height()},
                                                                   moldura.width(), moldura.height(), botoes,
                                                                   {ponteiro.x(), ponteiro.y()});
    move(canto.x, canto.y);
  }
};

}  // namespace

void TCKIE::Caixa(QMessageBox::Icon icone, const QString& titulo, const QString& texto, QWidget* dono) {
  Caixa_Centrada(icone, titulo, texto, QMessageBox::Ok, dono ? dono->window() : nullptr).exec();
}

QString TCKIE::Mascara_Inscricao(const QString& Estado) {
  TConferencia c = conferencia(*this);
  const std::u16string mascara = c.Mascara_Inscricao(Estado.toStdU16String());
  DIE = qs(c.DIE);
  return qs(mascara);
}

void TCKIE::Validar() {
  // Whatever happens, the judged number leaves the component.
  struct Ao_Sair {
    TCKIE& c;
    ~Ao_Sair() {
      TConferencia f = conferencia(c);
      f.Encerrar();
      c.DIE = qs(f.DIE);
    }
  } ao_sair{*this};

  TConferencia c = conferencia(*this);
  const TConferencia::Caixa caixa = c.Julgar();
  DIE = qs(c.DIE);  // while the box is open
  DUF = qs(c.DUF);
  const TConferencia::Textos t = TConferencia::Textos_De(caixa);
  Caixa(t.erro ? QMessageBox::Critical : QMessageBox::Information, qs(t.titulo), qs(t.texto),
        qobject_cast<QWidget*>(parent()));
}
