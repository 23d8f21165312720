// SPDX-License-Identifier: GPL-3.0-or-later
#include "main_window/main_window.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QPainter>
#include <algorithm>
#include <utility>
#include <variant>

#include "main_window/hotspot.h"
#include "main_window/hotspot_neighbours.h"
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

struct Arrow {
  int key;
  ArrowKey arrow;
};
constexpr Arrow Arrows[] = {
    {Qt::Key_Left, ArrowKey::Left},
    {Qt::Key_Right, ArrowKey::Right},
    {Qt::Key_Up, ArrowKey::Up},
    {Qt::Key_Down, ArrowKey::Down},
};

}  // namespace

MainWindow::MainWindow(const ContentStore& store, AudioOutput& output)
    : QWidget(nullptr, MainWindowFlags),
      store_(store),
      output_(output),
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
  AddSearchKey(this, [this] { Search(); });
  AddGuideKey(this);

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

void MainWindow::keyPressEvent(QKeyEvent* event) {
  const auto modifiers = event->modifiers() & ~Qt::KeypadModifier;
  const auto focused = std::ranges::find(hotspots_, focusWidget());
  if (modifiers != Qt::NoModifier || focused == hotspots_.end()) {
    QWidget::keyPressEvent(event);
    return;
  }
  const auto from = static_cast<std::size_t>(focused - hotspots_.begin());
  if (event->key() == Qt::Key_Home) {
    FocusHotspot(0);
  } else if (event->key() == Qt::Key_End) {
    FocusHotspot(hotspots_.size() - 1);
  } else if (const auto* arrow = std::ranges::find(Arrows, event->key(), &Arrow::key);
             arrow != std::end(Arrows)) {
    FocusHotspot(NeighbourOf(from, arrow->arrow).value_or(from));
  } else {
    QWidget::keyPressEvent(event);
    return;
  }
  event->accept();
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
    if (!slot) slot = std::make_unique<ChapterWindow>(store_, output_);
    next = slot->Open(*next, this);
  }
  const auto hotspot = std::ranges::find_if(hotspots_, [shown](const Hotspot* candidate) {
    const auto* chapter = std::get_if<BookPlace>(&candidate->Entry().action);
    return chapter && chapter->Chapter() == shown;
  });
  if (hotspot != hotspots_.end()) (*hotspot)->setFocus(Qt::OtherFocusReason);
}

}  // namespace nadrasil
