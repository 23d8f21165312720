// SPDX-License-Identifier: GPL-3.0-or-later
// The FFT is KISS FFT's real transform: a small, plain C library (BSD), packaged by Debian and
// built for Windows from its source in seconds with CMake; FFTW would be faster for long
// transforms, but at 256 points the difference is nothing and its build for Windows is a project.
#include "learning/sound_features.h"

#include <kiss_fftr.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <stdexcept>

namespace nadrasil {
namespace {

constexpr double LowestHz = 60, HighestHz = 3800;
constexpr double Nyquist = FeatureSampleRate / 2.0;
// Below the knee the warp is linear; above it the warp bends to meet the band's top edge.
constexpr double KneeShare = 0.85;
// A floor for the filters' energies (16-bit units squared), so that digital silence has a
// finite logarithm that lies far below any sound.
constexpr float EnergyFloor = 1e-2f;

double Mel(double hz) { return 2595 * std::log10(1 + hz / 700); }
double Hz(double mel) { return 700 * (std::pow(10, mel / 2595) - 1); }

double Warped(double hz, double warp) {
  const double knee = KneeShare * HighestHz * std::min(1.0, 1 / warp);
  if (hz <= knee) return hz * warp;
  return knee * warp + (HighestHz - knee * warp) * (hz - knee) / (HighestHz - knee);
}

}  // namespace

struct SpectrumFramer::Fft {
  kiss_fftr_cfg config = kiss_fftr_alloc(FftLength, 0, nullptr, nullptr);
  std::array<float, FftLength> input{};
  std::array<kiss_fft_cpx, SpectrumBins> output{};
  ~Fft() { kiss_fftr_free(config); }
};

SpectrumFramer::SpectrumFramer() : fft_(std::make_unique<Fft>()), window_(FrameLength) {
  if (!fft_->config) throw std::bad_alloc();
  for (int n = 0; n < FrameLength; ++n)
    window_[std::size_t(n)] =
        float(0.54 - 0.46 * std::cos(2 * std::numbers::pi * n / (FrameLength - 1)));
}

SpectrumFramer::~SpectrumFramer() = default;

void SpectrumFramer::Push(std::span<const std::int16_t> samples, std::vector<PowerSpectrum>& out) {
  pending_.insert(pending_.end(), samples.begin(), samples.end());
  std::size_t start = 0;
  for (; start + FrameLength <= pending_.size(); start += FrameHop) {
    for (std::size_t n = 0; n < FrameLength; ++n) fft_->input[n] = pending_[start + n] * window_[n];
    kiss_fftr(fft_->config, fft_->input.data(), fft_->output.data());
    PowerSpectrum& power = out.emplace_back();
    for (std::size_t k = 0; k < SpectrumBins; ++k)
      power[k] = fft_->output[k].r * fft_->output[k].r + fft_->output[k].i * fft_->output[k].i;
  }
  pending_.erase(pending_.begin(), pending_.begin() + std::ptrdiff_t(start));
}

std::vector<PowerSpectrum> PowerSpectraOf(std::span<const std::int16_t> samples) {
  std::vector<PowerSpectrum> spectra;
  SpectrumFramer framer;
  framer.Push(samples, spectra);
  return spectra;
}

double SpeechBandPower(const PowerSpectrum& spectrum) {
  constexpr int First = int(LowestHz / Nyquist * (SpectrumBins - 1));
  constexpr int Last = int(HighestHz / Nyquist * (SpectrumBins - 1));
  double energy = 0;
  for (int k = First; k <= Last; ++k) energy += spectrum[std::size_t(k)];
  return energy;
}

float SpeechBandDb(const PowerSpectrum& spectrum) {
  // By Parseval, a full-scale sine's energy over the one-sided spectrum is
  // 32767^2 / 4 * sum(w^2) * FftLength.
  static const double fullScale = [] {
    double squares = 0;
    for (int n = 0; n < FrameLength; ++n) {
      const double w = 0.54 - 0.46 * std::cos(2 * std::numbers::pi * n / (FrameLength - 1));
      squares += w * w;
    }
    return 32767.0 * 32767.0 / 4 * squares * FftLength;
  }();
  return float(10 * std::log10(std::max(SpeechBandPower(spectrum), 1e-3) / fullScale));
}

MelCepstra::MelCepstra(double warp) : warp_(std::clamp(warp, LeastWarp, MostWarp)) {
  // Triangles evenly spaced in mel between the band's edges, their corners moved by the warp.
  std::array<double, MelBands + 2> edges{};
  for (int i = 0; i < MelBands + 2; ++i)
    edges[std::size_t(i)] =
        Warped(Hz(Mel(LowestHz) + (Mel(HighestHz) - Mel(LowestHz)) * i / (MelBands + 1)), warp_);
  for (int band = 0; band < MelBands; ++band) {
    const double low = edges[std::size_t(band)], centre = edges[std::size_t(band) + 1],
                 high = edges[std::size_t(band) + 2];
    for (int k = 0; k < SpectrumBins; ++k) {
      const double hz = k * Nyquist / (SpectrumBins - 1);
      double weight = 0;
      if (hz > low && hz <= centre)
        weight = (hz - low) / (centre - low);
      else if (hz > centre && hz < high)
        weight = (high - hz) / (high - centre);
      filters_[std::size_t(band)][std::size_t(k)] = float(weight);
    }
  }
}

BandEnergies MelCepstra::Bands(const PowerSpectrum& spectrum) const {
  BandEnergies bands{};
  for (std::size_t band = 0; band < MelBands; ++band)
    for (std::size_t k = 0; k < SpectrumBins; ++k) bands[band] += filters_[band][k] * spectrum[k];
  return bands;
}

Cepstrum MelCepstra::CepstrumOf(const BandEnergies& bands) {
  std::array<float, MelBands> logs{};
  for (std::size_t band = 0; band < MelBands; ++band)
    logs[band] = std::log(std::max(bands[band], EnergyFloor));
  // DCT-II, orthonormal scale.
  static const auto basis = [] {
    std::array<std::array<float, MelBands>, Cepstra> table{};
    for (int c = 0; c < Cepstra; ++c)
      for (int band = 0; band < MelBands; ++band)
        table[std::size_t(c)][std::size_t(band)] =
            float(std::sqrt(2.0 / MelBands) *
                  std::cos(std::numbers::pi * (c + 1) * (band + 0.5) / MelBands));
    return table;
  }();
  Cepstrum cepstrum{};
  for (std::size_t c = 0; c < Cepstra; ++c)
    for (std::size_t band = 0; band < MelBands; ++band) cepstrum[c] += basis[c][band] * logs[band];
  return cepstrum;
}

void NormaliseCepstra(std::vector<Cepstrum>& cepstra) {
  if (cepstra.empty()) return;
  RunningNormaliser normaliser;
  normaliser.Seed(cepstra);
  for (Cepstrum& cepstrum : cepstra) cepstrum = normaliser.Normalised(cepstrum);
}

RunningNormaliser::RunningNormaliser(double seconds) : rate_(1 / (seconds * FramesPerSecond)) {}

void RunningNormaliser::Seed(std::span<const Cepstrum> cepstra) {
  if (cepstra.empty()) return;
  mean_.fill(0), variance_.fill(0);
  for (const Cepstrum& cepstrum : cepstra)
    for (std::size_t c = 0; c < Cepstra; ++c) mean_[c] += cepstrum[c];
  for (double& mean : mean_) mean /= double(cepstra.size());
  for (const Cepstrum& cepstrum : cepstra)
    for (std::size_t c = 0; c < Cepstra; ++c)
      variance_[c] += (cepstrum[c] - mean_[c]) * (cepstrum[c] - mean_[c]);
  for (double& variance : variance_) variance /= double(cepstra.size());
  seeded_ = true;
}

void RunningNormaliser::Learn(const Cepstrum& cepstrum) {
  if (!seeded_) return Seed({&cepstrum, 1});
  for (std::size_t c = 0; c < Cepstra; ++c) {
    const double difference = cepstrum[c] - mean_[c];
    mean_[c] += rate_ * difference;
    variance_[c] = (1 - rate_) * (variance_[c] + rate_ * difference * difference);
  }
}

Cepstrum RunningNormaliser::Normalised(const Cepstrum& cepstrum) const {
  // A variance floor keeps a steady tone from blowing its coefficients up.
  constexpr double LeastVariance = 1e-4;
  Cepstrum out{};
  for (std::size_t c = 0; c < Cepstra; ++c)
    out[c] = float((cepstrum[c] - mean_[c]) / std::sqrt(std::max(variance_[c], LeastVariance)));
  return out;
}

}  // namespace nadrasil
