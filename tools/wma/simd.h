// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>

namespace nadrasil::tools::wma {

// Eight floats (or four doubles) processed as one through the compiler's vector extension, for
// the envelope search's inner loop, which would otherwise take most of the encoder's time in libm's
// log. The compiler lays them out in whatever vector registers the target has (two SSE registers on
// plain x86-64, one AVX register where the caller is compiled for it); the arithmetic, and so the
// result, is the same lane for lane either way. The helpers are always inlined, so that no
// vector is ever passed between code built for different registers.
using Float8 = float __attribute__((vector_size(32)));
using Int8 = std::int32_t __attribute__((vector_size(32)));
using Double4 = double __attribute__((vector_size(32)));

[[gnu::always_inline]] constexpr Float8 Splat(float x) { return Float8{x, x, x, x, x, x, x, x}; }

// Eight floats from anywhere in memory (vectors are kept as plain float arrays, which need no
// more than a float's alignment).
[[gnu::always_inline]] inline Float8 Load(const float* from) {
  Float8 v;
  std::memcpy(&v, from, sizeof v);
  return v;
}

[[gnu::always_inline]] inline Double4 Load(const double* from) {
  Double4 v;
  std::memcpy(&v, from, sizeof v);
  return v;
}

[[gnu::always_inline]] inline float Sum(Float8 v) {
  return ((v[0] + v[1]) + (v[2] + v[3])) + ((v[4] + v[5]) + (v[6] + v[7]));
}

// Natural logarithm of positive, normal floats, to about one unit in the last place. The
// exponent comes from the bits; the mantissa m, brought into [sqrt(1/2), sqrt(2)), goes through
// log m = 2 atanh(s) with s = (m - 1) / (m + 1), |s| < 0.172, whose series to s^9 leaves an error
// under 1e-9.
[[gnu::always_inline]] inline Float8 Log(Float8 v) {
  constexpr std::int32_t MantissaMask = 0x007FFFFF;
  constexpr std::int32_t OneBits = 0x3F800000;
  const Int8 bits = std::bit_cast<Int8>(v);
  Int8 exponent = (bits >> 23) - 127;
  Float8 m = std::bit_cast<Float8>((bits & MantissaMask) | OneBits);
  const Int8 high = m > Splat(1.41421356f);  // every bit set where true
  m = high ? m * Splat(0.5f) : m;
  exponent -= high;
  const Float8 s = (m - Splat(1)) / (m + Splat(1));
  const Float8 s2 = s * s;
  const Float8 series =
      Splat(2) * s *
      (Splat(1) + s2 * (Splat(1.0f / 3) +
                        s2 * (Splat(1.0f / 5) + s2 * (Splat(1.0f / 7) + s2 * Splat(1.0f / 9)))));
  return __builtin_convertvector(exponent, Float8) * Splat(0.693147181f) + series;
}

}  // namespace nadrasil::tools::wma
