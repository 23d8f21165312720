// SPDX-License-Identifier: GPL-3.0-or-later
#include "main_window/main_window.h"

#include <QCoreApplication>
#include <QPainter>
#include <utility>

#include "main_window/hotspot.h"
#include "qt_support/accessible_role.h"
#include "qt_support/conversions.h"
#include "qt_support/qt_images.h"

namespace nadrasil {
namespace {

// Sizable, with minimise and close; leaving out the maximise hint also keeps a double-click on
// the title bar from maximising.
constexpr Qt::WindowFlags MainWindowFlags =
    Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
    Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint;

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

  for (const HotspotEntry& entry : Hotspots()) {
    auto* hotspot = new Hotspot(entry, this);
    connect(hotspot, &Hotspot::clicked, this, &MainWindow::Perform);
  }

  // The client area, not the frame, goes to its fixed place on the screen.
  setGeometry(PixelRect(MainClientOnOpening));
}

MainWindow::~MainWindow() = default;

const ChapterWindow* MainWindow::ChapterSlot(int chapter) const {
  if (chapter < 0 || chapter >= ChapterCount) return nullptr;
  return slots_[chapter].get();
}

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

void MainWindow::Perform(const HotspotEntry& hotspot) {
  switch (hotspot.action.kind) {
    case HotspotAction::Kind::OpenChapter:
      OpenChapter(hotspot.action.chapter);
      break;
    case HotspotAction::Kind::EndProgram:
      // At once and without asking: no window gets a close event.
      hide();
      QCoreApplication::exit(0);
      break;
  }
}

void MainWindow::OpenChapter(int chapter) {
  auto& slot = slots_[chapter];
  if (!slot) slot = std::make_unique<ChapterWindow>(store_, output_);
  slot->Open(chapter, this);
}

}  // namespace nadrasil
