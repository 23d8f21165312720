#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the decoder libraries the reader links for 64-bit Windows, static, from Debian's source
# packages, once, into PREFIX (kept outside the tree): FFmpeg with the WMA v2 decoder alone,
# SoundTouch with its C interface, libjpeg-turbo, and KISS FFT for following a learner's voice.
#   tools/windows/build_libraries.sh WORKDIR PREFIX
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
work=$1 prefix=$2
jobs=${JOBS:-$(nproc)}
toolchain=$here/mingw64_toolchain.cmake
host=x86_64-w64-mingw32
source "$here/debian_source.sh"
mkdir -p "$prefix"

# FFmpeg: only what decoding a WMA v2 block needs; no threads (one clip is decoded at a time),
# nothing found on the build machine by chance.
if [ ! -f "$prefix/lib/libavcodec.a" ]; then
  src=$(fetch_debian_source "$work" ffmpeg 'ffmpeg-*/')
  rm -rf "$work/ffmpeg-build" && mkdir -p "$work/ffmpeg-build"
  (cd "$work/ffmpeg-build" &&
    "$src/configure" --prefix="$prefix" --target-os=mingw32 --arch=x86_64 \
      --cross-prefix=$host- --cc=$host-gcc-posix --cxx=$host-g++-posix \
      --enable-static --disable-shared --disable-autodetect --disable-everything \
      --enable-decoder=wmav2 --disable-programs --disable-doc --disable-network \
      --disable-avdevice --disable-avformat --disable-avfilter --disable-swscale \
      --disable-swresample --disable-postproc --disable-pthreads --disable-w32threads \
      --disable-debug >/dev/null &&
    make -j"$jobs" >/dev/null && make install >/dev/null)
fi

# libjpeg-turbo, with its SIMD code (nasm).
if [ ! -f "$prefix/lib/libjpeg.a" ]; then
  src=$(fetch_debian_source "$work" libjpeg-turbo 'libjpeg-turbo-*/')
  cmake -S "$src" -B "$work/jpeg-build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" -DENABLE_SHARED=OFF \
    -DENABLE_STATIC=ON -DWITH_TURBOJPEG=OFF -DWITH_JAVA=OFF -DCMAKE_ASM_NASM_COMPILER=nasm >/dev/null
  cmake --build "$work/jpeg-build" --parallel "$jobs" >/dev/null
  cmake --install "$work/jpeg-build" >/dev/null
fi

# SoundTouch, and its C interface (the one the reader calls) as a static library: upstream
# builds that only as a DLL.
if [ ! -f "$prefix/lib/libSoundTouchDll.a" ]; then
  src=$(fetch_debian_source "$work" soundtouch 'soundtouch-*/')
  cmake -S "$src" -B "$work/soundtouch-build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" -DBUILD_SHARED_LIBS=OFF \
    -DSOUNDSTRETCH=OFF -DSOUNDTOUCH_DLL=OFF -DOPENMP=OFF >/dev/null
  cmake --build "$work/soundtouch-build" --parallel "$jobs" >/dev/null
  cmake --install "$work/soundtouch-build" >/dev/null
  # Declared without dllimport/dllexport, so a static program can call it.
  sed -e 's/__declspec(dllimport)//; s/__declspec(dllexport)//' \
    "$src/source/SoundTouchDLL/SoundTouchDLL.h" >"$prefix/include/soundtouch/SoundTouchDLL.h"
  $host-g++-posix -O2 -c -DDLL_EXPORTS -I"$prefix/include/soundtouch" -I"$src/include" \
    "$src/source/SoundTouchDLL/SoundTouchDLL.cpp" -o "$work/soundtouch-build/SoundTouchDLL.o"
  $host-gcc-ar-posix rcs "$prefix/lib/libSoundTouchDll.a" "$work/soundtouch-build/SoundTouchDLL.o"
fi

# KISS FFT, single precision, with the pkg-config file the build looks it up by (kissfft-float).
# Its install directories come from GNUInstallDirs only on Unix: for Windows they are given, or
# its headers and pkg-config file would go to the file system's root.
if [ ! -f "$prefix/lib/pkgconfig/kissfft-float.pc" ]; then
  src=$(fetch_debian_source "$work" kissfft 'kissfft-*/')
  cmake -S "$src" -B "$work/kissfft-build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" -DKISSFFT_DATATYPE=float \
    -DCMAKE_INSTALL_LIBDIR=lib -DCMAKE_INSTALL_INCLUDEDIR=include \
    -DKISSFFT_STATIC=ON -DKISSFFT_TEST=OFF -DKISSFFT_TOOLS=OFF -DKISSFFT_OPENMP=OFF \
    -DKISSFFT_PKGCONFIG=ON >/dev/null
  cmake --build "$work/kissfft-build" --parallel "$jobs" >/dev/null
  cmake --install "$work/kissfft-build" >/dev/null
fi
