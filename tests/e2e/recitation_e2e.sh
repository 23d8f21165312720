#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Drives the real reader on an X display as a user would and listens to what reaches the speaker.
#   recitation_e2e.sh plays-whole-clip      NADRASIL COMPARE  (chapter 17, recorded and compared)
#   recitation_e2e.sh no-sound-server       NADRASIL COMPARE  (no server: a note, nothing breaks)
#   recitation_e2e.sh closing-stops-clip    NADRASIL COMPARE  (Esc while chapter 2 plays ends it)
#   recitation_e2e.sh server-lost-mid-clip  NADRASIL COMPARE  (the server dies while chapter 2 plays)
#   recitation_e2e.sh repeats-with-pause    NADRASIL COMPARE  (chapter 17 repeated: twice, a pause)
#   recitation_e2e.sh slow-keeps-voice      NADRASIL COMPARE  (chapter 17 slowly: 4/3, same voice)
#   recitation_e2e.sh verse-click           NADRASIL COMPARE  (row 2 of chapter 3: that verse alone)
#   recitation_e2e.sh talqeen-one-row       NADRASIL COMPARE  (chapter 17: the verse, then silence)
#   recitation_e2e.sh band-follows-verse    NADRASIL COMPARE  (chapter 3 followed: the marked row)
#   recitation_e2e.sh passage-each-twice    NADRASIL COMPARE  (chapter 2, verses 2-3 practised)
#   recitation_e2e.sh pause-resume-verse    NADRASIL COMPARE  (row 2 of chapter 3, paused 2 s)
# Needs DISPLAY (skips without one) and a window manager that places windows where they ask to be
# (tests/e2e/with_desktop.sh gives both). Uses the display's sound server if it has the null sink
# "spk", otherwise starts its own; the server-lost case always starts its own, to kill it.
# NADRASIL_KEEP=DIR keeps the recording, screenshots and the reader's messages in DIR.
set -u
mode=$1 nadrasil=$2 compare=$3
skip=77
[ -n "${DISPLAY:-}" ] || { echo "no X display: skipped"; exit $skip; }

work=$(mktemp -d)
own_pulse=""
reader_pid=""
cleanup() {
  end_speaker_recording
  [ -n "$reader_pid" ] && kill "$reader_pid" 2>/dev/null
  [ -n "$own_pulse" ] && pulseaudio --kill 2>/dev/null
  wait 2>/dev/null
  if [ -n "${NADRASIL_KEEP:-}" ]; then cp -r "$work" "$NADRASIL_KEEP"; fi
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*"; exit 1; }
source "$(dirname "$0")/speaker_recording.sh"
source "$(dirname "$0")/reader_window.sh"

# Where the main window's client area sits on the screen, and the hotspots in it.
main_title="Nadrasil"
hotspot_17="92 328"  # centre of mnuViewOptions17 (16,312 153x33)
hotspot_2="476 112"  # centre of mnuViewOptions2 (400,96 153x33)
hotspot_3="476 156"  # centre of mnuViewOptions3 (400,136 153x41)
image1="16 16"       # Image1's top-left corner in a chapter window of the standard arrangement
row_height=32        # each verse row of the verse picture
exit_word="288 420"  # centre of Label23 (272,408 33x25)
control="28 412"     # centre of OLE1 (24,408 9x9) in a chapter window's client area
note_area="52 400 190 25"  # right of the recitation box, left of the back button

start_own_pulse() {
  export XDG_RUNTIME_DIR="$work/runtime"
  mkdir -m 700 "$XDG_RUNTIME_DIR"
  unset PULSE_SERVER
  # Kept off the session bus, where the desktop's own server may hold the name.
  DBUS_SESSION_BUS_ADDRESS=disabled: pulseaudio -D -n --exit-idle-time=-1 --system=false --disallow-exit \
    --load=module-native-protocol-unix --load="module-null-sink sink_name=spk" 2>"$work/pulse.log" ||
    fail "PulseAudio did not start: $(cat "$work/pulse.log")"
  own_pulse=1
  for _ in $(seq 100); do pactl info >/dev/null 2>&1 && break; sleep 0.1; done
  pactl info >/dev/null 2>&1 || fail "PulseAudio does not answer"
}

use_null_sink() {
  if [ "$mode" = server-lost-mid-clip ] || ! pactl list short sinks 2>/dev/null | grep -qw spk; then
    start_own_pulse
  fi
  pactl set-default-sink spk || fail "no sink spk"
}

# Chooses the Nth entry of the recitation control's right-button menu with the keyboard. The
# pointer leaves the menu first, so that no entry is picked out under it.
choose_verb() {
  local entry=$1 ox oy
  read -r ox oy < <(client_origin "$chapter_window")
  click_in "$chapter_window" $control 1 3
  sleep 0.5
  xdotool mousemove --sync $((ox + 300)) $((oy + 20))
  sleep 0.2
  for _ in $(seq "$entry"); do xdotool key Down; done
  xdotool key Return
}

# Client point X Y of the verse picture's row R, a third of the way along it.
verse_row_point() {
  local x y
  read -r x y <<<"$image1"
  echo $((x + 554 / 3)) $((y + ($1 - 1) * row_height + row_height / 2))
}

# Seconds from now until the reader's stream is gone, polled every 50 ms: "START END" in seconds
# since the epoch, START when the stream was first seen.
stream_lifetime() {
  local start="" now
  for _ in $(seq 1200); do
    now=$(date +%s.%N)
    if [ -n "$(reader_streams)" ]; then
      [ -n "$start" ] || start=$now
    elif [ -n "$start" ]; then
      echo "$start $now"
      return 0
    fi
    sleep 0.05
  done
  fail "the reader's stream did not come and go"
}

# How many pixels of each verse row of the picture on the screen differ from the stored picture,
# one count per row from the top: a mark shows as changed pixels on its row.
changed_rows() {
  local ox oy x y
  read -r ox oy < <(client_origin "$chapter_window")
  read -r x y <<<"$image1"
  import -window root -crop "554x162+$((ox + x))+$((oy + y))" -depth 8 "$work/shown.ppm" 2>/dev/null ||
    fail "no screenshot"
  /usr/bin/convert "$1" -depth 8 "$work/stored.ppm"
  python3 - "$work/shown.ppm" "$work/stored.ppm" "$row_height" <<'PY'
import re, sys
def read(path):
    data = open(path, 'rb').read()
    header = re.match(rb'P6\s+(\d+)\s+(\d+)\s+\d+\s', data)
    return int(header[1]), int(header[2]), data[header.end():]
width, height, shown = read(sys.argv[1])
_, _, stored = read(sys.argv[2])
row_height = int(sys.argv[3])
counts = []
for top in range(0, height - row_height + 1, row_height):
    count = 0
    for y in range(top, top + row_height):
        for x in range(width):
            i = (y * width + x) * 3
            # JPEG decoders may differ by a level or two.
            count += max(abs(shown[i + k] - stored[i + k]) for k in range(3)) > 6
    counts.append(count)
print(" ".join(map(str, counts)))
PY
}

# The mark on row R of the last screenshot that changed_rows took: "STRONG WEAK GAPS", how many of
# the row's changed pixels stand out from the row's usual ground by 3:1 at least (WCAG relative
# luminance and contrast), how many changed but less, and how many columns along its top and
# bottom edges and lines at its two ends have none of the strong ones (0 for a mark all round).
mark_on_row() {
  python3 - "$work/shown.ppm" "$work/stored.ppm" "$row_height" "$1" <<'PY'
import re, sys
def read(path):
    data = open(path, 'rb').read()
    header = re.match(rb'P6\s+(\d+)\s+(\d+)\s+\d+\s', data)
    return int(header[1]), int(header[2]), data[header.end():]
def luminance(p):
    def linear(c):
        c /= 255
        return c / 12.92 if c <= 0.03928 else ((c + 0.055) / 1.055) ** 2.4
    return 0.2126 * linear(p[0]) + 0.7152 * linear(p[1]) + 0.0722 * linear(p[2])
width, height, shown = read(sys.argv[1])
_, _, stored = read(sys.argv[2])
row_height, row = int(sys.argv[3]), int(sys.argv[4])
top, bottom = (row - 1) * row_height, row * row_height
def pixel(image, x, y):
    i = (y * width + x) * 3
    return image[i:i + 3]
# The row's ground: its light pixels, neither ink nor rule (grey as Qt's qGray weighs it).
gray = lambda p: (p[0] * 11 + p[1] * 16 + p[2] * 5) // 32
grounds = [luminance(pixel(stored, x, y)) for y in range(top, bottom) for x in range(width)
           if gray(pixel(stored, x, y)) > 180]
ground = sum(grounds) / len(grounds)
strong, weak = set(), 0
for y in range(top, bottom):
    for x in range(width):
        now, was = pixel(shown, x, y), pixel(stored, x, y)
        if max(abs(now[k] - was[k]) for k in range(3)) <= 6:  # as JPEG decoders may differ
            continue
        l = luminance(now)
        if (max(l, ground) + 0.05) / (min(l, ground) + 0.05) >= 3:
            strong.add((x, y))
        else:
            weak += 1
edge = 4
gaps = sum(not any((x, y) in strong for y in ys) for x in range(width)
           for ys in (range(top, top + edge), range(bottom - edge, bottom)))
gaps += sum(not any((x, y) in strong for x in xs) for y in range(top, bottom)
            for xs in (range(edge), range(width - edge, width)))
print(len(strong), weak, gaps)
PY
}

# Screen point "X Y" of a few pixels of the learner's-turn bar on row R of the verse picture: the
# last 16 pixels of the row, its right-hand end.
turn_bar_point() {
  local ox oy x y
  read -r ox oy < <(client_origin "$chapter_window")
  read -r x y <<<"$image1"
  echo $((ox + x + 554 - 10)) $((oy + y + ($1 - 1) * row_height + 14))
}

# Whether the 4x4 pixels at screen point X Y are all the learner's-turn green, RGB(0,105,55), as
# far as JPEG-free drawing may stray. Cheap enough to poll a few times a second.
turn_green_at() {
  import -window root -crop "4x4+$1+$2" -depth 8 rgb:- 2>/dev/null | od -An -v -tu1 -w3 |
    awk '{ n++; if ($1 > 30 || $2 < 75 || $2 > 135 || $3 < 25 || $3 > 85) off++ }
         END { exit !(n == 16 && off == 0) }'
}

# Opens the practice dialog with Ctrl+T; it takes the focus, on its first field.
open_practice_dialog() {
  local dialog=""
  xdotool key ctrl+t
  for _ in $(seq 50); do
    dialog=$(xdotool search --onlyvisible --pid "$reader_pid" --name "^تدريب\$" 2>/dev/null | head -1)
    [ -n "$dialog" ] && break
    sleep 0.1
  done
  [ -n "$dialog" ] || fail "Ctrl+T did not open the practice dialog"
  xdotool windowactivate --sync "$dialog" 2>/dev/null
  sleep 0.3
}

# Whether the picture on the screen is the stored one in every row.
picture_at_rest() {
  local counts count
  counts=$(changed_rows "$1")
  echo "changed pixels per row at rest: $counts"
  for count in $counts; do [ "$count" -le 20 ] || return 1; done
}

# The reader's playback streams on the sound server.
reader_streams() {
  pactl list sink-inputs 2>/dev/null | grep -F "application.process.id = \"$reader_pid\""
}

# Whether the reader has a library of that file name loaded.
has_loaded() { grep -q "/$1" "/proc/$reader_pid/maps"; }


start_reader() {
  "$nadrasil" 2>"$work/reader.log" &
  reader_pid=$!
  for _ in $(seq 100); do
    main_window=$(xdotool search --onlyvisible --pid "$reader_pid" --name "^$main_title\$" 2>/dev/null | head -1)
    [ -n "$main_window" ] && break
    sleep 0.1
  done
  [ -n "$main_window" ] || fail "the main window did not appear"
  sleep 0.5
}

# Opens a chapter from the main window; sets chapter_window.
open_chapter() {
  local before
  before=$(visible_windows)
  click_in "$main_window" "$@"
  chapter_window=""
  for _ in $(seq 100); do
    chapter_window=$(comm -13 <(echo "$before") <(visible_windows) | head -1)
    [ -n "$chapter_window" ] && break
    sleep 0.1
  done
  [ -n "$chapter_window" ] || fail "the chapter window did not open"
  xdotool windowactivate --sync "$chapter_window" 2>/dev/null
  sleep 0.5
}

# Esc closes the chapter window; the main window must answer again afterwards.
close_chapter_with_esc() {
  xdotool key Escape
  for _ in $(seq 50); do
    visible_windows | grep -qx "$chapter_window" || return 0
    sleep 0.1
  done
  fail "Esc did not close the chapter window"
}

# The exit word ends the reader; it must end normally, not by a signal.
end_reader() {
  click_in "$main_window" $exit_word
  local status
  for _ in $(seq 50); do kill -0 "$reader_pid" 2>/dev/null || break; sleep 0.1; done
  kill -0 "$reader_pid" 2>/dev/null && fail "the reader did not end"
  wait "$reader_pid"; status=$?
  reader_pid=""
  [ "$status" -eq 0 ] || fail "the reader ended with status $status"
}

wait_for_note() {
  local ink
  for _ in $(seq 50); do
    ink=$(ink_in "$note_area")
    [ "$ink" -gt 20 ] && return 0
    sleep 0.1
  done
  fail "no note that the recitation cannot be played (ink pixels: $ink)"
}

case "$mode" in
  plays-whole-clip)
    use_null_sink
    seconds=$("$compare" --seconds 17) || fail "cannot decode the clip of chapter 17"
    start_reader
    open_chapter $hotspot_17
    record_speaker "$work/speaker.raw"
    click_in "$chapter_window" $control 2
    # Keys while it plays move the focus and leave the sound alone.
    sleep 1
    xdotool key Tab shift+Tab
    sleep "$(awk -v s="$seconds" 'BEGIN { print s + 1.5 }')"
    stop_recording
    [ "$(ink_in "$note_area")" -le 20 ] || fail "a note appeared although the clip played"
    close_chapter_with_esc
    end_reader
    "$compare" 17 "$work/speaker.raw" || fail "the speaker did not get the clip"
    ;;
  no-sound-server)
    export PULSE_SERVER="unix:$work/no-server-here"
    start_reader
    open_chapter $hotspot_17
    [ "$(ink_in "$note_area")" -le 20 ] || fail "a note before anything was played"
    click_in "$chapter_window" $control 2
    wait_for_note
    close_chapter_with_esc
    open_chapter $hotspot_17
    [ "$(ink_in "$note_area")" -le 20 ] || fail "the note outlived its window"
    close_chapter_with_esc
    end_reader
    ;;
  closing-stops-clip)
    # The null sink renders ahead in bursts, so its monitor cannot tell when a sound stopped; the
    # reader's stream on the server can.
    use_null_sink
    start_reader
    open_chapter $hotspot_2
    [ -z "$(reader_streams)" ] || fail "a stream before anything was played"
    click_in "$chapter_window" $control 2
    for _ in $(seq 50); do [ -n "$(reader_streams)" ] && break; sleep 0.1; done
    [ -n "$(reader_streams)" ] || fail "the recitation did not start"
    sleep 1
    [ -n "$(reader_streams)" ] || fail "the 41.6 s recitation ended after a second"
    close_chapter_with_esc
    for _ in $(seq 20); do [ -z "$(reader_streams)" ] && break; sleep 0.1; done
    [ -z "$(reader_streams)" ] || fail "the recitation went on after its window closed"
    end_reader
    ;;
  server-lost-mid-clip)
    use_null_sink
    start_reader
    open_chapter $hotspot_2
    click_in "$chapter_window" $control 2
    sleep 2
    [ "$(ink_in "$note_area")" -le 20 ] || fail "a note while the clip plays"
    pulseaudio --kill
    own_pulse=""
    wait_for_note
    close_chapter_with_esc
    end_reader
    ;;
  repeats-with-pause)
    # Two hearings and their pause, then a little into the third; stopped from the menu.
    use_null_sink
    seconds=$("$compare" --seconds 17) || fail "cannot decode the clip of chapter 17"
    start_reader
    open_chapter $hotspot_17
    record_speaker "$work/speaker.raw"
    choose_verb 3
    sleep "$(awk -v s="$seconds" 'BEGIN { print 2 * s + 0.5 + 1.5 }')"
    choose_verb 2
    sleep 0.5
    stop_recording
    close_chapter_with_esc
    end_reader
    "$compare" --repeated 17 "$work/speaker.raw" || fail "the speaker did not hear the clip twice"
    ;;
  slow-keeps-voice)
    use_null_sink
    seconds=$("$compare" --seconds 17) || fail "cannot decode the clip of chapter 17"
    start_reader
    open_chapter $hotspot_17
    record_speaker "$work/speaker.raw"
    choose_verb 4
    sleep "$(awk -v s="$seconds" 'BEGIN { print s * 4 / 3 + 1.5 }')"
    stop_recording
    close_chapter_with_esc
    end_reader
    "$compare" --slow 17 "$work/speaker.raw" || fail "the speaker did not hear the slow clip"
    ;;
  loads-sound-on-first-use)
    # What only sound needs is loaded when a recitation first needs it: the decoder and the sound
    # server's client on the first play, the time stretcher on the first slow play.
    use_null_sink
    start_reader
    open_chapter $hotspot_17
    for library in libavcodec.so libpulse.so libSoundTouchDll.so; do
      has_loaded $library && fail "$library loaded before any recitation"
    done
    click_in "$chapter_window" $control 2
    for _ in $(seq 50); do [ -n "$(reader_streams)" ] && break; sleep 0.1; done
    [ -n "$(reader_streams)" ] || fail "the recitation did not start"
    has_loaded libavcodec.so || fail "playing did not load the decoder"
    has_loaded libpulse.so || fail "playing did not load the sound server's client"
    has_loaded libSoundTouchDll.so && fail "the time stretcher loaded for a recitation at full speed"
    choose_verb 4
    sleep 1
    has_loaded libSoundTouchDll.so || fail "slow play did not load the time stretcher"
    [ -n "$(reader_streams)" ] || fail "the slow recitation is not playing"
    close_chapter_with_esc
    end_reader
    ;;
  verse-click)
    # A click on row 2 of a chapter of two rows: that verse's samples and nothing around them.
    use_null_sink
    read -r first last < <("$compare" --span 3 2) || fail "no verse table for chapter 3"
    start_reader
    open_chapter $hotspot_3
    record_speaker "$work/speaker.raw"
    click_in "$chapter_window" $(verse_row_point 2)
    sleep "$(awk -v f="$first" -v l="$last" 'BEGIN { print (l - f + 1) / 8000 + 1.5 }')"
    stop_recording
    close_chapter_with_esc
    end_reader
    "$compare" --verse 3 2 "$work/speaker.raw" || fail "the speaker did not hear row 2's verse alone"
    ;;
  talqeen-one-row)
    # Talqeen of a chapter of one row, from the control's menu (its sixth entry): the verse alone,
    # then the learner's turn, a silence with no stream while the row shows the turn's bar, as
    # long as the verse; then the picture at rest.
    use_null_sink
    read -r first last < <("$compare" --span 17 1) || fail "no verse table for chapter 17"
    start_reader
    open_chapter $hotspot_17
    stored="$(dirname "$0")/../../assets/verse/17.jpg"
    read -r bar_x bar_y < <(turn_bar_point 1)
    record_speaker "$work/speaker.raw"
    choose_verb 6
    read -r start end < <(stream_lifetime)
    for _ in $(seq 10); do turn_green_at "$bar_x" "$bar_y" && break; sleep 0.03; done
    turn_green_at "$bar_x" "$bar_y" || fail "no learner's turn on row 1 when the verse's stream ended"
    give_up=$(awk -v e="$end" -v f="$first" -v l="$last" 'BEGIN { printf "%.3f\n", e + (l - f + 1) / 8000 + 3 }')
    # The turn ended by the time the first screenshot without its bar was taken, if the bar stays
    # gone: on a busy machine a screenshot can catch the row while it is being painted.
    while :; do
      turn_ended=$(date +%s.%N)
      if ! turn_green_at "$bar_x" "$bar_y"; then
        sleep 0.2
        turn_green_at "$bar_x" "$bar_y" || break
      fi
      awk -v g="$give_up" -v n="$turn_ended" 'BEGIN { exit !(n > g) }' &&
        fail "the learner's turn did not end"
    done
    picture_at_rest "$stored" || fail "the picture after the learner's turn is not the stored one"
    stop_recording
    close_chapter_with_esc
    end_reader
    turn=$(awk -v e="$end" -v t="$turn_ended" 'BEGIN { print t - e }')
    "$compare" --talqeen 17 "$work/speaker.raw" "$turn" ||
      fail "talqeen was not the verse, then a silent turn as long"
    ;;
  passage-each-twice)
    # Chapter 2's verses 2 and 3 from the practice dialog: each heard twice, each hearing followed
    # by the learner's turn as long as the verse, no gap, at full speed.
    use_null_sink
    read -r first2 last2 < <("$compare" --span 2 2) || fail "no verse table for chapter 2"
    read -r first3 last3 < <("$compare" --span 2 3)
    start_reader
    open_chapter $hotspot_2
    open_practice_dialog
    # The last verse first, from the list of the first (a last verse before the first moves the
    # first, not the other way round): verse 3, then verse 2 as the first.
    xdotool key Tab Home Down Down shift+Tab Home Down
    # Tab selects a number box's whole number, which typing replaces.
    xdotool key Tab Tab && xdotool type 2
    xdotool key Tab && xdotool type 0
    xdotool key Tab Home Down
    xdotool key Tab && xdotool type 0
    xdotool key Tab Home Down Down
    record_speaker "$work/speaker.raw"
    xdotool key Return
    # Each verse and its turn twice, and a little for each hearing's stream to start.
    sleep "$(awk -v a="$first2" -v b="$last2" -v c="$first3" -v d="$last3" \
      'BEGIN { print 4 * (b - a + 1 + d - c + 1) / 8000 + 2.5 }')"
    stop_recording
    close_chapter_with_esc
    end_reader
    "$compare" --passage 2 2 3 2 "$work/speaker.raw" ||
      fail "the speaker did not hear verses 2 and 3 twice each, each followed by the learner's turn"
    ;;
  pause-resume-verse)
    # Row 2 of chapter 3 clicked, paused with Space on the recitation control after a second and
    # a half, resumed two seconds later: the verse whole, once, a pause inside it.
    use_null_sink
    read -r first last < <("$compare" --span 3 2) || fail "no verse table for chapter 3"
    start_reader
    open_chapter $hotspot_3
    record_speaker "$work/speaker.raw"
    click_in "$chapter_window" $(verse_row_point 2)
    clicked=$(date +%s.%N)
    # The picture takes no focus: it stays on the back button, two Tabs before the control.
    xdotool key Tab Tab
    sleep "$(awk -v c="$clicked" -v n="$(date +%s.%N)" 'BEGIN { print 1.5 - (n - c) }')"
    xdotool key space
    sleep 2
    xdotool key space
    sleep "$(awk -v f="$first" -v l="$last" 'BEGIN { print (l - f + 1) / 8000 - 1.5 + 1.5 }')"
    stop_recording
    close_chapter_with_esc
    end_reader
    "$compare" --paused 3 2 "$work/speaker.raw" ||
      fail "the speaker did not hear row 2's verse once, paused and resumed where it stopped"
    ;;
  band-follows-verse)
    # Chapter 3 followed along: in the middle of each verse's span by the table, a mark that stands
    # out from its row by 3:1 lies all round that verse's row, and no other row changes; before
    # and after, the picture is the stored one.
    use_null_sink
    read -r first1 last1 < <("$compare" --span 3 1) || fail "no verse table for chapter 3"
    read -r first2 last2 < <("$compare" --span 3 2)
    start_reader
    open_chapter $hotspot_3
    stored="$(dirname "$0")/../../assets/verse/03.jpg"
    picture_at_rest "$stored" || fail "the picture at rest is not the stored one"
    choose_verb 5
    for _ in $(seq 50); do [ -n "$(reader_streams)" ] && break; sleep 0.02; done
    started=$(date +%s.%N)
    for row in 1 2; do
      eval "middle=\$(( (first$row + last$row) / 2 ))"
      until awk -v s="$started" -v n="$(date +%s.%N)" -v m="$middle" 'BEGIN { exit !(n - s >= m / 8000) }'; do
        sleep 0.02
      done
      counts=$(changed_rows "$stored")
      cp "$work/shown.ppm" "$work/mark_on_row$row.ppm"  # kept with NADRASIL_KEEP
      read -r strong weak gaps < <(mark_on_row "$row")
      echo "row $row recited: changed pixels per row: $counts;" \
        "on row $row, $strong pixels at 3:1 or more, $weak less, $gaps gaps"
      # At least a line along the row's top and one along its bottom, and all round it.
      [ "$strong" -ge $((2 * 554)) ] || fail "no mark at 3:1 on row $row"
      [ "$weak" -le 20 ] || fail "$weak pixels of row $row changed by less than 3:1"
      [ "$gaps" -eq 0 ] || fail "the mark on row $row is not all round it"
      read -r -a changed <<<"$counts"
      for r in 1 2 3 4 5; do
        [ "$r" = "$row" ] && continue
        [ "${changed[r - 1]}" -le 20 ] || fail "row $r changed while row $row was recited"
      done
    done
    for _ in $(seq 600); do [ -z "$(reader_streams)" ] && break; sleep 0.1; done
    sleep 0.3
    picture_at_rest "$stored" || fail "the mark outlived the recitation"
    close_chapter_with_esc
    end_reader
    ;;
  *) echo "unknown case $mode"; exit 2 ;;
esac
echo "PASS: $mode"
