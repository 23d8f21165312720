# SPDX-License-Identifier: GPL-3.0-or-later
# Finding, clicking and looking at the reader's windows on the X display, for the end-to-end
# scripts that source this. The sourcing script defines fail, work (a folder of its own) and
# reader_pid; ink_in looks at chapter_window.

# The paper of a chapter window: a pixel further from it than this is ink.
paper="227,225,219"

visible_windows() { xdotool search --onlyvisible --pid "$reader_pid" 2>/dev/null | sort; }

# Absolute position of a window's client area: "X Y".
client_origin() {
  xwininfo -id "$1" | awk '/Absolute upper-left X/ {x=$NF} /Absolute upper-left Y/ {y=$NF} END {print x, y}'
}

# Clicks (or double-clicks with "2") at client point X Y of window W, with button B (1 unless
# given).
click_in() {
  local window=$1 x=$2 y=$3 count=${4:-1} button=${5:-1} ox oy
  read -r ox oy < <(client_origin "$window")
  xdotool mousemove --sync $((ox + x)) $((oy + y))
  xdotool click --repeat "$count" --delay 60 "$button"
}

# Counts the pixels of the chapter window's client area "X Y W H" that are not its paper; the
# screenshot stays in $work/area.ppm.
ink_in() {
  local ox oy x y w h
  read -r ox oy < <(client_origin "$chapter_window")
  read -r x y w h <<<"$1"
  import -window root -crop "${w}x${h}+$((ox + x))+$((oy + y))" "$work/area.ppm" 2>/dev/null ||
    fail "no screenshot"
  python3 - "$work/area.ppm" "$paper" <<'PY'
import re, sys
data = open(sys.argv[1], 'rb').read()
header = re.match(rb'P6\s+(\d+)\s+(\d+)\s+\d+\s', data)
width, height, pixels = int(header[1]), int(header[2]), data[header.end():]
paper = tuple(int(v) for v in sys.argv[2].split(','))
print(sum(1 for i in range(0, width * height * 3, 3)
          if sum(abs(pixels[i + k] - paper[k]) for k in range(3)) > 60))
PY
}
