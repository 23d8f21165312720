// SPDX-License-Identifier: GPL-3.0-or-later
#include "shared_windows/guide_window.h"

#include <QContextMenuEvent>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QTextBrowser>
#include <QVBoxLayout>
#include <cstdint>
#include <span>

#include "qt_support/arabic_menu.h"

namespace nadrasil {

std::span<const std::uint8_t> EmbeddedGuideText();  // docs/guide.ar.txt, UTF-8

namespace {

const char16_t GuideTitle[] = u"دليل البرنامج";
const char16_t CloseCaption[] = u"إغلاق";
constexpr QSize GuideSize(560, 460);

// The guide's page; its own menu (copy, select all) is in Arabic, so right to left.
class GuidePage : public QTextBrowser {
 public:
  using QTextBrowser::QTextBrowser;

 protected:
  void contextMenuEvent(QContextMenuEvent* event) override {
    ShowStandardMenuRightToLeft(*this, *event);
  }
};

QString GuideText() {
  const std::span<const std::uint8_t> bytes = EmbeddedGuideText();
  return QString::fromUtf8(reinterpret_cast<const char*>(bytes.data()),
                           static_cast<qsizetype>(bytes.size()));
}

// The guide's keys: Esc closes it, the text's own keys move and select in it.
constexpr WindowAction<GuideWindow> GuideActions[] = {DialogCancelKey<GuideWindow>};

}  // namespace

GuideWindow::GuideWindow(QWidget* over) : QDialog(over ? over->window() : nullptr) {
  setObjectName("guide");
  setWindowTitle(QString::fromUtf16(GuideTitle));
  setLayoutDirection(Qt::RightToLeft);
  resize(GuideSize);

  auto* text = new GuidePage(this);
  text->setObjectName("guideText");
  text->setAccessibleName(QString::fromUtf16(GuideTitle));
  text->setPlainText(GuideText());
  QTextOption option = text->document()->defaultTextOption();
  option.setTextDirection(Qt::RightToLeft);
  text->document()->setDefaultTextOption(option);
  // Read with the arrow keys from the first line, as a page.
  text->setTextInteractionFlags(Qt::TextSelectableByKeyboard | Qt::TextSelectableByMouse);

  auto* buttons = new QDialogButtonBox(this);
  QPushButton* close =
      buttons->addButton(QString::fromUtf16(CloseCaption), QDialogButtonBox::RejectRole);
  close->setAutoDefault(false);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(text);
  layout->addWidget(buttons);
  text->setFocus();
  AddWindowActions(*this, Actions());
}

std::span<const WindowAction<GuideWindow>> GuideWindow::Actions() { return GuideActions; }

void ShowGuide(QWidget* over) {
  GuideWindow guide(over);
  guide.exec();
}

}  // namespace nadrasil
