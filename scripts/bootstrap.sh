#!/usr/bin/env bash
# Prepares a Debian machine for building and testing: packages, the MinGW builds of the libraries the
# program links, and a Wine prefix. Idempotent; a second run only checks stamps.
set -euo pipefail
. "$(dirname "$0")/env.sh"

APT_PACKAGES=(
  g++-mingw-w64-x86-64-posix g++-mingw-w64-i686-posix mingw-w64-tools binutils-mingw-w64
  cmake ninja-build make dpkg-dev python3 googletest
  wine wine64 fonts-wine xvfb xauth x11-apps xdotool imagemagick fonts-wqy-microhei
  libz-mingw-w64-dev libstb-dev ca-certificates openssl file osslsigncode ccache
)

missing_packages() {
  local p
  for p in "${APT_PACKAGES[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'ok installed' || echo "$p"
  done
}

install_packages() {
  local missing
  missing=$(missing_packages)
  [ -z "$missing" ] && return
  log "installing packages: $(echo $missing)"
  apt-get update -qq
  # shellcheck disable=SC2086
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends $missing >/dev/null
}

# Adds deb-src twins of the machine's own apt sources, so no host name is written here.
ensure_deb_src() {
  local list=/etc/apt/sources.list.d/vexmora-src.sources
  [ -f "$list" ] && return
  grep -rqs '^\s*\(Types:.*deb-src\|deb-src \)' /etc/apt/sources.list /etc/apt/sources.list.d/ && return
  log "adding deb-src entries derived from the existing apt sources"
  {
    if [ -f /etc/apt/sources.list.d/debian.sources ]; then
      sed -n '/^Types:/,/^$/p' /etc/apt/sources.list.d/debian.sources | sed 's/^Types:.*/Types: deb-src/'
    fi
    if [ -f /etc/apt/sources.list ]; then
      grep -E '^\s*deb\s' /etc/apt/sources.list | while read -r _ rest; do
        set -- $rest
        printf 'Types: deb-src\nURIs: %s\nSuites: %s\nComponents: %s\n\n' "$1" "$2" "${*:3}"
      done
    fi
  } >"$list.tmp"
  mv "$list.tmp" "$list"
  apt-get update -qq
}

source_version() {
  local v
  v=$(apt-cache showsrc "$1" 2>/dev/null | sed -n 's/^Version: //p' | sort -V | tail -n 1)
  if [ -z "$v" ]; then
    apt-get update -qq
    v=$(apt-cache showsrc "$1" | sed -n 's/^Version: //p' | sort -V | tail -n 1)
  fi
  echo "${v#*:}"
}

# fetch_source PACKAGE -> prints the unpacked source directory (cached per version)
fetch_source() {
  local pkg=$1 ver dir
  ver=$(source_version "$pkg")
  dir=$VEXMORA_CACHE/src/$pkg-$ver
  if [ ! -f "$dir/.unpacked" ]; then
    log "fetching source package $pkg $ver"
    rm -rf "$dir" && mkdir -p "$dir"
    (cd "$dir" && apt-get source -qq --download-only "$pkg=$ver" >/dev/null 2>&1 &&
      dpkg-source -x --no-check ./*.dsc tree >/dev/null)
    touch "$dir/.unpacked"
  fi
  echo "$dir/tree"
}

# cmake_build NAME SOURCE TRIPLET ARGS... -> prints the install prefix
cmake_build() {
  local name=$1 src=$2 triplet=$3
  shift 3
  local prefix=$VEXMORA_CACHE/deps/$triplet/$name
  if [ ! -f "$prefix/.built" ]; then
    log "building $name for $triplet"
    local work=$VEXMORA_CACHE/work/$triplet/$name
    rm -rf "$work" "$prefix"
    mkdir -p "$(dirname "$work")"
    cmake -S "$src" -B "$work" -G Ninja -DCMAKE_BUILD_TYPE=Release \
      -DCMAKE_TOOLCHAIN_FILE="$VEXMORA_ROOT/cmake/toolchain-$triplet.cmake" \
      -DCMAKE_INSTALL_PREFIX="$prefix" "$@" >"$work.log" 2>&1 ||
      { tail -n 30 "$work.log"; exit 1; }
    cmake --build "$work" -j "$(nproc)" >>"$work.log" 2>&1 && cmake --install "$work" >>"$work.log" 2>&1 ||
      { tail -n 30 "$work.log"; exit 1; }
    rm -rf "$work"
    touch "$prefix/.built"
  fi
  echo "$prefix"
}

build_dependencies() {
  local curl_src jsoncpp_src pugixml_src wx_src triplet
  curl_src=$(fetch_source curl)
  jsoncpp_src=$(fetch_source libjsoncpp)
  pugixml_src=$(fetch_source pugixml)
  wx_src=$(fetch_source wxwidgets3.2)
  local curl_ver jsoncpp_ver pugixml_ver
  curl_ver=$(basename "$(dirname "$curl_src")")
  jsoncpp_ver=$(basename "$(dirname "$jsoncpp_src")")
  pugixml_ver=$(basename "$(dirname "$pugixml_src")")

  for triplet in $VEXMORA_TRIPLETS; do
    local curl jsoncpp pugixml
    curl=$(cmake_build "$curl_ver" "$curl_src" "$triplet" \
      -DBUILD_SHARED_LIBS=OFF -DBUILD_CURL_EXE=OFF -DBUILD_TESTING=OFF -DCURL_USE_SCHANNEL=ON \
      -DCURL_USE_OPENSSL=OFF -DCURL_USE_LIBSSH2=OFF -DCURL_USE_LIBPSL=OFF -DUSE_LIBIDN2=OFF \
      -DUSE_WIN32_IDN=OFF -DUSE_NGHTTP2=OFF -DCURL_BROTLI=OFF -DCURL_ZSTD=OFF -DHTTP_ONLY=ON \
      -DCURL_DISABLE_LDAP=ON -DCURL_DISABLE_LDAPS=ON -DCURL_CA_BUNDLE=none -DCURL_CA_PATH=none \
      -DCURL_ZLIB=ON -DENABLE_MANUAL=OFF -DENABLE_UNICODE=ON \
      -DZLIB_LIBRARY="/usr/$triplet/lib/libz.a" -DZLIB_INCLUDE_DIR="/usr/$triplet/include")
    jsoncpp=$(cmake_build "$jsoncpp_ver" "$jsoncpp_src" "$triplet" \
      -DBUILD_SHARED_LIBS=OFF -DBUILD_STATIC_LIBS=ON -DBUILD_OBJECT_LIBS=OFF \
      -DJSONCPP_WITH_TESTS=OFF -DJSONCPP_WITH_POST_BUILD_UNITTEST=OFF \
      -DJSONCPP_WITH_PKGCONFIG_SUPPORT=OFF -DJSONCPP_WITH_CMAKE_PACKAGE=OFF)
    pugixml=$(cmake_build "$pugixml_ver" "$pugixml_src" "$triplet" \
      -DBUILD_SHARED_LIBS=OFF -DPUGIXML_BUILD_TESTS=OFF -DPUGIXML_WCHAR_MODE=ON)
    cat >"$VEXMORA_CACHE/deps-$triplet.cmake.tmp" <<EOF
# Written by scripts/bootstrap.sh: where the MinGW builds of the dependencies live.
set(VEXMORA_CURL_DIR "$curl")
set(VEXMORA_JSONCPP_DIR "$jsoncpp")
set(VEXMORA_PUGIXML_DIR "$pugixml")
set(VEXMORA_NANOSVG_DIR "$wx_src/3rdparty/nanosvg/src")
set(VEXMORA_STB_DIR "/usr/include/stb")
set(VEXMORA_GTEST_DIR "/usr/src/googletest")
EOF
    mv "$VEXMORA_CACHE/deps-$triplet.cmake.tmp" "$VEXMORA_CACHE/deps-$triplet.cmake"
  done
}

# A prefix with Wine's own fonts, a CJK face standing in for the skin's Chinese faces, and no
# Mono/Gecko prompts. The leak test's program sees the Windows 10 the installer is made for (Wine says 7,
# where libcurl checks certificate names on a path that keeps what it decodes) and its windows are not
# handed to a window manager (without one, Wine waits two seconds for each captioned window to close).
prepare_wine_prefix() {
  local stamp=$WINEPREFIX/.vexmora-ready-2
  [ -f "$stamp" ] && return
  log "creating the Wine prefix $WINEPREFIX"
  rm -rf "$WINEPREFIX"
  mkdir -p "$WINEPREFIX"
  "$WINE" wineboot -i >/dev/null 2>&1 || true
  "$WINESERVER" -w
  cp /usr/share/wine/fonts/*.ttf "$WINEPREFIX/drive_c/windows/Fonts/"
  local reg=$WINEPREFIX/vexmora-fonts.reg face
  {
    printf 'Windows Registry Editor Version 5.00\r\n\r\n[HKEY_CURRENT_USER\\Software\\Wine\\Fonts\\Replacements]\r\n'
    for face in "微软雅黑" "Microsoft YaHei" "宋体" "SimSun" "新宋体" "NSimSun"; do
      printf '"%s"="WenQuanYi Micro Hei"\r\n' "$face"
    done
    printf '\r\n[HKEY_CURRENT_USER\\Software\\Wine\\AppDefaults\\installer_leaks.exe]\r\n"Version"="win10"\r\n'
    printf '\r\n[HKEY_CURRENT_USER\\Software\\Wine\\AppDefaults\\installer_leaks.exe\\X11 Driver]\r\n"Managed"="N"\r\n'
  } | iconv -f UTF-8 -t UTF-16LE | { printf '\xff\xfe'; cat; } >"$reg"
  "$WINE" regedit /S "$reg" >/dev/null 2>&1
  "$WINESERVER" -w
  touch "$stamp"
}

main() {
  [ "$(id -u)" = 0 ] || { log "run as root (it installs packages)"; exit 1; }
  mkdir -p "$VEXMORA_CACHE"
  install_packages
  ensure_deb_src
  build_dependencies
  prepare_wine_prefix
}

main "$@"
