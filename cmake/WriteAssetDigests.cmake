# SPDX-License-Identifier: GPL-3.0-or-later
# Writes a header with the SHA-256 of every asset file, in table order, at build time:
#   cmake -DASSET_DIR=... -DOUTPUT=... -P WriteAssetDigests.cmake
include(${CMAKE_CURRENT_LIST_DIR}/EmbedAssets.cmake)
nadrasil_asset_files(files)
list(LENGTH files count)
set(rows "")
foreach(file IN LISTS files)
  file(SHA256 "${ASSET_DIR}/${file}" digest)
  file(SIZE "${ASSET_DIR}/${file}" size)
  string(APPEND rows "    {\"${file}\", ${size}, \"${digest}\"},\n")
endforeach()
file(CONFIGURE OUTPUT "${OUTPUT}" CONTENT "// Written by cmake/WriteAssetDigests.cmake from the files under assets/.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

struct AssetFileDigest {
  std::string_view file;
  std::size_t size;
  std::string_view sha256;
};

inline constexpr std::array<AssetFileDigest, ${count}> AssetFileDigests{{
${rows}}};
" @ONLY)
