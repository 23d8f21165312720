// SPDX-License-Identifier: GPL-3.0-or-later
// The recitation square's table of actions: its menu's entries in order, its keys, what each does
// and when it can be done. Every key works while the square has the focus; the letters of hiding
// and revealing work too as the Arabic letters on the same keys of the usual Arabic layout. A verb
// that would change nothing is offered greyed, and its key does nothing.
#include <QWidget>

#include "chapter_window/cover_verbs.h"
#include "chapter_window/recitation_control.h"

namespace nadrasil {
namespace {

using Square = RecitationControl;
using Action = WindowAction<Square>;

QWidget* Self(const Square& square) { return const_cast<Square*>(&square); }

}  // namespace

std::span<const WindowAction<RecitationControl>> RecitationControl::Actions() {
  static constexpr auto Recite = [](RecitalKind kind, double speed) {
    return Recital{.kind = kind, .speed = speed};
  };
  static constexpr bool (*HasVerses)(const Square&) = [](const Square& square) {
    return !square.practice_.Verses().empty();
  };
  static constexpr bool (*AnyHidden)(const Square&) = [](const Square& square) {
    return nadrasil::AnyHidden(square.practice_);
  };
  // clang-format off
  static constexpr Action Rows[] = {
      // The whole clip; the first entry is the menu's default, as a double-click.
      {.menuText = u"تشغيل", .keys = {Qt::Key_Return, Qt::Key_Enter}, .on = Self,
       .run = [](Square& square) { square.Activate(); }},
      {.menuText = u"إيقاف", .run = [](Square& square) { square.StopPlaying(); }},
      {.menuText = u"تكرار", .run = [](Square& square) { square.PlayRepeatedly(); }},
      {.menuText = u"تشغيل بطيء", .run = [](Square& square) { square.PlaySlowly(); }},
      // The chapter verse by verse, then the same slowly.
      {.menuText = u"متابعة",
       .run = [](Square& square) { square.practice_.Play(Recite(RecitalKind::FollowAlong, 1)); },
       .enabled = HasVerses, .startsGroup = true},
      {.menuText = u"تلقين",
       .run = [](Square& square) { square.practice_.Play(Recite(RecitalKind::Talqeen, 1)); },
       .enabled = HasVerses},
      {.menuText = u"متابعة ببطء",
       .run = [](Square& square) {
         square.practice_.Play(Recite(RecitalKind::FollowAlong, SlowSpeed)); },
       .enabled = HasVerses, .startsGroup = true},
      {.menuText = u"تلقين ببطء",
       .run = [](Square& square) {
         square.practice_.Play(Recite(RecitalKind::Talqeen, SlowSpeed)); },
       .enabled = HasVerses},
      // Space pauses and resumes what plays, and at rest plays as Enter does; the entry is only
      // for what plays.
      {.keys = {Qt::Key_Space}, .on = Self, .run = [](Square& square) { square.PauseOrResume(); }},
      {.menuText = u"إيقاف مؤقت",
       .run = [](Square& square) { square.practice_.PauseOrResume(); },
       .enabled = [](const Square& square) {
         return square.practice_.Session().CurrentState() != PracticeSession::State::Stopped; },
       .startsGroup = true,
       .menuTextNow = [](const Square& square) -> std::u16string_view {
         return square.practice_.Session().CurrentState() == PracticeSession::State::Paused
                    ? u"استئناف" : u"إيقاف مؤقت"; }},
      {.menuText = u"تدريب…", .run = [](Square& square) { emit square.practiseAsked(); },
       .enabled = HasVerses},
      // Hiding and revealing the verses, and testing oneself.
      {.menuText = u"اختبر نفسك", .keys = {Qt::Key_T}, .on = Self,
       .run = [](Square& square) { square.practice_.Play(Recite(RecitalKind::TestYourself, 1)); },
       .enabled = HasVerses, .startsGroup = true, .typed = u"ف"},
      {.menuText = HideVersesText, .keys = {Qt::Key_H}, .on = Self,
       .run = [](Square& square) { HideVerses(square.practice_); },
       .enabled = HasVerses, .typed = u"ا"},
      {.menuText = u"إظهار الشطر التالي", .keys = {Qt::Key_N}, .on = Self,
       .run = [](Square& square) { square.practice_.Cover().RevealNextHalf(); },
       .enabled = AnyHidden, .typed = u"ى"},
      {.menuText = u"إظهار البيت التالي", .keys = {Qt::Key_V}, .on = Self,
       .run = [](Square& square) { square.practice_.Cover().RevealNextVerse(); },
       .enabled = AnyHidden, .typed = u"ر"},
      {.menuText = RevealAllText, .keys = {Qt::Key_A}, .on = Self,
       .run = [](Square& square) { RevealAll(square.practice_); },
       .enabled = AnyHidden, .typed = u"ش"},
      {.menuText = u"إخفاء الشرح", .keys = {Qt::Key_C}, .on = Self,
       .run = [](Square& square) {
         VerseCover& cover = square.practice_.Cover();
         cover.SetCommentaryHidden(!cover.CommentaryHidden()); },
       .menuTextNow = [](const Square& square) -> std::u16string_view {
         return square.practice_.Cover().CommentaryHidden() ? u"إظهار الشرح" : u"إخفاء الشرح"; },
       .typed = u"ؤ"},
      // Reciting to the program, from the first verse.
      {.menuText = u"تسميع", .keys = {Qt::Key_R}, .on = Self,
       .run = [](Square& square) { emit square.listenAsked(); },
       .enabled = HasVerses, .typed = u"ق"},
      // The square's own: a digit plays that verse, the menu key or Shift+F10 opens the menu.
      {.keys = {Qt::Key_1, Qt::Key_2, Qt::Key_3, Qt::Key_4, Qt::Key_5}, .on = Self},
      {.keys = {Qt::Key_Menu, Qt::ShiftModifier | Qt::Key_F10}, .on = Self},
  };
  // clang-format on
  return Rows;
}

}  // namespace nadrasil
