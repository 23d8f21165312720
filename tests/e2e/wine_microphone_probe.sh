#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Windows' microphone input alone under Wine, without the reader's windows: the sound server's
# default source is a pipe this script speaks into, and wave_in_probe.exe captures from Windows'
# default input as the reader would. Once the first block has come, a second of silence, three
# seconds of a 440 Hz tone, then silence must come through whole and in order; nothing may come
# after Stop, and the server's record stream must be closed once the probe has stopped.
#   wine_microphone_probe.sh WAVE_IN_PROBE_EXE
# Needs the desktop of tests/e2e/with_desktop.sh (its PulseAudio server).
set -u -o pipefail
probe=$1
work=$(mktemp -d)
export WINEPREFIX=$work/prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
speaker_pid=""
cleanup() {
  [ -n "$speaker_pid" ] && kill "$speaker_pid" 2>/dev/null
  [ -n "${module:-}" ] && pactl unload-module "$module" 2>/dev/null
  wineserver -k 2>/dev/null
  wait 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*"; exit 1; }

module=$(pactl load-module module-pipe-source source_name=mic file="$work/mic" format=s16le \
  rate=8000 channels=1) || fail "no pipe source"
pactl set-default-source mic || fail "mic not made the default source"

# The speaker: silence at the pace of the clock (a pipe source with nothing to read gives the
# record stream nothing), and once told to speak (by the file "say") a second more of silence,
# three seconds of tone, then silence again. Never catching up after a pause, which the pipe source
# would pass on at once.
python3 - "$work/mic" "$work/say" <<'PY' &
import math, os, struct, sys, time
rate, piece = 8000, 160
pipe = open(sys.argv[1], "wb", buffering=0)
started, sent, tone_from = time.monotonic(), 0, None
while True:
    if tone_from is None and os.path.exists(sys.argv[2]):
        tone_from = sent + rate
    samples = [int(8000 * math.sin(2 * math.pi * 440 * n / rate))
               if tone_from is not None and tone_from <= n < tone_from + 3 * rate else 0
               for n in range(sent, sent + piece)]
    pipe.write(struct.pack("<%dh" % piece, *samples))
    sent += piece
    ahead = sent / rate - (time.monotonic() - started)
    if ahead > 0.1:
        time.sleep(ahead - 0.1)
    elif ahead < 0:
        started = time.monotonic() - sent / rate
PY
speaker_pid=$!

started=$(date +%s)
wineboot -i >/dev/null 2>&1 && wineserver -w
echo "Wine prefix made in $(($(date +%s) - started)) s"

wine "$probe" 7 >"$work/probe.log" 2>&1 &
probe_pid=$!
for _ in $(seq 600); do grep -q '^first block' "$work/probe.log" && break; sleep 0.1; done
grep -q '^first block' "$work/probe.log" || fail "no block came: $(cat "$work/probe.log")"
touch "$work/say"
[ "$(pactl list short source-outputs | grep -c .)" = 1 ] ||
  fail "blocks came, but the server has no record stream open for them"
for _ in $(seq 300); do grep -q '^stopped' "$work/probe.log" && break; sleep 0.1; done
# Closed at once: the record stream is gone within the second after Stop.
open_streams=1
for _ in $(seq 10); do
  sleep 0.1
  open_streams=$(pactl list short source-outputs | grep -c .)
  [ "$open_streams" = 0 ] && break
done
wait "$probe_pid"
status=$?
cat "$work/probe.log"
[ $status -eq 0 ] || fail "the probe reported a failure (status $status)"
[ "$open_streams" = 0 ] || fail "the record stream was still open a second after Stop"
grep -q "counts in order: yes" "$work/probe.log" || fail "a hole or an overlap between blocks"
grep -q "blocks after Stop: 0" "$work/probe.log" || fail "blocks came after Stop"
# Wine starts its sound system on the first capture: a second or two on a busy machine.
awk '/^first block:/ { exit !($3 >= 0 && $3 < 3000) }' "$work/probe.log" ||
  fail "no block within three seconds of the start"

# The tone: tenths at -30 dBFS or louder with 88 zero crossings (440 Hz) give or take 4, in one
# run of 3 s give or take 0.3 s (the tenths at its edges hold part of it), with quiet beyond them.
awk '
  /^levels:/ { for (i = 2; i <= NF; ++i) level[i - 1] = $i; n = NF - 1 }
  /^crossings:/ { for (i = 2; i <= NF; ++i) crossings[i - 1] = $i }
  END {
    first = 0; last = 0; runs = 0
    for (i = 1; i <= n; ++i) {
      tone = level[i] >= -30 && crossings[i] >= 84 && crossings[i] <= 92
      if (tone && (i == 1 || !was)) { ++runs; if (!first) first = i }
      if (tone) last = i
      was = tone
    }
    quiet_before = first > 2 && level[first - 2] < -50
    quiet_after = last + 2 <= n && level[last + 2] < -50
    printf "tone: %d run(s), tenths %d to %d (%.1f s), quiet before %s, after %s\n",
      runs, first, last, (last - first + 1) / 10, quiet_before ? "yes" : "no", quiet_after ? "yes" : "no"
    exit !(runs == 1 && last - first + 1 >= 27 && last - first + 1 <= 33 && quiet_before && quiet_after)
  }' "$work/probe.log" || fail "the tone did not come through whole and in order"
echo "PASS: Windows' microphone input under Wine"
