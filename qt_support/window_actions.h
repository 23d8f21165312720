// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QKeyCombination>
#include <QObject>
#include <array>
#include <cstddef>
#include <functional>
#include <span>
#include <string_view>
#include <vector>

class QAction;
class QMenu;
class QWidget;

namespace nadrasil {

// The keys of one action; any of them does it.
class KeyList {
 public:
  static constexpr std::size_t Most = 5;

  template <typename... Keys>
  requires(sizeof...(Keys) <= Most) constexpr KeyList(Keys... keys)
      : keys_{QKeyCombination(keys)...}, count_(sizeof...(Keys)) {}

  constexpr const QKeyCombination* begin() const { return keys_.data(); }
  constexpr const QKeyCombination* end() const { return keys_.data() + count_; }
  constexpr bool empty() const { return count_ == 0; }

 private:
  std::array<QKeyCombination, Most> keys_{};
  std::size_t count_;
};

// One row of a window's table of actions: what the user can ask of the window, by key or by menu.
// Plain data: every function is a plain function of the window, so that a table is a constant.
template <typename Window>
struct WindowAction {
  // The entry in the window's menus; empty for none.
  std::u16string_view menuText = {};
  KeyList keys = {};
  // The control the keys work on, while it has the focus; none for the whole window.
  QWidget* (*on)(const Window&) = nullptr;
  // What the action does. None where the keys are the control's own and it handles them itself
  // (Tab between controls, a control's own keys): such a row only names them, so that the table
  // holds every key of the window.
  void (*run)(Window&) = nullptr;
  // Whether it can be done now; none for always.
  bool (*enabled)(const Window&) = nullptr;
  // The entry begins a group of the menu, after a separator.
  bool startsGroup = false;
  // For an entry whose text follows what it would do now (pause or resume, hide or show): its
  // text as things stand, asked as the menu opens.
  std::u16string_view (*menuTextNow)(const Window&) = nullptr;
  // Letters that do it too, typed on the row's control with no modifier: the same keys on the
  // usual Arabic layout, which not every platform matches to the Latin keys of a shortcut.
  std::u16string_view typed = {};
};

// A dialog's own: Esc cancels it.
template <typename Dialog>
constexpr WindowAction<Dialog> DialogCancelKey{.keys = {Qt::Key_Escape}};

// A row of a table bound to its window.
struct BoundAction {
  std::u16string_view menuText;
  KeyList keys;
  QWidget* on = nullptr;
  std::function<void()> run;
  std::function<bool()> enabled;
  bool startsGroup = false;
  std::function<std::u16string_view()> menuTextNow;
  std::u16string_view typed;
};

// A window's actions, made once from its table and owned by the window. The keys of each row that
// does something become its shortcuts, on the whole window or on the row's control, and its typed
// letters are caught on that control; the rows with menu text become the entries a menu is filled
// with. An action that is not enabled does nothing, and its entry shows greyed.
class WindowActions : public QObject {
  Q_OBJECT

 public:
  WindowActions(QWidget& window, std::vector<BoundAction> rows);

  // Adds an entry for every row with menu text, in the table's order, each group after a
  // separator.
  void AddEntriesTo(QMenu& menu) const;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  struct Entry {
    QAction* action;
    std::function<bool()> enabled;
    bool startsGroup;
    std::function<std::u16string_view()> textNow;
  };
  struct TypedLetter {
    QObject* on;
    char16_t letter;
    QAction* action;
  };
  std::vector<Entry> entries_;
  std::vector<TypedLetter> typed_;
};

// Makes the window's actions from its table: call once, after the controls the rows name exist.
template <typename Window>
WindowActions* AddWindowActions(Window& window, std::span<const WindowAction<Window>> table) {
  std::vector<BoundAction> rows;
  for (const WindowAction<Window>& row : table) {
    BoundAction& bound = rows.emplace_back();
    bound.menuText = row.menuText;
    bound.keys = row.keys;
    if (row.on) bound.on = row.on(window);
    if (row.run) bound.run = [&window, run = row.run] { run(window); };
    if (row.enabled) bound.enabled = [&window, enabled = row.enabled] { return enabled(window); };
    bound.startsGroup = row.startsGroup;
    if (row.menuTextNow)
      bound.menuTextNow = [&window, text = row.menuTextNow] { return text(window); };
    bound.typed = row.typed;
  }
  return new WindowActions(window, std::move(rows));
}

}  // namespace nadrasil
