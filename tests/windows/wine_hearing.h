// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

// What reached the speaker of Wine's sound output, judged so that a busy machine cannot fail it
// while a fault of the output still does. Wine passes sound on late when the machine is busy: the
// speaker then plays a short silence and the rest of the sound comes that much later, and now and
// then the end of a clip is cut off. Those dropouts are measured, not judged. What the output
// promises is judged: the sound heard is the expected sound, in order, and nothing else (no piece
// twice, nothing after Stop or after the end).
namespace nadrasil::wine {

inline constexpr std::size_t Rate = 8000;
// The expected sound is looked for 50 ms at a time: a dropout spoils a piece or two, not more.
inline constexpr std::size_t Piece = Rate / 20;

// A repeated clip comes again after half a second of silence; after a Stop, no more than this is
// heard.
inline constexpr std::size_t RepeatPause = Rate / 2;
inline constexpr double StopSlackSeconds = 0.6;

struct Hearing {
  // Where each 50 ms piece of the expected sound that carries sound starts, and where it was found
  // in the recording, in its place, if it was.
  struct Piece {
    std::size_t start = 0;
    std::optional<std::size_t> lag;
  };
  std::vector<Piece> pieces;
  std::size_t heard = 0;
  // Dropouts: silences put into the sound (the rest came later), and sound left out (the rest
  // came earlier), from one piece heard to the next.
  std::size_t gaps = 0;
  double gapSeconds = 0;
  double lostSeconds = 0;
  // Promises broken, in words; none when the sound heard was the expected one.
  std::vector<std::string> faults;

  std::size_t Audible() const { return pieces.size(); }
  // The expected sound's pieces from `from` on (its samples), and how many of them were heard.
  std::size_t AudibleFrom(std::size_t from) const;
  std::size_t HeardFrom(std::size_t from) const;
  // How much of the expected sound's end was not heard: from after the last piece heard.
  double MissingAtEndSeconds() const;
  // How much later the sound from `at` on was heard than the sound before it, in seconds:
  // negative when sound was left out there; nothing without a piece heard on each side.
  std::optional<double> ShiftAt(std::size_t at) const;
};

// Finds the expected sound (8000 Hz mono) in a recording of the speaker at the same rate. Faults:
// none of it found; fewer than a quarter of its pieces found; a quarter-second heard before a
// piece that comes before it (out of order); sound out of place: more sound than the expected
// between two pieces heard, before the first or after the last (pieces swapped or played twice,
// another sound, a clip that went on).
Hearing Hear(std::span<const std::int16_t> expected, std::span<const std::int16_t> recording);

// The clip played and stopped `after` seconds in: its start, and nothing after the Stop.
Hearing HearStopped(std::span<const std::int16_t> clip, std::span<const std::int16_t> recording,
                    double after);
// The clip repeated and stopped `after` seconds in: the clip, the pause, the clip again, and
// nothing after the Stop. Faults besides Hear's: not heard again, no pause between.
Hearing HearRepeated(std::span<const std::int16_t> clip, std::span<const std::int16_t> recording,
                     double after);

// A slowed hearing of a clip, as heard: how much longer it lasts, fitted on the loudness from
// first sound to last, and whether the voice is the clip's (its spectrum and its fundamental).
struct SlowHearing {
  double stretch = 0;
  double pitchRatio = 0;         // median, heard against the clip, over the voiced windows
  std::size_t voiced = 0;        // windows compared
  double worstBandDecibels = 0;  // long-term spectrum below 3 kHz, largest band difference
  double centroidRatio = 0;
  std::vector<std::string> faults;
};

// Faults: not `stretch` times as long (within 3 per cent), the fundamental or the spectrum moved.
SlowHearing HearSlowed(std::span<const std::int16_t> clip, std::span<const std::int16_t> recording,
                       double stretch);

}  // namespace nadrasil::wine
