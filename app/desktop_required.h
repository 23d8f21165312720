// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace nadrasil {

// Exit status of a start without a desktop to show the windows on.
inline constexpr int NoDesktopStatus = 69;

// Guards the creation of the application. Qt gives up with a fatal message when it cannot reach
// a display (no DISPLAY, a display that does not answer, no usable platform plugin), and then
// aborts after advising a reinstall. While a DesktopRequired lives, that fatal message instead
// ends the process with one plain line saying that the program needs a graphical desktop, and
// NoDesktopStatus; Qt's other messages meanwhile are held back and passed on when it goes.
class DesktopRequired {
 public:
  DesktopRequired();
  ~DesktopRequired();
  DesktopRequired(const DesktopRequired&) = delete;
  DesktopRequired& operator=(const DesktopRequired&) = delete;
};

}  // namespace nadrasil
