// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include "learning/chapter_listening.h"

class QWidget;

namespace nadrasil {

// What the chapter window shows and says of the program listening to the learner reciting:
//  - "يستمع البرنامج إليك" beside the recitation square while the microphone is open, and only
//    then, said as it opens and as it closes;
//  - a note in the same place when listening gives way to testing oneself (no microphone, only
//    silence from it, or it went away), said as an alert, until the next request of the chapter;
//  - the summary of each verse at the end, in the verse frame's caption line, said too, until the
//    next request of the chapter.
// `square` is the recitation square, `verseFrame` the frame of the verse picture.
void ShowListening(ChapterListening& listening, ChapterPractice& practice, QWidget& square,
                   QWidget& verseFrame);

// The summary as shown and said, the verses by their numbers and the prompts' count in brackets:
// "التسميع: سليم ١، ٣؛ بتلقين ٢ (٢)؛ لم يُبلغ ٤، ٥".
QString SummaryText(const ListeningSummary& summary, const std::vector<VerseLine>& verses);

}  // namespace nadrasil
