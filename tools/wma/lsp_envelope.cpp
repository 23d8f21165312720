// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/wma/lsp_envelope.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <numbers>
#include <vector>

#include "tools/wma/simd.h"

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

// Every other bin is plenty to judge a ten-pole envelope and halves the work. The bins are
// scored eight at a time, in an interleaved order, eight sweeps of every eighth bin, so that the
// part of a trial scored so far already spans the whole band (see Misfit). The last group is
// filled with neutral lanes: v = 1 and a target of 0 add nothing to the sums.
constexpr int BinStride = 2;
constexpr int SweepCount = 8;
constexpr int Lanes = 8;

struct ScoredBins {
  std::vector<int> bins;  // in scoring order
  std::size_t groups = 0;
  std::vector<float> w;          // the bins' points, padded lanes 0
  std::vector<double> wPrecise;  // the same in double precision
};

ScoredBins ScoredBinsFor(std::size_t targetBins) {
  ScoredBins scored;
  const int count = int((targetBins + BinStride - 1) / BinStride);
  for (int sweep : {0, 4, 2, 6, 1, 5, 3, 7})
    for (int i = sweep; i < count; i += SweepCount) scored.bins.push_back(i * BinStride);
  scored.groups = (scored.bins.size() + Lanes - 1) / Lanes;
  scored.w.assign(scored.groups * Lanes, 0);
  scored.wPrecise.assign(scored.groups * Lanes, 0);
  for (std::size_t b = 0; b < scored.bins.size(); ++b) {
    scored.wPrecise[b] = BinPoints()[scored.bins[b]];
    scored.w[b] = float(scored.wPrecise[b]);
  }
  return scored;
}

// For one row under trial, per scored bin: v = scale (w - lsp)^2 + fixed is what the decoder's
// P^2 (2 - w) + Q^2 (2 + w) becomes when only that row's entry changes. The targets are shifted
// by the current fit's mean error (see TermsFor), so that the sums of errors and their squares
// stay small enough for single precision; the misfit does not depend on that shift.
struct RowTerms {
  std::vector<float> scale, fixed, target;  // eight lanes a group
};

// The variance of (envelope - target) over the bins, as a sum of squared deviations: the error
// once the best constant offset is taken out, which the gain then supplies. The sum over part of
// the bins can only grow as bins are added (their own mean fits them best), so a trial stops as
// soon as that part alone reaches `bound`; it then returns a figure no smaller than `bound`.
// Log envelope less target for the eight bins of group g.
[[gnu::always_inline]] inline Float8 ErrorAt(const RowTerms& terms, Float8 lsp,
                                             const ScoredBins& scored, std::size_t g) {
  const std::size_t at = g * Lanes;
  const Float8 d = Load(&scored.w[at]) - lsp;
  Float8 v = Load(&terms.scale[at]) * d * d + Load(&terms.fixed[at]);
  v = v < Splat(1e-30f) ? Splat(1e-30f) : v;
  return Splat(-0.25f) * Log(v) - Load(&terms.target[at]);
}

// Built for AVX2 as well as plain x86-64, the better one chosen when the program loads.
__attribute__((target_clones("avx2", "default"))) double Misfit(const RowTerms& terms, double lsp,
                                                                const ScoredBins& scored,
                                                                double bound) {
  const Float8 l = Splat(float(lsp));
  const std::size_t sweep = (scored.groups + SweepCount - 1) / SweepCount;
  Float8 sum = Splat(0), sumSquares = Splat(0);
  for (std::size_t g = 0; g < scored.groups;) {
    for (const std::size_t end = std::min(scored.groups, g + sweep); g < end; ++g) {
      const Float8 e = ErrorAt(terms, l, scored, g);
      sum += e;
      sumSquares += e * e;
    }
    const double count = double(std::min(scored.bins.size(), g * Lanes));
    const double total = Sum(sum);
    const double misfit = Sum(sumSquares) - total * total / count;
    if (misfit >= bound) return misfit;
  }
  const double total = Sum(sum);
  return Sum(sumSquares) - total * total / double(scored.bins.size());
}

// The sum of the errors, padded lanes included (which add nothing).
__attribute__((target_clones("avx2", "default"))) float ErrorSum(const RowTerms& terms, double lsp,
                                                                 const ScoredBins& scored) {
  Float8 sum = Splat(0);
  for (std::size_t g = 0; g < scored.groups; ++g)
    sum += ErrorAt(terms, Splat(float(lsp)), scored, g);
  return Sum(sum);
}

// The P and Q products of every row but `row`, four bins at a time, as scale and fixed terms.
__attribute__((target_clones("avx2", "default"))) void FillProducts(const LspIndices& indices,
                                                                    int row,
                                                                    const ScoredBins& scored,
                                                                    RowTerms& terms) {
  constexpr int Wide = 4;
  for (std::size_t at = 0; at < scored.wPrecise.size(); at += Wide) {
    const Double4 w = Load(&scored.wPrecise[at]);
    Double4 q = {0.5, 0.5, 0.5, 0.5}, p = q;
    for (int r = 0; r < LspCount; ++r)
      if (r != row) (r % 2 == 0 ? q : p) *= w - Lsp(r, indices[r]);
    // Even rows are factors of Q, odd ones of P.
    const Double4 q2 = q * q * (2 + w), p2 = p * p * (2 - w);
    for (int i = 0; i < Wide; ++i) {
      terms.scale[at + i] = float(row % 2 == 0 ? q2[i] : p2[i]);
      terms.fixed[at + i] = float(row % 2 == 0 ? p2[i] : q2[i]);
    }
  }
}

RowTerms TermsFor(const LspIndices& indices, int row, const ScoredBins& scored,
                  std::span<const double> targets) {
  const std::size_t lanes = scored.groups * Lanes, n = scored.bins.size();
  RowTerms terms{std::vector<float>(lanes), std::vector<float>(lanes),
                 std::vector<float>(lanes, 0)};
  FillProducts(indices, row, scored, terms);
  std::fill(terms.scale.begin() + std::ptrdiff_t(n), terms.scale.end(), 0.0f);
  std::fill(terms.fixed.begin() + std::ptrdiff_t(n), terms.fixed.end(), 1.0f);
  for (std::size_t b = 0; b < n; ++b) terms.target[b] = float(targets[b]);
  const float meanError = ErrorSum(terms, Lsp(row, indices[row]), scored) / float(n);
  for (std::size_t b = 0; b < n; ++b) terms.target[b] += meanError;
  return terms;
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
  const ScoredBins scored = ScoredBinsFor(logTarget.size());
  std::vector<double> targets(scored.bins.size());
  for (std::size_t b = 0; b < scored.bins.size(); ++b) targets[b] = logTarget[scored.bins[b]];
  // Start from the middle of every row: a gently shaped envelope.
  LspIndices indices{};
  for (int row = 0; row < LspCount; ++row) indices[row] = (1 << LspIndexBits[row]) / 2;

  // Coordinate descent: each row in turn takes the entry that fits best with the others fixed. A
  // row is tried again only once another row has changed since its last turn, since the same
  // others would give it the same answer.
  constexpr double Margin = 1e-12;  // a trial must beat the best by this much to count
  double best = std::numeric_limits<double>::infinity();
  int changes = 0;
  std::array<int, LspCount> settledAt;
  settledAt.fill(-1);
  for (int pass = 0; pass < 8; ++pass) {
    bool improved = false;
    for (int row = 0; row < LspCount; ++row) {
      if (settledAt[row] == changes) continue;
      const RowTerms terms = TermsFor(indices, row, scored, targets);
      int bestIndex = indices[row];
      for (int index = 0; index < (1 << LspIndexBits[row]); ++index) {
        const double misfit = Misfit(terms, Lsp(row, index), scored, best - Margin);
        if (misfit < best - Margin) {
          best = misfit;
          bestIndex = index;
        }
      }
      if (bestIndex != indices[row]) {
        indices[row] = bestIndex;
        improved = true;
        ++changes;
      }
      settledAt[row] = changes;
    }
    if (!improved) break;
  }
  return indices;
}

}  // namespace nadrasil::tools::wma
