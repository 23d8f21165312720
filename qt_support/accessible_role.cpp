// SPDX-License-Identifier: GPL-3.0-or-later
#include "qt_support/accessible_role.h"

#include <QAccessibleWidget>
#include <QVariant>
#include <QWidget>

namespace nadrasil {
namespace {

constexpr char RoleProperty[] = "nadrasilAccessibleRole";

// Asked for every object that assistive technology looks at; describes only the widgets that
// carry a role of ours and leaves the rest to Qt.
QAccessibleInterface* DescribeByRole(const QString&, QObject* object) {
  if (!object || !object->isWidgetType()) return nullptr;
  const QVariant role = object->property(RoleProperty);
  if (!role.isValid()) return nullptr;
  return new QAccessibleWidget(static_cast<QWidget*>(object),
                               static_cast<QAccessible::Role>(role.toInt()));
}

}  // namespace

void SetAccessibleRole(QWidget* widget, QAccessible::Role role) {
  static const bool installed = [] {
    QAccessible::installFactory(&DescribeByRole);
    return true;
  }();
  (void)installed;
  widget->setProperty(RoleProperty, static_cast<int>(role));
}

}  // namespace nadrasil
