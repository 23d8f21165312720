// SPDX-License-Identifier: GPL-3.0-or-later
// The practice window: its fields filled from a choice and read back, the verse range kept in
// order, the start button held back when nothing would be heard, and the window driven by keys
// as a screen reader's user drives it.
#include "chapter_window/practice_dialog.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "tests/support/modal_probe.h"

namespace nadrasil {

// A choice as a failed check names it.
void PrintTo(const PracticeChoice& choice, std::ostream* out) {
  *out << "verses " << choice.firstVerse << "-" << choice.lastVerse << ", " << choice.timesEach
       << " each, " << choice.timesTogether << " together, turn " << static_cast<int>(choice.turn)
       << ", gap " << choice.gap.count() << " ms, speed " << choice.speed;
}

namespace {

using std::chrono::milliseconds;
using testing::WithModalWindow;

// Five verses, as the chapter window names them.
// clang-format off
const std::vector<QString> Verses = {
    QString::fromUtf16(u"يَقُولُ رَاجِي، عَفْوِ رَبٍّ سَامِعِ"),
    QString::fromUtf16(u"الحَمْدُ لِلَّهِ، مُصَلِّيًا عَلَى"),
    QString::fromUtf16(u"مُحَمَّدٍ، وَآلِهِ وَمَنْ تَلَا"),
    QString::fromUtf16(u"وَبَعْدُ، إِنَّ هَذِهِ مُقَدِّمَهْ"),
    QString::fromUtf16(u"فِيمَا عَلَى قَارِئِهِ، أَنْ يَعْلَمَهْ"),
};
// clang-format on

std::string Text(const QString& text) { return text.toStdString(); }

// Compares member by member rather than with one equality, so a failed check names the member that
// differs. The speed is compared as an exact double; this holds because every speed expected here
// is one the speed list offers.
void ExpectChoice(const PracticeChoice& shown, const PracticeChoice& expected) {
  EXPECT_EQ(shown.firstVerse, expected.firstVerse);
  EXPECT_EQ(shown.lastVerse, expected.lastVerse);
  EXPECT_EQ(shown.timesEach, expected.timesEach);
  EXPECT_EQ(shown.timesTogether, expected.timesTogether);
  EXPECT_EQ(shown.turn, expected.turn);
  EXPECT_EQ(shown.gap, expected.gap);
  EXPECT_EQ(shown.speed, expected.speed);
}

// A choice the fields can hold comes back from them exactly.
class PracticeDialogRoundTrip : public ::testing::TestWithParam<PracticeChoice> {};

// Each parameter lies within what the fields offer, so the constructor keeps every value as it is
// and Choice() reads the same choice back from the widgets.
TEST_P(PracticeDialogRoundTrip, GivesBackTheChoiceItWasOpenedWith) {
  const PracticeDialog dialog(Verses, GetParam(), nullptr);
  ExpectChoice(dialog.Choice(), GetParam());
}

// The cases are the default choice, a single verse with only the together count, both counts at
// their top of 99 with the gap at its 60 s top, a zero together count with a 500 ms gap, the three
// named turns and the speeds 0.5, 0.75 and 1.25.
INSTANTIATE_TEST_SUITE_P(
    Choices, PracticeDialogRoundTrip,
    ::testing::Values(PracticeChoice{},
                      PracticeChoice{
                          .firstVerse = 4, .lastVerse = 4, .timesEach = 0, .timesTogether = 1},
                      PracticeChoice{.firstVerse = 1,
                                     .lastVerse = 3,
                                     .timesEach = 3,
                                     .timesTogether = 2,
                                     .turn = TurnLength::AsTheVerse,
                                     .gap = milliseconds(2500),
                                     .speed = 0.75},
                      PracticeChoice{.firstVerse = 0,
                                     .lastVerse = 4,
                                     .timesEach = 99,
                                     .timesTogether = 99,
                                     .turn = TurnLength::Twice,
                                     .gap = milliseconds(60'000),
                                     .speed = 1.25},
                      PracticeChoice{.firstVerse = 2,
                                     .lastVerse = 2,
                                     .timesEach = 7,
                                     .timesTogether = 0,
                                     .turn = TurnLength::OneAndAHalf,
                                     .gap = milliseconds(500),
                                     .speed = 0.5}));

// A choice beyond what the fields offer opens held to them.
struct HeldCase {
  // Gives the case its name in failure output and, through the name generator below, in the test's
  // own name, so it must stay a valid gtest name: letters, digits and underscores, with no spaces.
  const char* what;
  // The choice handed to the constructor, which may lie outside what the fields can show.
  PracticeChoice initial;
  // What Choice() must return once the constructor has held each value to its field.
  PracticeChoice shown;
};

// Prints only the case name for a failed check, instead of gtest's byte dump of the whole struct.
void PrintTo(const HeldCase& held, std::ostream* out) { *out << held.what; }

class PracticeDialogHeld : public ::testing::TestWithParam<HeldCase> {};

// The constructor holds values to the fields and never rejects them. First 9 and last 12 against
// five verses both land on index 4. A first of 3 with a last of 1 keeps the first and moves the
// last up to 3. A gap of 1'240 ms goes to the nearest half second, 1'000 ms, while 1'260 ms goes
// to 1'500 ms. A speed of 0.8 goes to the nearest offered speed, 0.75.
TEST_P(PracticeDialogHeld, OpensWithWhatTheFieldsOffer) {
  const PracticeDialog dialog(Verses, GetParam().initial, nullptr);
  ExpectChoice(dialog.Choice(), GetParam().shown);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Choices, PracticeDialogHeld, ::testing::Values(
    HeldCase{"VersesPastTheChapter", {.firstVerse = 9, .lastVerse = 12},
                                     {.firstVerse = 4, .lastVerse = 4}},
    HeldCase{"LastPastTheChapter",   {.firstVerse = 1, .lastVerse = 40},
                                     {.firstVerse = 1, .lastVerse = 4}},
    HeldCase{"LastBeforeFirst",      {.firstVerse = 3, .lastVerse = 1},
                                     {.firstVerse = 3, .lastVerse = 3}},
    HeldCase{"CountsAboveTheMost",   {.timesEach = 150, .timesTogether = 100},
                                     {.timesEach = 99, .timesTogether = 99}},
    HeldCase{"NegativeCounts",       {.timesEach = -2, .timesTogether = -1},
                                     {.timesEach = 0, .timesTogether = 0}},
    HeldCase{"GapAboveTheLongest",   {.gap = milliseconds(75'000)}, {.gap = milliseconds(60'000)}},
    HeldCase{"NegativeGap",          {.gap = milliseconds(-1'000)}, {.gap = milliseconds(0)}},
    HeldCase{"GapToTheNearestHalfSecondBelow", {.gap = milliseconds(1'240)},
                                               {.gap = milliseconds(1'000)}},
    HeldCase{"GapToTheNearestHalfSecondAbove", {.gap = milliseconds(1'260)},
                                               {.gap = milliseconds(1'500)}},
    HeldCase{"SpeedBetweenTwoOffered", {.speed = 0.8}, {.speed = 0.75}},
    HeldCase{"SpeedAboveTheFastest",   {.speed = 3.0}, {.speed = 1.25}},
    HeldCase{"SpeedBelowTheSlowest",   {.speed = 0.1}, {.speed = 0.5}},
    HeldCase{"TurnBeyondTheLast",      {.turn = static_cast<TurnLength>(7)},
                                       {.turn = TurnLength::Twice}}),
    [](const auto& info) { return std::string(info.param.what); });
// clang-format on

std::vector<std::string> Entries(const QComboBox& box) {
  std::vector<std::string> entries;
  // Converts each item text to std::string, so the whole list compares with one EXPECT_EQ against
  // string literals and a mismatch prints as text.
  for (int i = 0; i < box.count(); ++i) entries.push_back(Text(box.itemText(i)));
  return entries;
}

// Verse entries are numbered from one in Arabic-Indic digits followed by a dash and the verse, so
// index 0 shows the digit one. Both verse boxes list the same five entries. The window is laid out
// right to left, and start is the default button, so Return presses it.
TEST(PracticeDialog, ListsTheVersesNumberedTheTurnsAndTheSpeeds) {
  const PracticeDialog dialog(Verses, {}, nullptr);
  const std::vector<std::string> verses = {
      "١ — يَقُولُ رَاجِي، عَفْوِ رَبٍّ سَامِعِ", "٢ — الحَمْدُ لِلَّهِ، مُصَلِّيًا عَلَى",     "٣ — مُحَمَّدٍ، وَآلِهِ وَمَنْ تَلَا",
      "٤ — وَبَعْدُ، إِنَّ هَذِهِ مُقَدِّمَهْ",     "٥ — فِيمَا عَلَى قَارِئِهِ، أَنْ يَعْلَمَهْ",
  };
  EXPECT_EQ(Entries(*dialog.FirstVerseField()), verses);
  EXPECT_EQ(Entries(*dialog.LastVerseField()), verses);
  EXPECT_EQ(Entries(*dialog.TurnField()),
            (std::vector<std::string>{"بلا", "بطول البيت", "مرة ونصف", "مرتان"}));
  EXPECT_EQ(Entries(*dialog.SpeedField()),
            (std::vector<std::string>{"٠٫٥×", "٠٫٧٥×", "١×", "١٫٢٥×"}));
  EXPECT_EQ(Text(dialog.windowTitle()), "تدريب");
  EXPECT_EQ(dialog.layoutDirection(), Qt::RightToLeft);
  EXPECT_EQ(Text(dialog.StartButton()->text()), "ابدأ");
  EXPECT_EQ(Text(dialog.CancelButton()->text()), "إلغاء");
  EXPECT_TRUE(dialog.StartButton()->isDefault());
}

// The range is kept in order by moving the other box, never by refusing the change. Trace: start
// at 1..2; setting first to 3 pushes last to 3; setting last to 4 leaves first at 3; setting last
// to 0 pulls first down to 0.
TEST(PracticeDialog, AFirstVerseAfterTheLastMovesTheLastAndTheOtherWayRound) {
  PracticeDialog dialog(Verses, {.firstVerse = 1, .lastVerse = 2}, nullptr);
  QComboBox* first = dialog.FirstVerseField();
  QComboBox* last = dialog.LastVerseField();

  first->setCurrentIndex(3);  // past the last: the last follows
  EXPECT_EQ(dialog.Choice().firstVerse, 3u);
  EXPECT_EQ(dialog.Choice().lastVerse, 3u);

  last->setCurrentIndex(4);  // a later last leaves the first
  EXPECT_EQ(dialog.Choice().firstVerse, 3u);

  last->setCurrentIndex(0);  // before the first: the first follows
  EXPECT_EQ(dialog.Choice().firstVerse, 0u);
  EXPECT_EQ(dialog.Choice().lastVerse, 0u);

  // Sets up a range of 2..4 before lowering the first, so the check below proves the last was left
  // where it was.
  first->setCurrentIndex(2);
  last->setCurrentIndex(4);
  first->setCurrentIndex(1);  // an earlier first leaves the last
  EXPECT_EQ(dialog.Choice().lastVerse, 4u);

  // By the keyboard as by the mouse.
  first->setCurrentIndex(4);
  // With both boxes at 4, Up on the last box selects index 3. That is below the first, so the
  // first must follow down to 3, just as it does after setCurrentIndex.
  last->setCurrentIndex(4);
  QTest::keyClick(last, Qt::Key_Up);
  EXPECT_EQ(dialog.Choice().firstVerse, 3u);
  EXPECT_EQ(dialog.Choice().lastVerse, 3u);
}

// Start is enabled only when some count is above zero and there is a verse to hear. Going from 0
// to 1 or 2 and back to 0 toggles it each time, so the state is recomputed on every value change
// and not only at construction.
TEST(PracticeDialog, StartsOnlyWithSomethingToHear) {
  PracticeDialog dialog(Verses, {.timesEach = 0, .timesTogether = 0}, nullptr);
  EXPECT_FALSE(dialog.StartButton()->isEnabled());
  dialog.TimesEachField()->setValue(1);
  EXPECT_TRUE(dialog.StartButton()->isEnabled());
  dialog.TimesEachField()->setValue(0);
  EXPECT_FALSE(dialog.StartButton()->isEnabled());
  dialog.TimesTogetherField()->setValue(2);
  EXPECT_TRUE(dialog.StartButton()->isEnabled());
  dialog.TimesTogetherField()->setValue(0);
  EXPECT_FALSE(dialog.StartButton()->isEnabled());

  // A dialog opened with a count already set must start enabled, before any value-change signal
  // has fired.
  const PracticeDialog withCounts(Verses, {.timesEach = 0, .timesTogether = 3}, nullptr);
  EXPECT_TRUE(withCounts.StartButton()->isEnabled());
  // An empty verse list keeps start disabled even with a count of one.
  const PracticeDialog noVerses({}, {.timesEach = 1}, nullptr);
  EXPECT_FALSE(noVerses.StartButton()->isEnabled());
}

// Each field, its visible label and what a screen reader calls it.
struct Field {
  // Reaches the field through the dialog's accessor, so one table serves both the label check and
  // the tab order test. A plain function pointer works because the lambdas capture nothing.
  QWidget* (*of)(const PracticeDialog&);
  // The text expected both on the label whose buddy is the field and as the field's accessible
  // name.
  const char* label;
};
// Listed in the order Tab is expected to visit the fields; the tab order test builds its expected
// sequence from this table.
const Field Fields[] = {
    {[](const PracticeDialog& d) -> QWidget* { return d.FirstVerseField(); }, "من البيت"},
    {[](const PracticeDialog& d) -> QWidget* { return d.LastVerseField(); }, "إلى البيت"},
    {[](const PracticeDialog& d) -> QWidget* { return d.TimesEachField(); }, "مرات كل بيت"},
    {[](const PracticeDialog& d) -> QWidget* { return d.TimesTogetherField(); }, "مرات المقطع كله"},
    {[](const PracticeDialog& d) -> QWidget* { return d.TurnField(); }, "دورك بعد كل بيت"},
    {[](const PracticeDialog& d) -> QWidget* { return d.GapField(); }, "الفاصل بين السماعات"},
    {[](const PracticeDialog& d) -> QWidget* { return d.SpeedField(); }, "السرعة"},
};

// Makes three checks per field: a QLabel whose buddy is the field and whose text matches, the
// field's own accessibleName, and the Label relation exposed through the accessibility interface,
// which must name exactly that one label.
TEST(PracticeDialog, EveryFieldHasItsLabelAndItsNameForAScreenReader) {
  const PracticeDialog dialog(Verses, {}, nullptr);
  const QList<QLabel*> labels = dialog.findChildren<QLabel*>();
  for (const Field& field : Fields) {
    QWidget* widget = field.of(dialog);
    const auto label = std::find_if(labels.begin(), labels.end(),
                                    [&](const QLabel* l) { return l->buddy() == widget; });
    // Stops this test at the first field that has no buddy label, because the label is
    // dereferenced below.
    ASSERT_NE(label, labels.end()) << field.label;
    EXPECT_EQ(Text((*label)->text()), field.label);
    EXPECT_EQ(Text(widget->accessibleName()), field.label);
    // Where a combo box's name is its current entry (on Linux), the reader takes the label from
    // the field's label relation.
    QAccessibleInterface* told = QAccessible::queryAccessibleInterface(widget);
    ASSERT_NE(told, nullptr);
    std::vector<std::string> labelledBy;
    // Only Label relations are asked for, so each pair's first member is an interface that labels
    // this field.
    for (const auto& [other, relation] : told->relations(QAccessible::Label))
      labelledBy.push_back(Text(other->text(QAccessible::Name)));
    EXPECT_EQ(labelledBy, std::vector<std::string>{field.label});
  }
}

class PracticeDialogOnScreen : public ::testing::Test {
 protected:
  // Waits until the window is active with a focus widget of its own, then until the application
  // reports a focus widget. Key clicks sent with a null widget go to the widget with focus.
  static void WaitForFocus(QWidget* window) {
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->focusWidget() && window->isActiveWindow(); }));
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() != nullptr; }));
  }
  // Sends to no widget in particular, so the key reaches whatever holds focus, as a real keyboard
  // would. This lets a test follow focus as Tab moves it.
  static void Press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QTest::keyClick(static_cast<QWidget*>(nullptr), key, modifiers);
  }
  // Types the text one character at a time into whatever holds focus.
  static void Type(const QString& text) { QTest::keyClicks(static_cast<QWidget*>(nullptr), text); }
};

// The expected order is the Fields table followed by start and cancel. The last Tab wraps from
// cancel back to the first verse, since i % size is 0 on that step. Shift+Tab then walks from
// there back through cancel to the first field.
TEST_F(PracticeDialogOnScreen, TabWalksTheFieldsInOrderThenTheButtons) {
  PracticeDialog dialog(Verses, {}, nullptr);
  dialog.show();
  dialog.activateWindow();
  WaitForFocus(&dialog);
  std::vector<QWidget*> order;
  for (const Field& field : Fields) order.push_back(field.of(dialog));
  order.push_back(dialog.StartButton());
  order.push_back(dialog.CancelButton());

  EXPECT_EQ(QApplication::focusWidget(), order.front()) << "opens on the first verse";
  for (std::size_t i = 1; i <= order.size(); ++i) {
    Press(Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), order[i % order.size()]) << "Tab " << i;
  }
  for (std::size_t i = order.size(); i-- > 0;) {
    // Qt reports Shift+Tab as Key_Backtab together with the shift modifier, so both are sent.
    Press(Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(QApplication::focusWidget(), order[i]) << "Shift+Tab to " << i;
  }
}

TEST_F(PracticeDialogOnScreen, EscCancels) {
  // Starts out holding a value, so the final check proves that Ask returned an empty optional on
  // cancel.
  std::optional<PracticeChoice> chosen = PracticeChoice{};
  // Ask runs modally inside the first function, and the second drives the window it opens.
  EXPECT_TRUE(WithModalWindow([&] { chosen = PracticeDialog::Ask(Verses, {}, nullptr); },
                              [&](QWidget* window) {
                                WaitForFocus(window);
                                Press(Qt::Key_Tab);  // from any field
                                Press(Qt::Key_Tab);
                                Press(Qt::Key_Escape);
                                // Ask cannot return until the window hides, so the test waits for
                                // that.
                                EXPECT_TRUE(QTest::qWaitFor([&] { return !window->isVisible(); }));
                              }));
  EXPECT_FALSE(chosen.has_value());
}

// Counts and seconds typed in Latin digits are taken, shown in the window's own.
TEST_F(PracticeDialogOnScreen, EnterStartsWithWhatWasTyped) {
  // Focus opens on the first verse. Two Tabs reach the times-each field, and two Up presses take
  // times together from 0 to 2. Down on the turn moves from the default entry to AsTheVerse. The
  // gap takes 2.3, which becomes 2.5 s. Return presses start.
  std::optional<PracticeChoice> chosen;
  EXPECT_TRUE(WithModalWindow(
      [&] { chosen = PracticeDialog::Ask(Verses, {.firstVerse = 1, .lastVerse = 3}, nullptr); },
      [&](QWidget* window) {
        WaitForFocus(window);
        // The window handed over is the dialog that Ask opened, so the cast reaches its field
        // accessors.
        auto* dialog = static_cast<PracticeDialog*>(window);
        Press(Qt::Key_Tab);
        Press(Qt::Key_Tab);  // times each
        // Selects the whole text of the field, so the typed digits replace the value rather than
        // join it.
        Press(Qt::Key_A, Qt::ControlModifier);
        Type("12");
        // Digits typed in Latin form are shown back in the window's own digits while the field
        // still has focus.
        EXPECT_EQ(Text(dialog->TimesEachField()->text()), "١٢");
        Press(Qt::Key_Tab);  // times together
        Press(Qt::Key_Up);
        Press(Qt::Key_Up);
        Press(Qt::Key_Tab);  // the turn
        Press(Qt::Key_Down);
        Press(Qt::Key_Tab);  // the gap: to the nearest half second
        Press(Qt::Key_A, Qt::ControlModifier);
        // 2.3 s lies between 2.0 and 2.5 and is nearer 2.5, so it becomes 2'500 ms.
        Type("2.3");
        Press(Qt::Key_Tab);  // the speed
        // Checked only after Tab, because the rounded value is shown once focus has left the gap
        // field.
        EXPECT_EQ(Text(dialog->GapField()->text()), "٢٫٥ ثانية");
        // Start is enabled here because times each is 12, so Return accepts the dialog.
        Press(Qt::Key_Return);
        EXPECT_TRUE(QTest::qWaitFor([&] { return !window->isVisible(); }));
      }));
  ASSERT_TRUE(chosen.has_value());
  // The speed was never touched, so 1.0 is the speed the dialog opened with.
  ExpectChoice(*chosen, {.firstVerse = 1,
                         .lastVerse = 3,
                         .timesEach = 12,
                         .timesTogether = 2,
                         .turn = TurnLength::AsTheVerse,
                         .gap = milliseconds(2'500),
                         .speed = 1.0});
}

// Times each is 0 and times together keeps its default of 0, so there is nothing to hear. The
// window still showing 50 ms after Return proves Return did not accept. Escape then closes it, so
// Ask returns and the test can end.
TEST_F(PracticeDialogOnScreen, EnterDoesNotStartWithNothingToHear) {
  std::optional<PracticeChoice> chosen;
  EXPECT_TRUE(
      WithModalWindow([&] { chosen = PracticeDialog::Ask(Verses, {.timesEach = 0}, nullptr); },
                      [&](QWidget* window) {
                        WaitForFocus(window);
                        Press(Qt::Key_Return);
                        QTest::qWait(50);
                        EXPECT_TRUE(window->isVisible());
                        Press(Qt::Key_Escape);
                      }));
  EXPECT_FALSE(chosen.has_value());
}

// From 59'000 ms, three Up presses give 59.5 s, then 60.0 s, then stay at the 60 s top. 130 Down
// presses are more than the 120 half-second steps to zero, so the gap ends at 0 without going
// below it. The text shows one decimal place.
TEST_F(PracticeDialogOnScreen, TheGapStepsByHalfSecondsUpToAMinute) {
  PracticeDialog dialog(Verses, {.gap = milliseconds(59'000)}, nullptr);
  dialog.show();
  dialog.activateWindow();
  WaitForFocus(&dialog);
  QDoubleSpinBox* gap = dialog.GapField();
  // The gap field needs keyboard focus itself, because Press sends to whatever holds focus.
  gap->setFocus();
  ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == gap; }));
  EXPECT_EQ(Text(gap->text()), "٥٩٫٠ ثانية");
  Press(Qt::Key_Up);
  EXPECT_EQ(dialog.Choice().gap, milliseconds(59'500));
  EXPECT_EQ(Text(gap->text()), "٥٩٫٥ ثانية");
  Press(Qt::Key_Up);
  Press(Qt::Key_Up);
  EXPECT_EQ(dialog.Choice().gap, milliseconds(60'000));
  for (int i = 0; i < 130; ++i) Press(Qt::Key_Down);
  EXPECT_EQ(dialog.Choice().gap, milliseconds(0));
}

}  // namespace
}  // namespace nadrasil
