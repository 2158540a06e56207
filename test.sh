#!/usr/bin/env bash
# Installs what is missing, builds the sanitizer test build and runs every test headless.
set -eu
cd "$(dirname "$0")"
. tools/setup.sh
games_setup
export QT_QPA_PLATFORM=offscreen SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0}
# Leaks that the system's D-Bus and font libraries keep are theirs; a leak report left means our code.
export LSAN_OPTIONS="suppressions=$PWD/tools/lsan/system_leaks.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
jobs=$(nproc)

# Game, engine and renderer code never talk to SDL directly: only platform/ does.
if grep -rlE '#include *[<"](SDL|fluidsynth|X11)' --include='*.cpp' --include='*.h' \
     engine qmx board3d game solitaire 2>/dev/null; then
  echo "These files include a platform library outside platform/." >&2
  exit 1
fi

cmake -S . -B build/test -G Ninja -DCMAKE_BUILD_TYPE=Debug -DGAMES_SANITIZE=ON -DGAMES_WERROR=ON >/dev/null
cmake --build build/test -j "$jobs"
status=0
ctest --test-dir build/test --output-on-failure -j "$jobs" || status=1

# Every binary file reader has a fuzz target; each gets a short run.
if [ -d fuzz ]; then
  CC=clang CXX=clang++ cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DGAMES_FUZZ=ON >/dev/null
  cmake --build build/fuzz -j "$jobs"
  for f in build/fuzz/fuzz/fuzz_*; do
    [ -x "$f" ] || continue
    name=$(basename "$f")
    corpus=build/fuzz/corpus/$name
    mkdir -p "$corpus"
    seeds=fuzz/seeds/${name#fuzz_}
    [ -d "$seeds" ] || seeds=""
    echo "fuzzing $name"
    if ! "$f" -max_total_time="${FUZZ_SECONDS:-10}" -timeout=10 -rss_limit_mb=2048 \
         -artifact_prefix=build/fuzz/ $corpus $seeds >build/fuzz/$name.log 2>&1; then
      tail -n 40 build/fuzz/$name.log
      echo "fuzz target $name found a fault" >&2
      status=1
    fi
  done
fi
exit $status
