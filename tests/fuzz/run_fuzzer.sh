#!/usr/bin/env bash
# Runs one fuzzer for SECONDS (CI's short runs): it starts from its corpus
# under corpus/NAME (hand-made seeds, every input that once failed, and what
# longer runs of tools/fuzz.sh learned) and, for the loader, which reads
# whole files, the test fixtures and examples as they are; what it finds new
# goes to a working corpus in the build directory, a failing input to
# artifacts/.
# Usage: run_fuzzer.sh FUZZER NAME SECONDS BUILD_DIR [more libFuzzer options]
set -euo pipefail
fuzzer=$1 name=$2 seconds=$3 build=$4
shift 4
here=$(cd "$(dirname "$0")" && pwd)
work="$build/corpus/$name"
mkdir -p "$work" "$build/artifacts"
seeds=("$here/corpus/$name")
case $name in
  load) seeds+=("$here/../fixtures" "$here/../../examples") ;;
esac
dict=()
[ -f "$here/$name.dict" ] && dict=(-dict="$here/$name.dict")
exec "$fuzzer" -max_total_time="$seconds" -timeout=10 -print_final_stats=1 \
  -artifact_prefix="$build/artifacts/$name-" "${dict[@]}" "$@" "$work" "${seeds[@]}"
