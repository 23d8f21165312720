// SPDX-License-Identifier: GPL-3.0-or-later
#include "chapter_window/verse_rows.h"

#include <QMenu>
#include <QStringList>

#include "chapter_window/verse_menus.h"
#include "chapter_window/verse_picture.h"
#include "qt_support/arabic_menu.h"

namespace nadrasil {
namespace {

const char16_t PractiseFromHere[] = u"تدريب من هذا البيت…";
constexpr double Slow = 0.75;

}  // namespace

VerseRows::VerseRows(ChapterPractice& practice, VersePicture& picture)
    : QObject(&picture), practice_(practice), picture_(picture) {
  const auto& verses = practice.Verses();
  picture.SetVerseRows(static_cast<int>(verses.size()));
  QStringList names;
  for (const VerseLine& verse : verses) names << VerseName(verse);
  picture.setAccessibleDescription(names.join(QString::fromUtf16(u"؛ ")));

  connect(&practice.Session(), &PracticeSession::markChanged, &picture, &VersePicture::SetMark);
  // What plays now is what the picture shows, not a verse found.
  connect(&practice, &ChapterPractice::asked, &picture,
          [&picture] { picture.SetFound(std::nullopt); });
  connect(&picture, &VersePicture::rowClicked, this, [this](int row, bool slowly) {
    if (const auto verse = practice_.VerseOfRow(row))
      practice_.Play({RecitalKind::OneVerse, *verse, slowly ? Slow : 1.0});
  });
  connect(&picture, &VersePicture::rowMenuRequested, this, &VerseRows::ShowRowMenu);
}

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
  menu->popup(RightToLeftMenuPosition(*menu, globalPos));
}

}  // namespace nadrasil
