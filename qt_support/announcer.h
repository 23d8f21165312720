// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QWidget>

namespace nadrasil {

// Tells assistive technology a short text once, wherever the focus is in the window: each text
// is a notification that appears, which a screen reader speaks as it appears. It takes no room
// and draws nothing. (Qt 6.4 has no announcement event; a changed description reaches Orca
// as an object rather than as text, and is not spoken.)
class Announcer : public QWidget {
  Q_OBJECT

 public:
  explicit Announcer(QWidget* window);

  void Say(const QString& text);
};

}  // namespace nadrasil
