// SPDX-License-Identifier: GPL-3.0-or-later
#include "chapter_window/recitation_control.h"

#include <QAccessible>
#include <QContextMenuEvent>
#include <QFutureWatcher>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QtConcurrent/QtConcurrentRun>
#include <exception>
#include <utility>

#include "chapter_window/verse_menus.h"
#include "chapter_window/verse_picture.h"
#include "learning/verse_follower.h"
#include "qt_support/accessible_role.h"
#include "qt_support/announcer.h"
#include "qt_support/arabic_menu.h"
#include "qt_support/qt_images.h"

namespace nadrasil {
namespace {

constexpr QSize ControlSize(9, 9);
// Between the control's right edge and the note, clear of the box the control stands in.
constexpr int NoteGap = 24;
// How often a clip just played is asked about until the speaker plays it.
constexpr int StartCheckMs = 50;

const char16_t CannotPlayNote[] = u"تعذّر تشغيل التلاوة";
const char16_t HowToPlay[] = u"انقر مرتين أو اضغط مفتاح الإدخال للاستماع إلى التلاوة";
// What a screen reader is told as the recitation starts, and as each verse begins to be recited
// or becomes the learner's to say, before the verse's number.
const char16_t Reciting[] = u"يُتلى الآن";
const char16_t VerseRecited[] = u"يُتلى ";
const char16_t LearnersTurn[] = u"دورك: ";
// Before the name of a verse a search found.
const char16_t FoundVerse[] = u"نتيجة البحث: ";

// The right-button menu, in order; the first entry is the default.
struct Verb {
  const char16_t* text;
  void (RecitationControl::*act)();
};
constexpr Verb Verbs[] = {
    {u"تشغيل", &RecitationControl::Activate},
    {u"إيقاف", &RecitationControl::StopPlaying},
    {u"تكرار", &RecitationControl::PlayRepeatedly},
    {u"تشغيل بطيء", &RecitationControl::PlaySlowly},
};

constexpr Playback Once{};
constexpr Playback Repeated{.repeat = true};
constexpr Playback Slow{.speed = 0.75};

// The digit keys, the Arabic-Indic ones included, name verses from 1.
std::optional<int> DigitOf(const QKeyEvent& event) {
  if (event.text().size() != 1) return std::nullopt;
  const int digit = event.text().front().digitValue();
  return digit >= 1 ? std::optional(digit) : std::nullopt;
}

}  // namespace

RecitationControl::RecitationControl(int chapter, const ContentStore& store, AudioOutput& output,
                                     QWidget* parent)
    : RecitationControl(chapter, store, output, parent, &DecodeClip) {}

RecitationControl::RecitationControl(int chapter, const ContentStore& store, AudioOutput& output,
                                     QWidget* parent, ClipDecoder decode)
    : QFrame(parent),
      chapter_(chapter),
      store_(store),
      output_(output),
      decode_(std::move(decode)),
      face_(QPixmap::fromImage(ToQImage(store.SpeakerPictureImage()))),
      verses_(store.VersesOf(chapter)),
      follower_(new VerseFollower(
          output, [this](std::optional<VerseMark> mark) { ShowMark(mark); }, this)) {
  SetAccessibleRole(this, QAccessible::Button);
  setObjectName("OLE1");
  setFocusPolicy(Qt::StrongFocus);
  setFrameStyle(QFrame::WinPanel | QFrame::Sunken);
  setAccessibleDescription(QString::fromUtf16(HowToPlay));
}

RecitationControl::~RecitationControl() {
  playWhenDecoded_.reset();
  if (mayBePlaying_) output_.Stop();
  // A decoding still running finishes on its own; its result is dropped with the watcher.
}

QSize RecitationControl::sizeHint() const { return ControlSize; }

void RecitationControl::Activate() { Recite({RecitalKind::WholeClip, 0, Once}); }

void RecitationControl::PlayRepeatedly() { Recite({RecitalKind::WholeClip, 0, Repeated}); }

void RecitationControl::PlaySlowly() { Recite({RecitalKind::WholeClip, 0, Slow}); }

void RecitationControl::StopPlaying() {
  playWhenDecoded_.reset();
  follower_->Stop();
  if (std::exchange(mayBePlaying_, false)) output_.Stop();
  SetPlaying(false);
}

void RecitationControl::Recite(const Recital& recital) {
  HideNote();
  follower_->Stop();       // whatever played before no longer shows,
  ShowMark(std::nullopt);  // nor a verse found
  ForgetFound();
  if (decodingFailed_) {
    ShowCannotPlay();
  } else if (clip_) {
    PlayClip(recital);
  } else {
    playWhenDecoded_ = recital;
    StartDecoding();
  }
}

void RecitationControl::ShowVersesOn(VersePicture* picture) {
  picture_ = picture;
  picture->SetVerseRows(static_cast<int>(verses_.size()));
  connect(picture, &VersePicture::rowClicked, this, [this](int row, bool slowly) {
    if (const auto verse = VerseOfRow(row))
      Recite({RecitalKind::OneVerse, *verse, slowly ? Slow : Once});
  });
  connect(picture, &VersePicture::rowMenuRequested, this, &RecitationControl::ShowRowMenu);
  QStringList names;
  for (const VerseLine& verse : verses_) names << VerseName(verse);
  picture->setAccessibleDescription(names.join(QString::fromUtf16(u"؛ ")));
}

void RecitationControl::ShowFound(int row) {
  const auto verse = VerseOfRow(row);
  if (!verse || !picture_) return;
  picture_->SetFound(row);
  const QString found = QString::fromUtf16(FoundVerse) + VerseName(verses_[*verse]);
  setAccessibleDescription(found);  // read with the control, which has the focus
  Announce(found);
}

// Only when a verse was found: Qt tells assistive technology of every description it is given.
void RecitationControl::ForgetFound() {
  if (accessibleDescription().startsWith(QString::fromUtf16(FoundVerse)))
    setAccessibleDescription(QString::fromUtf16(HowToPlay));
}

std::optional<std::size_t> RecitationControl::VerseOfRow(int row) const {
  for (std::size_t i = 0; i < verses_.size(); ++i)
    if (verses_[i].row == row) return i;
  return std::nullopt;
}

void RecitationControl::ShowRowMenu(int row, QPoint globalPos) {
  const auto verse = VerseOfRow(row);
  if (!verse || !picture_) return;
  QMenu* menu = NewPopupMenu(picture_);
  menu->setAttribute(Qt::WA_DeleteOnClose);
  menu->setObjectName("verseMenu");
  AddVerseVerbs(*menu, *verse, [this](const Recital& recital) { Recite(recital); });
  menu->setDefaultAction(menu->actions().front());
  menu->popup(RightToLeftMenuPosition(*menu, globalPos));
}

void RecitationControl::ShowMark(std::optional<VerseMark> mark) {
  if (picture_) picture_->SetMark(mark);
  // Said once as a verse begins or the learner's turn comes; not between verses, nor again as a
  // repeated verse comes round. The number only: the verse's text would be read out over the
  // reciter reciting it.
  if (!mark || mark == announced_) return;
  announced_ = mark;
  Announce(QString::fromUtf16(mark->phase == VersePhase::Recited ? VerseRecited : LearnersTurn) +
           VerseNumberName(mark->row));
}

// Told once the speaker plays it, not when asked for: a play that the sound output then fails
// would have been announced as playing. A verse verb is announced by its verses, as each is heard.
void RecitationControl::AnnounceStart(const Recital& recital) {
  announced_.reset();
  if (!startHeard_) {
    startHeard_ = new QTimer(this);
    startHeard_->setInterval(StartCheckMs);
    connect(startHeard_, &QTimer::timeout, this, [this] {
      if (playing_ && !output_.PlayedPosition()) return;
      startHeard_->stop();
      if (playing_) Announce(QString::fromUtf16(Reciting));
    });
  }
  if (recital.kind == RecitalKind::WholeClip) {
    startHeard_->start();
  } else {
    startHeard_->stop();
  }
}

void RecitationControl::Announce(const QString& text) {
  if (!parentWidget()) return;
  if (!announcer_) announcer_ = new Announcer(parentWidget());
  announcer_->Say(text);
}

void RecitationControl::StartDecoding() {
  if (decoding_) return;
  decoding_ = new QFutureWatcher<std::shared_ptr<const PcmClip>>(this);
  connect(decoding_, &QFutureWatcherBase::finished, this, &RecitationControl::OnDecoded);
  // Off the interface thread, so that even the longest clip never holds the window up.
  decoding_->setFuture(QtConcurrent::run([chapter = chapter_, riff = store_.ClipOf(chapter_),
                                          decode = decode_]() -> std::shared_ptr<const PcmClip> {
    try {
      return std::make_shared<const PcmClip>(decode(riff));
    } catch (const std::exception& error) {
      qWarning("The recitation of chapter %d cannot be decoded: %s", chapter, error.what());
      return nullptr;
    }
  }));
}

void RecitationControl::OnDecoded() {
  clip_ = decoding_->result();
  decodingFailed_ = !clip_;
  decoding_->deleteLater();
  decoding_ = nullptr;
  const std::optional<Recital> recital = std::exchange(playWhenDecoded_, std::nullopt);
  if (!recital) return;
  if (clip_) {
    PlayClip(*recital);
  } else {
    ShowCannotPlay();
  }
}

void RecitationControl::PlayClip(const Recital& recital) {
  VersePlan plan = PlanOf(recital, clip_, verses_);
  if (!plan.clip || plan.clip->samples.empty()) return;  // a verse the recording does not reach
  mayBePlaying_ = true;
  const QPointer<RecitationControl> self(this);
  output_.Play(
      plan.clip, recital.how,
      [self] {
        if (self) self->ShowCannotPlay();
      },
      [self] {
        if (self) self->OnClipHeard();
      });
  SetPlaying(mayBePlaying_);  // a failure at once has already ended it
  if (playing_) AnnounceStart(recital);
  if (mayBePlaying_ && recital.kind != RecitalKind::WholeClip)
    follower_->Follow(std::move(plan.spans));
}

// Not when the clip's length has passed: the sound may have reached the speaker late.
void RecitationControl::OnClipHeard() {
  mayBePlaying_ = false;
  follower_->Stop();
  SetPlaying(false);
}

void RecitationControl::SetPlaying(bool playing) {
  if (playing == playing_) return;
  playing_ = playing;
  NotifyAccessibleOnChanged(this);
}

// Shown beside the control and announced: told once, as an alert that appears, and as the
// description of the control, which a screen reader reads with the control.
void RecitationControl::ShowCannotPlay() {
  mayBePlaying_ = false;
  follower_->Stop();
  SetPlaying(false);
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
  note_->move(geometry().right() + 1 + NoteGap, geometry().center().y() - note_->height() / 2);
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
  // The picture is far larger than the control: only its top-left corner shows, unscaled.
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
  const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
  const auto modifiers = event->modifiers() & ~Qt::KeypadModifier;
  if (event->key() == Qt::Key_F10 && modifiers == Qt::ShiftModifier) {
    ShowMenu(mapToGlobal(rect().center()));
    return;
  }
  if (const auto digit = DigitOf(*event); digit && modifiers == Qt::NoModifier) {
    if (const auto verse = VerseOfRow(*digit)) Recite({RecitalKind::OneVerse, *verse, Once});
    return;
  }
  if (!enter || modifiers != Qt::NoModifier) {
    // Esc and Tab go on to the window.
    QFrame::keyPressEvent(event);
    return;
  }
  Activate();
}

void RecitationControl::contextMenuEvent(QContextMenuEvent* event) { ShowMenu(event->globalPos()); }

// Made on first use: most openings of a chapter never show it.
void RecitationControl::ShowMenu(QPoint globalPos) {
  if (!verbs_) {
    verbs_ = new QMenu(this);
    MakeRightToLeft(*verbs_);
    for (const Verb& verb : Verbs) verbs_->addAction(QString::fromUtf16(verb.text), this, verb.act);
    verbs_->setDefaultAction(verbs_->actions().front());
    AddVerseEntries(*verbs_);
  }
  verbs_->popup(RightToLeftMenuPosition(*verbs_, globalPos));
}

// After the whole-clip verbs: the chapter's verse verbs, then a submenu for each verse.
void RecitationControl::AddVerseEntries(QMenu& menu) {
  if (verses_.empty()) return;
  const RecitalHandler recite = [this](const Recital& recital) { Recite(recital); };
  menu.addSeparator();
  AddChapterVerbs(menu, recite);
  menu.addSeparator();
  AddVerseSubmenus(menu, verses_, recite);
}

}  // namespace nadrasil
