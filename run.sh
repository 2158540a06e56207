#!/usr/bin/env bash
# Builds the release build and starts one of the two games: ./run.sh [tilmorra|kxfalrok]
set -eu
cd "$(dirname "$0")"
. tools/setup.sh
game=${1:-tilmorra}
case "$game" in
  tilmorra|kxfalrok) ;;
  *) echo "usage: $0 [tilmorra|kxfalrok]" >&2; exit 2 ;;
esac
games_setup
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DGAMES_BENCH=OFF >/dev/null
cmake --build build/release
dir=build/release/bin/$game
if [ ! -x "$dir/$game" ]; then
  echo "$game is not built yet." >&2
  exit 1
fi
cd "$dir"
exec "./$game"
