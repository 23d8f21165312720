// SPDX-License-Identifier: GPL-3.0-or-later
#include "chapter_window/cover_announcements.h"

#include <QPointer>
#include <QString>
#include <QWidget>
#include <memory>

#include "chapter_window/verse_menus.h"
#include "qt_support/announcer.h"

namespace nadrasil {
namespace {

// These phrases are put together with a verse's number name and, where known, its text. From and
// the number are added only when hiding starts after the first row, so hiding from row 1 says the
// bare phrase.
const char16_t VersesHidden[] = u"أُخفيت الأبيات";
const char16_t From[] = u" من ";
const char16_t FirstHalfRevealed[] = u"ظهر الشطر الأول من ";
const char16_t SecondHalfRevealed[] = u"ظهر الشطر الثاني من ";
const char16_t Revealed[] = u"ظهر ";
const char16_t AllRevealed[] = u"ظهرت الأبيات";
const char16_t CommentaryHidden[] = u"أُخفي الشرح";
const char16_t CommentaryShown[] = u"ظهر الشرح";

// ": " and the text, where it is known.
QString Quoting(const std::u16string& text) {
  // With no text known, the announcement ends at the verse number instead of with a dangling
  // colon.
  return text.empty() ? QString() : QString::fromUtf16(u": ") + QString::fromStdU16String(text);
}

// An empty result means the change stays unspoken, because the say lambda drops empty text.
QString TextOf(VerseCover::Change change, const VerseLine& verse) {
  const QString number = VerseNumberName(verse.row);
  using Change = VerseCover::Change;
  switch (change) {
    case Change::Hidden:
      return QString::fromUtf16(VersesHidden) +
             (verse.row > 1 ? QString::fromUtf16(From) + number : QString());
    case Change::FirstHalfRevealed:
      return QString::fromUtf16(FirstHalfRevealed) + number + Quoting(verse.firstHalf);
    case Change::SecondHalfRevealed:
      return QString::fromUtf16(SecondHalfRevealed) + number + Quoting(verse.secondHalf);
    case Change::VerseRevealed: {
      // The verse's name is added only when it differs from its number name, so the number is not
      // said twice.
      const QString name = VerseName(verse);
      return QString::fromUtf16(Revealed) + number +
             (name == number ? QString() : QString::fromUtf16(u": ") + name);
    }
    case Change::AllRevealed:
      return QString::fromUtf16(AllRevealed);
    // Said over the reciter or the learner reciting it, the text would drown them.
    case Change::VerseHeard:
    case Change::FirstHalfRecited:
    case Change::VerseRecited:
      break;
  }
  return {};
}

}  // namespace

// The announcer is made on first use: most openings of a chapter hide nothing.
void AnnounceCoverChanges(ChapterPractice& practice, QWidget& window) {
  // Both connections hold copies of this lambda and share one pointer, so they speak through a
  // single Announcer parented to the window. QPointer turns null if that object is deleted, and
  // the next text then makes a new one.
  const auto say = [&window,
                    announcer = std::make_shared<QPointer<Announcer>>()](const QString& text) {
    if (text.isEmpty()) return;
    if (!*announcer) *announcer = new Announcer(&window);
    (*announcer)->Say(text);
  };
  // With the window as context, both connections end when the window is destroyed.
  QObject::connect(&practice.Cover(), &VerseCover::versesChanged, &window,
                   [&practice, say](VerseCover::Change change, std::size_t verse) {
                     const auto& verses = practice.Verses();
                     // A verse index past the end of the practice's verses is ignored rather than
                     // read out of range.
                     if (verse < verses.size()) say(TextOf(change, verses[verse]));
                   });
  QObject::connect(
      &practice.Cover(), &VerseCover::commentaryHiddenChanged, &window,
      [say](bool hidden) { say(QString::fromUtf16(hidden ? CommentaryHidden : CommentaryShown)); });
}

}  // namespace nadrasil
