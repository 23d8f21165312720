// SPDX-License-Identifier: GPL-3.0-or-later
#include "qt_support/accessible_role.h"

#include <QAccessibleWidget>
#include <QApplication>
#include <QTimer>
#include <QVariant>
#include <QWidget>

namespace nadrasil {
namespace {

constexpr char RoleProperty[] = "nadrasilAccessibleRole";

// The description of a widget with a role of ours, with the press action and on/off state of
// one that offers them.
class DescribedWidget : public QAccessibleWidget {
 public:
  DescribedWidget(QWidget* widget, QAccessible::Role role)
      : QAccessibleWidget(widget, role), actions_(dynamic_cast<AccessibleActions*>(widget)) {}

  QStringList actionNames() const override {
    QStringList names = QAccessibleWidget::actionNames();
    if (actions_ && widget()->isEnabled()) names.prepend(pressAction());
    return names;
  }

  void doAction(const QString& name) override {
    if (!actions_ || name != pressAction()) {
      QAccessibleWidget::doAction(name);
      return;
    }
    // Tied to the widget: a press still queued when it goes is dropped. A window that a modal
    // one blocks takes no clicks or keys, and no presses either.
    QTimer::singleShot(0, widget(), [target = widget(), actions = actions_] {
      const QWidget* modal = QApplication::activeModalWidget();
      if (modal && modal != target->window()) return;
      actions->AccessiblePress();
    });
  }

  QStringList keyBindingsForAction(const QString& name) const override {
    if (actions_ && name == pressAction()) return {};
    return QAccessibleWidget::keyBindingsForAction(name);
  }

  QAccessible::State state() const override {
    QAccessible::State state = QAccessibleWidget::state();
    if (const std::optional<bool> on = actions_ ? actions_->AccessibleOn() : std::nullopt) {
      state.checkable = true;
      state.checked = *on;
    }
    return state;
  }

 private:
  AccessibleActions* actions_;
};

// Asked for every object that assistive technology looks at; describes only the widgets that
// carry a role of ours and leaves the rest to Qt.
QAccessibleInterface* DescribeByRole(const QString&, QObject* object) {
  if (!object || !object->isWidgetType()) return nullptr;
  const QVariant role = object->property(RoleProperty);
  if (!role.isValid()) return nullptr;
  return new DescribedWidget(static_cast<QWidget*>(object),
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

void NotifyAccessibleOnChanged(QWidget* widget) {
  QAccessible::State changed;
  changed.checked = true;
  QAccessibleStateChangeEvent event(widget, changed);
  QAccessible::updateAccessibility(&event);
}

}  // namespace nadrasil
