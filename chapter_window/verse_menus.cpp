// SPDX-License-Identifier: GPL-3.0-or-later
#include "chapter_window/verse_menus.h"

#include <QLocale>
#include <QMenu>

#include "qt_support/arabic_menu.h"

namespace nadrasil {
namespace {

// One entry of a verse's menu: its Arabic label and the parts of the Recital it asks for, with
// speed 1 meaning the recording's own speed and repeat set only on the entries that loop until
// stopped.
struct VerseVerb {
  const char16_t* text;
  RecitalKind kind;
  double speed;
  bool repeat;
};

// clang-format off
// The slow entries follow the ones at the recording's speed, in the same order.
constexpr VerseVerb OneVerseVerbs[] = {
    {u"تشغيل البيت",        RecitalKind::OneVerse, 1,    false},
    {u"تكرار البيت",        RecitalKind::OneVerse, 1,    true},
    {u"تلقين من هذا البيت", RecitalKind::Talqeen,  1,    false},
    {u"تشغيل البيت ببطء",   RecitalKind::OneVerse, SlowSpeed, false},
    {u"تكرار البيت ببطء",   RecitalKind::OneVerse, SlowSpeed, true},
    {u"تلقين ببطء من هذا البيت", RecitalKind::Talqeen, SlowSpeed, false},
};
// These two go after a separator, with none between them; they start at this verse and go on from
// it rather than staying on it.
constexpr VerseVerb FromThisVerse[] = {
    {u"متابعة من هذا البيت",    RecitalKind::FollowAlong,  1, false},
    {u"اختبر نفسك من هذا البيت", RecitalKind::TestYourself, 1, false},
};
// clang-format on

void AddVerb(QMenu& menu, const VerseVerb& verb, std::size_t verse, const RecitalHandler& recite) {
  // The Recital is built once, when the menu is built, and captured by value along with a copy of
  // the handler, so every trigger of the entry hands the same recital to recite.
  menu.addAction(
      QString::fromUtf16(verb.text),
      [recite, recital = Recital{verb.kind, verse, verb.speed, verb.repeat}] { recite(recital); });
}

void AddVerbs(QMenu& menu, std::span<const VerseVerb> verbs, std::size_t verse,
              const RecitalHandler& recite) {
  for (std::size_t i = 0; i < verbs.size(); ++i) {
    // The separator goes before index size/2, so it relies on the slow entries being exactly the
    // second half of the table. With six entries it falls before index 3, the first slow one.
    if (i == verbs.size() / 2) menu.addSeparator();  // the slow ones
    AddVerb(menu, verbs[i], verse, recite);
  }
}

}  // namespace

QMenu* NewPopupMenu(QWidget* parent) {
  auto* menu = new QMenu(parent);
  MakeRightToLeft(*menu);
  return menu;
}

void AddVerseVerbs(QMenu& menu, std::size_t verse, const RecitalHandler& recite) {
  AddVerbs(menu, OneVerseVerbs, verse, recite);
  menu.addSeparator();
  for (const VerseVerb& verb : FromThisVerse) AddVerb(menu, verb, verse, recite);
}

// Each submenu is parented to menu, so Qt deletes it with menu; the returned pointers do not own
// them. Submenu i carries verse index i, which is the position in verses, not the picture row.
std::vector<QMenu*> AddVerseSubmenus(QMenu& menu, std::span<const VerseLine> verses,
                                     const RecitalHandler& recite) {
  std::vector<QMenu*> submenus;
  for (std::size_t i = 0; i < verses.size(); ++i) {
    QMenu* submenu = submenus.emplace_back(NewPopupMenu(&menu));
    submenu->setTitle(VerseName(verses[i]));
    AddVerseVerbs(*submenu, i, recite);
    menu.addMenu(submenu);
  }
  return submenus;
}

QString VerseName(const VerseLine& verse) {
  const QString first = QString::fromStdU16String(verse.firstHalf);
  const QString second = QString::fromStdU16String(verse.secondHalf);
  // No text at all gives the number instead. With only one half known, that half stands alone
  // without the comma, so a first half "X" and an empty second half give "X".
  if (first.isEmpty() && second.isEmpty()) return VerseNumberName(verse.row);
  if (first.isEmpty() || second.isEmpty()) return first + second;
  return first + QString::fromUtf16(u"، ") + second;
}

QString ShownVerseName(const VerseLine& verse, VerseShown shown) {
  switch (shown) {
    case VerseShown::Whole:
      return VerseName(verse);
    // An unknown first half falls back to the number, so the hidden second half is still described
    // after something the learner may hear.
    case VerseShown::FirstHalf: {
      const QString first = QString::fromStdU16String(verse.firstHalf);
      return (first.isEmpty() ? VerseNumberName(verse.row) : first) +
             QString::fromUtf16(u"، والشطر الثاني مخفي");
    }
    case VerseShown::Hidden:
      break;
  }
  // Hidden ends up here after the switch, so nothing of the verse's text is said, only its number
  // and "مخفي".
  return VerseNumberName(verse.row) + QString::fromUtf16(u" مخفي");
}

QString HearingCountText(const Hearing& hearing) {
  // A count of 0 or 1 gives an empty text; for number 2 of 3 the Arabic locale gives "٢ من ٣".
  if (hearing.of <= 1) return {};
  const QLocale arabic(QLocale::Arabic);
  return arabic.toString(hearing.number) + QString::fromUtf16(u" من ") +
         arabic.toString(hearing.of);
}

QString VerseNumberName(int row) {
  return QString::fromUtf16(u"البيت ") + QLocale(QLocale::Arabic).toString(row);
}

}  // namespace nadrasil
