# SPDX-License-Identifier: GPL-3.0-or-later
# Recording what reaches the speaker (the monitor of the null sink "spk"), for the end-to-end
# scripts that source this. The monitor of an idle sink delivers nothing and wakes up late, so a
# silence keeps the sink running, and the recording counts only once the monitor delivers.
# The sourcing script defines fail.
parec_pid=""
silence_pid=""

# Starts recording the speaker into FILE.
record_speaker() {
  pacat --playback --device=spk --format=s16le --rate=8000 --channels=1 --latency-msec=10 \
    /dev/zero &
  silence_pid=$!
  parec --device=spk.monitor --format=s16le --rate=8000 --channels=1 --latency-msec=10 \
    --raw "$1" &
  parec_pid=$!
  for _ in $(seq 100); do
    [ "$(stat -c %s "$1" 2>/dev/null || echo 0)" -gt 3200 ] && return 0
    sleep 0.1
  done
  fail "the speaker's monitor delivers nothing"
}

# SIGINT lets parec write out what it holds (SIGTERM loses it).
stop_recording() {
  kill -INT "$parec_pid"; wait "$parec_pid"; parec_pid=""
  kill "$silence_pid"; wait "$silence_pid" 2>/dev/null; silence_pid=""
}

# For a script's cleanup: ends a recording still under way.
end_speaker_recording() {
  [ -n "$parec_pid" ] && kill -INT "$parec_pid" 2>/dev/null
  [ -n "$silence_pid" ] && kill "$silence_pid" 2>/dev/null
  return 0
}
