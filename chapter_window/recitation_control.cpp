// SPDX-License-Identifier: GPL-3.0-or-later
#include "chapter_window/recitation_control.h"

#include <QContextMenuEvent>
#include <QFutureWatcher>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>
#include <chrono>
#include <cmath>
#include <exception>
#include <utility>

#include "qt_support/accessible_role.h"
#include "qt_support/arabic_menu.h"
#include "qt_support/qt_images.h"

namespace nadrasil {
namespace {

constexpr QSize ControlSize(9, 9);
// Between the control's right edge and the note, clear of the box the control stands in.
constexpr int NoteGap = 24;

const char16_t CannotPlayNote[] = u"تعذّر تشغيل التلاوة";
const char16_t HowToPlay[] = u"انقر مرتين أو اضغط مفتاح الإدخال للاستماع إلى التلاوة";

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
      face_(QPixmap::fromImage(ToQImage(store.SpeakerPictureImage()))) {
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

void RecitationControl::Activate() { Play(Once); }

void RecitationControl::PlayRepeatedly() { Play(Repeated); }

void RecitationControl::PlaySlowly() { Play(Slow); }

void RecitationControl::StopPlaying() {
  playWhenDecoded_.reset();
  if (std::exchange(mayBePlaying_, false)) output_.Stop();
  SetPlaying(false);
}

void RecitationControl::Play(Playback how) {
  HideNote();
  if (decodingFailed_) {
    ShowCannotPlay();
  } else if (clip_) {
    PlayClip(how);
  } else {
    playWhenDecoded_ = how;
    StartDecoding();
  }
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
  const std::optional<Playback> how = std::exchange(playWhenDecoded_, std::nullopt);
  if (!how) return;
  if (clip_) {
    PlayClip(*how);
  } else {
    ShowCannotPlay();
  }
}

void RecitationControl::PlayClip(Playback how) {
  mayBePlaying_ = true;
  output_.Play(clip_, how, [self = QPointer<RecitationControl>(this)] {
    if (self) self->ShowCannotPlay();
  });
  if (!clipEnds_) {
    clipEnds_ = new QTimer(this);
    clipEnds_->setSingleShot(true);
    connect(clipEnds_, &QTimer::timeout, this, [this] { SetPlaying(false); });
  }
  clipEnds_->stop();
  SetPlaying(mayBePlaying_);  // a failure at once has already ended it
  if (playing_ && !how.repeat) {
    const double seconds =
        static_cast<double>(clip_->samples.size()) / clip_->sampleRate / how.speed;
    clipEnds_->start(std::chrono::milliseconds(std::lround(seconds * 1000)));
  }
}

void RecitationControl::SetPlaying(bool playing) {
  if (!playing && clipEnds_) clipEnds_->stop();
  if (playing == playing_) return;
  playing_ = playing;
  NotifyAccessibleOnChanged(this);
}

// Shown beside the control and announced: as an alert that appears, and as the description of
// the control, which a screen reader speaks while the control has the focus.
void RecitationControl::ShowCannotPlay() {
  mayBePlaying_ = false;
  SetPlaying(false);
  const QString text = QString::fromUtf16(CannotPlayNote);
  setToolTip(text);
  setAccessibleDescription(text + QStringLiteral(". ") + QString::fromUtf16(HowToPlay));
  NotifyAccessibleDescriptionChanged(this);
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
  NotifyAccessibleDescriptionChanged(this);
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
  if (!enter || modifiers != Qt::NoModifier) {
    // Esc and Tab go on to the window.
    QFrame::keyPressEvent(event);
    return;
  }
  Activate();
}

// Made on first use: most openings of a chapter never show it.
void RecitationControl::contextMenuEvent(QContextMenuEvent* event) {
  if (!verbs_) {
    verbs_ = new QMenu(this);
    MakeRightToLeft(*verbs_);
    for (const Verb& verb : Verbs) verbs_->addAction(QString::fromUtf16(verb.text), this, verb.act);
    verbs_->setDefaultAction(verbs_->actions().front());
  }
  verbs_->popup(RightToLeftMenuPosition(*verbs_, event->globalPos()));
}

}  // namespace nadrasil
