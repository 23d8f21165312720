// SPDX-License-Identifier: GPL-3.0-or-later
#include "audio/interface_thread.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <utility>

namespace nadrasil {

void PostToInterfaceThread(std::function<void()> run) {
  // Queued on the application object, so it runs in that object's thread's event loop; the
  // application must exist.
  QMetaObject::invokeMethod(QCoreApplication::instance(), std::move(run), Qt::QueuedConnection);
}

}  // namespace nadrasil
