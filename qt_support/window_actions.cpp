// SPDX-License-Identifier: GPL-3.0-or-later
#include "qt_support/window_actions.h"

#include <QAction>
#include <QKeySequence>
#include <QList>
#include <QMenu>
#include <QWidget>
#include <utility>

#include "qt_support/conversions.h"

namespace nadrasil {

WindowActions::WindowActions(QWidget& window, std::vector<BoundAction> rows) : QObject(&window) {
  for (BoundAction& row : rows) {
    if (!row.run) continue;  // keys that a control handles itself
    auto* action = new QAction(ToQString(row.menuText), this);
    QList<QKeySequence> keys;
    for (const QKeyCombination key : row.keys) keys.append(QKeySequence(key));
    if (!keys.isEmpty()) {
      action->setShortcuts(keys);
      action->setShortcutContext(row.on ? Qt::WidgetShortcut : Qt::WindowShortcut);
      (row.on ? row.on : &window)->addAction(action);
    }
    connect(action, &QAction::triggered, this, [run = row.run, enabled = row.enabled] {
      if (!enabled || enabled()) run();
    });
    if (!row.menuText.empty()) entries_.push_back({action, std::move(row.enabled)});
  }
}

void WindowActions::AddEntriesTo(QMenu& menu) const {
  for (const Entry& entry : entries_) menu.addAction(entry.action);
  // Greyed while the menu shows what cannot be done now; the keys stay live, and ask again when
  // pressed.
  connect(&menu, &QMenu::aboutToShow, this, [this] {
    for (const Entry& entry : entries_) entry.action->setEnabled(!entry.enabled || entry.enabled());
  });
  connect(&menu, &QMenu::aboutToHide, this, [this] {
    for (const Entry& entry : entries_) entry.action->setEnabled(true);
  });
}

}  // namespace nadrasil
