// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/desktop_required.h"

#include <QByteArray>
#include <QString>
#include <QtGlobal>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace nadrasil {
namespace {

// Kept until the guard ends; the strings are copied since the handler's context only points into
// the caller's data.
struct HeldMessage {
  QtMsgType type;
  QString text;
  QByteArray file, function, category;  // what the context points into
};

QtMessageHandler previousHandler = nullptr;
std::vector<HeldMessage> held;

// Where Qt looked for a display, in the user's terms.
QByteArray WhereQtLooked() {
  const QByteArray x11 = qgetenv("DISPLAY"), wayland = qgetenv("WAYLAND_DISPLAY");
  if (x11.isEmpty() && wayland.isEmpty()) return "neither DISPLAY nor WAYLAND_DISPLAY is set";
  return "the display \"" + (x11.isEmpty() ? wayland : x11) + "\" could not be opened";
}

// Fatal messages end the process here; every other one is queued for the destructor to replay.
void HoldOrEnd(QtMsgType type, const QMessageLogContext& context, const QString& text) {
  if (type == QtFatalMsg) {
    std::fprintf(stderr,
                 "nadrasil: this program needs a graphical desktop to show its windows, "
                 "and none could be reached (%s).\n",
                 WhereQtLooked().constData());
    std::fflush(stderr);
    // _Exit runs no atexit handlers or destructors, so Qt never gets to abort after its fatal
    // message.
    std::_Exit(NoDesktopStatus);
  }
  held.push_back({type, text, context.file, context.function, context.category});
}

}  // namespace

DesktopRequired::DesktopRequired() { previousHandler = qInstallMessageHandler(HoldOrEnd); }

DesktopRequired::~DesktopRequired() {
  // Restored first, so the replay reaches the earlier handler rather than appending to held during
  // the loop.
  qInstallMessageHandler(previousHandler);
  for (HeldMessage& message : held) {
    const QMessageLogContext context(message.file.constData(), 0, message.function.constData(),
                                     message.category.constData());
    qt_message_output(message.type, context, message.text);
  }
  // Emptied so a later guard does not replay these again.
  held.clear();
}

}  // namespace nadrasil
