// SPDX-License-Identifier: GPL-3.0-or-later
#include "chapter_window/cover_verbs.h"

#include <QKeyEvent>
#include <QMenu>
#include <stdexcept>
#include <utility>
#include <vector>

namespace nadrasil {
namespace {

void TestYourself(ChapterPractice& practice) { practice.Play({RecitalKind::TestYourself, 0}); }
void HideVerses(ChapterPractice& practice) { practice.Cover().HideFrom(0); }
void RevealNextHalf(ChapterPractice& practice) { practice.Cover().RevealNextHalf(); }
void RevealNextVerse(ChapterPractice& practice) { practice.Cover().RevealNextVerse(); }
void RevealAll(ChapterPractice& practice) { practice.Cover().RevealAll(); }
void HideOrShowCommentary(ChapterPractice& practice) {
  practice.Cover().SetCommentaryHidden(!practice.Cover().CommentaryHidden());
}

bool HasVerses(const ChapterPractice& practice) { return !practice.Verses().empty(); }
bool AnyHidden(const ChapterPractice& practice) { return practice.Cover().Verses().AnyHidden(); }
bool CommentaryHidden(const ChapterPractice& practice) {
  return practice.Cover().CommentaryHidden();
}

struct CoverVerb {
  const char16_t* text;
  int key;
  char16_t arabicKey;
  void (*act)(ChapterPractice&);
  // Whether it would change anything now.
  bool (*offered)(const ChapterPractice&);
  // A verb that turns something on and off: whether it is on, and the entry's text then.
  bool (*on)(const ChapterPractice&) = nullptr;
  const char16_t* textWhenOn = nullptr;
};

// clang-format off
const CoverVerb CoverVerbs[] = {
    {u"اختبر نفسك",         Qt::Key_T, u'ف', &TestYourself,         &HasVerses},
    {u"إخفاء الأبيات",      Qt::Key_H, u'ا', &HideVerses,           &HasVerses},
    {u"إظهار الشطر التالي", Qt::Key_N, u'ى', &RevealNextHalf,       &AnyHidden},
    {u"إظهار البيت التالي", Qt::Key_V, u'ر', &RevealNextVerse,      &AnyHidden},
    {u"إظهار الأبيات",      Qt::Key_A, u'ش', &RevealAll,            &AnyHidden},
    {u"إخفاء الشرح",        Qt::Key_C, u'ؤ', &HideOrShowCommentary, nullptr,
     &CommentaryHidden, u"إظهار الشرح"},
};
// clang-format on

const char16_t RevealThisVerse[] = u"إظهار هذا البيت";

const CoverVerb& VerbOf(void (*act)(ChapterPractice&)) {
  for (const CoverVerb& verb : CoverVerbs)
    if (verb.act == act) return verb;
  throw std::logic_error("no such verb");
}

bool Offered(const CoverVerb& verb, const ChapterPractice& practice) {
  return !verb.offered || verb.offered(practice);
}

QString TextOf(const CoverVerb& verb, const ChapterPractice& practice) {
  return QString::fromUtf16(verb.on && verb.on(practice) ? verb.textWhenOn : verb.text);
}

}  // namespace

bool ActOnCoverKey(const QKeyEvent& event, ChapterPractice& practice) {
  for (const CoverVerb& verb : CoverVerbs) {
    if (event.key() != verb.key && event.text() != QString(QChar(verb.arabicKey))) continue;
    if (Offered(verb, practice)) verb.act(practice);
    return true;
  }
  return false;
}

void AddCoverVerbs(QMenu& menu, ChapterPractice& practice) {
  std::vector<std::pair<QAction*, const CoverVerb*>> entries;
  for (const CoverVerb& verb : CoverVerbs)
    entries.emplace_back(
        menu.addAction(TextOf(verb, practice), &menu, [&practice, &verb] { verb.act(practice); }),
        &verb);
  QObject::connect(&menu, &QMenu::aboutToShow, &menu, [entries, &practice] {
    for (const auto& [action, verb] : entries) {
      action->setEnabled(Offered(*verb, practice));
      action->setText(TextOf(*verb, practice));
    }
  });
}

// Made afresh for each opening, so as things stand now.
void AddRowCoverVerbs(QMenu& menu, ChapterPractice& practice, std::size_t verse) {
  const auto add = [&](const QString& text, auto act, bool enabled) {
    menu.addAction(text, &menu, act)->setEnabled(enabled);
  };
  const CoverVerb& hide = VerbOf(&HideVerses);
  add(
      TextOf(hide, practice), [&practice] { HideVerses(practice); }, Offered(hide, practice));
  add(
      QString::fromUtf16(RevealThisVerse), [&practice, verse] { practice.Cover().Reveal(verse); },
      practice.Cover().Verses().Of(verse) != VerseShown::Whole);
  const CoverVerb& all = VerbOf(&RevealAll);
  add(
      TextOf(all, practice), [&practice] { RevealAll(practice); }, Offered(all, practice));
}

}  // namespace nadrasil
