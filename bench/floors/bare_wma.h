// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace nadrasil::floors {

// A libavcodec WMA v2 decoder fed a clip's 64-byte blocks one packet each, from one padded
// buffer, every float sample clamped and truncated to 16 bits: the least that decoding a
// recitation can cost.
// `riffWave` is a recitation clip; its header is taken on trust.
std::vector<std::int16_t> BareDecodeWma(const std::uint8_t* riffWave, std::size_t size);

}  // namespace nadrasil::floors
