#!/usr/bin/env bash
# Kills the Updater at every file-changing system call of a patch (strace injects SIGKILL
# before the Nth call of each kind) and checks that every file of the installation is then
# either its old or its new version, never broken, and that the next run completes the patch.
#   kill_test.sh [--signed] BIN                          the Linux Updater
#   kill_test.sh [--signed] BIN windows WINBIN WINE_RUN  the Windows Updater under Wine. Wine writes a
#     file and flushes it in the program's own process, but renames and deletes in its server
#     (wineserver): the program is killed at its flushes, and the server, which takes every
#     program of its Wine folder down with it, at its renames and deletions. The test has a
#     Wine folder of its own for that.
# --signed: the level is signed and the installation trusts the key (its patch.pub).
set -u
signed=0
if [ "${1:-}" = --signed ]; then
  signed=1
  shift
fi
bin=$(cd "$1" && pwd)
mode=${2:-linux}
work=$(mktemp -d /tmp/morvane-kill.XXXXXX)
trap 'kill $server 2>/dev/null; wait $server 2>/dev/null; rm -rf "$work"' EXIT
command -v strace >/dev/null || { echo "strace is missing"; exit 1; }
if [ "$mode" = windows ]; then
  winbin=$(cd "$3" && pwd)
  wine=$(readlink -f "$4")
  [ -f "$winbin/Updater.exe" ] || { echo "no Windows build at $winbin"; exit 77; }
  export WINEPREFIX="$HOME/.wine-morvane-kill" WINEDEBUG=-all
  "$wine" cmd /c exit >/dev/null 2>&1  # makes the Wine folder, once
  wineserver=$(dirname "$(readlink -f /usr/lib/wine/wine64)")/wineserver
  [ -x "$wineserver" ] || wineserver=$(command -v wineserver)
  # The server of this Wine folder listens in a folder named after the Wine folder's device
  # and inode, under /tmp/.wine-UID or (Debian's Wine) a /tmp/wine-XXXXXX of its own.
  server_id="server-$(stat -c '%d %i' "$WINEPREFIX" | awk '{printf "%x-%x", $1, $2}')"
fi

# Two versions of an installation: files patched by delta, replaced whole, renamed, deleted, new.
mkdir -p "$work/old" "$work/new"
seq 1 20000 > "$work/old/data.txt"
{ seq 1 9000; echo changed; seq 9001 20000; } > "$work/new/data.txt"
head -c 30000 /dev/urandom > "$work/old/blob.bin"
head -c 30000 /dev/urandom > "$work/new/blob.bin"
echo "a file that moves" > "$work/old/before.txt"
cp "$work/old/before.txt" "$work/new/after.txt"
echo "going away" > "$work/old/gone.txt"
echo "brand new" > "$work/new/fresh.txt"
sign=()
if [ $signed = 1 ]; then
  "$bin/devserver" keygen "$work/keys" >/dev/null || { echo "could not make a key"; exit 1; }
  cp "$work/keys/patch.pub" "$work/old/patch.pub"
  cp "$work/keys/patch.pub" "$work/new/patch.pub"
  sign=(--sign "$work/keys/patch.key")
fi
"$bin/devserver" build-patch "$work/old" "$work/new" --patches "$work/patches" "${sign[@]}" >/dev/null 2>&1 \
  || { echo "could not build the patch level"; exit 1; }
[ $signed = 0 ] || [ -f "$work/patches/1/level.sig" ] || { echo "the level is not signed"; exit 1; }

"$bin/devserver" --install "$work/old" --patches "$work/patches" --div-port 0 --patch-port 0 --logon-port 0 \
  2> "$work/server.log" &
server=$!
for _ in $(seq 1 100); do grep -q "patch server listening" "$work/server.log" && break; sleep 0.1; done
div=$(sed -n 's/.*distribution server listening on 127.0.0.1:\([0-9]*\).*/\1/p' "$work/server.log")
patch=$(sed -n 's/.*patch server listening on 127.0.0.1:\([0-9]*\).*/\1/p' "$work/server.log")
[ -n "$div" ] && [ -n "$patch" ] || { echo "devserver did not start"; cat "$work/server.log"; exit 1; }

fresh_install() {
  rm -rf "$work/install"
  cp -r "$work/old" "$work/install"
  printf '[PATCH]\r\nDIV_ADDRESS=127.0.0.1\r\nDIV_PORT=%s\r\nPATCH_ADDRESS=127.0.0.1\r\nPATCH_PORT=%s\r\n' \
    "$div" "$patch" > "$work/install/CPatch.ini"
}

run_updater() {  # [strace arguments...]
  local program=("$bin/Updater")
  [ "$mode" = windows ] && program=("$wine" "$winbin/Updater.exe")
  ( cd "$work" && MORVANE_INSTALL="$work/install" SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy \
      MORVANE_FRAMES=120 "$@" "${program[@]}" >/dev/null 2>&1 )
}

# A run killed at the Nth call; true when the kill landed.
killed_run() {  # CALL N
  if [ "$mode" = linux ] || [ "$1" = fsync ]; then
    run_updater strace -f -qq -o /dev/null -e trace="$1" -e inject="$1":signal=KILL:when="$2"
    [ $? -ge 128 ]
    return
  fi
  # The Wine server, started for this run under strace, then the program, which finds it.
  "$wineserver" -k >/dev/null 2>&1
  rm -f "$work/server.trace"
  strace -f -q -o "$work/server.trace" -e trace="$1" -e inject="$1":signal=KILL:when="$2" \
    "$wineserver" -f -p0 >/dev/null 2>&1 &
  local traced=$!
  for _ in $(seq 1 100); do
    compgen -G "/tmp/wine-*/$server_id/socket" >/dev/null ||
      [ -S "/tmp/.wine-$(id -u)/$server_id/socket" ] && break
    sleep 0.05
  done
  run_updater
  wait $traced
  "$wineserver" -k >/dev/null 2>&1
  grep -q "killed by SIGKILL" "$work/server.trace"
}

# Each file is old or new (or absent where one version has no such file).
check_old_or_new() {
  local f ok=0
  for f in data.txt blob.bin before.txt after.txt gone.txt fresh.txt; do
    local now="$work/install/$f"
    if [ -e "$now" ]; then
      if ! { [ -e "$work/old/$f" ] && cmp -s "$now" "$work/old/$f"; } &&
         ! { [ -e "$work/new/$f" ] && cmp -s "$now" "$work/new/$f"; }; then
        echo "$1: $f is neither the old nor the new version"; ok=1
      fi
    fi
  done
  return $ok
}

check_new() {
  local f ok=0
  for f in data.txt blob.bin after.txt fresh.txt; do
    cmp -s "$work/install/$f" "$work/new/$f" || { echo "$1: $f is not the new version"; ok=1; }
  done
  for f in before.txt gone.txt; do
    [ ! -e "$work/install/$f" ] || { echo "$1: $f is still there"; ok=1; }
  done
  [ "$(od -An -t d4 "$work/install/patch.dat" | tr -d ' ')" = 1 ] || { echo "$1: patch.dat is not 1"; ok=1; }
  return $ok
}

failures=0
runs=0
# Every call that changes a file: writes (into the temporary files; the same sweep catches any
# write into a file in place), flushes, renames and deletions.
calls="write fsync renameat renameat2 unlinkat"
[ "$mode" = windows ] && calls="fsync rename unlink"
for call in $calls; do
  n=1
  while [ $n -le 400 ]; do
    fresh_install
    killed_run $call $n
    killed=$?
    runs=$((runs + 1))
    check_old_or_new "$call #$n" || failures=$((failures + 1))
    # The next run, not disturbed, completes the patch.
    run_updater
    check_new "$call #$n, next run" || failures=$((failures + 1))
    # Until the kill no longer lands inside the program's run.
    [ $killed -eq 0 ] || break
    n=$((n + 1))
  done
  echo "$call: killed at calls 1 to $((n - 1))"
done
echo "$runs killed runs, $failures failures"
[ $failures -eq 0 ]
