// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>
#include <optional>

namespace nadrasil::testing {

// Whether a sound server of the test's own can be started: pulseaudio and pactl are installed.
inline bool CanStartOwnSoundServer() {
  return !QStandardPaths::findExecutable("pulseaudio").isEmpty() &&
         !QStandardPaths::findExecutable("pactl").isEmpty();
}

// A sound server of the test's own, in a folder of its own, which the test can take away. While
// it lives, the process's PULSE_SERVER names it, so that what connects afterwards (an output or
// input under test, pactl) connects here and nowhere else; it needs no desktop and runs as root.
// Kept off the session bus, where the desktop's own server may hold the name.
class OwnSoundServer {
 public:
  // Starts the server with the modules given (each a module's name and its arguments) beside its
  // socket, and waits until it answers.
  explicit OwnSoundServer(const QStringList& modules = {"module-null-sink sink_name=own"}) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("XDG_RUNTIME_DIR", dir_.path());
    environment.insert("DBUS_SESSION_BUS_ADDRESS", "disabled:");
    environment.remove("PULSE_SERVER");
    server_.setProcessEnvironment(environment);
    QStringList arguments{"-n",
                          "--daemonize=no",
                          "--exit-idle-time=-1",
                          "--system=false",
                          "--disallow-exit",
                          "--load=module-native-protocol-unix"};
    for (const QString& module : modules) arguments << "--load=" + module;
    hadPrevious_ = qEnvironmentVariableIsSet("PULSE_SERVER");
    previous_ = qgetenv("PULSE_SERVER");
    qputenv("PULSE_SERVER", ("unix:" + dir_.path() + "/pulse/native").toUtf8());
    server_.start("pulseaudio", arguments);
    if (!server_.waitForStarted(5000)) return;
    QProcess ask;
    for (int tries = 0; tries < 100 && !ready_ && server_.state() == QProcess::Running; ++tries) {
      ask.start("pactl", {"info"});
      ready_ = ask.waitForFinished(2000) && ask.exitCode() == 0;
      if (!ready_) QTest::qWait(100);
    }
  }
  ~OwnSoundServer() {
    TakeAway();
    if (hadPrevious_)
      qputenv("PULSE_SERVER", previous_);
    else
      qunsetenv("PULSE_SERVER");
  }
  OwnSoundServer(const OwnSoundServer&) = delete;
  OwnSoundServer& operator=(const OwnSoundServer&) = delete;

  bool Ready() const { return ready_; }
  // The server's own folder, where a test may put the files its modules read.
  QString Folder() const { return dir_.path(); }
  void TakeAway() {
    server_.kill();
    server_.waitForFinished(5000);
  }

 private:
  QTemporaryDir dir_;
  QProcess server_;
  QByteArray previous_;
  bool hadPrevious_ = false;
  bool ready_ = false;
};

// Runs pactl on the sound server PULSE_SERVER names: what it prints, or nothing if it failed.
inline std::optional<QByteArray> Pactl(const QStringList& arguments) {
  QProcess pactl;
  pactl.start("pactl", arguments);
  if (!pactl.waitForFinished(5000) || pactl.exitStatus() != QProcess::NormalExit ||
      pactl.exitCode() != 0)
    return std::nullopt;
  return pactl.readAllStandardOutput();
}

}  // namespace nadrasil::testing
