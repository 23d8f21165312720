// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QWidget>

#include "content/hotspot_table.h"
#include "qt_support/accessible_role.h"

namespace nadrasil {

// An invisible click region over a painted button of the main art. It draws nothing and keeps
// the parent's pointer; a left-button press and release inside it is a click. A click does not
// give it the focus; the keyboard does (Tab, or the window's arrow keys), and the window's Enter
// or Space then activates it, as a screen reader's press does. While the window shows the focus
// mark, the focused hotspot is outlined around its painted button.
// Its rectangle is half-open, as every widget's is: the pixel at left + width is outside.
class Hotspot : public QWidget, public AccessibleActions {
  Q_OBJECT

 public:
  Hotspot(const HotspotEntry& entry, QWidget* parent);

  const HotspotEntry& Entry() const { return entry_; }
  void ShowFocusMark(bool show);

  // As a click, by the keyboard or assistive technology.
  void Activate() { emit activated(entry_); }
  void AccessiblePress() override { Activate(); }

 signals:
  void clicked(const nadrasil::HotspotEntry& entry);    // by the mouse
  void activated(const nadrasil::HotspotEntry& entry);  // by the keyboard or assistive technology

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;

 private:
  const HotspotEntry& entry_;
  bool pressed_ = false;
  bool markShown_ = false;
};

}  // namespace nadrasil
