// SPDX-License-Identifier: GPL-3.0-or-later
// Floor for opening a chapter: the start-up floor's window, where a click opens a modal tool
// dialog of the chapter window's size with the chapter's picture, a right-to-left read-only text
// box holding its commentary in the same embedded font, and a button; Esc or the button closes
// it. Like the reader, each opening builds the dialog afresh and closing destroys it. The floor
// knows nothing of where the reader's chapters are clicked: the command line names the chapter
// each click opens, in turn (chapter 2 for every click when it names none).
//   floor_dialog [CHAPTER...]
#include <QApplication>
#include <QDialog>
#include <QFontDatabase>
#include <QLabel>
#include <QMouseEvent>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QTextEdit>
#include <cstdio>
#include <iterator>
#include <utility>
#include <vector>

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

void OpenDialog(int chapter, QWidget* owner) {
  QDialog dialog(owner, DialogFlags);
  dialog.setFixedSize(584, 432);
  auto* picture = new QLabel(&dialog);
  picture->setPixmap(QPixmap::fromImage(VersePicture(chapter)));
  picture->setGeometry(16, 16, 554, 162);
  auto* text = new QTextEdit(&dialog);
  QFont font(ArabicFamily());
  font.setPointSizeF(14.25);
  text->setFont(font);
  text->setLayoutDirection(Qt::RightToLeft);
  text->setReadOnly(true);
  text->setLineWrapMode(QTextEdit::NoWrap);
  text->setPlainText(Commentary(chapter));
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
  MainWindow(QImage picture, std::vector<int> chapters)
      : PictureWindow(std::move(picture)), chapters_(std::move(chapters)) {}

 protected:
  void mouseReleaseEvent(QMouseEvent*) override {
    OpenDialog(chapters_[clicks_++ % chapters_.size()], this);
  }

 private:
  std::vector<int> chapters_;
  std::size_t clicks_ = 0;
};

}  // namespace
}  // namespace nadrasil::floors

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  std::vector<int> chapters;
  for (const QString& argument : application.arguments().mid(1)) {
    bool number = false;
    const int chapter = argument.toInt(&number);
    if (!number || chapter < 0 || chapter >= int(std::size(nadrasil::floors::VerseJpegs))) {
      std::fprintf(stderr, "floor_dialog: not a chapter: %s\n", qPrintable(argument));
      return 2;
    }
    chapters.push_back(chapter);
  }
  if (chapters.empty()) chapters.push_back(2);
  nadrasil::floors::MainWindow window(nadrasil::floors::MainArt(), std::move(chapters));
  window.show();
  return QApplication::exec();
}
