// SPDX-License-Identifier: GPL-3.0-or-later
#include "chapter_window/hearing_count.h"

#include <QLabel>

#include "chapter_window/verse_menus.h"

namespace nadrasil {
namespace {

// In from the frame's left edge as far as its caption is from the right one.
constexpr int Inset = 8;

}  // namespace

void ShowHearingCount(ChapterPractice& practice, QWidget& verseFrame) {
  auto* label = new QLabel(&verseFrame);
  label->setObjectName("hearingCount");
  label->setAutoFillBackground(true);  // over the frame's line, as the caption is
  label->setContentsMargins(2, 0, 2, 0);
  label->hide();
  QObject::connect(&practice, &ChapterPractice::hearingChanged, label,
                   [label](std::optional<Hearing> hearing) {
                     const QString text = hearing ? HearingCountText(*hearing) : QString();
                     label->setText(text);
                     label->setAccessibleName(text);
                     label->adjustSize();
                     label->move(Inset, 0);
                     label->setVisible(!text.isEmpty());
                   });
}

}  // namespace nadrasil
