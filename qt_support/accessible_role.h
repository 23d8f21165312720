// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QAccessible>

class QWidget;

namespace nadrasil {

// Tells assistive technology what one of our own widgets is: Qt describes a widget it does not
// know as a featureless client area, which a screen reader passes over. The widget keeps every
// behaviour it has; only its description changes. Call it first thing in the widget's constructor:
// once assistive technology has asked about a widget (setting its accessible name is enough for
// that) Qt keeps the description it gave.
void SetAccessibleRole(QWidget* widget, QAccessible::Role role);

}  // namespace nadrasil
