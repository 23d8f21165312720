// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QAccessible>

class QWidget;

namespace nadrasil {

// Tells assistive technology what one of our own widgets is: Qt describes a widget it does not
// know as a featureless client area, which a screen reader passes over. The widget keeps every
// behaviour it has; only its description changes. Call it before the widget is first shown.
void SetAccessibleRole(QWidget* widget, QAccessible::Role role);

}  // namespace nadrasil
