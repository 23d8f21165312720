// SPDX-License-Identifier: GPL-3.0-or-later
#include "chapter_window/practice_dialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <iterator>

#include "qt_support/window_actions.h"
#include "shared_windows/guide_window.h"

namespace nadrasil {
namespace {

// The window's keys besides its fields' own: F1 shows the guide over it, Esc cancels it.
constexpr WindowAction<PracticeDialog> PracticeActions[] = {GuideAction<PracticeDialog>,
                                                            DialogCancelKey<PracticeDialog>};

using std::chrono::milliseconds;

// VerseNumbering takes a verse's number, then its name. SpeedFactor takes the speed written in the
// locale's digits.
const char16_t WindowTitle[] = u"تدريب";
const char16_t FirstVerseLabel[] = u"من البيت";
const char16_t LastVerseLabel[] = u"إلى البيت";
const char16_t TimesEachLabel[] = u"مرات كل بيت";
const char16_t TimesTogetherLabel[] = u"مرات المقطع كله";
const char16_t TurnLabel[] = u"دورك بعد كل بيت";
const char16_t GapLabel[] = u"الفاصل بين السماعات";
const char16_t SpeedLabel[] = u"السرعة";
const char16_t StartCaption[] = u"ابدأ";
const char16_t CancelCaption[] = u"إلغاء";
const char16_t VerseNumbering[] = u"%1 — %2";
const char16_t SecondsSuffix[] = u" ثانية";
const char16_t SpeedFactor[] = u"%1×";

// The turn's entries, in the order of TurnLength.
const char16_t* const TurnNames[] = {u"بلا", u"بطول البيت", u"مرة ونصف", u"مرتان"};
// There must be exactly one name for each turn up to Twice, because Choice casts the combo box's
// index straight to TurnLength.
static_assert(std::size(TurnNames) == static_cast<std::size_t>(TurnLength::Twice) + 1);

// Gaps are chosen in half seconds.
constexpr milliseconds GapIncrement{500};

// A number box in the window's digits that takes any digits typed, Latin ones included, and
// shows them as its own: the Arabic locale alone reads only Arabic-Indic digits.
template <class Box>
class AnyDigitsBox : public Box {
 public:
  using Box::Box;

  // Each digit, of any script, becomes the locale's digit of the same value, counted on from its
  // zero digit. Dots and commas become the locale's decimal point. The text is changed in place,
  // so the box shows the converted form, and the base validator then judges it.
  QValidator::State validate(QString& text, int& position) const override {
    const QLocale locale = this->locale();
    const QString zero = locale.zeroDigit();
    for (QChar& c : text) {
      if (const int digit = c.digitValue(); digit >= 0 && zero.size() == 1)
        c = QChar(zero.front().unicode() + digit);
      else if (c == u'.' || c == u',')
        c = locale.decimalPoint().front();
    }
    return Box::validate(text, position);
  }
};

// Seconds, held to whole half seconds whatever is typed.
class GapBox : public AnyDigitsBox<QDoubleSpinBox> {
 public:
  using AnyDigitsBox::AnyDigitsBox;

  double valueFromText(const QString& text) const override {
    const double seconds = AnyDigitsBox::valueFromText(text);
    // Typed seconds snap to the nearest half second. For example, 1.3 gives 1300 / 500 = 2.6,
    // which rounds to 3, giving 1500 ms, or 1.5 seconds.
    return std::round(seconds * 1000 / GapIncrement.count()) * GapIncrement.count() / 1000;
  }
};

// The buddy lets the label's shortcut move focus to the field. The field's accessible name is the
// label's text.
QLabel* LabelFor(QWidget* field, const char16_t* text, QWidget* parent) {
  auto* label = new QLabel(QString::fromUtf16(text), parent);
  label->setBuddy(field);
  field->setAccessibleName(label->text());
  return label;
}

// Zero is allowed in each count; EnableStart requires at least one of the two to be above zero.
QSpinBox* NewCountBox(QWidget* parent) {
  auto* box = new AnyDigitsBox<QSpinBox>(parent);
  box->setRange(0, MostHearings);
  return box;
}

// Returns the index of the offered speed closest to `speed`. On a tie, min_element keeps the
// earlier entry.
int NearestSpeedIndex(double speed) {
  const auto distance = [speed](double offered) { return std::abs(offered - speed); };
  const auto nearest =
      std::min_element(std::begin(PracticeSpeeds), std::end(PracticeSpeeds),
                       [&](double a, double b) { return distance(a) < distance(b); });
  return static_cast<int>(nearest - std::begin(PracticeSpeeds));
}

}  // namespace

PracticeDialog::PracticeDialog(const std::vector<QString>& verseNames,
                               const PracticeChoice& initial, QWidget* parent)
    : QDialog(parent) {
  setObjectName("practice");
  setWindowTitle(QString::fromUtf16(WindowTitle));
  setLayoutDirection(Qt::RightToLeft);
  // Numbers in Arabic-Indic digits, as the chapter window names its verses.
  setLocale(QLocale(QLocale::Arabic));

  firstVerse_ = new QComboBox(this);
  firstVerse_->setObjectName("firstVerse");
  lastVerse_ = new QComboBox(this);
  lastVerse_->setObjectName("lastVerse");
  // Each verse goes into both lists at its own index, numbered from 1 in the window's digits, so a
  // list index is a verse index.
  for (std::size_t i = 0; i < verseNames.size(); ++i) {
    const QString numbered =
        QString::fromUtf16(VerseNumbering)
            .arg(locale().toString(static_cast<qulonglong>(i + 1)), verseNames[i]);
    firstVerse_->addItem(numbered);
    lastVerse_->addItem(numbered);
  }
  // A long verse would make the window as wide as itself; the open list shows it whole.
  for (QComboBox* verses : {firstVerse_, lastVerse_}) {
    // Each list is held to about 40 characters wide, however long its verses.
    verses->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    verses->setMinimumContentsLength(40);
  }

  timesEach_ = NewCountBox(this);
  timesEach_->setObjectName("timesEach");
  timesTogether_ = NewCountBox(this);
  timesTogether_->setObjectName("timesTogether");

  turn_ = new QComboBox(this);
  turn_->setObjectName("turn");
  for (const char16_t* name : TurnNames) turn_->addItem(QString::fromUtf16(name));

  gap_ = new GapBox(this);
  gap_->setObjectName("gap");
  gap_->setDecimals(1);
  // One step of the arrows is half a second, shown with one decimal.
  gap_->setSingleStep(GapIncrement.count() / 1000.0);
  gap_->setRange(0, LongestGap.count() / 1000.0);
  gap_->setSuffix(QString::fromUtf16(SecondsSuffix));

  speed_ = new QComboBox(this);
  speed_->setObjectName("speed");
  for (double speed : PracticeSpeeds)
    speed_->addItem(QString::fromUtf16(SpeedFactor).arg(locale().toString(speed)));

  auto* buttons = new QDialogButtonBox(this);
  start_ = buttons->addButton(QString::fromUtf16(StartCaption), QDialogButtonBox::AcceptRole);
  start_->setObjectName("start");
  start_->setDefault(true);
  cancel_ = buttons->addButton(QString::fromUtf16(CancelCaption), QDialogButtonBox::RejectRole);
  cancel_->setObjectName("cancel");
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

  auto* form = new QFormLayout;
  // The order of these rows sets both the form's order and the Tab order.
  const std::pair<QWidget*, const char16_t*> rows[] = {
      {firstVerse_, FirstVerseLabel},
      {lastVerse_, LastVerseLabel},
      {timesEach_, TimesEachLabel},
      {timesTogether_, TimesTogetherLabel},
      {turn_, TurnLabel},
      {gap_, GapLabel},
      {speed_, SpeedLabel},
  };
  QWidget* previous = nullptr;
  for (const auto& [field, label] : rows) {
    form->addRow(LabelFor(field, label, this), field);
    // Tab goes from each field to the next, then to start, then to cancel.
    if (previous) setTabOrder(previous, field);
    previous = field;
  }
  setTabOrder(previous, start_);
  setTabOrder(start_, cancel_);

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(form);
  layout->addWidget(buttons);
  // The window keeps its size hint and cannot be resized.
  layout->setSizeConstraint(QLayout::SetFixedSize);

  // Filling comes before the connections, so setting the fields triggers neither Keep* nor
  // EnableStart. EnableStart is then run once by hand.
  Fill(initial);
  connect(firstVerse_, &QComboBox::currentIndexChanged, this, &PracticeDialog::KeepLastFromFirst);
  connect(lastVerse_, &QComboBox::currentIndexChanged, this, &PracticeDialog::KeepFirstFromLast);
  connect(timesEach_, &QSpinBox::valueChanged, this, &PracticeDialog::EnableStart);
  connect(timesTogether_, &QSpinBox::valueChanged, this, &PracticeDialog::EnableStart);
  EnableStart();
  AddWindowActions(*this, std::span<const WindowAction<PracticeDialog>>(PracticeActions));
  firstVerse_->setFocus();
}

PracticeDialog::~PracticeDialog() = default;

std::optional<PracticeChoice> PracticeDialog::Ask(const std::vector<QString>& verseNames,
                                                  const PracticeChoice& initial, QWidget* parent) {
  PracticeDialog dialog(verseNames, initial, parent);
  // The dialog lives on the stack, so the choice is read before it is destroyed. Anything but
  // acceptance gives nothing.
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  return dialog.Choice();
}

void PracticeDialog::Fill(const PracticeChoice& initial) {
  // With no verses the lists are left empty. Otherwise each index is held to the last verse, and
  // the last never comes before the first. For example, with 5 verses, first 7 and last 2 become
  // first 4 and last max(4, 2) = 4.
  const int verses = firstVerse_->count();
  if (verses > 0) {
    const auto toList = [verses](std::size_t verse) {
      return static_cast<int>(std::min(verse, static_cast<std::size_t>(verses - 1)));
    };
    const int first = toList(initial.firstVerse);
    firstVerse_->setCurrentIndex(first);
    lastVerse_->setCurrentIndex(std::max(first, toList(initial.lastVerse)));
  }
  timesEach_->setValue(initial.timesEach);
  timesTogether_->setValue(initial.timesTogether);
  turn_->setCurrentIndex(
      std::clamp(static_cast<int>(initial.turn), 0, static_cast<int>(std::size(TurnNames)) - 1));
  // The gap is rounded to whole half seconds: 1200 ms gives 2.4, which rounds to 2, shown as 1.0
  // second.
  const auto halves = std::round(double(initial.gap.count()) / GapIncrement.count());
  gap_->setValue(halves * GapIncrement.count() / 1000.0);
  speed_->setCurrentIndex(NearestSpeedIndex(initial.speed));
}

PracticeChoice PracticeDialog::Choice() const {
  PracticeChoice choice;
  // An empty list's index of -1 becomes verse 0.
  choice.firstVerse = static_cast<std::size_t>(std::max(firstVerse_->currentIndex(), 0));
  choice.lastVerse = static_cast<std::size_t>(std::max(lastVerse_->currentIndex(), 0));
  choice.timesEach = timesEach_->value();
  choice.timesTogether = timesTogether_->value();
  choice.turn = static_cast<TurnLength>(turn_->currentIndex());
  // Seconds go back to milliseconds as a whole count of half seconds, so floating error cannot
  // leave odd milliseconds: 1.5 gives 3 × 500 = 1500 ms.
  choice.gap = GapIncrement * std::lround(gap_->value() * 1000 / GapIncrement.count());
  choice.speed = PracticeSpeeds[speed_->currentIndex()];
  return choice;
}

// Moving the first verse past the last drags the last along. The resulting change signal calls
// KeepFirstFromLast, whose condition then already holds, so the two never loop.
void PracticeDialog::KeepLastFromFirst() {
  if (lastVerse_->currentIndex() < firstVerse_->currentIndex())
    lastVerse_->setCurrentIndex(firstVerse_->currentIndex());
}

void PracticeDialog::KeepFirstFromLast() {
  if (firstVerse_->currentIndex() > lastVerse_->currentIndex())
    firstVerse_->setCurrentIndex(lastVerse_->currentIndex());
}

// Nothing to practise with no verse, or with no hearing at all.
void PracticeDialog::EnableStart() {
  start_->setEnabled(firstVerse_->count() > 0 &&
                     (timesEach_->value() > 0 || timesTogether_->value() > 0));
}

}  // namespace nadrasil
