#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Windows' sound output alone under Wine, without the reader's windows: wave_out_probe.exe plays a
# chapter's clip as the reader would, and the speaker (the null sink "spk") is recorded.
#   wine_sound_probe.sh WAVE_OUT_PROBE_EXE ASSETS_DIR RECORDING_COMPARE
# Needs the desktop of tests/e2e/with_desktop.sh (its PulseAudio server with the null sink).
# Checks: the clip is heard whole, within what Wine loses on a busy machine (compare --lossy); the
# position is reported while it plays and is nothing once it has ended; its end is reported, not
# before its length has passed; slowed, it lasts 4/3 as long in the same voice; Stop silences it;
# repeated, it goes on until Stop; no end is reported for a clip stopped or repeated; without a
# sound server the failure is reported.
set -u -o pipefail
probe=$1 assets=$2 compare=$3
chapter=17
work=$(mktemp -d)
export WINEPREFIX=$work/prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
cleanup() {
  end_speaker_recording
  wineserver -k 2>/dev/null
  wait 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*"; exit 1; }
source "$(dirname "$0")/speaker_recording.sh"

# Seconds from the first to the last sound in a raw recording (50 ms windows louder than 100).
sound_span() {
  python3 - "$1" <<'PY'
import struct, sys
data = open(sys.argv[1], 'rb').read()
samples = struct.unpack(f"<{len(data) // 2}h", data[:len(data) // 2 * 2])
loud = [i for i in range(0, len(samples) - 400, 400)
        if (sum(s * s for s in samples[i:i + 400]) / 400) ** 0.5 > 100]
print(f"{(loud[-1] - loud[0] + 400) / 8000:.2f}" if loud else "0")
PY
}

pactl set-default-sink spk || fail "no sink spk"
started=$(date +%s)
wineboot -i >/dev/null 2>&1 && wineserver -w
echo "Wine prefix made in $(($(date +%s) - started)) s"
clip=$(printf '%s/recitation/%02d.wav' "$assets" $chapter)

# Once, whole.
record_speaker "$work/whole.raw"
wine "$probe" "$clip" >"$work/whole.log" 2>&1 || fail "the probe reported a failure: $(cat "$work/whole.log")"
stop_recording
cat "$work/whole.log"
grep -q "position after the end: nothing" "$work/whole.log" || fail "a position after the clip ended"
grep -q "highest position reported: [1-9]" "$work/whole.log" || fail "no position while it played"
"$compare" --lossy $chapter "$work/whole.raw" || fail "the speaker did not hear the clip"
# (Under Wine the lines end in CR LF.)
played=$(sed -n 's/^clip: .*, \([0-9.]*\) s as played.*/\1/p' "$work/whole.log")
ended=$(sed -n 's/^end reported after \([0-9.]*\) s.*/\1/p' "$work/whole.log")
[ -n "$ended" ] || fail "no end reported"
awk -v e="$ended" -v p="$played" 'BEGIN { exit !(e >= p) }' ||
  fail "the end reported after $ended s, before the clip's $played s had passed"

# Slowly: 4/3 as long, the same voice.
record_speaker "$work/slow.raw"
wine "$probe" "$clip" --slow >"$work/slow.log" 2>&1 || fail "the probe reported a failure"
stop_recording
"$compare" --slow-lossy $chapter "$work/slow.raw" | grep -v " Hz: " || fail "the speaker did not hear the slow clip"

# Stopped two seconds into the clip: no more than about two seconds are heard.
record_speaker "$work/stopped.raw"
wine "$probe" "$clip" --stop-after 2 >"$work/stopped.log" 2>&1 || fail "the probe reported a failure"
stop_recording
span=$(sound_span "$work/stopped.raw")
echo "heard for $span s with Stop after 2 s"
awk -v s="$span" 'BEGIN { exit !(s > 0.5 && s < 2.6) }' || fail "Stop did not end the sound ($span s heard)"
grep -q "end reported: no" "$work/stopped.log" || fail "an end reported for a stopped clip"

# Repeated, and stopped 13 s in, half-way through its second time: heard again, then no more.
record_speaker "$work/repeated.raw"
wine "$probe" "$clip" --repeat --stop-after 13 >"$work/repeated.log" 2>&1 || fail "the probe reported a failure"
stop_recording
span=$(sound_span "$work/repeated.raw")
echo "heard for $span s, repeated, with Stop after 13 s"
awk -v s="$span" 'BEGIN { exit !(s > 10.5 && s < 13.6) }' || fail "not repeated until Stop ($span s heard)"
grep -q "end reported: no" "$work/repeated.log" || fail "an end reported for a repeated clip"

# No sound server: the failure is reported, once, and the probe ends.
PULSE_SERVER=unix:$work/no-server-here timeout 60 wine "$probe" "$clip" >"$work/none.log" 2>&1
status=$?
cat "$work/none.log"
[ $status -eq 1 ] && grep -q "failure reported: yes" "$work/none.log" ||
  fail "no failure reported without a sound server (status $status)"
grep -q "end reported: no" "$work/none.log" || fail "an end reported without a sound server"
echo "PASS: Windows' sound output under Wine"
