// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

// Finding a stretch of known sound in a recording of it: where it correlates best.
namespace nadrasil::wine {

using Span = std::span<const std::int16_t>;

double Energy(Span samples);
double Dot(const std::int16_t* a, const std::int16_t* b, std::size_t n);

struct Match {
  std::size_t lag = 0;
  double correlation = -1;
};

// A recording, with the running sums of its energy that make each lag's correlation cheap.
class Recording {
 public:
  explicit Recording(Span samples);
  std::size_t size() const { return samples_.size(); }
  Span samples() const { return samples_; }
  double EnergyOf(std::size_t from, std::size_t to) const;
  // The first lag from `from` on at which `sound` correlates at least `enough`, taken at its best
  // within `settle` samples after it; a correlation of -1 when there is none.
  Match First(Span sound, std::size_t from, double enough, std::size_t settle) const;
  // The lag from `from` to `to` at which `sound` correlates best.
  Match Best(Span sound, std::size_t from, std::size_t to) const;

 private:
  Span samples_;
  std::vector<double> energyBefore_;
};

// A sound and the same sound a quarter, a half and three quarters of a sample later: a sound
// server that resamples places a recording's samples between the sound's, by a fraction that
// changes whenever the sound is held up, and a short stretch of it correlates well only at its
// own fraction.
class Fractional {
 public:
  explicit Fractional(Span sound);
  // Where in the recording, from `from` to `to`, the sound from `start` on best lies.
  Match Best(const Recording& recording, std::size_t start, std::size_t length, std::size_t from,
             std::size_t to) const;
  // How much of the recording's sound from `lag` on, `length` samples, is the sound from `start`
  // on: the energy of its projection on it, at the fraction where most is.
  double Projected(const Recording& recording, std::size_t lag, std::size_t start,
                   std::size_t length) const;

 private:
  std::vector<std::vector<std::int16_t>> versions_;
};

}  // namespace nadrasil::wine
