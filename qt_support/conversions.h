// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QColor>
#include <QRect>
#include <QString>
#include <string_view>

#include "content/images.h"
#include "content/twips.h"

namespace nadrasil {

// The content layer's plain values as Qt takes them.

QColor ToQColor(Rgb colour);

// Titles, captions and commentaries, held as UTF-16.
QString ToQString(std::u16string_view text);

// Window and control names, which are plain ASCII.
QString NameToQString(std::string_view name);

// Every rectangle of the main window and the chapter windows passes through here on its way to
// the screen.
QRect PixelRect(const TwipsRect& rect);

}  // namespace nadrasil
