#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The throw-away desktop of with_desktop.sh, against the ways it lost its window manager:
#   - desktops started at one moment (other test runs on the machine, a test that starts a larger
#     desktop of its own) each get a display of their own, and each keeps its window manager when
#     the others end;
#   - a window manager that does not come up stops the wrapper with a message, before the command.
#   with_desktop_test.sh
set -u

here=$(cd "$(dirname "$0")" && pwd)
for tool in Xvfb xfwm4 xprop pulseaudio; do
  command -v "$tool" >/dev/null || { echo "no $tool: skipped"; exit 77; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

# Prints the display's window manager, as the window its root names, or nothing.
cat >"$work/probe.sh" <<'PROBE'
set -u
work=$1 name=$2 others=$3
window_manager() {
  local check
  check=$(xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -o '0x[0-9a-f]*') || return
  xprop -id "$check" _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "$check" && echo "$check"
}
wait_for_file() {
  for _ in $(seq 1200); do [ -e "$1" ] && return 0; sleep 0.1; done
  return 1
}
echo "$DISPLAY $(window_manager)" >"$work/$name.start"
# Every desktop is up before any ends; the lasting one looks again once the others have ended.
for other in $others; do wait_for_file "$work/$other.start" || exit 1; done
[ "$name" = lasting ] || exit 0
for other in $others; do wait_for_file "$work/$other.ended" || exit 1; done
echo "$DISPLAY $(window_manager)" >"$work/$name.end"
PROBE

names=(lasting brief1 brief2)
for name in "${names[@]}"; do
  others=$(printf '%s\n' "${names[@]}" | grep -vx "$name" | tr '\n' ' ')
  (
    "$here/with_desktop.sh" bash "$work/probe.sh" "$work" "$name" "$others" >"$work/$name.log" 2>&1
    touch "$work/$name.ended"
  ) &
done
wait

for name in "${names[@]}"; do
  read -r display manager <"$work/$name.start" 2>/dev/null ||
    { fail "$name: the desktop did not start: $(cat "$work/$name.log")"; continue; }
  echo "$name: $display, window manager ${manager:-none}"
  [ -n "$manager" ] || fail "$name: no window manager on $display"
done
displays=$(cat "$work"/*.start 2>/dev/null | cut -d' ' -f1)
[ "$(sort -u <<<"$displays" | wc -l)" -eq "${#names[@]}" ] ||
  fail "desktops started together share a display: $(tr '\n' ' ' <<<"$displays")"
if read -r display manager <"$work/lasting.end" 2>/dev/null; then
  echo "lasting, once the others ended: $display, window manager ${manager:-none}"
  [ "$display $manager" = "$(cat "$work/lasting.start")" ] ||
    fail "the lasting desktop lost its window manager when the others ended"
else
  fail "the lasting desktop did not look again: $(cat "$work/lasting.log")"
fi

# A window manager that ends at once: the wrapper says so and runs nothing.
mkdir "$work/bin"
printf '#!/bin/sh\nexit 1\n' >"$work/bin/xfwm4"
chmod +x "$work/bin/xfwm4"
PATH="$work/bin:$PATH" "$here/with_desktop.sh" touch "$work/ran" >"$work/broken.log" 2>&1
status=$?
echo "without a window manager: status $status, $(cat "$work/broken.log")"
[ "$status" -ne 0 ] || fail "without a window manager the wrapper succeeded"
[ ! -e "$work/ran" ] || fail "without a window manager the wrapper ran the command"
grep -q "window manager" "$work/broken.log" ||
  fail "without a window manager the wrapper did not say so"

[ "$failures" -eq 0 ] && echo "all checks passed" || echo "$failures failure(s)"
[ "$failures" -eq 0 ]
