#!/usr/bin/env bash
# Builds Tinctor and the stand-in shell, then starts the shell with the
# arguments given (see: tools/run-vantor.sh --help).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/tools/setup.sh" >&2
cmake -S "$top" -B "$top/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
ninja -C "$top/build" vantor Tinctor >/dev/null
exec "$top/build/vantor" "$@"
