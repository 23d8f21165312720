// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QPoint>
#include <cstddef>

#include "learning/chapter_practice.h"

namespace nadrasil {

class VersePicture;

// The verse picture as a view of the chapter's practice: it shows the practice's mark, a click
// on a row plays that verse (slowly with Shift), and a right click opens the row's menu: the
// verse verbs, on from it to the end, and the practice of a passage beginning there.
class VerseRows : public QObject {
  Q_OBJECT

 public:
  VerseRows(ChapterPractice& practice, VersePicture& picture);

 signals:
  // The learner asked to practise a passage from the verse at `verse` (an index into the
  // practice's verses).
  void practiseAsked(std::size_t verse);

 private:
  void ShowRowMenu(int row, QPoint globalPos);

  ChapterPractice& practice_;
  VersePicture& picture_;
};

}  // namespace nadrasil
