#!/usr/bin/env bash
# Set-up for a fresh Debian machine.
#   ./setup.sh play [GAME_FOLDER]   install what is missing, build, play the demo (or GAME_FOLDER)
#   ./setup.sh test                 install what is missing, build both flavours, run every test
set -euo pipefail
cd "$(dirname "$0")"

PACKAGES=(
  build-essential cmake pkg-config git
  libsdl2-dev libpng-dev zlib1g-dev libogg-dev libvorbis-dev vorbis-tools
  libfreetype-dev libfontconfig-dev fonts-ipafont-gothic fonts-ipafont-mincho
  libavformat-dev libavcodec-dev libswscale-dev libswresample-dev libavutil-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  libpixman-1-dev clang-format
)

install_missing() {
  local missing=()
  for p in "${PACKAGES[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  if [ "$(id -u)" -ne 0 ]; then
    echo "These Debian packages are missing. Install them, then run this command again:"
    echo "  sudo apt-get install -y ${missing[*]}"
    exit 1
  fi
  apt-get update
  DEBIAN_FRONTEND=noninteractive apt-get install -y "${missing[@]}"
}

JOBS=$(nproc)

build() {  # build DIR [cmake options...]
  local dir=$1; shift
  cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
  cmake --build "$dir" -j "$JOBS"
}

cmd=${1:-}
case "$cmd" in
  play)
    install_missing
    build build
    game=${2:-build/demo-game}
    exec build/app/advplayer "$game"
    ;;
  test)
    install_missing
    # The sources keep one layout (.clang-format); a file that drifts from it fails the run.
    find app base bench engine media platform save scene screens script tests tools ui \
        \( -name '*.cpp' -o -name '*.h' \) -print0 | xargs -0 clang-format --dry-run --Werror
    # Tests are built whatever an earlier configure chose; a flavour without any test fails.
    # Warnings are errors here, so none creeps in.
    build build -DENGINE_BUILD_TESTS=ON -DENGINE_WERROR=ON
    build build-asan -DENGINE_SANITIZE=ON -DENGINE_BUILD_BENCH=OFF -DENGINE_BUILD_TESTS=ON -DENGINE_WERROR=ON
    status=0
    export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
    (cd build && ctest --output-on-failure --no-tests=error -j "$JOBS") || status=1
    (cd build-asan && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
        ctest --output-on-failure --no-tests=error -j "$JOBS") || status=1
    exit $status
    ;;
  *)
    echo "usage: $0 play [GAME_FOLDER] | test" >&2
    exit 2
    ;;
esac
