#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs a command inside a throw-away desktop: an X server (Xvfb) with a window manager (xfwm4) and
# a PulseAudio server whose only sink, "spk", is a null sink. Everything started here is stopped
# when the command ends; its exit status is passed on.
#   tests/e2e/with_desktop.sh ctest --preset dev
set -u

screen=${NADRASIL_TEST_SCREEN:-1024x768x24}
pids=()
groups=()
runtime_dir=$(mktemp -d)
chmod 700 "$runtime_dir"

cleanup() {
  if [ -n "${PULSE_STARTED:-}" ]; then pulseaudio --kill >/dev/null 2>&1; fi
  for group in "${groups[@]}"; do kill -- "-$group" >/dev/null 2>&1; done
  for pid in "${pids[@]}"; do kill "$pid" >/dev/null 2>&1; done
  wait >/dev/null 2>&1
  rm -rf "$runtime_dir"
}
trap cleanup EXIT

# A free display number.
display=99
while [ -e "/tmp/.X11-unix/X$display" ] || [ -e "/tmp/.X$display-lock" ]; do display=$((display + 1)); done
export DISPLAY=":$display"
Xvfb "$DISPLAY" -screen 0 "$screen" -nolisten tcp >/dev/null 2>&1 &
pids+=($!)
for _ in $(seq 100); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
xdpyinfo >/dev/null 2>&1 || { echo "with_desktop: Xvfb did not start" >&2; exit 1; }

export XDG_RUNTIME_DIR="$runtime_dir"
# No session bus for the programs run here: without one, the sound server and Qt would each
# start a bus of their own that outlives this script. The window manager gets its own below.
export DBUS_SESSION_BUS_ADDRESS=disabled:
# In a process group of its own, so that the session bus it brings goes with it; without the
# accessibility bridge, which would start a bus of its own that outlives the session.
setsid env NO_AT_BRIDGE=1 dbus-run-session -- xfwm4 --compositor=off --replace >/dev/null 2>&1 &
groups+=($!)
for _ in $(seq 100); do
  xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
  sleep 0.1
done

pulseaudio -D -n --exit-idle-time=-1 --system=false --disallow-exit \
  --load=module-native-protocol-unix --load="module-null-sink sink_name=spk" >/dev/null 2>&1 &&
  PULSE_STARTED=1
for _ in $(seq 100); do pactl info >/dev/null 2>&1 && break; sleep 0.1; done
pactl info >/dev/null 2>&1 || { echo "with_desktop: PulseAudio did not start" >&2; exit 1; }
pactl set-default-sink spk >/dev/null 2>&1

export NADRASIL_DESKTOP=1
"$@"
