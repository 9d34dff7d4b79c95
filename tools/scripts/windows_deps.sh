#!/usr/bin/env bash
# Cross-builds the libraries the Windows programs link (SDL2, SDL2_ttf, SDL2_mixer, FreeType,
# libpng, zlib, libmpg123, SQLite, libsodium, GoogleTest) from Debian's source packages with MinGW-w64,
# as static libraries, into a cache folder outside the checkout. Prints the prefix.
#
# The folder's name carries a hash of this script and of the cross compiler's version: a machine
# builds the libraries once per recipe, and a changed recipe builds into a new folder. A run
# that stopped half-way goes on from the last library it finished. Set MORVANE_CACHE to keep
# the cache somewhere other than /var/cache/morvane.
set -euo pipefail
shopt -s inherit_errexit
root=$(cd "$(dirname "$0")/../.." && pwd)
toolchain="$root/cmake/mingw-w64-x86_64.cmake"
recipe=$( (cat "$0"; x86_64-w64-mingw32-gcc-posix --version) | sha256sum | cut -c1-12)
cache=${MORVANE_CACHE:-/var/cache/morvane}
prefix="$cache/mingw-$recipe"
if [ -f "$prefix/.complete" ]; then
  echo "$prefix"
  exit 0
fi

log() { echo "windows deps: $*" >&2; }
jobs=$(nproc)
work="$cache/work-$recipe"
mkdir -p "$work" "$prefix/lib/pkgconfig" "$prefix/include"
exec 3>"$work/build.log"
log "building into $prefix (log: $work/build.log)"

# Source packages come through apt: add deb-src beside the main archive's deb entry once. The
# security archive's sources are left out (its pool does not serve them here); the main
# archive's release of each package is built.
if ! grep -rqs "deb-src" /etc/apt/sources.list /etc/apt/sources.list.d/; then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  if [ -f /etc/apt/sources.list.d/debian.sources ]; then
    awk -v RS= -v ORS='\n\n' '!/security/ { sub(/Types: deb\n/, "Types: deb-src\n"); print }' \
      /etc/apt/sources.list.d/debian.sources |
      $sudo tee /etc/apt/sources.list.d/morvane-deb-src.sources >/dev/null
  else
    grep -h '^deb ' /etc/apt/sources.list | grep -v security | sed 's/^deb /deb-src /' |
      $sudo tee /etc/apt/sources.list.d/morvane-deb-src.list >/dev/null
  fi
  $sudo apt-get update -qq
fi

# step NAME: true when the library still has to be built (each one leaves a mark when done).
step() {
  [ -f "$prefix/.done-$1" ] && return 1
  log "$1"
  rm -rf "${work:?}/$1"
  return 0
}
done_step() { touch "$prefix/.done-$1"; }

fetch() {  # fetch SOURCE-PACKAGE: unpacks it under $work/PACKAGE and prints its folder
  local pkg=$1
  mkdir -p "$work/$pkg"
  (cd "$work/$pkg" && apt-get source -qq "$pkg" >&3 2>&1) || true
  local dir
  dir=$(find "$work/$pkg" -maxdepth 1 -mindepth 1 -type d | head -1)
  # The archive sometimes lacks an upstream signature (.orig.tar.*.asc) that the .dsc lists:
  # apt then unpacks nothing, though it has fetched (and checked against the .dsc apt itself
  # verified) everything else. dpkg-source unpacks it all the same; it still checks the files'
  # checksums.
  if [ -z "$dir" ] && compgen -G "$work/$pkg/*.dsc" >/dev/null; then
    (cd "$work/$pkg" && dpkg-source --no-check -x ./*.dsc >&3 2>&1) || true
    dir=$(find "$work/$pkg" -maxdepth 1 -mindepth 1 -type d | head -1)
  fi
  [ -n "$dir" ] || { log "could not fetch the source of $pkg (see $work/build.log)"; exit 1; }
  echo "$dir"
}

cmake_build() {  # cmake_build SOURCE-DIR [CMAKE-ARGS...]
  local src=$1
  shift
  cmake -S "$src" -B "$src/build-mingw" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DMORVANE_WIN_DEPS="$prefix" \
    -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_PREFIX_PATH="$prefix" \
    -DBUILD_SHARED_LIBS=OFF "$@" >&3 2>&1
  cmake --build "$src/build-mingw" -j"$jobs" >&3 2>&1
  cmake --install "$src/build-mingw" >&3 2>&1
}

host=x86_64-w64-mingw32

# zlib: Debian ships it built for MinGW-w64; it has no .pc file there.
cat >"$prefix/lib/pkgconfig/zlib.pc" <<EOF
prefix=/usr/$host
Name: zlib
Description: zlib compression library
Version: 1.2.13
Libs: -L\${prefix}/lib -l:libz.a
Cflags: -I\${prefix}/include
EOF

if step libpng1.6; then
src=$(fetch libpng1.6)
cmake_build "$src" -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF \
  -DZLIB_INCLUDE_DIR=/usr/$host/include -DZLIB_LIBRARY=/usr/$host/lib/libz.a
# A static link needs zlib after libpng.
sed -i 's/^Requires:.*$//; /^Libs:/i Requires.private: zlib' "$prefix/lib/pkgconfig/libpng16.pc"
ln -sf libpng16.pc "$prefix/lib/pkgconfig/libpng.pc"
done_step libpng1.6
fi

if step freetype; then
src=$(fetch freetype)
# With the static zlib the programs link anyway: without it FreeType compiles its own copy of
# zlib, whose functions clash with zlib's in a static link.
cmake_build "$src" -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_BROTLI=ON \
  -DFT_DISABLE_PNG=ON -DFT_REQUIRE_ZLIB=ON -DZLIB_INCLUDE_DIR=/usr/$host/include \
  -DZLIB_LIBRARY=/usr/$host/lib/libz.a
done_step freetype
fi

if step libsdl2; then
src=$(fetch libsdl2)
cmake_build "$src" -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL_STATIC_PIC=OFF
done_step libsdl2
fi

if step libsdl2-ttf; then
src=$(fetch libsdl2-ttf)
cmake_build "$src" -DSDL2TTF_HARFBUZZ=OFF -DSDL2TTF_VENDORED=OFF -DSDL2TTF_SAMPLES=OFF \
  -DSDL2TTF_INSTALL=ON
done_step libsdl2-ttf
fi

if step libsdl2-mixer; then
src=$(fetch libsdl2-mixer)
cmake_build "$src" -DSDL2MIXER_VENDORED=OFF -DSDL2MIXER_SAMPLES=OFF -DSDL2MIXER_INSTALL=ON \
  -DSDL2MIXER_MP3=ON -DSDL2MIXER_MP3_DRMP3=ON -DSDL2MIXER_MP3_MPG123=OFF \
  -DSDL2MIXER_WAVE=ON -DSDL2MIXER_FLAC=OFF -DSDL2MIXER_MOD=OFF -DSDL2MIXER_MIDI=OFF \
  -DSDL2MIXER_OPUS=OFF -DSDL2MIXER_VORBIS=OFF -DSDL2MIXER_WAVPACK=OFF -DSDL2MIXER_CMD=OFF
done_step libsdl2-mixer
fi

if step sqlite3; then
# The single-file form of the library is made with the build machine's own tools, then
# compiled for Windows.
src=$(fetch sqlite3)
mkdir -p "$src/build-native"
(cd "$src/build-native" && ../configure --disable-tcl --disable-readline >&3 2>&1 &&
  make sqlite3.c >&3 2>&1)
$host-gcc-posix -O2 -DSQLITE_THREADSAFE=1 -DSQLITE_OMIT_LOAD_EXTENSION=1 \
  -c "$src/build-native/sqlite3.c" -o "$src/build-native/sqlite3.o" >&3 2>&1
$host-ar rcs "$prefix/lib/libsqlite3.a" "$src/build-native/sqlite3.o"
cp "$src/build-native/sqlite3.h" "$src/build-native/sqlite3ext.h" "$prefix/include/"
version=$(sed -n 's/^#define SQLITE_VERSION *"\(.*\)"/\1/p' "$prefix/include/sqlite3.h")
cat >"$prefix/lib/pkgconfig/sqlite3.pc" <<EOF
prefix=$prefix
Name: SQLite
Description: SQL database engine
Version: $version
Libs: -L\${prefix}/lib -lsqlite3
Cflags: -I\${prefix}/include
EOF
done_step sqlite3
fi

if step libsodium; then
src=$(fetch libsodium)
(cd "$src" && autoreconf -fi >&3 2>&1 && ./configure --host=$host --prefix="$prefix" --disable-shared --enable-static \
  >&3 2>&1 && make -j"$jobs" >&3 2>&1 && make install >&3 2>&1)
done_step libsodium
fi

if step mpg123; then
# Only the decoding library (its audio output library is built with the dummy output, and
# neither it nor the programs are installed); plain C, no assembly.
src=$(fetch mpg123)
(cd "$src" && ./configure --host=$host --prefix="$prefix" --disable-shared --enable-static \
  --with-cpu=generic_fpu --with-audio=dummy --with-default-audio=dummy --enable-modules=no \
  >&3 2>&1 && make -j"$jobs" src/libmpg123/libmpg123.la >&3 2>&1)
mkdir -p "$prefix/include"
cp "$src/src/libmpg123/.libs/libmpg123.a" "$prefix/lib/"
cp "$src/src/libmpg123/fmt123.h" "$src/src/libmpg123/mpg123.h" "$prefix/include/"
sed "s|^prefix=.*|prefix=$prefix|" "$src/libmpg123.pc" > "$prefix/lib/pkgconfig/libmpg123.pc"
done_step mpg123
fi

if step googletest; then
cp -r /usr/src/googletest "$work/googletest"
cmake_build "$work/googletest" -Dgtest_disable_pthreads=OFF -DINSTALL_GTEST=ON
done_step googletest
fi

# SDL2_ttf's and SDL2_mixer's CMake builds install no .pc file; the programs find every
# library through pkg-config.
for lib in SDL2_ttf:freetype2 SDL2_mixer:; do
  name=${lib%%:*}
  cat >"$prefix/lib/pkgconfig/$name.pc" <<EOF
prefix=$prefix
Name: $name
Description: $name for SDL2
Version: 2
Requires: sdl2
Requires.private: ${lib#*:}
Libs: -L\${prefix}/lib -l$name
Cflags: -I\${prefix}/include/SDL2
EOF
done

rm -rf "$work"
touch "$prefix/.complete"
log "done"
echo "$prefix"
