// SPDX-License-Identifier: GPL-3.0-or-later
#include "chapter_window/hearing_count.h"

#include <QLabel>

#include "chapter_window/verse_menus.h"
#include "chapter_window/window_labels.h"

namespace nadrasil {
// The label is the connection's context, so updates stop once it is destroyed. An empty hearing
// clears it and hides it, and the accessible name always matches the shown text; adjustSize
// resizes the label to fit each new text.
void ShowHearingCount(ChapterPractice& practice, QWidget& verseFrame) {
  QLabel* label = NewCaptionLineLabel(verseFrame, "hearingCount");
  QObject::connect(&practice, &ChapterPractice::hearingChanged, label,
                   [label](std::optional<Hearing> hearing) {
                     const QString text = hearing ? HearingCountText(*hearing) : QString();
                     label->setText(text);
                     label->setAccessibleName(text);
                     label->adjustSize();
                     label->setVisible(!text.isEmpty());
                   });
}

}  // namespace nadrasil
