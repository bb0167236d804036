#!/usr/bin/env bash
# Runs one fuzzer for SECONDS: its seeds are the inputs under corpus/NAME
# (every input that once failed stays there) and, for the fuzzers that read
# ziruroz files, the test fixtures; what it finds new goes to a working
# corpus in the build directory, a failing input to artifacts/.
# Usage: run_fuzzer.sh FUZZER NAME SECONDS BUILD_DIR [more libFuzzer options]
set -euo pipefail
fuzzer=$1 name=$2 seconds=$3 build=$4
shift 4
here=$(cd "$(dirname "$0")" && pwd)
work="$build/corpus/$name"
mkdir -p "$work" "$build/artifacts"
seeds=("$here/corpus/$name")
case $name in
  load | parsers | read_line) seeds+=("$here/../fixtures" "$here/../../examples") ;;
esac
dict=()
[ -f "$here/$name.dict" ] && dict=(-dict="$here/$name.dict")
exec "$fuzzer" -max_total_time="$seconds" -timeout=10 -print_final_stats=1 \
  -artifact_prefix="$build/artifacts/$name-" "${dict[@]}" "$@" "$work" "${seeds[@]}"
