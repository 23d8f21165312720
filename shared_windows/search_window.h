// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>
#include <optional>
#include <span>
#include <vector>

#include "content/book_place.h"
#include "content/book_search.h"
#include "content/content_store.h"
#include "qt_support/window_actions.h"

class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;

namespace nadrasil {

// The search window ("بحث"): what is typed is looked for in the whole book as it is typed, and
// every place found is listed with its chapter's title and its line, the match marked. Enter or
// a double-click on a place chooses it; Enter in the query field chooses the selected place, or
// the first; the down arrow goes from the field to the list; Esc closes the window.
class SearchWindow : public QDialog {
  Q_OBJECT

 public:
  SearchWindow(const ContentStore& store, QWidget* owner);
  ~SearchWindow() override;

  // Shows the window modally; returns the place that the reader chose.
  std::optional<BookPlace> Choose();

  // The field typed into and the list of places, for tests.
  QLineEdit* QueryField() const { return query_; }
  QListWidget* Places() const { return places_; }

  static std::span<const WindowAction<SearchWindow>> Actions();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void Find();
  void ChooseItem(QListWidgetItem* item);
  // Chooses the place selected in the list, or the first.
  void ChooseCurrent();
  bool HasPlaces() const;

  SearchableBook book_;
  std::vector<BookPlace> found_;  // the place of each item listed
  QLineEdit* query_;
  QLabel* count_;
  QListWidget* places_;
  std::optional<BookPlace> chosen_;
};

// Ctrl+F in a window opens the search over it: the window's Search().
template <typename Window>
constexpr WindowAction<Window> SearchAction{.keys = {Qt::ControlModifier | Qt::Key_F},
                                            .run = [](Window& window) { window.Search(); }};

}  // namespace nadrasil
