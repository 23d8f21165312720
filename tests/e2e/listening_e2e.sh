#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Reciting to the program, end to end: the real reader on an X display, its microphone a pipe
# source of the sound server set as the default source, fed in real time with a synthetic learner
# (espeak-ng) reciting chapter 2 and stalling after the first half-line of its second verse.
#   listening_e2e.sh NADRASIL TOOL   (TOOL: listening_e2e_tool)
# Checks, from screenshots of the verse picture taken as the learner recites, that each half-line
# comes to light in reading order and soon after the learner ends it; from a recording of the
# speaker, that the stall is prompted with the reciter's own next words; that the window shows
# beside the square that it listens while the microphone is open, and only then; and that once the
# last verse is recited the microphone's recording stream is gone and the summary is shown.
# Needs DISPLAY (skips without one); uses the display's sound server if it has the null sink "spk",
# otherwise starts its own. NADRASIL_KEEP=DIR keeps the recordings, screenshots and logs in DIR.
set -u
nadrasil=$1 tool=$2
skip=77
[ -n "${DISPLAY:-}" ] || { echo "no X display: skipped"; exit $skip; }

work=$(mktemp -d)
own_pulse="" reader_pid="" feeder_pid="" mic_module=""
cleanup() {
  end_speaker_recording
  [ -n "$feeder_pid" ] && kill "$feeder_pid" 2>/dev/null
  [ -n "$reader_pid" ] && kill "$reader_pid" 2>/dev/null
  [ -n "$mic_module" ] && pactl unload-module "$mic_module" 2>/dev/null
  [ -n "$own_pulse" ] && pulseaudio --kill 2>/dev/null
  wait 2>/dev/null
  if [ -n "${NADRASIL_KEEP:-}" ]; then cp -r "$work" "$NADRASIL_KEEP"; fi
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*"; exit 1; }
source "$(dirname "$0")/speaker_recording.sh"
source "$(dirname "$0")/reader_window.sh"

chapter=2
hotspot="476 112"  # centre of mnuViewOptions2 in the main window's client area
image1="16 16"     # Image1's top-left corner in a chapter window of the standard arrangement
control="28 412"   # centre of OLE1 in a chapter window's client area
stored="$(dirname "$0")/../../assets/verse/02.jpg"
note_area="52 400 190 25"    # right of the recitation box, left of the back button
caption_line="12 0 420 16"   # the verse frame's caption line, left of its caption

if ! pactl list short sinks 2>/dev/null | grep -qw spk; then
  export XDG_RUNTIME_DIR="$work/runtime"
  mkdir -m 700 "$XDG_RUNTIME_DIR"
  unset PULSE_SERVER
  DBUS_SESSION_BUS_ADDRESS=disabled: pulseaudio -D -n --exit-idle-time=-1 --system=false \
    --disallow-exit --load=module-native-protocol-unix --load="module-null-sink sink_name=spk" \
    2>"$work/pulse.log" || fail "PulseAudio did not start: $(cat "$work/pulse.log")"
  own_pulse=1
  for _ in $(seq 100); do pactl info >/dev/null 2>&1 && break; sleep 0.1; done
fi
pactl set-default-sink spk || fail "no sink spk"
mic_module=$(pactl load-module module-pipe-source source_name=learner file="$work/mic" \
  format=s16le rate=8000 channels=1) || fail "no pipe source"
pactl set-default-source learner || fail "cannot make the pipe the default source"

"$tool" learner "$chapter" "$work/learner.raw" >"$work/truth.txt" || fail "no synthetic learner"
read -r _ stall_verse stall_from < <(grep '^stall' "$work/truth.txt")

# What the reader heard and did, shown when the test fails.
NADRASIL_FOLLOW_DEBUG=1 "$nadrasil" 2>"$work/reader.log" &
reader_pid=$!
main_window=""
for _ in $(seq 100); do
  main_window=$(xdotool search --onlyvisible --pid "$reader_pid" --name "^Nadrasil\$" 2>/dev/null | head -1)
  [ -n "$main_window" ] && break
  sleep 0.1
done
[ -n "$main_window" ] || fail "the main window did not appear"
sleep 0.5
before=$(visible_windows)
click_in "$main_window" $hotspot
chapter_window=""
for _ in $(seq 100); do
  chapter_window=$(comm -13 <(echo "$before") <(visible_windows) | head -1)
  [ -n "$chapter_window" ] && break
  sleep 0.1
done
[ -n "$chapter_window" ] || fail "the chapter window did not open"
xdotool windowactivate --sync "$chapter_window" 2>/dev/null
sleep 0.5
click_in "$chapter_window" $control

note_before=$(ink_in "$note_area")
ink_in "$caption_line" >/dev/null && cp "$work/area.ppm" "$work/caption_before.ppm"
record_speaker "$work/speaker.raw"
recording_started=$(date +%s.%N)

# R on the square: the microphone opens at once.
xdotool key r
reader_sources() {
  pactl list source-outputs 2>/dev/null | grep -F "application.process.id = \"$reader_pid\""
}
for _ in $(seq 50); do [ -n "$(reader_sources)" ] && break; sleep 0.1; done
[ -n "$(reader_sources)" ] || fail "the reader did not open the microphone"
# The window says that it listens, beside the square.
sleep 0.3
note_listening=$(ink_in "$note_area")
echo "ink beside the square: $note_before before, $note_listening while listening"
[ "$note_listening" -gt $((note_before + 50)) ] || fail "the window does not show that it listens"
sleep 1  # the reciter's reference is made meanwhile

# The learner speaks into the pipe in real time, 20 ms at a time.
python3 - "$work/learner.raw" "$work/mic" "$work/fed_at" <<'PY' &
import sys, time
data = open(sys.argv[1], 'rb').read()
piece = 320
with open(sys.argv[2], 'wb', buffering=0) as pipe:
    start = time.time()
    open(sys.argv[3], 'w').write('%.3f\n' % start)
    for n, at in enumerate(range(0, len(data), piece)):
        pipe.write(data[at:at + piece])
        time.sleep(max(0, start + (n + 1) * 0.02 - time.time()))
PY
feeder_pid=$!
for _ in $(seq 50); do [ -s "$work/fed_at" ] && break; sleep 0.05; done
fed_at=$(cat "$work/fed_at")

# Which half-lines are covered on the screen: for each row, right (first) then left (second) half,
# 1 where most of the stored picture's ink is missing.
covered() {
  local ox oy x y
  read -r ox oy < <(client_origin "$chapter_window")
  read -r x y <<<"$image1"
  import -window root -crop "554x162+$((ox + x))+$((oy + y))" -depth 8 "$work/shown.ppm" 2>/dev/null || return 1
  python3 - "$work/shown.ppm" "$work/stored.ppm" <<'PY'
import re, sys
def read(path):
    data = open(path, 'rb').read()
    header = re.match(rb'P6\s+(\d+)\s+(\d+)\s+\d+\s', data)
    return int(header[1]), int(header[2]), data[header.end():]
width, height, shown = read(sys.argv[1])
_, _, stored = read(sys.argv[2])
gray = lambda p, i: (p[i] * 11 + p[i + 1] * 16 + p[i + 2] * 5) // 32
states = []
for row in range(5):
    for left, right in ((277, width), (0, 277)):
        ink = missing = 0
        for y in range(row * 32 + 3, row * 32 + 29):
            for x in range(left + 3, right - 3):
                i = (y * width + x) * 3
                if gray(stored, i) < 100:
                    ink += 1
                    missing += gray(shown, i) > 180
        states.append('1' if ink and missing > ink / 2 else '0')
print(''.join(states))
PY
}
/usr/bin/convert "$stored" -depth 8 "$work/stored.ppm"
failed=""
length=$(($(stat -c %s "$work/learner.raw") / 16000))
: >"$work/covered.txt"
end=$(awk -v f="$fed_at" -v l="$length" 'BEGIN { printf "%.3f", f + l + 4 }')
while awk -v e="$end" -v n="$(date +%s.%N)" 'BEGIN { exit !(n < e) }'; do
  state=$(covered) || fail "no screenshot"
  echo "$(awk -v f="$fed_at" -v n="$(date +%s.%N)" 'BEGIN { printf "%.2f", n - f }') $state" >>"$work/covered.txt"
  sleep 0.2
done
stop_recording
wait "$feeder_pid"; feeder_pid=""

# Each half-line comes to light in reading order: not before the learner began it, and in a
# screenshot taken at most 1.5 s after the learner ended it or the one after that (the screenshots
# come every second or two), the prompt's time allowed after the stall.
python3 - "$work/covered.txt" "$work/truth.txt" <<'PY' || failed="the half-lines did not come to light as recited"
import sys
shots = [(float(t), state) for t, state in (line.split() for line in open(sys.argv[1]))]
truth = [line.split() for line in open(sys.argv[2]) if line.startswith('half')]
print('screenshots:', len(shots), 'first', shots[0], 'last', shots[-1])
revealed, before = {}, {}
for n, (seconds, state) in enumerate(shots):
    for i, bit in enumerate(state):
        if bit == '0' and i not in revealed:
            revealed[i] = seconds
            before[i] = shots[n - 1][0] if n else 0
order = sorted(revealed, key=lambda i: (revealed[i], i))
ok = order == list(range(10))
print('revealed in order:', order)
stall = [int(line.split()[1]) for line in open(sys.argv[2]) if line.startswith('stall')][0]
for _, verse, half, first, last, *_ in truth:
    i = int(verse) * 2 + int(half)
    end = int(last) / 8000
    slack = 1.5 + (4 if i > 2 * stall else 0)
    at, was = revealed.get(i), before.get(i)
    print(f'half-line {i}: said {int(first) / 8000:.2f} to {end:.2f} s, revealed between {was} and {at} s')
    if at is None or at < int(first) / 8000 or was > end + slack:
        ok = False
sys.exit(0 if ok else 1)
PY

# The stall is prompted: 2.8 to 4.5 s into the silence the speaker plays the reciter's second
# half-line of that verse, from its start.
read -r reciter_first < <(awk -v v="$stall_verse" '$1 == "half" && $2 == v && $3 == 1 { print $6 }' "$work/truth.txt")
offset=$(awk -v f="$fed_at" -v r="$recording_started" 'BEGIN { printf "%.3f", f - r }')
from=$(awk -v o="$offset" -v s="$stall_from" 'BEGIN { printf "%.2f", o + s / 8000 + 2.5 }')
to=$(awk -v o="$offset" -v s="$stall_from" 'BEGIN { printf "%.2f", o + s / 8000 + 7 }')
read -r sample correlation seconds < <("$tool" prompt "$chapter" "$work/speaker.raw" "$from" "$to")
echo "prompt: from sample $sample (the half-line starts at $reciter_first), correlation $correlation, $seconds s"
if [ "$sample" = none ]; then
  failed="no prompt was heard at the stall"
elif ! awk -v s="$sample" -v r="$reciter_first" -v c="$correlation" -v d="$seconds" \
  'BEGIN { exit !(s - r < 0.4 * 8000 && r - s < 0.4 * 8000 && c >= 0.8 && d >= 0.5 && d <= 2.6) }'; then
  failed="the prompt is not the reciter's next words"
fi

# The last verse ends the listening: the microphone is closed, the label beside the square gone
# and the summary shown in the verse frame's caption line.
[ -z "$(reader_sources)" ] || failed="the microphone is still open after the last verse"
import -window "$chapter_window" "$work/end.png" 2>/dev/null  # kept with NADRASIL_KEEP
note_after=$(ink_in "$note_area")
ink_in "$caption_line" >/dev/null
caption_changed=$(python3 - "$work/caption_before.ppm" "$work/area.ppm" <<'PY'
import sys
a, b = (open(path, 'rb').read() for path in sys.argv[1:])
print(sum(1 for i in range(0, min(len(a), len(b)) - 2, 3) if sum(abs(a[i + k] - b[i + k]) for k in range(3)) > 60))
PY
)
echo "ink beside the square at the end: $note_after; pixels changed in the caption line: $caption_changed"
[ "$note_after" -le $((note_before + 10)) ] || failed="the window still shows that it listens"
[ "$caption_changed" -gt 200 ] || failed="no summary"
grep -q "monitor" "$work/reader.log" && failed="the pipe source was taken for a monitor"
if [ -n "$failed" ]; then
  echo "what the reader heard and did (its clock's seconds since the learner began):"
  awk -v f="$fed_at" '/^listening: at / { sub(":$", "", $3); $3 = sprintf("%.2f:", $3 - f) } \
    /^listening: at |utterance/ { print }' "$work/reader.log"
  fail "$failed"
fi
echo "PASS"
