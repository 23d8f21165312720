// SPDX-License-Identifier: GPL-3.0-or-later
// Floor for opening a chapter: the start-up floor's window, where a click opens a modal tool
// dialog of the chapter window's size with the same picture, a right-to-left read-only text box
// holding the same commentary in the same embedded font, and a button; Esc or the button closes
// it. Like the reader, each opening builds the dialog afresh and closing destroys it.
#include <QApplication>
#include <QDialog>
#include <QFontDatabase>
#include <QLabel>
#include <QMouseEvent>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QTextEdit>

#include "bench/floors/floor_content.h"
#include "bench/floors/picture_window.h"

namespace nadrasil::floors {
namespace {

constexpr Qt::WindowFlags DialogFlags =
    Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint;

QString ArabicFamily() {
  static const QString family = [] {
    const int id = QFontDatabase::addApplicationFontFromData(ArabicFont());
    return QFontDatabase::applicationFontFamilies(id).value(0);
  }();
  return family;
}

void OpenDialog(QWidget* owner) {
  QDialog dialog(owner, DialogFlags);
  dialog.setFixedSize(584, 432);
  auto* picture = new QLabel(&dialog);
  picture->setPixmap(QPixmap::fromImage(VersePicture()));
  picture->setGeometry(16, 16, 554, 162);
  auto* text = new QTextEdit(&dialog);
  QFont font(ArabicFamily());
  font.setPointSizeF(14.25);
  text->setFont(font);
  text->setLayoutDirection(Qt::RightToLeft);
  text->setReadOnly(true);
  text->setLineWrapMode(QTextEdit::NoWrap);
  text->setPlainText(Commentary());
  text->setGeometry(16, 200, 553, 185);
  auto* button = new QPushButton(QStringLiteral(u"رجوع"), &dialog);
  button->setGeometry(248, 400, 89, 25);
  QObject::connect(button, &QPushButton::clicked, &dialog, &QDialog::reject);
  const QRect screen = QGuiApplication::primaryScreen()->geometry();
  dialog.move(screen.center() - dialog.rect().center());
  dialog.exec();
}

class MainWindow : public PictureWindow {
 public:
  using PictureWindow::PictureWindow;

 protected:
  void mouseReleaseEvent(QMouseEvent*) override { OpenDialog(this); }
};

}  // namespace
}  // namespace nadrasil::floors

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  nadrasil::floors::MainWindow window(nadrasil::floors::MainArt());
  window.show();
  return QApplication::exec();
}
