// SPDX-License-Identifier: GPL-3.0-or-later
#include "chapter_window/recitation_control.h"

#include <QAccessible>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>

#include "chapter_window/verse_menus.h"
#include "chapter_window/window_labels.h"
#include "qt_support/announcer.h"
#include "qt_support/arabic_menu.h"

namespace nadrasil {
namespace {

constexpr QSize ControlSize(9, 9);

const char16_t CannotPlayNote[] = u"تعذّر تشغيل التلاوة";
const char16_t HowToPlay[] = u"انقر مرتين أو اضغط مفتاح الإدخال للاستماع إلى التلاوة";
// What a screen reader is told as the recitation starts, and as each verse begins to be recited
// or becomes the learner's to say, before the verse's number.
const char16_t Reciting[] = u"يُتلى الآن";
const char16_t VerseRecited[] = u"يُتلى ";
const char16_t VersePrompted[] = u"تلقين ";
const char16_t LearnersTurn[] = u"دورك: ";
// Before the name of a verse a search found.
const char16_t FoundVerse[] = u"نتيجة البحث: ";
// The digit keys, the Arabic-Indic ones included, name verses from 1.
std::optional<int> DigitOf(const QKeyEvent& event) {
  if (event.text().size() != 1) return std::nullopt;
  const int digit = event.text().front().digitValue();
  return digit >= 1 ? std::optional(digit) : std::nullopt;
}

}  // namespace

RecitationControl::RecitationControl(ChapterPractice& practice, const QPixmap& face,
                                     QWidget* parent)
    : QFrame(parent), practice_(practice), face_(face) {
  SetAccessibleRole(this, QAccessible::Button);
  setObjectName("OLE1");
  setFocusPolicy(Qt::StrongFocus);
  setFrameStyle(QFrame::WinPanel | QFrame::Sunken);
  setAccessibleDescription(QString::fromUtf16(HowToPlay));
  actions_ = AddWindowActions(*this, Actions());

  const PracticeSession& session = practice.Session();
  connect(&session, &PracticeSession::playing, this, [this] { NotifyAccessibleOnChanged(this); });
  for (auto rest : {&PracticeSession::paused, &PracticeSession::stopped, &PracticeSession::finished,
                    &PracticeSession::failed})
    connect(&session, rest, this, [this] { NotifyAccessibleOnChanged(this); });
  connect(&session, &PracticeSession::markChanged, this, &RecitationControl::OnMark);
  connect(&session, &PracticeSession::heard, this, &RecitationControl::OnHeard);
  connect(&practice, &ChapterPractice::hearingChanged, this,
          [this](std::optional<Hearing> hearing) { hearing_ = hearing; });
  // Told once the speaker plays it, not when asked for: a play that the sound output then fails
  // would have been announced as playing.
  connect(&practice, &ChapterPractice::wholeRecitationHeard, this,
          [this] { Announce(QString::fromUtf16(Reciting)); });
  connect(&practice, &ChapterPractice::cannotPlay, this, &RecitationControl::ShowCannotPlay);
  // Whatever asks for it: the note and a verse found go at the next play.
  connect(&practice, &ChapterPractice::asked, this, [this] {
    HideNote();
    ForgetFound();
  });
}

QSize RecitationControl::sizeHint() const { return ControlSize; }

bool RecitationControl::IsPlaying() const {
  return practice_.Session().CurrentState() == PracticeSession::State::Playing;
}

void RecitationControl::Activate() { practice_.Play({}); }

void RecitationControl::PlayRepeatedly() { practice_.Play({.repeat = true}); }

void RecitationControl::PlaySlowly() { practice_.Play({.speed = SlowSpeed}); }

void RecitationControl::StopPlaying() { practice_.Stop(); }

void RecitationControl::PauseOrResume() {
  if (practice_.Session().CurrentState() == PracticeSession::State::Stopped) return Activate();
  practice_.PauseOrResume();
}

void RecitationControl::ShowFound(int row) {
  const auto verse = practice_.VerseOfRow(row);
  if (!verse) return;
  const QString found = QString::fromUtf16(FoundVerse) + VerseName(practice_.Verses()[*verse]);
  setAccessibleDescription(found);  // read with the square, which has the focus
  Announce(found);
}

// Only when a verse was found: Qt tells assistive technology of every description it is given.
void RecitationControl::ForgetFound() {
  if (accessibleDescription().startsWith(QString::fromUtf16(FoundVerse)))
    setAccessibleDescription(QString::fromUtf16(HowToPlay));
}

// Said once as a verse begins to be heard or the learner's turn comes; not between verses, nor
// again as a repeated verse comes round, unless a passage counts its hearings. The number only:
// the verse's text would be read out over the reciter reciting it.
void RecitationControl::OnMark(std::optional<VerseMark> mark) {
  if (!mark) {
    announced_.reset();  // a plan ended or began: its verses are told afresh
    return;
  }
  if (mark->phase == VersePhase::LearnersTurn) AnnounceVerse(*mark);
}

void RecitationControl::OnHeard(std::size_t step) {
  const auto* recital = std::get_if<ReciteStep>(&practice_.Session().Plan().steps[step]);
  if (recital && recital->row > 0)
    AnnounceVerse({recital->row, VersePhase::Recited}, recital->prompt);
}

// A prompt is told as one: a learner reciting from memory hears that they were helped.
void RecitationControl::AnnounceVerse(const VerseMark& mark, bool prompt) {
  const QString count = hearing_ ? HearingCountText(*hearing_) : QString();
  if (mark == announced_ && count.isEmpty() && !prompt) return;
  announced_ = mark;
  const char16_t* what = mark.phase == VersePhase::LearnersTurn ? LearnersTurn
                         : prompt                               ? VersePrompted
                                                                : VerseRecited;
  QString text = QString::fromUtf16(what) + VerseNumberName(mark.row);
  if (mark.phase == VersePhase::Recited && !count.isEmpty())
    text += QString::fromUtf16(u"، ") + count;
  Announce(text);
}

void RecitationControl::Announce(const QString& text) {
  if (!parentWidget()) return;
  if (!announcer_) announcer_ = new Announcer(parentWidget());
  announcer_->Say(text);
}

// Shown beside the square and announced: told once, as an alert that appears, and as the
// description of the square, which a screen reader reads with it.
void RecitationControl::ShowCannotPlay() {
  const QString text = QString::fromUtf16(CannotPlayNote);
  Announce(text);
  setToolTip(text);
  // Qt tells assistive technology of a changed description itself.
  setAccessibleDescription(text + QStringLiteral(". ") + QString::fromUtf16(HowToPlay));
  QWidget* window = parentWidget();
  if (!window) return;
  if (!note_) {
    note_ = new QLabel(window);
    SetAccessibleRole(note_, QAccessible::AlertMessage);
    note_->setObjectName("recitationNote");
    note_->setText(text);
    note_->setAccessibleName(text);
  }
  note_->adjustSize();
  PlaceBesideSquare(*note_, *this);
  note_->show();
  QAccessibleEvent alert(note_, QAccessible::Alert);
  QAccessible::updateAccessibility(&alert);
}

void RecitationControl::HideNote() {
  setToolTip({});
  if (!note_ || note_->isHidden()) return;
  note_->hide();
  setAccessibleDescription(QString::fromUtf16(HowToPlay));
}

void RecitationControl::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  // The picture is far larger than the square: only its top-left corner shows, unscaled.
  painter.save();
  painter.setRenderHint(QPainter::SmoothPixmapTransform);  // on scaled screens only
  painter.setClipRect(contentsRect());
  painter.drawPixmap(contentsRect().topLeft(), face_);
  if (hasFocus()) {
    painter.setPen(QPen(palette().color(QPalette::WindowText), 0, Qt::DotLine));
    painter.drawRect(contentsRect().adjusted(0, 0, -1, -1));
  }
  painter.restore();
  drawFrame(&painter);
}

void RecitationControl::mouseDoubleClickEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) {
    QFrame::mouseDoubleClickEvent(event);
    return;
  }
  Activate();
}

void RecitationControl::keyPressEvent(QKeyEvent* event) {
  const auto modifiers = event->modifiers() & ~Qt::KeypadModifier;
  if (event->key() == Qt::Key_F10 && modifiers == Qt::ShiftModifier) {
    ShowMenu(mapToGlobal(rect().center()));
    return;
  }
  if (modifiers != Qt::NoModifier) {
    QFrame::keyPressEvent(event);
    return;
  }
  if (const auto digit = DigitOf(*event)) {
    if (const auto verse = practice_.VerseOfRow(*digit))
      practice_.Play({RecitalKind::OneVerse, *verse});
    return;
  }
  // Esc and Tab go on to the window.
  QFrame::keyPressEvent(event);
}

void RecitationControl::contextMenuEvent(QContextMenuEvent* event) { ShowMenu(event->globalPos()); }

void RecitationControl::ShowMenu(QPoint globalPos) {
  QMenu& menu = Menu();
  const auto& verses = practice_.Verses();
  for (std::size_t i = 0; i < verseMenus_.size(); ++i)
    verseMenus_[i]->setTitle(ShownVerseName(verses[i], practice_.Cover().Verses().Of(i)));
  menu.popup(RightToLeftMenuPosition(menu, globalPos));
}

// Made on first use: most openings of a chapter never show it. The entries of the square's table,
// then a submenu for each verse.
QMenu& RecitationControl::Menu() {
  if (verbs_) return *verbs_;
  verbs_ = NewPopupMenu(this);
  actions_->AddEntriesTo(*verbs_);
  verbs_->setDefaultAction(verbs_->actions().front());
  const auto& verses = practice_.Verses();
  if (!verses.empty()) {
    verbs_->addSeparator();
    verseMenus_ = AddVerseSubmenus(*verbs_, verses,
                                   [this](const Recital& recital) { practice_.Play(recital); });
  }
  return *verbs_;
}

}  // namespace nadrasil
