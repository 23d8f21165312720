#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Makes the Debian package from the build with CPack, checks it with lintian, asks apt whether it
# would install on this system, then unpacks it into a temporary folder and starts the unpacked
# program on a throw-away desktop, where its main window must appear.
#   debian_package_test.sh BUILD_DIR SOURCE_DIR
# Needs dpkg-dev (dpkg-shlibdeps), lintian, apt, and what tests/e2e/with_desktop.sh needs.
set -u
build_dir=$1
source_dir=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# Warnings lintian still gives, each with the reason it stays. Any other warning fails the test.
accepted_warnings=(
  # The changelog of a package made outside Debian's archive has no bug report of Debian's to
  # close (there is no "intent to package" for it).
  initial-upload-closes-no-bugs
)

cpack --config "$build_dir/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1 ||
  { cat "$work/cpack.log"; echo "FAIL: cpack"; exit 1; }
debs=("$work"/out/*.deb)
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || { ls -l "$work/out"; echo "FAIL: not one package"; exit 1; }
deb=${debs[0]}
echo "package: $(basename "$deb")"
dpkg-deb --field "$deb" Package Version Architecture Depends

# Dependencies come from the linked libraries, not only from the hand-written ones.
depends=$(dpkg-deb --field "$deb" Depends)
for library in libqt6widgets6 libpulse0 libsoundtouch1 libavcodec59 libjpeg62-turbo libc6 qt6-qpa-plugins \
  qt6-translations-l10n; do
  grep -q "\b$library\b" <<<"$depends" || fail "Depends lacks $library: $depends"
done

# lintian: no errors; the warnings are the accepted ones.
lintian --tag-display-limit 0 --display-info "$deb" >"$work/lintian.log" 2>&1
cat "$work/lintian.log"
grep -q '^E: ' "$work/lintian.log" && fail "lintian reports errors"
while read -r tag; do
  [[ " ${accepted_warnings[*]} " == *" $tag "* ]] || fail "lintian warning not accepted here: $tag"
done < <(sed -n 's/^W: [^:]*: \([^ ]*\).*/\1/p' "$work/lintian.log" | sort -u)

# apt resolves it against this system's packages (a simulation changes nothing).
apt-get install --simulate --quiet "$deb" >"$work/apt.log" 2>&1 ||
  { cat "$work/apt.log"; fail "apt-get install --simulate does not resolve the package"; }
grep -q "^Inst nadrasil " "$work/apt.log" || { cat "$work/apt.log"; fail "apt would not install nadrasil"; }

# Unpacked anywhere, the program starts and shows its main window.
dpkg-deb --extract "$deb" "$work/root"
program="$work/root/usr/bin/nadrasil"
[ -x "$program" ] || fail "no usr/bin/nadrasil in the package"
if [ -x "$program" ]; then
  NADRASIL_TEST_SCREEN=1024x768x24 "$source_dir/tests/e2e/with_desktop.sh" \
    python3 "$source_dir/tests/packaging/main_window_appears.py" "$program" ||
    fail "the unpacked program did not show its main window"
fi

[ "$failures" -eq 0 ] && echo "all checks passed" || echo "$failures failure(s)"
[ "$failures" -eq 0 ]
