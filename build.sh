#!/usr/bin/env bash
# Quorvane's one entry point on a fresh Debian 12 machine:
#   ./build.sh run [PARK]   install what is missing, build, and run the program on PARK
#                           (on the project's own demo park when none is given)
#   ./build.sh test         install what is missing, build, and run every test, then the park
#                           tests again in a build with AddressSanitizer and UBSan
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
cd "$here"

packages=(
  cmake ninja-build g++ pkg-config
  libgtest-dev libgmock-dev libbenchmark-dev
  zlib1g-dev libpng-dev libjpeg-dev
  libgl-dev libegl-dev libgl1-mesa-dri libegl-mesa0
  libfreetype-dev libfontconfig-dev fonts-liberation2 fonts-dejavu-core
  qt6-base-dev libopenal-dev
  xvfb xauth x11-utils locales dbus-daemon
)

install_missing() {
  local missing=()
  for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
  done
  if ((${#missing[@]})); then
    echo "Installing: ${missing[*]}"
    local sudo=""
    [ "$(id -u)" -eq 0 ] || sudo=sudo
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
  fi
}

jobs=$(nproc)

build() { # build DIR [cmake options...]
  local dir=$1; shift
  cmake -S . -B "$dir" -G Ninja -DQV_WERROR=ON "$@" >/dev/null
  cmake --build "$dir" -j "$jobs"
}

cmd=${1:-run}
[ $# -gt 0 ] && shift
case "$cmd" in
  run)
    install_missing
    build build
    park=${1:-}
    if [ -z "$park" ]; then
      park=build/demo/demo.sv6
      mkdir -p build/demo
      build/tools/mkdemopark/mkdemopark "$park"
    fi
    exec build/app/main/quorvane "$park"
    ;;
  test)
    install_missing
    build build
    # Window tests need a display server; Xvfb gives them one, headless GL tests need none.
    ( cd build && xvfb-run -a -s "-screen 0 1280x1024x24" ctest --output-on-failure -j "$jobs" )
    # The decoders and every path that reads park bytes, again under the sanitizers.
    build build-sanitize -DQV_SANITIZE=ON -DQV_GUI=OFF -DCMAKE_BUILD_TYPE=Debug
    ( cd build-sanitize && ctest --output-on-failure -j "$jobs" -L sanitize )
    ;;
  *)
    echo "usage: $0 run [PARK] | $0 test" >&2
    exit 2
    ;;
esac
