# Shared by ./test, ./play and ./package: installs the Debian packages the project needs
# (apt-get update only when something is missing), configures and builds the project in build/,
# and cross-builds the Windows programs in build-windows/. Sourced, not run.

MORVANE_PACKAGES=(
  build-essential cmake ninja-build pkg-config git
  libsdl2-dev libsdl2-ttf-dev libsdl2-mixer-dev
  libfontconfig-dev fonts-nanum fonts-liberation2 fonts-dejavu-core
  libhangul-dev libpng-dev libsqlite3-dev libsodium-dev zlib1g-dev liblz4-dev libmpg123-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  clang clang-format libclang-rt-14-dev strace
  g++-mingw-w64-x86-64-posix libz-mingw-w64-dev wine wine64 dpkg-dev tcl autoconf automake libtool
  xvfb xauth zip unzip lintian
)

morvane_install_packages() {
  local missing=()
  for p in "${MORVANE_PACKAGES[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  if [ ${#missing[@]} -gt 0 ]; then
    echo "installing: ${missing[*]}"
    local sudo=""
    [ "$(id -u)" -eq 0 ] || sudo="sudo"
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}" >/dev/null
  fi
}

morvane_build() {
  local root=$1 build=$2
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  cmake --build "$build" -j"$(nproc)"
}

# The Windows programs and their tests, cross-built with MinGW-w64 against the libraries that
# tools/scripts/windows_deps.sh keeps built outside the checkout.
morvane_build_windows() {
  local root=$1 build=$2 deps
  deps=$("$root/tools/scripts/windows_deps.sh")
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" -DMORVANE_WIN_DEPS="$deps" >/dev/null
  cmake --build "$build" -j"$(nproc)"
}
