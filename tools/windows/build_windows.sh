#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Cross-compiles the reader for 64-bit Windows into build/windows/Nadrasil.exe, one file that
# needs nothing beside it, makes its installer (build/windows/Nadrasil-1.00-setup.exe) beside it,
# and tests both under Wine. The static Qt and decoder libraries are built once into
# NADRASIL_CACHE (~/.cache/nadrasil) and reused. Windows' sound output is tried last, alone: Wine's
# sound path drops sound on a busy machine, and that is measured there, never let stop the build.
# Called by ./dev.sh windows, which installs what it needs first.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
cd "$root"
cache=${NADRASIL_CACHE:-$HOME/.cache/nadrasil}
qt=$cache/qt6-mingw-static
libs=$cache/mingw-libs
jobs=$(nproc)
seconds() { date +%s; }
started=$(seconds)

# 1. The decoder libraries, once (minutes).
JOBS=$jobs tools/windows/build_libraries.sh "$cache/work" "$libs"
echo "decoder libraries ready after $(($(seconds) - started)) s"

# 2. The build-time tools, and the tests' judge of what reached the speaker, for this machine.
cmake -S . -B build/windows-host -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DNADRASIL_BUILD_TOOLS=ON -DNADRASIL_BUILD_TESTS=ON >/dev/null
cmake --build build/windows-host --parallel "$jobs" \
  --target nadrasil-check-assets nadrasil-embed wine_hearing
hearing=build/windows-host/tests/windows/wine_hearing

# 3. Qt, once: by far the longest (35 to 90 minutes, by how busy the machine is).
JOBS=$jobs tools/windows/build_qt.sh "$cache/work" "$qt"
echo "Qt ready after $(($(seconds) - started)) s"

# 4. The reader for Windows, linked statically against them, the start-up floor built the same
# way (bench/wine_startup.py times the two), and the installer around the reader.
PKG_CONFIG_LIBDIR=$libs/lib/pkgconfig PKG_CONFIG_SYSROOT_DIR= \
  cmake -S . -B build/windows -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_TOOLCHAIN_FILE="$qt/lib/cmake/Qt6/qt.toolchain.cmake" \
  -DQT_CHAINLOAD_TOOLCHAIN_FILE="$root/tools/windows/mingw64_toolchain.cmake" \
  -DCMAKE_FIND_ROOT_PATH="$qt;$libs" -DQT_HOST_PATH=/usr \
  -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
  -DNADRASIL_HOST_TOOLS="$root/build/windows-host" -DCMAKE_EXE_LINKER_FLAGS=-s >/dev/null
cmake --build build/windows --parallel "$jobs" --target nadrasil floor_window nadrasil_installer
exe=build/windows/Nadrasil.exe
setup=build/windows/$(sed -n 's/^NADRASIL_INSTALLER_NAME:INTERNAL=//p' build/windows/CMakeCache.txt)
echo "built $exe ($(stat -c %s "$exe") bytes) and $setup ($(stat -c %s "$setup") bytes)" \
  "after $(($(seconds) - started)) s"

# 5. One file: it may only name the DLLs every Windows has.
dlls=$(x86_64-w64-mingw32-objdump -p "$exe" | awk '/DLL Name:/ {print tolower($3)}' | sort -u)
echo "DLLs it needs: $(echo $dlls)"
for dll in $dlls; do
  case "$dll" in
    kernel32.dll | user32.dll | gdi32.dll | advapi32.dll | shell32.dll | ole32.dll | oleaut32.dll | \
      comdlg32.dll | imm32.dll | winmm.dll | ws2_32.dll | uxtheme.dll | dwmapi.dll | version.dll | \
      shlwapi.dll | netapi32.dll | userenv.dll | uuid.dll | msvcrt.dll | wtsapi32.dll | setupapi.dll | \
      dwrite.dll | d3d9.dll | d3d11.dll | dxgi.dll | shcore.dll | authz.dll | mpr.dll | bcrypt.dll | \
      api-ms-win-*) ;;
    *) echo "FAIL: $exe needs $dll beside it" >&2; exit 1 ;;
  esac
done

# 6. Their resources, read back from the files, and under Wine: the program as a user would use
# it, and the installer as an administrator would deploy it.
python3 tests/packaging/windows_resource_test.py --exe "$exe" assets/window_icon.ico
python3 tests/packaging/windows_resource_test.py --installer "$setup" assets/window_icon.ico
tests/e2e/with_desktop.sh python3 tests/e2e/wine_e2e.py "$exe" assets "$hearing" --screenshots docs
tests/e2e/with_desktop.sh python3 tests/e2e/wine_installer_e2e.py "$setup" "$exe" assets
echo "$exe and $setup built and tested after $(($(seconds) - started)) s"

# 7. Windows' sound output and the decoders alone, then its microphone input, under Wine, now that
# the program is built: a busy machine cannot hold the build up here. Fails only on a fault of the
# output or the input; the dropouts of Wine's own sound path are measured and printed.
echo "Trying Windows' sound output alone under Wine, after the build: only a fault of the output" \
  "fails here, not the sound Wine drops on a busy machine"
PKG_CONFIG_LIBDIR=$libs/lib/pkgconfig \
  cmake -S . -B build/windows-probe -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_TOOLCHAIN_FILE="$root/tools/windows/mingw64_toolchain.cmake" \
  -DCMAKE_FIND_ROOT_PATH="$libs" -DNADRASIL_LAYERS_CHECK=ON >/dev/null
cmake --build build/windows-probe --parallel "$jobs" --target wave_out_probe wave_in_probe
tests/e2e/with_desktop.sh tests/e2e/wine_sound_probe.sh build/windows-probe/wave_out_probe.exe \
  assets "$hearing"
tests/e2e/with_desktop.sh tests/e2e/wine_microphone_probe.sh build/windows-probe/wave_in_probe.exe
echo "./dev.sh windows: done in $(($(seconds) - started)) s"
