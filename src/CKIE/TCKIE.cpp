#include "TCKIE.h"

#include <QMessageBox>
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

}  // namespace

QString TCKIE::Mascara_Inscricao(const QString& Estado) {
  std::u16string die = DIE.toStdU16String();
  const std::u16string mascara = ckie::Mascara_Inscricao(Estado.toStdU16String(), die);
  DIE = QString::fromStdU16String(die);
  return QString::fromStdU16String(mascara);
}

bool TCKIE::Validar_Estado(const QString& numero, const QString& estado) {
  DUF = maiusculas(estado);
  DIE = maiusculas(QString::fromStdU16String(std::u16string(ckie::Aparar(numero.toStdU16String()))));
  return ckie::Validar_Estado(DIE.toStdString(), DUF.toStdString());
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
  const QString digitos = somente_digitos(DIE);
  if (digitos.isEmpty()) {
    QMessageBox(QMessageBox::Critical, Titulo_Erro, Texto_Erro, QMessageBox::Ok, dono).exec();
  } else if (Validar_Estado(digitos, DUF)) {
    QMessageBox(QMessageBox::Information, Titulo_Valida, Texto_Valida, QMessageBox::Ok, dono).exec();
  } else {
    QMessageBox(QMessageBox::Critical, Titulo_Invalida, Texto_Invalida, QMessageBox::Ok, dono).exec();
  }
}
