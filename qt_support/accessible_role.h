// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QAccessible>
#include <QString>
#include <optional>

class QWidget;

namespace nadrasil {

// Tells assistive technology what one of our own widgets is: Qt describes a widget it does not
// know as a featureless client area, which a screen reader passes over. The widget keeps every
// behaviour it has; only its description changes. Call it first thing in the widget's constructor:
// once assistive technology has asked about a widget (setting its accessible name is enough for
// that) Qt keeps the description it gave.
void SetAccessibleRole(QWidget* widget, QAccessible::Role role);

// What a widget with a role of ours can do for assistive technology beyond being described. A
// widget that derives from it gets a press action (what a click or Enter does), and, if it says
// so, a state that is on or off (a recitation playing or not).
class AccessibleActions {
 public:
  // Called from the event loop, never inside the request: a press may open a modal window, and
  // the request must be answered first.
  virtual void AccessiblePress() = 0;
  // On or off for widgets that have such a state, shown as checked; nothing for the others.
  virtual std::optional<bool> AccessibleOn() const { return std::nullopt; }

 protected:
  ~AccessibleActions() = default;
};

// Tells assistive technology that the widget's on/off state changed.
void NotifyAccessibleOnChanged(QWidget* widget);

}  // namespace nadrasil
