// SPDX-License-Identifier: GPL-3.0-or-later
#include "qt_support/window_actions.h"

#include <QAction>
#include <QKeyEvent>
#include <QKeySequence>
#include <QList>
#include <QMenu>
#include <QWidget>
#include <algorithm>
#include <utility>

#include "qt_support/conversions.h"

namespace nadrasil {

// Parented to the window, so Qt deletes it with the window; the rows' functions are moved into
// entries_.
WindowActions::WindowActions(QWidget& window, std::vector<BoundAction> rows) : QObject(&window) {
  for (BoundAction& row : rows) {
    // A row without run makes no action, so its keys, typed letters and menu text are all dropped.
    if (!row.run) continue;  // keys that a control handles itself
    auto* action = new QAction(ToQString(row.menuText), this);
    QList<QKeySequence> keys;
    for (const QKeyCombination key : row.keys) keys.append(QKeySequence(key));
    if (!keys.isEmpty()) {
      action->setShortcuts(keys);
      // With a control, the keys fire only while that control has the focus; without one, wherever
      // the focus is in the window.
      action->setShortcutContext(row.on ? Qt::WidgetShortcut : Qt::WindowShortcut);
      (row.on ? row.on : &window)->addAction(action);
    }
    // The windows' menus are the controls' pop-up menus, which show no keys.
    action->setShortcutVisibleInContextMenu(false);
    // Enabled is asked on every trigger because the action itself stays enabled outside an open
    // menu.
    connect(action, &QAction::triggered, this, [run = row.run, enabled = row.enabled] {
      if (!enabled || enabled()) run();
    });
    QWidget* typedOn = row.on ? row.on : &window;
    for (char16_t letter : row.typed) {
      // Only the first letter on a widget installs the filter, so each widget is filtered once.
      if (std::ranges::none_of(typed_, [&](const TypedLetter& t) { return t.on == typedOn; }))
        typedOn->installEventFilter(this);
      typed_.push_back({typedOn, letter, action});
    }
    if (!row.menuText.empty())
      entries_.push_back(
          {action, std::move(row.enabled), row.startsGroup, std::move(row.menuTextNow)});
  }
}

bool WindowActions::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::KeyPress) return false;
  const auto& key = static_cast<const QKeyEvent&>(*event);
  // The keypad modifier is allowed; any other modifier, or text of more or fewer than one
  // character, lets the key through.
  if ((key.modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier || key.text().size() != 1)
    return false;
  for (const TypedLetter& typed : typed_) {
    if (typed.on != watched || key.text().front() != QChar(typed.letter)) continue;
    // The first row with this letter on this widget wins, and the key press is consumed.
    typed.action->trigger();
    return true;
  }
  return false;
}

void WindowActions::AddEntriesTo(QMenu& menu) const {
  for (const Entry& entry : entries_) {
    // No separator at the top of an empty menu, even if the first entry starts a group.
    if (entry.startsGroup && !menu.isEmpty()) menu.addSeparator();
    menu.addAction(entry.action);
  }
  // Greyed while the menu shows what cannot be done now; the keys stay live, and ask again when
  // pressed.
  connect(&menu, &QMenu::aboutToShow, this, [this] {
    for (const Entry& entry : entries_) {
      entry.action->setEnabled(!entry.enabled || entry.enabled());
      if (entry.textNow) entry.action->setText(ToQString(entry.textNow()));
    }
  });
  connect(&menu, &QMenu::aboutToHide, this, [this] {
    // Re-enabled on closing so the shortcuts work again; the trigger lambda still checks enabled.
    for (const Entry& entry : entries_) entry.action->setEnabled(true);
  });
}

}  // namespace nadrasil
