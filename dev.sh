#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The set-up commands of a fresh Debian 12 machine:
#   ./dev.sh run      install what is missing, build the reader and start it
#   ./dev.sh test     install what is missing, check the sources' formatting, compile the layers
#                     below Qt for Windows, build everything and run every test, then build it
#                     again with the sanitizers (preset asan) and run every test and each fuzzer
#                     briefly
#   ./dev.sh windows  install what is missing, build (once, cached in ~/.cache/nadrasil) a static
#                     Qt and the decoder libraries for Windows, cross-compile build/windows/
#                     Nadrasil.exe, make its installer beside it and test both under Wine
set -euo pipefail
cd "$(dirname "$0")"

# What building the reader needs.
reader_packages=(
  cmake g++ ninja-build pkg-config
  qt6-base-dev libavcodec-dev libavutil-dev libjpeg62-turbo-dev libsoundtouch-dev libpulse-dev
  libkissfft-dev qt6-translations-l10n
)
# What the tests, the benchmarks and the stand-in content generators need on top: a desktop
# (X server, window manager, sound server, accessibility bus, screen reader) for the end-to-end
# tests, the generators' tools, libgsf for the clips' object-form commands with the other makers'
# readers that check them, and the tools that build and check the package and the Windows
# installer.
test_packages=(
  libgtest-dev libgmock-dev libbenchmark-dev liblcms2-dev espeak-ng libxtst-dev
  xvfb xauth x11-utils xdotool xfwm4 dbus dbus-x11 imagemagick
  pulseaudio pulseaudio-utils python3
  libgsf-1-dev python3-olefile libwmf-bin
  clang clang-format libclang-rt-14-dev llvm
  at-spi2-core python3-pyatspi orca
  dpkg-dev lintian desktop-file-utils appstream binutils-mingw-w64-x86-64 nsis icoutils
  g++-mingw-w64-x86-64-posix  # the layers below Qt are compiled for Windows too
)
# What the Windows build needs on top: the cross compiler, the assembler of the libraries' fast
# code, makensis for the installer, Wine to test them, and wrestool to read their resources back.
windows_packages=(
  g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 nasm nsis wine wine64 icoutils
)

install_missing() {
  local missing=()
  for package in "$@"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "ok installed" || missing+=("$package")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  if [ "$(id -u)" -ne 0 ]; then
    echo "These Debian packages are missing; install them as root and run this again:" >&2
    echo "  apt-get install -y ${missing[*]}" >&2
    exit 1
  fi
  echo "Installing ${missing[*]}"
  apt-get update -qq
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}"
}

jobs=$(nproc)

case "${1:-}" in
  run)
    install_missing "${reader_packages[@]}"
    cmake --preset release
    cmake --build --preset release -j "$jobs"
    exec build/release/app/nadrasil
    ;;
  test)
    install_missing "${reader_packages[@]}" "${test_packages[@]}"
    tools/style/check_format.sh
    tools/style/check_include_direction.py
    tools/windows/check_layers.sh build/windows-layers
    cmake --preset dev
    cmake --build --preset dev -j "$jobs"
    tests/e2e/with_desktop.sh ctest --preset dev -j "$jobs"
    cmake --preset asan
    cmake --build --preset asan -j "$jobs"
    exec tests/e2e/with_desktop.sh ctest --preset asan -j "$jobs"
    ;;
  windows)
    install_missing "${reader_packages[@]}" "${test_packages[@]}" "${windows_packages[@]}"
    exec tools/windows/build_windows.sh
    ;;
  *)
    echo "usage: ./dev.sh run | ./dev.sh test | ./dev.sh windows" >&2
    exit 2
    ;;
esac
