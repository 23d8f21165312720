// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <memory>

class QGuiApplication;

namespace nadrasil::tools {

// Lettering needs a QGuiApplication and the bundled font. A session provides both while it
// lives: it makes an offscreen application when the process has none (and ends it again, since
// Qt cannot be torn down cleanly from a static destructor), and registers the font file.
class PaintingSession {
 public:
  PaintingSession();
  ~PaintingSession();
  PaintingSession(const PaintingSession&) = delete;
  PaintingSession& operator=(const PaintingSession&) = delete;

 private:
  std::unique_ptr<QGuiApplication> application_;
  int fontId_ = -1;
};

// An opaque canvas filled with `ground`, ready for QPainter.
QImage BlankCanvas(int width, int height, QColor ground);

// The bundled Noto Naskh Arabic at a pixel size, unhinted, so that the pictures come out the same
// whatever fonts and font settings the machine has. Needs a PaintingSession.
QFont ArabicFont(int pixelSize);

}  // namespace nadrasil::tools
