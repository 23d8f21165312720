// SPDX-License-Identifier: GPL-3.0-or-later
#include "chapter_window/listening_views.h"

#include <QAccessible>
#include <QLabel>
#include <QLocale>
#include <QPointer>
#include <QWidget>
#include <memory>

#include "chapter_window/verse_menus.h"
#include "chapter_window/window_labels.h"
#include "qt_support/accessible_role.h"
#include "qt_support/announcer.h"

namespace nadrasil {
namespace {

// ListeningText is both the indicator's text and what is said as listening opens. ListeningEnded
// is only said as it closes and is never shown.
const char16_t ListeningText[] = u"يستمع البرنامج إليك";
const char16_t ListeningEnded[] = u"انتهى الاستماع";
// Each verse recited clean, recited with prompts (and how many), or not reached.
constexpr struct {
  VerseOutcome outcome;
  const char16_t* name;
} OutcomeNames[] = {
    {VerseOutcome::Clean, u"سليم"},
    {VerseOutcome::Prompted, u"بتلقين"},
    {VerseOutcome::NotReached, u"لم يُبلغ"},
};
// The title comes before the groups even when no group has a verse, so a summary with no tallies
// reads as the title alone.
const char16_t SummaryTitle[] = u"التسميع: ";

// Each trouble that can be noted is paired with its note. A trouble not listed in TroubleNotes
// shows nothing and says nothing.
struct TroubleNote {
  ListeningTrouble trouble;
  const char16_t* text;
};
// The recitation that cannot be decoded is told by the square's own note.
constexpr TroubleNote TroubleNotes[] = {
    {ListeningTrouble::NoMicrophone, u"لا ميكروفون: اختبر نفسك دون استماع"},
    {ListeningTrouble::OnlySilence, u"لا صوت من الميكروفون: اختبر نفسك دون استماع"},
    {ListeningTrouble::MicrophoneLost, u"انقطع الميكروفون: اختبر نفسك دون استماع"},
};

// The label is a child of `parent`, which owns and deletes it. It starts hidden and appears only
// through ShowText.
QLabel* NewLabel(QWidget& parent, const char* name, QAccessible::Role role) {
  auto* label = new QLabel(&parent);
  label->setObjectName(name);
  SetAccessibleRole(label, role);
  label->hide();
  return label;
}

// The accessible name matches the shown text, so a screen reader reads what is seen. adjustSize
// comes before any placing, so PlaceBesideSquare works from the new text's size.
void ShowText(QLabel& label, const QString& text) {
  label.setText(text);
  label.setAccessibleName(text);
  label.adjustSize();
  label.show();
}

}  // namespace

// Grouped by outcome, each verse by its number, so that a chapter's summary fits the caption line.
QString SummaryText(const ListeningSummary& summary, const std::vector<VerseLine>& verses) {
  const QLocale arabic(QLocale::Arabic);
  QStringList groups;
  // The outer loop sets the order of the groups (clean, prompted, not reached) whatever the order
  // of the verses. Every tally is scanned once for each outcome.
  for (const auto& [outcome, name] : OutcomeNames) {
    QStringList numbers;
    for (std::size_t i = 0; i < summary.verses.size(); ++i) {
      // Tally i belongs to chapter verse firstVerse + i. A tally past the end of `verses` is
      // skipped. For example, firstVerse 2 with three tallies covers verses 2, 3 and 4; with only
      // four verses the last tally is dropped.
      const std::size_t verse = summary.firstVerse + i;
      const VerseTally& tally = summary.verses[i];
      if (verse >= verses.size() || tally.outcome != outcome) continue;
      // A verse is shown by its row number, not by its index in `verses`.
      QString number = arabic.toString(verses[verse].row);
      if (outcome == VerseOutcome::Prompted)
        number += QStringLiteral(" (") + arabic.toString(tally.prompts) + QStringLiteral(")");
      numbers << number;
    }
    // An outcome that no verse has adds no group, so no bare outcome name appears.
    if (!numbers.isEmpty())
      groups << QString::fromUtf16(name) + QStringLiteral(" ") +
                    numbers.join(QString::fromUtf16(u"، "));
  }
  return QString::fromUtf16(SummaryTitle) + groups.join(QString::fromUtf16(u"؛ "));
}

void ShowListening(ChapterListening& listening, ChapterPractice& practice, QWidget& square,
                   QWidget& verseFrame) {
  // The square must have a parent widget, which is not checked. The indicator, the note and the
  // announcer belong to it.
  QWidget& window = *square.parentWidget();
  QLabel* indicator = NewLabel(window, "listeningIndicator", QAccessible::StaticText);
  QLabel* note = NewLabel(window, "listeningNote", QAccessible::AlertMessage);
  QLabel* summary = NewCaptionLineLabel(verseFrame, "listeningSummary");
  SetAccessibleRole(summary, QAccessible::StaticText);
  // Made on first use: most openings of a chapter never listen.
  const auto say = [&window,
                    announcer = std::make_shared<QPointer<Announcer>>()](const QString& text) {
    // The QPointer goes null if the announcer is destroyed, and then a new one is made. The
    // shared_ptr lets the copies of `say` in all three connections share one announcer.
    if (!*announcer) *announcer = new Announcer(&window);
    (*announcer)->Say(text);
  };

  QObject::connect(&listening, &ChapterListening::listeningChanged, indicator,
                   [indicator, note, summary, &square, say](bool on) {
                     // Opening the microphone clears the last listening's note and summary, so
                     // they never show beside the indicator.
                     if (on) {
                       note->hide();
                       summary->hide();
                       ShowText(*indicator, QString::fromUtf16(ListeningText));
                       PlaceBesideSquare(*indicator, square);
                     } else {
                       indicator->hide();
                     }
                     say(QString::fromUtf16(on ? ListeningText : ListeningEnded));
                   });
  QObject::connect(&listening, &ChapterListening::troubled, note,
                   [note, &square, say](ListeningTrouble trouble) {
                     // Each trouble appears once in the table, so at most one note is shown for
                     // each signal.
                     for (const TroubleNote& known : TroubleNotes) {
                       if (known.trouble != trouble) continue;
                       const QString text = QString::fromUtf16(known.text);
                       ShowText(*note, text);
                       PlaceBesideSquare(*note, square);
                       // Besides the announcer, an explicit Alert event lets screen readers that
                       // follow alerts speak the note as it appears.
                       QAccessibleEvent alert(note, QAccessible::Alert);
                       QAccessible::updateAccessibility(&alert);
                       say(text);
                     }
                   });
  QObject::connect(&listening, &ChapterListening::finished, summary,
                   [summary, &practice, say](const ListeningSummary& tallies) {
                     const QString text = SummaryText(tallies, practice.Verses());
                     ShowText(*summary, text);
                     say(text);
                   });
  // What the learner asks for next takes the place of the last listening's note and summary.
  QObject::connect(&practice, &ChapterPractice::asked, note, [note, summary, &listening] {
    // While the microphone is open a request clears nothing. The note and summary go only with a
    // request made at rest.
    if (listening.Listening()) return;
    note->hide();
    summary->hide();
  });
}

}  // namespace nadrasil
