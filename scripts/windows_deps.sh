#!/usr/bin/env bash
# Builds the libraries of the Windows build with the mingw-w64 compiler from Debian's source
# packages, into a cache outside the checkout:
#   ${DROVAK_WINDOWS_CACHE:-$HOME/.cache/drovak-windows}/pkg/<package>_<version>/  one prefix each
#   .../root/<package> -> the prefix in use, where cmake/mingw-w64.cmake looks
# A version already built is reused, so a second run does nothing. apt reads a private sources
# list (deb-src of the archive the machine uses) with lists of its own: the machine's apt state
# stays as it is.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cache=${DROVAK_WINDOWS_CACHE:-$HOME/.cache/drovak-windows}
jobs=${JOBS:-8}
toolchain=$top/cmake/mingw-w64.cmake
cc=x86_64-w64-mingw32-gcc-posix
cxx=x86_64-w64-mingw32-g++-posix
ar=x86_64-w64-mingw32-ar

apt_dir=$cache/apt
apt_options=(-o "Dir::Etc::sourcelist=/dev/null" -o "Dir::Etc::sourceparts=$apt_dir/sources.list.d"
  -o "Dir::State::Lists=$apt_dir/lists" -o "Dir::Cache=$apt_dir/cache" -o "APT::Sandbox::User=root")

prepare_apt() {
  [ -e "$apt_dir/updated" ] && return
  mkdir -p "$apt_dir/sources.list.d" "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial"
  local sources=/etc/apt/sources.list.d/debian.sources
  if [ -e "$sources" ]; then
    sed 's/^Types:.*/Types: deb-src/' "$sources" >"$apt_dir/sources.list.d/debian.sources"
  else
    grep '^deb ' /etc/apt/sources.list | sed 's/^deb /deb-src /' >"$apt_dir/sources.list.d/debian.list"
  fi
  apt-get "${apt_options[@]}" -qq update
  touch "$apt_dir/updated"
}

source_version() {
  apt-cache "${apt_options[@]}" showsrc "$1" | awk '/^Version:/ { print $2 }' | sort -V | tail -n 1
}

# Downloads a source package once; prints the folder holding its files.
fetch_source() {
  local package=$1 version=$2
  local dir=$cache/src/${package}_${version//:/_}
  if [ ! -e "$dir/.complete" ]; then
    rm -rf "$dir"
    mkdir -p "$dir"
    (cd "$dir" && apt-get "${apt_options[@]}" -qq source --download-only "$package=$version" >/dev/null)
    touch "$dir/.complete"
  fi
  echo "$dir"
}

# The upstream tarball of a downloaded source package.
orig_tarball() {
  ls "$1"/*.orig.tar.* | grep -v '\.asc$' | head -n 1
}

write_pc() {
  local prefix=$1 name=$2 version=$3 cflags=$4 libs=$5
  mkdir -p "$prefix/lib/pkgconfig"
  cat >"$prefix/lib/pkgconfig/$name.pc" <<PC
prefix=\${pcfiledir}/../..
includedir=\${prefix}/include
libdir=\${prefix}/lib

Name: $name
Description: $name for Windows, cross-built
Version: $version
Cflags: $cflags
Libs: $libs
PC
}

build_enet() {
  local src=$1 prefix=$2 version=$3
  tar xf "$(orig_tarball "$src")" -C "$work"
  local root
  root=$(dirname "$(find "$work" -path '*/include/enet/enet.h')")
  root=${root%/include/enet}
  mkdir -p "$work/enet-objects" "$prefix/lib" "$prefix/include"
  for c in "$root"/*.c; do
    "$cc" -O2 -c "$c" -I"$root/include" -o "$work/enet-objects/$(basename "$c" .c).o"
  done
  "$ar" rcs "$prefix/lib/libenet.a" "$work"/enet-objects/*.o
  cp -r "$root/include/enet" "$prefix/include/"
  # enet.h includes winsock2.h inside its extern "C", where the C++ parts of the Windows headers
  # cannot be: winsock2.h goes first, and without the min and max macros.
  write_pc "$prefix" libenet "$version" "-I\${includedir} -DWIN32_LEAN_AND_MEAN -DNOMINMAX -include winsock2.h" \
    "-L\${libdir} -lenet -lws2_32 -lwinmm"
}

# Compiled as C++, as Debian's lua5.3-c++ is, so that an error unwinds the C++ frames between.
build_lua() {
  local src=$1 prefix=$2 version=$3
  tar xf "$(orig_tarball "$src")" -C "$work"
  local root
  root=$(dirname "$(find "$work" -path '*/src/lua.h' | head -n 1)")
  mkdir -p "$work/lua-objects" "$prefix/lib" "$prefix/include/lua5.3"
  local pids=()
  for c in "$root"/*.c; do
    case $(basename "$c") in lua.c | luac.c) continue ;; esac
    "$cxx" -x c++ -O2 -DLUA_COMPAT_5_2 -c "$c" -o "$work/lua-objects/$(basename "$c" .c).o" &
    pids+=($!)
  done
  for pid in "${pids[@]}"; do wait "$pid"; done
  "$ar" rcs "$prefix/lib/liblua5.3-c++.a" "$work"/lua-objects/*.o
  cp "$root"/lua.h "$root"/luaconf.h "$root"/lualib.h "$root"/lauxlib.h "$root"/lua.hpp "$prefix/include/lua5.3/"
  write_pc "$prefix" lua5.3-c++ "${version%%-*}" "-I\${includedir}/lua5.3" "-L\${libdir} -llua5.3-c++"
}

build_googletest() {
  local src=$1 prefix=$2
  tar xf "$(orig_tarball "$src")" -C "$work"
  local root
  root=$(dirname "$(find "$work" -maxdepth 2 -name CMakeLists.txt -path '*/googletest*' | head -n 1)")
  cmake -S "$root" -B "$work/build" -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$prefix" -DBUILD_GMOCK=ON -DINSTALL_GTEST=ON
  cmake --build "$work/build" -j "$jobs"
  cmake --install "$work/build"
}

# MariaDB's C connector is the libmariadb/ folder of the server's tarball; only that is unpacked.
# A static library, linked into the server, so that nothing travels beside it; TLS through
# Windows' own schannel, as the connector does on Windows.
build_mariadb() {
  local src=$1 prefix=$2 version=$3
  local tarball
  tarball=$(orig_tarball "$src")
  local upstream=${version#*:}
  local top_dir=mariadb-${upstream%-*}
  tar xzf "$tarball" -C "$work" --wildcards "$top_dir/libmariadb/*"
  cmake -S "$work/$top_dir/libmariadb" -B "$work/build" -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" -DWITH_SSL=SCHANNEL -DWITH_UNIT_TESTS=OFF \
    -DWITH_CURL=OFF -DWITH_EXTERNAL_ZLIB=OFF -DWITH_ICONV=OFF -DWITH_DYNCOL=OFF \
    -DCLIENT_PLUGIN_DIALOG=STATIC -DCLIENT_PLUGIN_MYSQL_CLEAR_PASSWORD=STATIC \
    -DCLIENT_PLUGIN_CACHING_SHA2_PASSWORD=STATIC -DCLIENT_PLUGIN_SHA256_PASSWORD=STATIC \
    -DCLIENT_PLUGIN_CLIENT_ED25519=STATIC -DCLIENT_PLUGIN_AUTH_GSSAPI_CLIENT=OFF -DCLIENT_PLUGIN_PVIO_NPIPE=STATIC -DCLIENT_PLUGIN_PVIO_SHMEM=STATIC \

  cmake --build "$work/build" -j "$jobs" --target mariadbclient
  mkdir -p "$prefix/lib" "$prefix/include/mariadb"
  cp "$work/build/libmariadb/libmariadbclient.a" "$prefix/lib/"
  # The headers that mysql.h reaches, as Debian's libmariadb-dev installs them.
  local include=$work/$top_dir/libmariadb/include
  cp "$include"/{mysql.h,mariadb_com.h,mysqld_error.h,errmsg.h,ma_list.h,ma_pvio.h,ma_tls.h,mariadb_ctype.h} \
    "$include"/{mariadb_dyncol.h,mariadb_rpl.h,mariadb_stmt.h} "$work/build/include/mariadb_version.h" "$prefix/include/mariadb/"
  cp -r "$include/mysql" "$prefix/include/mariadb/"
  write_pc "$prefix" libmariadb "$version" "-I\${includedir}/mariadb" \
    "-L\${libdir} -lmariadbclient -lws2_32 -lshlwapi -lsecur32 -lcrypt32 -lbcrypt -ladvapi32"
}

# The logger is two source files, the same for every platform, which its -dev package (installed
# for the Linux build) ships as they are; the archive here lacks the source package's tarballs.
build_easyloggingpp() {
  local prefix=$2
  mkdir -p "$prefix/include"
  cp /usr/include/easylogging++.h /usr/include/easylogging++.cc "$prefix/include/"
}

# Builds one library from a source package unless that version is built already, and points
# root/ at it.
ensure() {
  local package=$1 source_package=$2 version=$3
  local prefix=$cache/pkg/${package}_${version//:/_}
  if [ ! -e "$prefix/.complete" ]; then
    local started=$SECONDS src=
    echo "windows deps: building $package $version"
    [ -z "$source_package" ] || src=$(fetch_source "$source_package" "$version")
    rm -rf "$prefix"
    work=$(mktemp -d "$cache/work.XXXXXX")
    # Their own warnings are theirs: the log is shown only when a build fails.
    local log=$cache/logs/$package.log
    mkdir -p "$cache/logs"
    if ! "build_$package" "$src" "$prefix" "$version" >"$log" 2>&1; then
      tail -n 40 "$log"
      echo "windows deps: building $package failed; the whole log: $log"
      exit 1
    fi
    rm -rf "$work"
    touch "$prefix/.complete"
    echo "windows deps: $package built in $((SECONDS - started)) s"
  fi
  mkdir -p "$cache/root"
  ln -sfn "$prefix" "$cache/root/$package"
}

mkdir -p "$cache"
# Builds in several checkouts share the cache: one fills it while the others wait.
exec 9>"$cache/.lock"
flock 9
prepare_apt
ensure enet enet "$(source_version enet)"
ensure lua lua5.3 "$(source_version lua5.3)"
ensure googletest googletest "$(source_version googletest)"
ensure mariadb mariadb "$(source_version mariadb)"
ensure easyloggingpp "" "$(dpkg-query -W -f='${Version}' libeasyloggingpp-dev)"
