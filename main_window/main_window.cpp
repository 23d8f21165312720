// SPDX-License-Identifier: GPL-3.0-or-later
#include "main_window/main_window.h"

#include <QCoreApplication>
#include <QPainter>
#include <algorithm>
#include <utility>
#include <variant>

#include "main_window/hotspot.h"
#include "qt_support/accessible_role.h"
#include "qt_support/conversions.h"
#include "qt_support/qt_images.h"
#include "shared_windows/guide_window.h"
#include "shared_windows/search_window.h"

namespace nadrasil {
namespace {

// Sizable, with minimise and close; leaving out the maximise hint also keeps a double-click on
// the title bar from maximising.
constexpr Qt::WindowFlags MainWindowFlags =
    Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
    Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint;

}  // namespace

std::span<const WindowAction<MainWindow>> MainWindow::Actions() {
  static constexpr WindowAction<MainWindow> Rows[] = {
      // The arrows go over the names as the buttons are painted.
      {.keys = {Qt::Key_Left},
       .run = [](MainWindow& window) { window.MoveFocus(ArrowKey::Left); },
       .enabled = NameHasFocus},
      {.keys = {Qt::Key_Right},
       .run = [](MainWindow& window) { window.MoveFocus(ArrowKey::Right); },
       .enabled = NameHasFocus},
      {.keys = {Qt::Key_Up},
       .run = [](MainWindow& window) { window.MoveFocus(ArrowKey::Up); },
       .enabled = NameHasFocus},
      {.keys = {Qt::Key_Down},
       .run = [](MainWindow& window) { window.MoveFocus(ArrowKey::Down); },
       .enabled = NameHasFocus},
      {.keys = {Qt::Key_Home},
       .run = [](MainWindow& window) { window.FocusHotspot(0); },
       .enabled = NameHasFocus},
      {.keys = {Qt::Key_End},
       .run = [](MainWindow& window) { window.FocusHotspot(window.hotspots_.size() - 1); },
       .enabled = NameHasFocus},
      // What the name with the focus does when clicked.
      {.keys = {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Space},
       .run = [](MainWindow& window) { window.ActivateFocused(); },
       .enabled = NameHasFocus},
      // The focus chain goes round the names in reading order, marked as it goes.
      {.keys = {Qt::Key_Tab, Qt::ShiftModifier | Qt::Key_Tab}},
      SearchAction<MainWindow>,
      GuideAction<MainWindow>,
  };
  return Rows;
}

MainWindow::MainWindow(const ContentStore& store, AudioOutput& output, AudioInput& input)
    : QWidget(nullptr, MainWindowFlags),
      store_(store),
      output_(output),
      input_(input),
      art_(ToQImage(store.MainArtImage())) {
  SetAccessibleRole(this, QAccessible::Window);  // a top-level QWidget is otherwise a mere client
  setObjectName("Form1");
  setWindowTitle("Nadrasil");
  setWindowIcon(ToQIcon(store.WindowIconImages()));
  setLayoutDirection(Qt::LeftToRight);
  setCursor(Qt::ArrowCursor);

  // Beyond the picture, the button face shows.
  QPalette background = palette();
  background.setColor(QPalette::Window, background.color(QPalette::Button));
  setPalette(background);
  setAutoFillBackground(true);

  // Made in the table's order, which is also the order of the focus chain.
  for (const HotspotEntry& entry : Hotspots()) {
    auto* hotspot = new Hotspot(entry, this);
    connect(hotspot, &Hotspot::clicked, this, [this](const HotspotEntry& clicked) {
      ShowFocusMark(false);
      Perform(clicked);
    });
    connect(hotspot, &Hotspot::activated, this, [this](const HotspotEntry& activated) {
      ShowFocusMark(true);
      Perform(activated);
    });
    hotspots_.push_back(hotspot);
  }
  AddWindowActions(*this, Actions());

  // The client area, not the frame, goes to its fixed place on the screen.
  setGeometry(PixelRect(MainClientOnOpening));
}

MainWindow::~MainWindow() = default;

void MainWindow::paintEvent(QPaintEvent*) {
  // Once painted, the window's pixels are kept by Qt's backing store, which also serves exposes;
  // the picture is let go then, and decoded again for the rare repaint (a resize, a new screen).
  // Over a sitting that opens every chapter the window is painted once.
  const QImage art = art_.isNull() ? ToQImage(store_.MainArtImage()) : std::exchange(art_, {});
  QPainter painter(this);
  // One picture pixel to one pixel of the layout; on a scaled screen the picture is filtered
  // rather than its pixels repeated. Unscaled, the picture is copied as it is.
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  painter.drawImage(QPoint(0, 0), art);
}

std::optional<std::size_t> MainWindow::FocusedHotspot() const {
  const auto focused = std::ranges::find(hotspots_, focusWidget());
  if (focused == hotspots_.end()) return std::nullopt;
  return static_cast<std::size_t>(focused - hotspots_.begin());
}

bool MainWindow::NameHasFocus(const MainWindow& window) {
  return window.FocusedHotspot().has_value();
}

void MainWindow::MoveFocus(ArrowKey arrow) {
  const std::size_t from = FocusedHotspot().value_or(0);
  FocusHotspot(NeighbourOf(from, arrow).value_or(from));
}

void MainWindow::ActivateFocused() {
  if (const auto focused = FocusedHotspot()) hotspots_[*focused]->Activate();
}

void MainWindow::mousePressEvent(QMouseEvent* event) {
  ShowFocusMark(false);
  QWidget::mousePressEvent(event);
}

bool MainWindow::focusNextPrevChild(bool next) {
  ShowFocusMark(true);
  return QWidget::focusNextPrevChild(next);
}

void MainWindow::FocusHotspot(std::size_t index) {
  ShowFocusMark(true);
  hotspots_[index]->setFocus(Qt::OtherFocusReason);
}

void MainWindow::ShowFocusMark(bool show) {
  if (show == focusMarkShown_) return;
  focusMarkShown_ = show;
  for (Hotspot* hotspot : hotspots_) hotspot->ShowFocusMark(show);
}

void MainWindow::Search() {
  std::optional<BookPlace> chosen;
  {
    SearchWindow search(store_, this);
    chosen = search.Choose();
  }
  if (chosen) OpenChapter(*chosen);
}

void MainWindow::Perform(const HotspotEntry& hotspot) {
  if (const auto* chapter = std::get_if<BookPlace>(&hotspot.action)) {
    OpenChapter(*chapter);
    return;
  }
  // The end of the program: at once and without asking, so no window gets a close event.
  hide();
  QCoreApplication::exit(0);
}

// A chapter left for another (the next, the previous, or a place a search found) is closed and
// the other opened from here, just as if it had been chosen in the table of contents. The focus
// then comes back to the name of the chapter last shown.
void MainWindow::OpenChapter(const BookPlace& place) {
  int shown = place.Chapter();
  for (std::optional<BookPlace> next = place; next;) {
    shown = next->Chapter();
    auto& slot = slots_[static_cast<std::size_t>(shown)];
    if (!slot) slot = std::make_unique<ChapterWindow>(store_, output_, input_);
    next = slot->Open(*next, this);
  }
  const auto hotspot = std::ranges::find_if(hotspots_, [shown](const Hotspot* candidate) {
    const auto* chapter = std::get_if<BookPlace>(&candidate->Entry().action);
    return chapter && chapter->Chapter() == shown;
  });
  if (hotspot != hotspots_.end()) (*hotspot)->setFocus(Qt::OtherFocusReason);
}

}  // namespace nadrasil
