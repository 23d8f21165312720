#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds a static Qt Base for 64-bit Windows from Debian's qt6-base source package, once, into
# PREFIX (kept outside the tree). Debian's own Qt of the same version is the host Qt.
#   tools/windows/build_qt.sh WORKDIR PREFIX
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
work=$1 prefix=$2
[ -f "$prefix/lib/cmake/Qt6/Qt6Config.cmake" ] && exit 0

source "$here/debian_source.sh"
src=$(fetch_debian_source "$work" qt6-base 'qt6-base-*/')

# Debian's "+dfsg" source leaves out src/3rdparty/wintab, which only the tablet support needs;
# and with Direct2D off, Qt 6.4.2 still names its DirectWrite font database, compiled only with
# Direct2D.
sed -i 's/#if QT_CONFIG(directwrite3)$/#if QT_CONFIG(directwrite3) \&\& QT_CONFIG(direct2d)/' \
  "$src/src/plugins/platforms/windows/qwindowsintegration.cpp"

mkdir -p "$work/qt-build"
cd "$work/qt-build"
# A build cut short goes on where it stopped.
[ -f build.ninja ] || "$src/configure" -prefix "$prefix" \
  -release -static -static-runtime -qt-host-path /usr \
  -nomake examples -nomake tests -no-dbus -no-opengl -no-icu -no-zstd \
  -no-feature-sql -no-feature-network -no-feature-printsupport -no-feature-testlib \
  -no-feature-xml -no-feature-vulkan -no-feature-direct2d -no-feature-tabletevent \
  -qt-zlib -qt-freetype -qt-harfbuzz -qt-libpng -qt-libjpeg -qt-pcre \
  -- -G Ninja -DCMAKE_TOOLCHAIN_FILE="$here/mingw64_toolchain.cmake" \
  -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake
cmake --build . --parallel "${JOBS:-$(nproc)}"
cmake --install .
