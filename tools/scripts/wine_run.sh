#!/usr/bin/env bash
# Runs a Windows program under Wine's 64-bit loader, quietly, in Wine's own folder for this
# project (made on first use, outside the checkout): WINEPREFIX, default ~/.wine-morvane.
# Wine's Mono and Gecko installers are not offered; the programs need neither.
export WINEPREFIX=${WINEPREFIX:-$HOME/.wine-morvane}
export WINEDEBUG=${WINEDEBUG:--all}
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=}
loader=/usr/lib/wine/wine64
[ -x "$loader" ] || loader=$(command -v wine64 || command -v wine)
# A program that crashes ends with its report on standard error, never with Wine's crash
# dialog, which would wait for a click where there is a screen.
ready="$WINEPREFIX/.morvane-ready-2"
if [ ! -f "$ready" ]; then
  mkdir -p "$WINEPREFIX"
  (
    flock 9
    if [ ! -f "$ready" ]; then
      "$loader" wineboot --init >/dev/null 2>&1 &&
        "$loader" reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f \
          >/dev/null 2>&1 && touch "$ready"
    fi
  ) 9>"$WINEPREFIX.lock"
fi
exec "$loader" "$@"
