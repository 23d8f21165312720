// SPDX-License-Identifier: GPL-3.0-or-later
// Floor for start-up: the least a Qt Widgets program costs that shows the same 572 x 447 picture,
// decoded from the same JPEG, where the reader shows its main window.
#include <QApplication>

#include "bench/floors/floor_content.h"
#include "bench/floors/picture_window.h"

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  nadrasil::floors::PictureWindow window(nadrasil::floors::MainArt());
  window.show();
  return QApplication::exec();
}
