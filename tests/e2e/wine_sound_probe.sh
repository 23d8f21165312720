#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Windows' sound output alone under Wine, without the reader's windows: wave_out_probe.exe plays a
# chapter's clip as the reader would, and the speaker (the null sink "spk") is recorded.
#   wine_sound_probe.sh WAVE_OUT_PROBE_EXE ASSETS_DIR WINE_HEARING
# Needs the desktop of tests/e2e/with_desktop.sh (its PulseAudio server with the null sink).
# Judges what the output promises (tests/windows/wine_hearing.h): played once, the clip in order
# and nothing else, its end reported once and not before it could have been heard, and the
# position nothing afterwards; slowed, 4/3 as long in the same voice; stopped, nothing after the
# Stop and no end reported; repeated, heard again after its pause until Stop, no end reported;
# without a sound server, the failure reported. Measures, and does not judge, what Wine's own sound
# path loses on a busy machine: silences put into the sound, pieces not heard, the end cut off.
set -u -o pipefail
probe=$1 assets=$2 hearing=$3
chapter=17
work=$(mktemp -d)
export WINEPREFIX=$work/prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
cleanup() {
  end_speaker_recording
  wineserver -k 2>/dev/null
  wait 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*"; exit 1; }
source "$(dirname "$0")/speaker_recording.sh"

# Plays the clip with the probe's OPTIONS while the speaker is recorded into NAME.raw; the probe's
# account goes to NAME.log.
play() {
  local name=$1
  shift
  record_speaker "$work/$name.raw"
  wine "$probe" "$clip" "$@" >"$work/$name.log" 2>&1
  local status=$?
  stop_recording
  cat "$work/$name.log"
  [ $status -eq 0 ] || fail "$name: the probe reported a failure"
}

# Judges a recording with wine_hearing MODE; keeps its dropout figures.
hear() {
  local name=$1 mode=$2
  shift 2
  "$hearing" "$mode" $chapter "$work/$name.raw" "$@" | tee "$work/$name.hearing" ||
    fail "$name: the sound heard is not what the output was asked to play"
  sed -n "s/^dropouts:/$name/p" "$work/$name.hearing" >>"$work/dropouts"
}

# The end report: once, not before the clip could have been heard whole (SECONDS after Play), or
# never.
end_reported() {
  local name=$1 expected=$2 seconds=${3:-0}
  local line
  line=$(grep "^end reported:" "$work/$name.log") || fail "$name: the probe says nothing of the end"
  local count after
  count=$(sed -E 's/^end reported: ([0-9]+) time.*/\1/' <<<"$line")
  after=$(sed -E 's/.*first ([0-9.]+) s after Play.*/\1/' <<<"$line")
  if [ "$expected" = once ]; then
    [ "$count" = 1 ] || fail "$name: the end was reported $count times, not once"
    awk -v a="$after" -v s="$seconds" 'BEGIN { exit !(a >= s - 0.05) }' ||
      fail "$name: the end was reported $after s after Play, before the $seconds s clip could be heard"
  else
    [ "$count" = 0 ] || fail "$name: the end was reported for a clip that did not end by itself"
  fi
}

pactl set-default-sink spk || fail "no sink spk"
started=$(date +%s)
wineboot -i >/dev/null 2>&1 && wineserver -w
echo "Wine prefix made in $(($(date +%s) - started)) s"
clip=$(printf '%s/recitation/%02d.wav' "$assets" $chapter)
seconds=$("$hearing" seconds $chapter)

# Once, whole.
play whole
grep -q "position after the end: nothing" "$work/whole.log" || fail "a position after the clip ended"
grep -q "highest position reported: [1-9]" "$work/whole.log" || fail "no position while it played"
end_reported whole once "$seconds"
hear whole once

# Slowly: 4/3 as long, the same voice.
play slow --slow
end_reported slow once "$(awk -v s="$seconds" 'BEGIN { print s * 4 / 3 }')"
"$hearing" slow $chapter "$work/slow.raw" || fail "the speaker did not hear the clip slowed"

# Stopped once the output says two seconds of the clip have been heard: its start, then nothing.
# (Stopped by the output's account rather than by the clock: on a busy machine Wine starts the
# sound a second or more late.)
stopped_at() {
  local line at
  line=$(grep "^Stop " "$work/$1.log") || fail "$1: not stopped"
  at=$(sed -E 's/.* at ([0-9.]+) s of the sound.*/\1/' <<<"$line")
  awk -v at="$at" -v want="$2" 'BEGIN { exit !(at >= want) }' ||
    fail "$1: the output never said it had played $2 s ($line)"
}
play stopped --stop-at 2
stopped_at stopped 2
end_reported stopped never
hear stopped stopped 2

# Repeated, and stopped 11.5 s into the sound, two seconds into its second time: heard again after
# its pause, then no more.
play repeated --repeat --stop-at 11.5
stopped_at repeated 11.5
end_reported repeated never
hear repeated repeated 11.5

# No sound server: the failure is reported, once, and the probe ends.
PULSE_SERVER=unix:$work/no-server-here timeout 60 wine "$probe" "$clip" >"$work/none.log" 2>&1
status=$?
cat "$work/none.log"
[ $status -eq 1 ] && grep -q "failure reported: yes" "$work/none.log" ||
  fail "no failure reported without a sound server (status $status)"
end_reported none never

# What Wine lost: silences put in, over the three hearings judged piece by piece; pieces not heard
# and the end cut off, of the clip played whole (the others end where they were stopped).
awk '{
  for (i = 2; i <= NF; ++i) {
    split($i, kv, "="); split(kv[2], of, "/")
    if (kv[1] == "gaps") gaps += of[1]
    if (kv[1] == "silence_ms") silence += of[1]
    if ($1 == "whole" && kv[1] == "unheard") { unheard = of[1]; audible = of[2] }
    if ($1 == "whole" && kv[1] == "end_missing_ms") cut = of[1]
  }
} END {
  printf "Dropouts of Wine'"'"'s sound path, load average %s: %d silences put in, %d ms in all, over %d hearings; ", load, gaps, silence, NR
  printf "of the clip played whole, %d of %d pieces of 50 ms not heard in place (%.1f%%) and the last %d ms cut off. ", unheard, audible, audible ? 100 * unheard / audible : 0, cut
  printf "Measured, not failed.\n"
}' load="$(cut -d' ' -f1 /proc/loadavg)" "$work/dropouts"
echo "PASS: Windows' sound output under Wine"
