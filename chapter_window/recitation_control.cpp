// SPDX-License-Identifier: GPL-3.0-or-later
#include "chapter_window/recitation_control.h"

namespace nadrasil {

RecitationControl::RecitationControl(int chapter, const ContentStore& store, AudioOutput& output,
                                     QWidget* parent)
    : QWidget(parent), chapter_(chapter), store_(store), output_(output) {
  setObjectName("OLE1");
  setFocusPolicy(Qt::StrongFocus);
}

}  // namespace nadrasil
