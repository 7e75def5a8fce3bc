#include "validar.h"

#include <QAccessibleWidget>
#include <QApplication>
#include <QFile>
#include <QFontDatabase>
#include <QLabel>
#include <QLibraryInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QTranslator>

#include "CKIE.h"
#include "TCKIE.h"
#include "TCaixa_Combinada.h"
#include "TCampo_Mascarado.h"

TForm1* Form1 = nullptr;

namespace {

// Tahoma at 8 points (11 pixels); Debian's fonts-wine has a look-alike that
// fontconfig does not know, else the system's sans-serif.
QFont fonte() {
  const QString tahoma = QStringLiteral("/usr/share/wine/fonts/tahoma.ttf");
  if (QFile::exists(tahoma)) QFontDatabase::addApplicationFont(tahoma);
  QFont f(QStringLiteral("Tahoma"));
  f.setStyleHint(QFont::SansSerif);
  f.setPixelSize(11);
  return f;
}

// A frame to assistive tools, as a main window is, not Qt's "client" filler.
QAccessibleInterface* acessivel(const QString& classe, QObject* objeto) {
  if (classe == QLatin1String(TForm1::staticMetaObject.className()) && objeto && objeto->isWidgetType())
    return new QAccessibleWidget(static_cast<QWidget*>(objeto), QAccessible::Window);
  return nullptr;
}

}  // namespace

bool Traduzir_Qt() {
  auto* traducao = new QTranslator(qApp);
  if (traducao->load(QStringLiteral("qtbase_pt_BR"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)) &&
      QCoreApplication::installTranslator(traducao))
    return true;
  delete traducao;
  return false;
}

void Preparar_Aplicacao() {
  // No display name: Qt would add it to every window's title, the verdict
  // boxes' included, and their captions are the system's texts.
  QApplication::setApplicationName(QStringLiteral("validador-ie"));
  QApplication::setDesktopFileName(QStringLiteral("validador-ie"));
  QApplication::setFont(fonte());
  Traduzir_Qt();
}

TForm1::TForm1(ckie::Regras regras, QWidget* parent)
    : QWidget(parent),
      MaskEdit1(new TCampo_Mascarado(this)),
      Button1(new QPushButton(QStringLiteral("Checar"), this)),
      ComboBox1(new TCaixa_Combinada(this)),
      CKIE1(new TCKIE(this)),
      Label1(new QLabel(QStringLiteral("Inscrição estadual"), this)),
      Label2(new QLabel(QStringLiteral("Estado"), this)) {
  [[maybe_unused]] static const bool papel = (QAccessible::installFactory(acessivel), true);  // once
  CKIE1->setRegras(regras);
  if (regras != ckie::Regras::classicas)
    ComboBox1->Ler_Com([](const QString& uf) { return ckie::Ler_Estado(uf.toStdString()); });  // items in Estados' order
  setWindowTitle(QStringLiteral("Validador de IE"));
  QPalette p = palette();
  p.setColor(QPalette::Window, p.color(QPalette::Button));
  setPalette(p);
  resize(330, 62);

  // Places as designed at 96 pixels per inch; the labels size themselves.
  Label1->move(8, 8);
  Label1->adjustSize();
  Label2->move(191, 8);
  Label2->adjustSize();
  MaskEdit1->setGeometry(8, 24, 177, 21);
  Button1->setGeometry(247, 22, 75, 25);
  ComboBox1->setGeometry(191, 24, 50, 21);
  for (std::string_view uf : ckie::Estados) ComboBox1->addItem(QString::fromLatin1(uf.data(), static_cast<int>(uf.size())));
  ComboBox1->setCurrentIndex(16);  // PE

  Label1->setBuddy(MaskEdit1);
  Label2->setBuddy(ComboBox1);
  MaskEdit1->setAccessibleName(Label1->text());
  ComboBox1->setAccessibleName(Label2->text());
  ComboBox1->lineEdit()->setAccessibleName(Label2->text());
  Button1->setAccessibleName(Button1->text());
  Button1->setAutoDefault(true);  // Enter presses it when it has the focus, as Space does
  setTabOrder(MaskEdit1, Button1);
  setTabOrder(Button1, ComboBox1);
  MaskEdit1->setFocus();

  connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(Button1); });
  connect(ComboBox1, &TCaixa_Combinada::Selecionado, this, [this] { Ativar(ComboBox1); });
}

void TForm1::showEvent(QShowEvent* e) {
  if (!e->spontaneous()) Ativar(this);  // OnShow: before the window appears
  QWidget::showEvent(e);
}

void TForm1::Ativar(QObject*) {
  if (CKIE1->Regras() == TCKIE::Conjunto_Regras::classicas)
    MaskEdit1->setEditMask(CKIE1->Mascara_Inscricao(ComboBox1->currentText()));
  else
    MaskEdit1->setEstado(ComboBox1->currentText(), ckie::Regras::vigentes);
}

void TForm1::Button1Click(QObject*) {
  CKIE1->setInscricao(MaskEdit1->Text());
  CKIE1->setEstado(ComboBox1->currentText());
  CKIE1->Validar();
}
