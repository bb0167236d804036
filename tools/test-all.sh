#!/usr/bin/env bash
# Builds everything (native, sanitized, the Windows cross build) and runs all
# tests, then builds the fuzzers with clang and runs each for a short while.
# Used by CI.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
jobs=$(nproc)
"$top/tools/setup.sh" --wine

echo "== Windows cross build (32-bit)"
cmake -S "$top" -B "$top/build-win" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_TOOLCHAIN_FILE="$top/cmake/mingw-i686.cmake" >/dev/null
ninja -C "$top/build-win" -j "$jobs"

for config in native sanitized; do
  dir="$top/build"
  extra=()
  if [ "$config" = sanitized ]; then
    dir="$top/build-asan"
    extra=(-DTINCTOR_SANITIZE=ON)
  fi
  echo "== $config build"
  cmake -S "$top" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DTINCTOR_WIN_BUILD_DIR="$top/build-win" "${extra[@]}" >/dev/null
  ninja -C "$dir" -j "$jobs"
  echo "== $config tests"
  (cd "$dir" && ASAN_OPTIONS=detect_leaks=1 ctest -j "$jobs" --output-on-failure)
done

echo "== Wine suite: the release archive's Tinctor.dll in vantor.exe, beside the Linux vantor"
timeout -k 20 1500 "$top/tests/wine/wine_suite.py" --linux-build "$top/build" \
  --windows-build "$top/build-win"

echo "== fuzzers (clang, libFuzzer, AddressSanitizer, UndefinedBehaviorSanitizer)"
CC=clang CXX=clang++ cmake -S "$top" -B "$top/build-fuzz" -G Ninja \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTINCTOR_FUZZ=ON >/dev/null
ninja -C "$top/build-fuzz" -j "$jobs" fuzzers
(cd "$top/build-fuzz" && ctest -j "$jobs" --output-on-failure)
