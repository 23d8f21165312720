// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/wma/mdct.h"

#include <cmath>
#include <numbers>
#include <stdexcept>

extern "C" {
#include <libavutil/tx.h>
}

namespace nadrasil::tools::wma {
namespace {

// libavutil's forward MDCT of length 512 computes exactly the sum above (FFT-based, O(N log N)):
// X[k] = sum over 1024 n of in[n] cos(pi / 512 (n + 0.5 + 256) (k + 0.5)). The window is ours.
class Transform {
 public:
  Transform() {
    const double scale = 1.0;
    if (av_tx_init(&context_, &run_, AV_TX_DOUBLE_MDCT, 0, BlockSamples, &scale, AV_TX_UNALIGNED) <
        0)
      throw std::runtime_error("libavutil cannot make a 512-point MDCT");
    constexpr double pi = std::numbers::pi;
    for (int n = 0; n < WindowSamples; ++n) window_[n] = std::sin(pi * (n + 0.5) / WindowSamples);
  }
  ~Transform() { av_tx_uninit(&context_); }
  Transform(const Transform&) = delete;
  Transform& operator=(const Transform&) = delete;

  Spectrum operator()(std::span<const double, WindowSamples> samples) const {
    std::array<double, WindowSamples> windowed;
    for (int n = 0; n < WindowSamples; ++n) windowed[n] = samples[n] * window_[n];
    Spectrum spectrum;
    run_(context_, spectrum.data(), windowed.data(), sizeof(double));
    return spectrum;
  }

 private:
  AVTXContext* context_ = nullptr;
  av_tx_fn run_ = nullptr;
  std::array<double, WindowSamples> window_;
};

}  // namespace

Spectrum ForwardMdct(std::span<const double, WindowSamples> samples) {
  // A context keeps scratch space of its own: one per thread.
  thread_local const Transform transform;
  return transform(samples);
}

}  // namespace nadrasil::tools::wma
