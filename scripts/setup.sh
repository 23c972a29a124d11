#!/usr/bin/env bash
# Installs everything the game needs on Debian 12 (run as root) and builds
# luabind 0.9.1 against Lua 5.1 into .cache/ (built once, reused after).
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cache="$here/.cache"

packages=(
  build-essential cmake ninja-build pkg-config dpkg-dev
  libsdl2-dev libsdl2-image-dev libzip-dev
  libopenal-dev libsndfile1-dev
  libfreetype-dev libfontconfig-dev libgtk-3-dev
  liblua5.1-0-dev libboost-dev
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  fonts-arphic-uming fonts-wqy-microhei fonts-dejavu-core
  libdbus-1-dev libx11-dev
  xvfb xdotool x11-utils openbox imagemagick python3 unzip clang-format
  ibus ibus-libpinyin dbus-daemon
  appstream desktop-file-utils man-db xdg-utils shared-mime-info libglib2.0-bin
  clang libclang-rt-14-dev
  ccache
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done

# luabind's source comes from Debian's own source package.
src_list=/etc/apt/sources.list.d/tavorine-deb-src.sources
need_update=0
if [ ! -f "$src_list" ]; then
  if [ -f /etc/apt/sources.list.d/debian.sources ]; then
    sed -e 's/^Types:.*$/Types: deb-src/' /etc/apt/sources.list.d/debian.sources > "$src_list"
  else
    grep -E '^deb ' /etc/apt/sources.list | sed 's/^deb /deb-src /' > /etc/apt/sources.list.d/tavorine-deb-src.list
    src_list=/etc/apt/sources.list.d/tavorine-deb-src.list
  fi
  need_update=1
fi

if [ ${#missing[@]} -gt 0 ] || [ $need_update = 1 ] || [ ! -f "$cache/luabind/lib/libluabind.a" ]; then
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
fi
if [ ${#missing[@]} -gt 0 ]; then
  apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

if [ ! -f "$cache/luabind/lib/libluabind.a" ]; then
  rm -rf "$cache/luabind-src" "$cache/luabind"
  mkdir -p "$cache/luabind-src" "$cache/luabind/lib" "$cache/luabind/include"
  (cd "$cache/luabind-src" && apt-get source -qq luabind >/dev/null)
  srcdir=$(find "$cache/luabind-src" -maxdepth 1 -mindepth 1 -type d -name 'luabind-*' | head -n1)
  # The header CMake would generate: every optional switch off.
  sed -e 's|^#cmakedefine \([A-Z_]*\) 1|/* #undef \1 */|' \
    "$srcdir/build_information.hpp.cmake_in" > "$srcdir/luabind/build_information.hpp"
  objdir="$cache/luabind-src/obj"
  mkdir -p "$objdir"
  luainc=$(pkg-config --cflags lua5.1)
  source "$here/scripts/compiler_cache.sh"
  cxx=(g++)
  [ ${#launcher[@]} -eq 0 ] || cxx=(ccache g++)
  for f in "$srcdir"/src/*.cpp; do
    o="$objdir/$(basename "${f%.cpp}").o"
    "${cxx[@]}" -std=c++17 -O2 -g -fPIC -w -DLUABIND_USE_CXX11 -DNDEBUG -I"$srcdir" $luainc -c "$f" -o "$o" &
    # two cores: keep two compiles running
    while [ "$(jobs -rp | wc -l)" -ge 2 ]; do wait -n; done
  done
  wait
  [ "$(ls "$objdir"/*.o | wc -l)" -eq "$(ls "$srcdir"/src/*.cpp | wc -l)" ] || { echo "setup: luabind did not build" >&2; exit 1; }
  ar rcs "$cache/luabind/lib/libluabind.a" "$objdir"/*.o
  cp -r "$srcdir/luabind" "$cache/luabind/include/"
  rm -rf "$cache/luabind-src"
fi
echo "setup: done"
