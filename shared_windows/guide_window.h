// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>
#include <span>

#include "qt_support/window_actions.h"

namespace nadrasil {

// The program's Arabic guide, built in: how to open chapters, read, zoom, hear, search, and the
// keys. Closed by Esc or its button.
class GuideWindow : public QDialog {
  Q_OBJECT

 public:
  // Over the window of `over`.
  explicit GuideWindow(QWidget* over);

  static std::span<const WindowAction<GuideWindow>> Actions();
};

// Shows the guide modally over the window of `over` until it is closed.
void ShowGuide(QWidget* over);

// F1 in a window shows the guide over it.
template <typename Window>
constexpr WindowAction<Window> GuideAction{.keys = {Qt::Key_F1},
                                           .run = [](Window& window) { ShowGuide(&window); }};

}  // namespace nadrasil
