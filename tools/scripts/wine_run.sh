#!/usr/bin/env bash
# Runs a Windows program under Wine's 64-bit loader, quietly, in Wine's own folder for this
# project (made on first use, outside the checkout): WINEPREFIX, default ~/.wine-morvane.
# Wine's Mono and Gecko installers are not offered; the programs need neither.
export WINEPREFIX=${WINEPREFIX:-$HOME/.wine-morvane}
export WINEDEBUG=${WINEDEBUG:--all}
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=}
loader=/usr/lib/wine/wine64
[ -x "$loader" ] || loader=$(command -v wine64 || command -v wine)
if [ ! -f "$WINEPREFIX/.ready" ]; then
  mkdir -p "$WINEPREFIX"
  (
    flock 9
    if [ ! -f "$WINEPREFIX/.ready" ]; then
      "$loader" wineboot --init >/dev/null 2>&1 && touch "$WINEPREFIX/.ready"
    fi
  ) 9>"$WINEPREFIX.lock"
fi
exec "$loader" "$@"
