// SPDX-License-Identifier: GPL-3.0-or-later
#include "chapter_window/verse_rows.h"

#include <QMenu>
#include <QStringList>

#include "chapter_window/cover_announcements.h"
#include "chapter_window/cover_verbs.h"
#include "chapter_window/verse_menus.h"
#include "chapter_window/verse_picture.h"
#include "qt_support/arabic_menu.h"

namespace nadrasil {
namespace {

// Labels of the two row-menu entries that hand a verse to the window, through signals, instead of
// playing it.
const char16_t PractiseFromHere[] = u"تدريب من هذا البيت…";
const char16_t ListenFromHere[] = u"تسميع من هذا البيت";

}  // namespace

// Parented to the picture, so it is deleted with it. The practice is held by reference and must
// outlive this object.
VerseRows::VerseRows(ChapterPractice& practice, VersePicture& picture)
    : QObject(&picture), practice_(practice), picture_(picture) {
  // This must come before ShowCover. SetShown measures the VersePaper with the picture's row count
  // on the first hidden row, and with 0 rows it would measure no written lines to draw rules over.
  picture.SetVerseRows(static_cast<int>(practice.Verses().size()));
  // Brings the picture in line with the verses already hidden before it listens for changes.
  ShowCover();
  connect(&practice.Cover(), &VerseCover::versesChanged, this, &VerseRows::ShowCover);
  AnnounceCoverChanges(practice, *picture.window());

  // SetMark also drops the found outline, so each mark change clears it.
  connect(&practice.Session(), &PracticeSession::markChanged, &picture, &VersePicture::SetMark);
  // What plays now is what the picture shows, not a verse found.
  connect(&practice, &ChapterPractice::asked, &picture,
          [&picture] { picture.SetFound(std::nullopt); });
  // A row past the chapter's verses does nothing. A verse hidden wholly or in part is revealed
  // rather than played, so a click first shows it and a second click plays it once, at SlowSpeed
  // when Shift was held.
  connect(&picture, &VersePicture::rowClicked, this, [this](int row, bool slowly) {
    const auto verse = practice_.VerseOfRow(row);
    if (!verse) return;
    if (practice_.Cover().Verses().Of(*verse) != VerseShown::Whole)
      practice_.Cover().Reveal(*verse);
    else
      practice_.Play({RecitalKind::OneVerse, *verse, slowly ? SlowSpeed : 1.0});
  });
  connect(&picture, &VersePicture::rowMenuRequested, this, &VerseRows::ShowRowMenu);
}

// A new menu is made for each right click and deleted on close. Its first entry, playing the
// verse, is made the default. The lambdas copy the verse index, so they stay valid after the call
// returns.
void VerseRows::ShowRowMenu(int row, QPoint globalPos) {
  const auto verse = practice_.VerseOfRow(row);
  if (!verse) return;
  QMenu* menu = NewPopupMenu(&picture_);
  menu->setAttribute(Qt::WA_DeleteOnClose);
  menu->setObjectName("verseMenu");
  AddVerseVerbs(*menu, *verse, [this](const Recital& recital) { practice_.Play(recital); });
  menu->setDefaultAction(menu->actions().front());
  menu->addAction(QString::fromUtf16(PractiseFromHere), this,
                  [this, verse = *verse] { emit practiseAsked(verse); });
  menu->addAction(QString::fromUtf16(ListenFromHere), this,
                  [this, verse = *verse] { emit listenAsked(verse); });
  menu->addSeparator();
  AddRowCoverVerbs(*menu, practice_, *verse);
  menu->popup(RightToLeftMenuPosition(*menu, globalPos));
}

// Walks the verses by index, tells the picture each verse's row how much is shown, and joins what
// may be said of each with an Arabic semicolon. That way the description never reads out the text
// of a hidden half.
void VerseRows::ShowCover() {
  const auto& verses = practice_.Verses();
  const HiddenVerses& hidden = practice_.Cover().Verses();
  QStringList names;
  for (std::size_t i = 0; i < verses.size(); ++i) {
    picture_.SetShown(verses[i].row, hidden.Of(i));
    names << ShownVerseName(verses[i], hidden.Of(i));
  }
  picture_.setAccessibleDescription(names.join(QString::fromUtf16(u"؛ ")));
}

}  // namespace nadrasil
