#include "TCKIE.h"

#include <QAbstractButton>
#include <QCursor>
#include <QLayout>
#include <QMessageBox>
#include <QScreen>
#include <QShowEvent>
#include <QWidget>

#include "CKIE.h"

const QString TCKIE::Texto_Valida = QStringLiteral("A IE fornecida foi validada.");
const QString TCKIE::Texto_Invalida = QStringLiteral("A IE fornecida não foi validada.");
const QString TCKIE::Texto_Erro = QStringLiteral("Um erro foi encontrado no processo de validação.");
const QString TCKIE::Titulo_Valida = QStringLiteral("IE Verdadeira");
const QString TCKIE::Titulo_Invalida = QStringLiteral("IE Falsa");
const QString TCKIE::Titulo_Erro = QStringLiteral("Erro");

namespace {

QString somente_digitos(const QString& s) {
  QString d;
  for (QChar c : s)
    if (c >= u'0' && c <= u'9') d += c;
  return d;
}

// Only "a" to "z" change.
QString maiusculas(QString s) {
  for (QChar& c : s)
    if (c >= u'a' && c <= u'z') c = QChar(c.unicode() - u'a' + u'A');
  return s;
}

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
    QPoint canto = area.center() - QPoint(moldura.width() / 2, moldura.height() / 2);
    // The window manager's frame may move the button by up to a title bar.
    constexpr int folga = 40;
    const QPoint ponteiro = QCursor::pos(tela);
    for (const QAbstractButton* b : buttons()) {
      const QRect botao(canto + margem + b->mapTo(this, QPoint(0, 0)), b->size());
      if (!botao.adjusted(-folga, -folga, folga, folga).contains(ponteiro)) continue;
      const int acima = ponteiro.y() - folga - moldura.height();  // clear above the pointer, else below it
      canto.setY(acima >= area.top() ? acima : ponteiro.y() + folga);
    }
    move(canto);
  }
};

}  // namespace

void TCKIE::Caixa(QMessageBox::Icon icone, const QString& titulo, const QString& texto, QWidget* dono) {
  Caixa_Centrada(icone, titulo, texto, QMessageBox::Ok, dono ? dono->window() : nullptr).exec();
}

QString TCKIE::Mascara_Inscricao(const QString& Estado) {
  if (!Classicas()) {
    const ckie::Formatos formas = ckie::Formatos_De(Estado.toStdString());
    if (formas.n == 0) return {};
    const ckie::Formato& hoje = formas.lista[0];
    DIE = QString(hoje.digitos, u'0');
    return QString::fromLatin1(hoje.mascara.data(), static_cast<qsizetype>(hoje.mascara.size()));
  }
  std::u16string die = DIE.toStdU16String();
  const std::u16string mascara = ckie::Mascara_Inscricao(Estado.toStdU16String(), die);
  DIE = QString::fromStdU16String(die);
  return QString::fromStdU16String(mascara);
}

bool TCKIE::Validar_Estado(const QString& numero, const QString& estado) {
  DUF = maiusculas(estado);
  DIE = maiusculas(QString::fromStdU16String(std::u16string(ckie::Aparar(numero.toStdU16String()))));
  return ckie::Validar_Estado(DIE.toStdString(), DUF.toStdString(), ckie::Regras::classicas);
}

void TCKIE::Validar() {
  // Whatever happens, the judged number leaves the component.
  struct Ao_Sair {
    TCKIE& c;
    ~Ao_Sair() {
      c.DIE.clear();
      c.Mascara_Inscricao(c.DUF);
    }
  } ao_sair{*this};

  QWidget* dono = qobject_cast<QWidget*>(parent());
  if (!Classicas()) {
    const std::string estado = DUF.toStdString();
    if (const int i = ckie::Ler_Estado(estado); i >= 0)
      DUF = QString::fromLatin1(ckie::Estados[static_cast<std::size_t>(i)].data(), 2);
    switch (ckie::Validar(DIE.toStdString(), estado)) {
      case ckie::Veredito::valida: Caixa(QMessageBox::Information, Titulo_Valida, Texto_Valida, dono); break;
      case ckie::Veredito::invalida: Caixa(QMessageBox::Critical, Titulo_Invalida, Texto_Invalida, dono); break;
      default: Caixa(QMessageBox::Critical, Titulo_Erro, Texto_Erro, dono); break;  // nothing to check
    }
    return;
  }
  const QString digitos = somente_digitos(DIE);
  if (digitos.isEmpty()) {
    Caixa(QMessageBox::Critical, Titulo_Erro, Texto_Erro, dono);
  } else if (Validar_Estado(digitos, DUF)) {
    Caixa(QMessageBox::Information, Titulo_Valida, Texto_Valida, dono);
  } else {
    Caixa(QMessageBox::Critical, Titulo_Invalida, Texto_Invalida, dono);
  }
}
