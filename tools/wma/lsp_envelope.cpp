// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/wma/lsp_envelope.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <vector>

namespace nadrasil::tools::wma {
namespace {

// w = 2 cos(pi k / 512) for every bin, the point where the LSP polynomials are evaluated.
const Spectrum& BinPoints() {
  static const Spectrum points = [] {
    Spectrum w{};
    for (int k = 0; k < BlockSamples; ++k) w[k] = 2 * std::cos(std::numbers::pi * k / BlockSamples);
    return w;
  }();
  return points;
}

double Lsp(int row, int index) { return LspCodebook[row][index]; }

// Even rows build Q (the 2 + w term), odd rows P (the 2 - w term); both start at 0.5.
struct Products {
  double q = 0.5, p = 0.5;
};

// The log of the envelope before normalisation: -1/4 log(P^2 (2 - w) + Q^2 (2 + w)).
double LogEnvelope(double w, const Products& products) {
  const double v = products.p * products.p * (2 - w) + products.q * products.q * (2 + w);
  return -0.25 * std::log(std::max(v, 1e-30));
}

// Products over every row, for each scored bin.
std::vector<Products> ProductsAt(const LspIndices& indices, std::span<const int> bins) {
  std::vector<Products> products(bins.size());
  for (std::size_t b = 0; b < bins.size(); ++b) {
    const double w = BinPoints()[bins[b]];
    for (int row = 0; row < LspCount; ++row) {
      double& factor = row % 2 == 0 ? products[b].q : products[b].p;
      factor *= w - Lsp(row, indices[row]);
    }
  }
  return products;
}

// Variance of (envelope - target): the squared error once the best constant offset is taken
// out, which the gain then supplies.
double MisfitOf(std::span<const double> logEnvelope, std::span<const double> logTarget) {
  double sum = 0, sumSquares = 0;
  for (std::size_t b = 0; b < logEnvelope.size(); ++b) {
    const double d = logEnvelope[b] - logTarget[b];
    sum += d;
    sumSquares += d * d;
  }
  return sumSquares - sum * sum / double(logEnvelope.size());
}

}  // namespace

Spectrum EnvelopeOf(const LspIndices& indices) {
  Spectrum envelope{};
  double maximum = 0;
  for (int k = 0; k < BlockSamples; ++k) {
    Products products;
    for (int row = 0; row < LspCount; ++row)
      (row % 2 == 0 ? products.q : products.p) *= BinPoints()[k] - Lsp(row, indices[row]);
    envelope[k] = std::exp(LogEnvelope(BinPoints()[k], products));
    maximum = std::max(maximum, envelope[k]);
  }
  for (double& value : envelope) value /= maximum;
  return envelope;
}

LspIndices FitEnvelope(std::span<const double> logTarget) {
  // Every other bin is plenty to judge a ten-pole envelope and halves the work.
  std::vector<int> bins;
  std::vector<double> targets;
  for (std::size_t k = 0; k < logTarget.size(); k += 2) {
    bins.push_back(int(k));
    targets.push_back(logTarget[k]);
  }
  // Start from the middle of every row: a gently shaped envelope.
  LspIndices indices{};
  for (int row = 0; row < LspCount; ++row) indices[row] = (1 << LspIndexBits[row]) / 2;

  std::vector<Products> products = ProductsAt(indices, bins);
  std::vector<double> trial(bins.size());
  double best = std::numeric_limits<double>::infinity();
  for (int pass = 0; pass < 8; ++pass) {
    bool improved = false;
    for (int row = 0; row < LspCount; ++row) {
      const bool even = row % 2 == 0;
      int bestIndex = indices[row];
      for (int index = 0; index < (1 << LspIndexBits[row]); ++index) {
        for (std::size_t b = 0; b < bins.size(); ++b) {
          const double w = BinPoints()[bins[b]];
          Products changed = products[b];
          double& factor = even ? changed.q : changed.p;
          const double old = w - Lsp(row, indices[row]);
          // Divide out the current factor; rebuild exactly when it is too close to zero.
          if (std::abs(old) > 1e-9) {
            factor = factor / old * (w - Lsp(row, index));
          } else {
            LspIndices others = indices;
            others[row] = index;
            changed = ProductsAt(others, std::span<const int>(&bins[b], 1))[0];
          }
          trial[b] = LogEnvelope(w, changed);
        }
        const double misfit = MisfitOf(trial, targets);
        if (misfit < best - 1e-12) {
          best = misfit;
          bestIndex = index;
        }
      }
      if (bestIndex != indices[row]) {
        indices[row] = bestIndex;
        improved = true;
      }
      products = ProductsAt(indices, bins);
    }
    if (!improved) break;
  }
  return indices;
}

}  // namespace nadrasil::tools::wma
