#!/usr/bin/env bash
# Builds Tinctor and the stand-in shell, then starts the shell with the
# arguments given (see: tools/run-vantor.sh --help).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/tools/setup.sh" >&2
if [ ! -x "$top/build/vantor" ]; then
  echo "Building vantor and the module (first run: a few minutes)..." >&2
fi
cmake -S "$top" -B "$top/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
# The build's progress goes to the error stream, so that the shell's own
# output stays its output; nothing is said when nothing needs building.
if ninja -C "$top/build" -n vantor Tinctor | grep -qE '^\[[0-9]+/[0-9]+\] (Building|Linking)'; then
  ninja -C "$top/build" vantor Tinctor >&2
fi
exec "$top/build/vantor" "$@"
