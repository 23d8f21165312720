# SPDX-License-Identifier: GPL-3.0-or-later
"""Debian's screen reader, Orca, on the test desktop's accessibility bus, heard through its debug
log: every utterance is a line "SPEECH OUTPUT: '...'" there, so no speech engine is needed.

Orca writes the log to a pseudo-terminal, where it writes each line at once (to a file it would
write in blocks of several lines), so that a test can wait for what it says. It runs in a session of its own
with its own settings folder, an in-memory settings store (it would otherwise switch on the
desktop's accessibility setting for good) and no speech server (it would start one).
"""
import json
import os
import re
import signal
import subprocess
import threading
import time
import tty

STARTED = "Screen reader on."
SPEECH = re.compile(r"SPEECH OUTPUT: '(.*)")
# After the utterance, perhaps the voice and its settings. (An utterance of several lines goes on
# in the log's next lines; its first line stands for it.)
AFTER_UTTERANCE = re.compile(r"' ?(?: voice=\S+)?(?:\{.*\})?$")


def utterance(line):
    """What a line of Orca's log says Orca said, or None."""
    found = SPEECH.search(line)
    return AFTER_UTTERANCE.sub("", found.group(1), count=1) if found else None

# Its own words for keys are not what the program says: key echo stays off.
SETTINGS = {
    "general": {},
    "profiles": {"default": {"profile": ["Default", "default"], "enableKeyEcho": False,
                             "pronunciations": {}, "keybindings": {}}},
    "pronunciations": {},
    "keybindings": {},
}

# Orca looks for other Orcas of the same user on the whole machine and will not start beside one
# (or, told to replace them, kills them all): it asks pgrep, which here answers that there is none.
NO_OTHER_ORCAS = "#!/bin/sh\nexit 1\n"


class ScreenReader:
    def __init__(self, work):
        self.work = work
        self.lines = []
        self._lock = threading.Lock()
        self._process = None
        self._reader = None
        self._log = None

    def start(self, timeout=60):
        """Starts Orca and waits until it says it is on; False if it did not."""
        prefs = os.path.join(self.work, "orca-prefs")
        shims = os.path.join(self.work, "orca-bin")
        for folder in (prefs, shims):
            os.makedirs(folder)
        with open(os.path.join(prefs, "user-settings.conf"), "w") as f:
            json.dump(SETTINGS, f)
        with open(os.path.join(shims, "pgrep"), "w") as f:
            f.write(NO_OTHER_ORCAS)
        os.chmod(os.path.join(shims, "pgrep"), 0o755)
        env = {**os.environ,
               "PATH": shims + os.pathsep + os.environ["PATH"],
               "GSETTINGS_BACKEND": "memory",
               "SPEECHD_CMD": os.path.join(self.work, "no-speech-dispatcher"),
               "SPEECHD_ADDRESS": "unix_socket:" + os.path.join(self.work, "no-speech-dispatcher"),
               "XDG_CONFIG_HOME": os.path.join(self.work, "config"),
               "XDG_DATA_HOME": os.path.join(self.work, "data"),
               "XDG_CACHE_HOME": os.path.join(self.work, "cache"),
               # Its own words ("push button", "Screen reader on.") in English on any machine.
               "LC_ALL": "C.UTF-8"}
        env.pop("LANGUAGE", None)
        env.pop("NO_AT_BRIDGE", None)
        main, log = os.openpty()
        tty.setraw(log)  # lines as written, without a terminal's changes
        self._process = subprocess.Popen(
            ["orca", "--debug-file", os.ttyname(log), "-u", prefs,
             "--disable", "braille", "--disable", "main-window", "--disable", "splash-window"],
            env=env, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
            stderr=subprocess.DEVNULL, start_new_session=True)
        self._log = log  # kept open: with no writer left the terminal would hang up
        self._reader = threading.Thread(target=self._read, args=(main,), daemon=True)
        self._reader.start()
        return self.wait_for(lambda said: STARTED in said, timeout) is not None

    def _read(self, fd):
        pending = b""
        while True:
            try:
                data = os.read(fd, 65536)
            except OSError:  # the last writer closed the terminal
                data = b""
            if not data:
                break
            pending += data
            *complete, pending = pending.split(b"\n")
            spoken = [said for said in (utterance(line.decode("utf-8", "replace"))
                                        for line in complete) if said is not None]
            if spoken:
                with self._lock:
                    self.lines.extend(spoken)
        os.close(fd)

    def said(self, since=0):
        """What it said, utterance by utterance, from the `since`th on."""
        with self._lock:
            return self.lines[since:]

    def mark(self):
        """Where what it says next will begin, for said() and wait_for()."""
        with self._lock:
            return len(self.lines)

    def wait_for(self, wanted, timeout=30, since=0):
        """Waits until one utterance from `since` on fulfils `wanted`; returns it, or None."""
        end = time.monotonic() + timeout
        while True:
            for line in self.said(since):
                if wanted(line):
                    return line
            if time.monotonic() > end or self._process.poll() is not None:
                return None
            time.sleep(0.05)

    def stop(self):
        """Stops Orca and everything in its session; True when none of it is left."""
        if not self._process:
            return True
        group = self._process.pid
        for sig, wait in ((signal.SIGTERM, 5), (signal.SIGKILL, 5)):
            try:
                os.killpg(group, sig)
            except ProcessLookupError:
                break
            try:
                self._process.wait(wait)
            except subprocess.TimeoutExpired:
                continue
            break
        os.close(self._log)
        self._reader.join(5)
        try:
            os.killpg(group, 0)
            return False
        except ProcessLookupError:
            return True
