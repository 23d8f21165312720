// SPDX-License-Identifier: GPL-3.0-or-later
#include "chapter_window/verse_menus.h"

#include <QLocale>
#include <QMenu>

#include "qt_support/arabic_menu.h"

namespace nadrasil {
namespace {

struct VerseVerb {
  const char16_t* text;
  RecitalKind kind;
  Playback how;
};

constexpr Playback Once{};
constexpr Playback Repeated{.repeat = true};
constexpr Playback Slow{.speed = 0.75};
constexpr Playback SlowRepeated{.speed = 0.75, .repeat = true};

// clang-format off
// The slow entries follow the ones at the recording's speed, in the same order.
constexpr VerseVerb OneVerseVerbs[] = {
    {u"تشغيل البيت",        RecitalKind::OneVerse, Once},
    {u"تكرار البيت",        RecitalKind::OneVerse, Repeated},
    {u"تلقين من هذا البيت", RecitalKind::Talqeen,  Once},
    {u"تشغيل البيت ببطء",   RecitalKind::OneVerse, Slow},
    {u"تكرار البيت ببطء",   RecitalKind::OneVerse, SlowRepeated},
    {u"تلقين ببطء من هذا البيت", RecitalKind::Talqeen, Slow},
};
constexpr VerseVerb ChapterVerbs[] = {
    {u"متابعة",      RecitalKind::FollowAlong, Once},
    {u"تلقين",       RecitalKind::Talqeen,     Once},
    {u"متابعة ببطء", RecitalKind::FollowAlong, Slow},
    {u"تلقين ببطء",  RecitalKind::Talqeen,     Slow},
};
// clang-format on

void AddVerbs(QMenu& menu, std::span<const VerseVerb> verbs, std::size_t verse,
              const RecitalHandler& recite) {
  for (std::size_t i = 0; i < verbs.size(); ++i) {
    if (i == verbs.size() / 2) menu.addSeparator();  // the slow ones
    const VerseVerb& verb = verbs[i];
    menu.addAction(QString::fromUtf16(verb.text),
                   [recite, recital = Recital{verb.kind, verse, verb.how}] { recite(recital); });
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
}

void AddChapterVerbs(QMenu& menu, const RecitalHandler& recite) {
  AddVerbs(menu, ChapterVerbs, 0, recite);
}

void AddVerseSubmenus(QMenu& menu, std::span<const VerseLine> verses,
                      const RecitalHandler& recite) {
  for (std::size_t i = 0; i < verses.size(); ++i) {
    QMenu* submenu = NewPopupMenu(&menu);
    submenu->setTitle(VerseName(verses[i]));
    AddVerseVerbs(*submenu, i, recite);
    menu.addMenu(submenu);
  }
}

QString VerseName(const VerseLine& verse) {
  const QString first = QString::fromStdU16String(verse.firstHalf);
  const QString second = QString::fromStdU16String(verse.secondHalf);
  if (first.isEmpty() && second.isEmpty()) return VerseNumberName(verse.row);
  if (first.isEmpty() || second.isEmpty()) return first + second;
  return first + QString::fromUtf16(u"، ") + second;
}

QString VerseNumberName(int row) {
  return QString::fromUtf16(u"البيت ") + QLocale(QLocale::Arabic).toString(row);
}

}  // namespace nadrasil
