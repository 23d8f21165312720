// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QPoint>
#include <cstddef>

#include "learning/chapter_practice.h"

namespace nadrasil {

class VersePicture;

// The verse picture as a view of the chapter's practice: it shows the practice's mark and the
// verses the learner hid, a click on a row plays that verse (slowly with Shift), or reveals it
// when it is hidden, and a right click opens the row's menu: the verse verbs, on from it to the
// end, testing oneself from it, the practice of a passage beginning there, and hiding and
// revealing. What the picture tells a screen reader of its verses keeps the hidden ones hidden.
class VerseRows : public QObject {
  Q_OBJECT

 public:
  VerseRows(ChapterPractice& practice, VersePicture& picture);

 signals:
  // The learner asked to practise a passage from the verse at `verse` (an index into the
  // practice's verses).
  void practiseAsked(std::size_t verse);
  // The learner asked to recite to the program from the verse at `verse`.
  void listenAsked(std::size_t verse);

 private:
  void ShowRowMenu(int row, QPoint globalPos);
  void ShowCover();

  ChapterPractice& practice_;
  VersePicture& picture_;
};

}  // namespace nadrasil
