#!/usr/bin/env bash
# Cross-builds the Windows programs and their tests (build-windows/) and runs the tests under
# Wine, headless. Arguments go to ctest (e.g. -R Socket). The Linux end-to-end test that plays
# the Windows Client against the Linux devserver runs in ./test once build-windows/ exists.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
source "$root/tools/scripts/setup.sh"
morvane_install_packages
morvane_build_windows "$root" "$root/build-windows"
cd "$root/build-windows"
SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy ctest --output-on-failure -j"$(nproc)" "$@"
