#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs a command inside a throw-away desktop: an X server (Xvfb) with a window manager (xfwm4) and
# a PulseAudio server whose only sink, "spk", is a null sink. Everything started here is stopped
# when the command ends; its exit status is passed on.
#   tests/e2e/with_desktop.sh ctest --preset dev
#
# Desktops of this script may run side by side and inside one another (a test that needs a larger
# screen starts its own): each takes a display that no other server holds, and its window manager
# never takes over a display it did not start.
set -u

screen=${NADRASIL_TEST_SCREEN:-1024x768x24}
# How long each server may take to come up on a busy machine.
startup_seconds=${NADRASIL_DESKTOP_STARTUP_SECONDS:-60}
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

fail() {
  echo "with_desktop: $*" >&2
  exit 1
}

# Waits until the command succeeds, while the process of the given id lives. Fails, saying what
# did not start and why, when the process ended or the time ran out.
wait_until() {
  local what=$1 owner=$2
  shift 2
  local deadline=$((SECONDS + startup_seconds))
  until "$@" >/dev/null 2>&1; do
    kill -0 "$owner" 2>/dev/null || fail "$what ended before it was up"
    [ "$SECONDS" -lt "$deadline" ] || fail "$what was not up within $startup_seconds s"
    sleep 0.1
  done
}

# The X server picks a free display itself and writes its number once it accepts clients. A
# number chosen here by looking for lock files could be taken by another desktop starting at the
# same moment; this script would then drive that desktop and, on leaving, stop its window manager.
# Without -noreset the server starts afresh each time its last client leaves (the check below),
# and a window manager connecting at that moment finds no display.
display_file="$runtime_dir/display"
Xvfb -displayfd 3 -screen 0 "$screen" -nolisten tcp -noreset 3>"$display_file" >/dev/null 2>&1 &
xvfb=$!
pids+=("$xvfb")
wait_until Xvfb "$xvfb" grep -q '^[0-9]' "$display_file"
DISPLAY=":$(head -n 1 "$display_file")"
export DISPLAY
xdpyinfo >/dev/null 2>&1 || fail "Xvfb on $DISPLAY takes no clients"

export XDG_RUNTIME_DIR="$runtime_dir"
# No session bus for the programs run here: without one, the sound server and Qt would each
# start a bus of their own that outlives this script. The window manager gets its own below.
export DBUS_SESSION_BUS_ADDRESS=disabled:
# In a process group of its own, so that the session bus it brings goes with it; without the
# accessibility bridge, which would start a bus of its own that outlives the session. Without
# --replace: on a display with a window manager already, it ends instead of taking over.
setsid env NO_AT_BRIDGE=1 dbus-run-session -- xfwm4 --compositor=off >/dev/null 2>&1 &
xfwm4_group=$!
groups+=("$xfwm4_group")
window_manager_up() {
  local check
  check=$(xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -o '0x[0-9a-f]*') || return 1
  xprop -id "$check" _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "$check"
}
wait_until "the window manager (xfwm4) on $DISPLAY" "$xfwm4_group" window_manager_up

pulseaudio -D -n --exit-idle-time=-1 --system=false --disallow-exit \
  --load=module-native-protocol-unix --load="module-null-sink sink_name=spk" >/dev/null 2>&1 &&
  PULSE_STARTED=1
[ -n "${PULSE_STARTED:-}" ] || fail "PulseAudio did not start"
wait_until PulseAudio $$ pactl info
pactl set-default-sink spk >/dev/null 2>&1

export NADRASIL_DESKTOP=1
"$@"
status=$?
if ! kill -0 "$xfwm4_group" 2>/dev/null || ! window_manager_up; then
  echo "with_desktop: the window manager on $DISPLAY ended while the command ran" >&2
fi
exit "$status"
