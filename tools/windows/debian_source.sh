# SPDX-License-Identifier: GPL-3.0-or-later
# fetch_debian_source WORKDIR PACKAGE DIRGLOB: unpacks Debian's source package PACKAGE under
# WORKDIR (once) and prints the unpacked folder. apt checks the source's signature and hashes.
enable_debian_sources() {
  local list=/etc/apt/sources.list.d/nadrasil-deb-src.sources
  apt-get source --print-uris qt6-base >/dev/null 2>&1 && return 0
  if [ "$(id -u)" -ne 0 ]; then
    echo "Debian's source packages are not enabled; add a deb-src entry as root and run this again" >&2
    exit 1
  fi
  # The same archive as the binary packages, for sources.
  local debian=/etc/apt/sources.list.d/debian.sources
  if [ -f "$debian" ]; then
    sed 's/^Types: deb$/Types: deb-src/' "$debian" >"$list"
  else
    grep -h '^deb ' /etc/apt/sources.list | sed 's/^deb /deb-src /' >/etc/apt/sources.list.d/nadrasil-deb-src.list
  fi
  apt-get update -qq
}

fetch_debian_source() {
  local work=$1 package=$2 glob=$3 found
  mkdir -p "$work/src-$package"
  found=$(compgen -G "$work/src-$package/$glob" | head -n1 || true)
  if [ -z "$found" ]; then
    enable_debian_sources >&2
    (cd "$work/src-$package" && apt-get source -qq "$package" >&2)
    found=$(compgen -G "$work/src-$package/$glob" | head -n1)
  fi
  printf '%s\n' "$found"
}
