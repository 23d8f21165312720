#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Compiles, with MinGW for 64-bit Windows, the layers of the reader that need no Qt: content/,
# audio's core and Windows' sound output. A construct of Linux alone in them fails here, not in the
# next Windows build. Nothing is linked, so the libraries' headers are enough: Debian's own, which
# are plain C and the same on every platform (put in a folder of their own, without the rest of
# the system's headers).
#   tools/windows/check_layers.sh BUILDDIR
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=$(mkdir -p "$1" && cd "$1" && pwd)
headers=$build/library-headers
rm -rf "$headers" && mkdir -p "$headers/include"
for header in /usr/include/x86_64-linux-gnu/libavcodec /usr/include/x86_64-linux-gnu/libavutil \
  /usr/include/jpeglib.h /usr/include/jerror.h /usr/include/jmorecfg.h \
  /usr/include/x86_64-linux-gnu/jconfig.h /usr/include/SoundTouchDLL.h; do
  ln -s "$header" "$headers/include/"
done
cmake -S "$root" -B "$build" -G Ninja \
  -DCMAKE_TOOLCHAIN_FILE="$root/tools/windows/mingw64_toolchain.cmake" \
  -DCMAKE_FIND_ROOT_PATH="$headers" -DNADRASIL_LAYERS_CHECK=ON \
  -DNADRASIL_LIBRARY_HEADERS="$headers/include" >/dev/null
cmake --build "$build" --parallel "${JOBS:-$(nproc)}"
