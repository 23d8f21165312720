#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The reader started where there is no desktop: no display variable at all, and a display that
# does not answer. Each time it must say plainly that it needs a graphical desktop and exit with
# status 69, not abort (134) or advise a reinstall.
#   no_desktop_test.sh NADRASIL
set -u
reader=$1
failures=0
output=$(mktemp)
trap 'rm -f "$output"' EXIT

# A display number with no server behind it.
free_display=200
while [ -e "/tmp/.X11-unix/X$free_display" ]; do free_display=$((free_display + 1)); done

expect_plain_refusal() {  # expect_plain_refusal CASE DISPLAY_VALUE
  local case=$1
  if [ -n "$2" ]; then
    env -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM DISPLAY="$2" timeout 30 "$reader" >"$output" 2>&1
  else
    env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM timeout 30 "$reader" >"$output" 2>&1
  fi
  local status=$?
  local problems=()
  [ "$status" -eq 69 ] || problems+=("exit status $status, expected 69")
  grep -q "needs a graphical desktop" "$output" || problems+=("no plain message")
  grep -qi "reinstall" "$output" && problems+=("Qt's advice to reinstall is shown")
  if [ ${#problems[@]} -gt 0 ]; then
    echo "FAIL $case: ${problems[*]}; it said:"
    sed 's/^/  | /' "$output"
    failures=$((failures + 1))
  else
    echo "ok   $case: $(cat "$output")"
  fi
}

expect_plain_refusal "no display set" ""
expect_plain_refusal "display :$free_display not answering" ":$free_display"
exit $((failures > 0))
