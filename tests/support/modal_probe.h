// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QApplication>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <functional>

namespace nadrasil::testing {

// Runs `trigger`, which may open a modal window and not return until it closes. When a modal
// window shows, `inspect` runs inside its event loop; if the window is still open afterwards it is
// closed (and a window that stays open for long is closed anyway, so a failed check cannot hang the
// test). Returns whether a modal window showed.
inline bool WithModalWindow(const std::function<void()>& trigger,
                            const std::function<void(QWidget* window)>& inspect = {}) {
  bool seen = false;
  QTimer probe;
  probe.setInterval(5);
  QObject::connect(&probe, &QTimer::timeout, [&] {
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal || !modal->isVisible() || seen) return;
    seen = true;
    probe.stop();
    QPointer<QWidget> guard(modal);
    QTimer safety;
    safety.setSingleShot(true);
    QObject::connect(&safety, &QTimer::timeout, [&] {
      if (guard) guard->close();
    });
    safety.start(20000);
    if (inspect) inspect(modal);
    if (guard && guard->isVisible()) guard->close();
  });
  probe.start();
  trigger();
  probe.stop();
  return seen;
}

}  // namespace nadrasil::testing
