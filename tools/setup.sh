# Sourced by run.sh and test.sh: installs the Debian packages the build needs, once.
PACKAGES="g++ cmake ninja-build pkg-config libgtest-dev libgmock-dev libbenchmark-dev \
qt6-base-dev libsdl2-dev libsdl2-ttf-dev fonts-dejavu-core libfluidsynth-dev timgm6mb-soundfont \
libxrandr-dev xvfb xauth x11-utils xdotool imagemagick clang libclang-rt-14-dev"

games_missing_packages() {
  local missing="" p
  for p in $PACKAGES; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
  done
  echo "$missing"
}

games_setup() {
  local missing
  missing=$(games_missing_packages)
  [ -z "$missing" ] && return 0
  if [ "$(id -u)" -ne 0 ]; then
    echo "Some packages are missing. Install them with:" >&2
    echo "  sudo apt-get install -y$missing" >&2
    exit 1
  fi
  echo "Installing:$missing"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -q || exit 1
  # shellcheck disable=SC2086
  apt-get install -y -q --no-install-recommends $missing || exit 1
}
