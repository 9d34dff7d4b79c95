#!/usr/bin/env bash
# What players install, installed and played as a player would:
#   package_test.sh windows|debian ROOT BUILD BUILD_WINDOWS
# windows: the zip holds the five programs (which need no DLL but Windows' own), the fonts
#   with their licences, play.bat and the read-me (CR LF; the read-me UTF-8 with its mark).
#   Unzipped into an empty folder, play.bat under Wine draws the installation, makes the
#   first patch level and starts the servers, which start the updater, which patches the
#   installation and starts the game; the game logs a new account on, makes a character and
#   enters the map; the servers stop when the game has ended. A second play.bat draws
#   nothing anew and plays again.
# debian: lintian reports no error or warning; extracted into a folder, the package's morvane
#   command plays the same way from a fresh data folder, and its servers stop with the game.
set -u
which=$1 root=$2 build=$3 build_windows=$4
work=$(mktemp -d "${TMPDIR:-/tmp}/morvane-package-test.XXXXXX")
trap 'rm -rf "$work"' EXIT
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy MORVANE_FRAMES=6000
fail() { echo "FAIL: $*"; exit 1; }

# The player's session: a new account, a new character, the map, and the end of the game.
session() {  # ACCOUNT SHOT_DIR
  cat <<SCRIPT
wait 800
click 400 250
type $1
click 400 285
type morvane
key Enter
await 3
wait 600
click 420 183
type 꾸러미
click 420 322
await 3
wait 600
click 290 162
await 9
wait 1500
shot $2/map.png
quit
SCRIPT
}
# Only the log-on and the character list, for a second start.
again() {  # ACCOUNT SHOT_DIR
  printf 'wait 800\nclick 400 250\ntype %s\nclick 400 285\ntype morvane\nkey Enter\nawait 3\nwait 600\nshot %s/again.png\nquit\n' "$1" "$2"
}

# Waits until the servers' log says they stopped, at most MS milliseconds.
await_stop() {  # LOG SECONDS
  for _ in $(seq 1 $(($2 * 10))); do
    grep -q "stopping on the end of" "$1" 2>/dev/null && return 0
    sleep 0.1
  done
  echo "--- $1:"; cat "$1" 2>/dev/null
  fail "the servers did not stop with the game"
}

expect_in() {  # FILE TEXT
  grep -qF -- "$2" "$1" || { echo "--- $1:"; cat "$1"; fail "no \"$2\" in $1"; }
}

is_png_640x480() {
  [ "$(head -c 24 "$1" | od -An -tx1 -j16 | tr -d ' \n')" = "00000280000001e0" ] ||
    fail "$1 is not a 640 x 480 picture"
}

case $which in
windows)
  [ -x "$build_windows/bin/Client.exe" ] || { echo "no Windows build at $build_windows"; exit 77; }
  "$root/tools/scripts/package.sh" "$root" "$build" "$build_windows" "$work/dist" windows >/dev/null ||
    fail "package.sh"
  zip="$work/dist/morvane-windows-x64.zip"
  listed=$(unzip -Z1 "$zip" | grep -v '/$' | sort | tr '\n' ' ')
  expected="Morvane/Client.exe Morvane/README.txt Morvane/Updater.exe Morvane/assetgen.exe Morvane/datatool.exe Morvane/devserver.exe Morvane/fonts/LiberationSans-Bold.ttf Morvane/fonts/LiberationSans-LICENSE.txt Morvane/fonts/LiberationSans-Regular.ttf Morvane/fonts/NanumGothic-LICENSE.txt Morvane/fonts/NanumGothic.ttf Morvane/fonts/NanumGothicBold.ttf Morvane/play.bat "
  [ "$listed" = "$expected" ] || fail "the zip holds: $listed"
  mkdir "$work/player"
  (cd "$work/player" && unzip -q "$zip") || fail "unzip"
  game="$work/player/Morvane"
  # Windows' own libraries only: nothing the zip would have to carry.
  for exe in "$game"/*.exe; do
    for dll in $(x86_64-w64-mingw32-objdump -p "$exe" | sed -n 's/^\s*DLL Name: //p'); do
      case ${dll,,} in
        kernel32.dll|user32.dll|gdi32.dll|advapi32.dll|shell32.dll|ole32.dll|oleaut32.dll|\
        imm32.dll|winmm.dll|version.dll|setupapi.dll|ws2_32.dll|shlwapi.dll|msvcrt.dll) ;;
        *) fail "$(basename "$exe") needs $dll" ;;
      esac
    done
  done
  for f in play.bat README.txt; do
    [ "$(grep -c $'\r$' "$game/$f")" = "$(wc -l < "$game/$f")" ] || fail "$f has lines without CR LF"
  done
  [ "$(head -c 3 "$game/README.txt" | od -An -tx1 | tr -d ' ')" = "efbbbf" ] ||
    fail "README.txt does not begin with UTF-8's mark"
  grep -q "모르바네" "$game/README.txt" || fail "README.txt has no Korean"

  wine="$root/tools/scripts/wine_run.sh"
  session pkgwin01 "$work" > "$work/session.txt"
  (cd "$game" && MORVANE_SCRIPT="$work/session.txt" "$wine" cmd /c play.bat > "$work/first.txt" 2>&1)
  await_stop "$game/devserver.log" 300
  cp "$game/devserver.log" "$work/first.log"
  expect_in "$work/first.txt" "Drawing the sample installation"
  [ -f "$game/install/World.txt" ] || fail "no installation was drawn"
  [ "$(od -An -c "$game/install/welcome.txt" | tr -d ' \n')" = \
    "WelcometoMorvane.\r\nThisfilecamefromthelocalpatchserver.\r\n" ] ||
    fail "the updater did not bring the first level's file"
  expect_in "$work/first.log" "levels 1 to 1 (1 signed)"
  [ -f "$game/install/patch.pub" ] || fail "the installation trusts no key"
  expect_in "$work/first.log" "started Updater.exe"
  expect_in "$work/first.log" "brought from level 0 to 1"
  expect_in "$work/first.log" 'log-on of "pkgwin01": account created'
  expect_in "$work/first.log" 'create "꾸러미": made'
  expect_in "$work/first.log" 'enters .\South.map'
  expect_in "$work/first.log" "stopping on the end of Updater.exe"
  is_png_640x480 "$work/map.png"

  # The second start: nothing drawn again, the same account.
  again pkgwin01 "$work" > "$work/again.txt"
  rm "$game/devserver.log"  # play.bat returns before the servers write it anew
  (cd "$game" && MORVANE_SCRIPT="$work/again.txt" "$wine" cmd /c play.bat > "$work/second.txt" 2>&1)
  await_stop "$game/devserver.log" 300
  if grep -q "Drawing" "$work/second.txt"; then fail "the second start drew the installation again"; fi
  expect_in "$game/devserver.log" 'log-on of "pkgwin01"'
  is_png_640x480 "$work/again.png"
  ;;
debian)
  "$root/tools/scripts/package.sh" "$root" "$build" "$build_windows" "$work/dist" debian >/dev/null ||
    fail "package.sh"
  deb=$(ls "$work"/dist/morvane_*_amd64.deb)
  lintian --no-tag-display-limit "$deb" > "$work/lintian.txt" 2>&1
  if grep -E '^[EW]:' "$work/lintian.txt"; then fail "lintian"; fi
  mkdir -p "$work/root" "$work/home"
  dpkg-deb -x "$deb" "$work/root" || fail "dpkg-deb -x"
  [ -f "$work/root/usr/share/applications/morvane.desktop" ] || fail "no desktop entry"
  [ -f "$work/root/usr/share/icons/hicolor/48x48/apps/morvane.png" ] || fail "no icon"
  session pkgdeb01 "$work" > "$work/session.txt"
  HOME="$work/home" XDG_DATA_HOME= MORVANE_SCRIPT="$work/session.txt" \
    "$work/root/usr/games/morvane" > "$work/first.txt" 2>&1 || { cat "$work/first.txt"; fail "morvane"; }
  data="$work/home/.local/share/morvane"
  log="$data/devserver.log"
  await_stop "$log" 60
  [ -f "$data/install/World.txt" ] || fail "no installation was drawn in the data folder"
  expect_in "$log" "levels 1 to 1 (1 signed)"
  [ -f "$data/install/patch.pub" ] || fail "the installation trusts no key"
  expect_in "$log" "brought from level 0 to 1"
  expect_in "$log" 'log-on of "pkgdeb01": account created'
  expect_in "$log" 'enters .\South.map'
  expect_in "$log" "stopping on the end of $work/root/usr/lib/morvane/Updater"
  is_png_640x480 "$work/map.png"
  ;;
*)
  fail "windows or debian"
  ;;
esac
echo "ok"
