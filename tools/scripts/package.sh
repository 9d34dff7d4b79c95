#!/usr/bin/env bash
# Writes what players install into OUT, from builds that are already made:
#   package.sh ROOT BUILD BUILD_WINDOWS OUT [windows|debian|both]
#   morvane-windows-x64.zip  (from BUILD_WINDOWS) the five programs, the fonts with their
#                            licences, play.bat and a Korean and English read-me, in a folder
#                            "Morvane"; play.bat draws the sample installation on first run.
#   morvane_VERSION_amd64.deb (from BUILD) the programs in /usr/lib/morvane, the `morvane`
#                            command, a desktop entry, the icon, a manual page.
# The players' files are in tools/package/.
set -euo pipefail
root=$1 build=$2 build_windows=$3 out=$4 which=${5:-both}
files="$root/tools/package"
programs=(Client Updater devserver assetgen datatool)
mkdir -p "$out"
stage=$(mktemp -d "${TMPDIR:-/tmp}/morvane-package.XXXXXX")
trap 'rm -rf "$stage"' EXIT
version=$(git -C "$root" log -1 --format=%cd --date=format:%Y.%m.%d.%H%M 2>/dev/null || date +%Y.%m.%d.%H%M)

crlf() { sed 's/\r*$/\r/' "$1"; }

if [ "$which" != debian ]; then
  win="$stage/Morvane"
  mkdir -p "$win/fonts"
  for p in "${programs[@]}"; do
    x86_64-w64-mingw32-strip -o "$win/$p.exe" "$build_windows/bin/$p.exe"
  done
  cp "$build_windows"/bin/fonts/*.ttf "$win/fonts/"
  cp /usr/share/doc/fonts-nanum/copyright "$win/fonts/NanumGothic-LICENSE.txt"
  cp /usr/share/doc/fonts-liberation2/copyright "$win/fonts/LiberationSans-LICENSE.txt"
  crlf "$files/play.bat" > "$win/play.bat"
  # UTF-8 with its byte-order mark, which every Notepad reads as UTF-8.
  { printf '\xef\xbb\xbf'; crlf "$files/README.txt"; } > "$win/README.txt"
  rm -f "$out/morvane-windows-x64.zip"
  (cd "$stage" && zip -qr -X "$out/morvane-windows-x64.zip" Morvane)
  echo "$out/morvane-windows-x64.zip"
fi

if [ "$which" != windows ]; then
  deb="$stage/deb"
  doc="$deb/usr/share/doc/morvane"
  mkdir -p "$deb/DEBIAN" "$deb/usr/lib/morvane" "$deb/usr/games" "$doc" \
    "$deb/usr/share/applications" "$deb/usr/share/man/man6"
  for p in "${programs[@]}"; do
    strip --strip-unneeded --remove-section=.comment --remove-section=.note \
      -o "$deb/usr/lib/morvane/$p" "$build/bin/$p"
    chmod 0755 "$deb/usr/lib/morvane/$p"
  done
  install -m 0755 "$files/morvane" "$deb/usr/games/morvane"
  install -m 0644 "$files/morvane.desktop" "$deb/usr/share/applications/morvane.desktop"
  "$build/bin/assetgen" icon "$stage/icon" >/dev/null
  for size in 16 32 48 64 128 256; do
    install -D -m 0644 "$stage/icon/morvane-$size.png" \
      "$deb/usr/share/icons/hicolor/${size}x$size/apps/morvane.png"
  done
  gzip -9n < "$files/morvane.6" > "$deb/usr/share/man/man6/morvane.6.gz"
  install -m 0644 "$files/copyright" "$doc/copyright"
  maintainer="Morvane developers <developers@morvane.invalid>"
  {
    echo "morvane ($version) unstable; urgency=medium"
    echo
    echo "  * Built from $(git -C "$root" rev-parse --short HEAD 2>/dev/null || echo 'a source tree')."
    echo
    echo " -- $maintainer  $(date -R -d "@$(git -C "$root" log -1 --format=%ct 2>/dev/null || date +%s)")"
  } | gzip -9n > "$doc/changelog.gz"
  chmod 0644 "$doc/changelog.gz" "$deb/usr/share/man/man6/morvane.6.gz"
  size=$(du -sk "$deb/usr" | cut -f1)
  cat > "$deb/DEBIAN/control" <<CTRL
Package: morvane
Version: $version
Section: games
Priority: optional
Architecture: amd64
Installed-Size: $size
Depends: libc6, libgcc-s1, libstdc++6, libsdl2-2.0-0, libsdl2-ttf-2.0-0, libsdl2-mixer-2.0-0, libmpg123-0, libfontconfig1, libpng16-16, libsqlite3-0, libsodium23, fonts-nanum, fonts-liberation2
Maintainer: $maintainer
Description: Korean-language 2D online role-playing game, with local servers
 Client (the game), Updater (brings the installation up to date and starts the
 game) and devserver (the local distribution, patch, log-on and game servers),
 with assetgen, which draws a sample installation, and datatool, which looks
 inside the game's data files. The morvane command plays the game against the
 local servers from the player's data folder.
CTRL
  (cd "$deb" && find usr -type f -print0 | sort -z | xargs -0 md5sum > DEBIAN/md5sums)
  rm -f "$out"/morvane_*_amd64.deb
  dpkg-deb --root-owner-group -Zxz --build "$deb" "$out/morvane_${version}_amd64.deb" >/dev/null
  echo "$out/morvane_${version}_amd64.deb"
fi
