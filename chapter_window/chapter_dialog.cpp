// SPDX-License-Identifier: GPL-3.0-or-later
#include "chapter_window/chapter_dialog.h"

#include <QGuiApplication>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QPixmap>
#include <QScreen>
#include <QWindow>
#include <variant>

#include "chapter_window/centring.h"
#include "chapter_window/chapter_controls.h"
#include "chapter_window/commentary_box.h"
#include "chapter_window/hearing_count.h"
#include "chapter_window/listening_views.h"
#include "chapter_window/practice_dialog.h"
#include "chapter_window/recitation_control.h"
#include "chapter_window/verse_menus.h"
#include "chapter_window/verse_picture.h"
#include "chapter_window/verse_rows.h"
#include "content/colours.h"
#include "qt_support/conversions.h"
#include "qt_support/qt_images.h"
#include "shared_windows/search_window.h"

namespace nadrasil {
namespace {

// A small title bar and a close box; no icon, system menu, minimise or maximise box. A tool
// window has no taskbar button.
constexpr Qt::WindowFlags ChapterWindowFlags =
    Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint;

}  // namespace

ChapterDialog::ChapterDialog(const BookPlace& chapter, const ContentStore& store,
                             AudioOutput& output, AudioInput& input, QMargins& lastFrame,
                             QWidget* owner)
    : QDialog(owner, ChapterWindowFlags),
      chapter_(chapter),
      entry_(chapter.Entry()),
      store_(store),
      output_(output),
      lastFrame_(lastFrame),
      practice_(new ChapterPractice(
          store.VersesOf(entry_.Number),
          [&store, chapter = entry_.Number] { return store.ClipOf(chapter); }, output, this)),
      listening_(new ChapterListening(*practice_, input, this)) {
  setObjectName(NameToQString(entry_.WindowName));
  setWindowTitle(ToQString(entry_.Title));
  // A chapter window carries no icon: set empty, rather than left unset, it does not inherit the
  // owner's, and the window system is told there is none.
  setWindowIcon(QIcon());
  setLayoutDirection(Qt::LeftToRight);
  setSizeGripEnabled(false);
  setFixedSize(PixelsFromTwips(entry_.ClientWidth), PixelsFromTwips(entry_.ClientHeight));
  QPalette colours = palette();
  colours.setColor(QPalette::Window, ToQColor(Paper));
  setPalette(colours);
  setAutoFillBackground(true);
  // QWidget adds a system menu to any window with a close box, and window managers then draw a
  // menu button; the platform window takes the flags as they are.
  create();
  windowHandle()->setFlags(ChapterWindowFlags);

  for (const ControlPlacement& placement : ControlsOf(entry_.Layout)) {
    QWidget* container = placement.container.empty() ? this : Control(placement.container);
    QWidget* control = CreateControl(placement, container);
    control->setObjectName(NameToQString(placement.name));
    control->setGeometry(PixelRect(placement.rect));
    control->setAccessibleName(ToQString(AccessibleNameOf(placement)));
    controls_.push_back({&placement, control});
  }

  // The square and the verse picture are views of the chapter's practice; so is the count of a
  // passage's hearings, in the verse frame's caption line.
  auto* square = static_cast<RecitationControl*>(Control(ControlRole::RecitationControl));
  auto* rows =
      new VerseRows(*practice_, *static_cast<VersePicture*>(Control(ControlRole::VerseImage)));
  connect(square, &RecitationControl::practiseAsked, this, [this] { Practise(std::nullopt); });
  connect(rows, &VerseRows::practiseAsked, this, [this](std::size_t verse) { Practise(verse); });
  ShowHearingCount(*practice_, *Control(ControlRole::VerseFrame));
  connect(square, &RecitationControl::listenAsked, this, [this] { Listen(0); });
  connect(rows, &VerseRows::listenAsked, this, &ChapterDialog::Listen);
  ShowListening(*listening_, *practice_, *square, *Control(ControlRole::VerseFrame));
  // The band follows the learner reciting as it follows the reciter.
  connect(listening_, &ChapterListening::markChanged,
          static_cast<VersePicture*>(Control(ControlRole::VerseImage)), &VersePicture::SetMark);
  // The commentary quotes the verses: the learner testing themselves may hide it too.
  connect(&practice_->Cover(), &VerseCover::commentaryHiddenChanged, Commentary(),
          &CommentaryBox::SetTextHidden);

  for (ControlRole role : FocusOrder()) focusOrder_.push_back(Control(role));
  for (std::size_t i = 1; i < focusOrder_.size(); ++i)
    setTabOrder(focusOrder_[i - 1], focusOrder_[i]);
  AddWindowActions(*this, Actions());
}

CommentaryBox* ChapterDialog::Commentary() const {
  return static_cast<CommentaryBox*>(Control(ControlRole::CommentaryBox));
}

void ChapterDialog::ShowOnOpening(const ChapterPlace& place) {
  if (const auto* words = std::get_if<CommentaryPlace>(&place)) {
    Commentary()->ShowOnOpening(*words);
    Commentary()->setFocus();
    return;
  }
  // The picture takes no focus; the control that plays its verses does, and names the one found.
  const int row = std::get<VersePlace>(place).row;
  if (!practice_->VerseOfRow(row)) return;
  // Outlined until the next play, which the picture shows instead.
  static_cast<VersePicture*>(Control(ControlRole::VerseImage))->SetFound(row);
  auto* recitation = static_cast<RecitationControl*>(Control(ControlRole::RecitationControl));
  recitation->ShowFound(row);
  recitation->setFocus();
}

void ChapterDialog::GoToNeighbour(int step) {
  request_ = chapter_.Neighbour(step);
  if (request_) reject();
}

void ChapterDialog::Search() {
  SearchWindow search(store_, this);
  std::optional<BookPlace> chosen = search.Choose();
  if (!chosen) return;
  request_ = std::move(chosen);
  reject();
}

void ChapterDialog::Practise(std::optional<std::size_t> verse) {
  const auto& verses = practice_->Verses();
  if (verses.empty()) return;
  PracticeChoice initial{.lastVerse = verses.size() - 1};
  if (lastChoice_ && *lastChoice_) initial = **lastChoice_;
  if (verse) {
    initial.firstVerse = *verse;
    initial.lastVerse = std::max(initial.lastVerse, *verse);
  }
  std::vector<QString> names;
  for (std::size_t i = 0; i < verses.size(); ++i)
    names.push_back(ShownVerseName(verses[i], practice_->Cover().Verses().Of(i)));
  const std::optional<PracticeChoice> choice = PracticeDialog::Ask(names, initial, this);
  if (!choice) return;
  if (lastChoice_) *lastChoice_ = choice;
  practice_->Practise(*choice);
}

void ChapterDialog::Listen(std::size_t verse) { listening_->Start(verse); }

void ChapterDialog::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier &&
      listening_->Listening()) {
    listening_->Stop();
    return;
  }
  QDialog::keyPressEvent(event);
}

// The microphone closes the moment the window does, before the window is destroyed.
void ChapterDialog::hideEvent(QHideEvent* event) {
  listening_->Stop();
  QDialog::hideEvent(event);
}

QWidget* ChapterDialog::CreateControl(const ControlPlacement& placement, QWidget* container) {
  const int chapter = entry_.Number;
  switch (placement.role) {
    case ControlRole::VerseFrame:
    case ControlRole::CommentaryFrame:
      return new CaptionedFrame(ToQString(placement.caption), ToQColor(entry_.CaptionInk),
                                ToQColor(Paper), container);
    case ControlRole::VerseImage:
      return new VersePicture(
          ScaledForScreen(ToQImage(store_.VerseImageOf(chapter)), container->devicePixelRatioF()),
          container);
    case ControlRole::CommentaryBox:
      return new CommentaryBox(store_.CommentaryOf(chapter), ToQColor(entry_.TextInk),
                               ToQColor(Face), container);
    case ControlRole::RecitationBox:
      return new OutlinedBox(ToQColor(Face), ToQColor(entry_.TextInk), container);
    case ControlRole::RecitationControl:
      return new RecitationControl(
          *practice_, QPixmap::fromImage(ToQImage(store_.SpeakerPictureImage())), container);
    case ControlRole::BackButton: {
      auto* button = new BackButton(ToQString(placement.caption), ToQColor(Face), container);
      connect(button, &QPushButton::clicked, this, &QDialog::reject);
      return button;
    }
  }
  return nullptr;
}

QWidget* ChapterDialog::Control(std::string_view name) const {
  for (const auto& [placement, control] : controls_)
    if (placement->name == name) return control;
  return nullptr;
}

QWidget* ChapterDialog::Control(ControlRole role) const {
  for (const auto& [placement, control] : controls_)
    if (placement->role == role) return control;
  return nullptr;
}

QMargins ChapterDialog::FrameMargins() const {
  const QWindow* window = windowHandle();
  if (window && window->isExposed()) return window->frameMargins();
  // The frame is not known until the window has shown; until then the one it had last time
  // stands in, and before its first showing the owner's frame is the best guess there is.
  if (!lastFrame_.isNull()) return lastFrame_;
  const QWidget* owner = parentWidget();
  const QWindow* ownerWindow = owner ? owner->window()->windowHandle() : nullptr;
  return ownerWindow && ownerWindow->isExposed() ? ownerWindow->frameMargins() : QMargins();
}

void ChapterDialog::Centre() {
  const QMargins frame = FrameMargins();
  const QSize outer = size().grownBy(frame);
  const QRect screen = QGuiApplication::primaryScreen()->geometry();
  const QPoint outer_top_left = screen.topLeft() + CentredTopLeft(screen.size(), outer);
  // Placed by its client area, which does not depend on what Qt knows of the frame yet.
  setGeometry(QRect(outer_top_left + QPoint(frame.left(), frame.top()), size()));
}

void ChapterDialog::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  if (!watchingWindow_ && windowHandle()) {
    windowHandle()->installEventFilter(this);
    watchingWindow_ = true;
  }
}

// Once the window is on the screen its real frame is known; if it differs from the one guessed
// when the window was placed, place it again.
bool ChapterDialog::eventFilter(QObject* watched, QEvent* event) {
  if (watched == windowHandle() && event->type() == QEvent::Expose && windowHandle()->isExposed()) {
    const QMargins frame = windowHandle()->frameMargins();
    if (frame != lastFrame_) {
      lastFrame_ = frame;
      Centre();
    }
  }
  return QDialog::eventFilter(watched, event);
}

}  // namespace nadrasil
