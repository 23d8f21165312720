// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <span>
#include <string>

extern "C" {
#include <libavutil/mem.h>
#include <libavutil/sha.h>
}

namespace nadrasil::testing {

// The SHA-256 of some bytes in lower-case hex, by libavutil, which the program links anyway.
inline std::string Sha256(std::span<const std::uint8_t> bytes) {
  AVSHA* sha = av_sha_alloc();
  av_sha_init(sha, 256);
  av_sha_update(sha, bytes.data(), static_cast<unsigned int>(bytes.size()));
  std::array<std::uint8_t, 32> digest{};
  av_sha_final(sha, digest.data());
  av_free(sha);
  std::string hex;
  for (const std::uint8_t byte : digest) {
    char pair[3];
    std::snprintf(pair, sizeof pair, "%02x", byte);
    hex += pair;
  }
  return hex;
}

}  // namespace nadrasil::testing
