// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QColor>
#include <QFont>
#include <QImage>

namespace nadrasil::tools {

// An opaque canvas filled with `ground`, ready for QPainter. Creates the offscreen
// QGuiApplication the painter and fonts need, once per process.
QImage BlankCanvas(int width, int height, QColor ground);

// The bundled Noto Naskh Arabic at a pixel size, unhinted, so that the pictures come out the same
// whatever fonts and font settings the machine has.
QFont ArabicFont(int pixelSize);

}  // namespace nadrasil::tools
