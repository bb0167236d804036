#!/usr/bin/env bash
# Runs one fuzzer for as long as asked and merges what it learned into its
# corpus in the repository, tests/fuzz/corpus/NAME, kept minimal: the
# hand-made seeds (named after what they show) stay as they are; the
# learned inputs (named by the hash of their contents) are replaced by the
# smallest set that, beside the hand-made ones, reaches every edge that the
# old corpus, the fixtures and the new run reached.
# Usage: tools/fuzz.sh NAME [SECONDS [BUILD_DIR [more libFuzzer options]]]
#   NAME: load, parsers, read_line, color_values, arguments, command, format
#   SECONDS: default 300; 0 only merges (the corpus with the fixtures)
#   BUILD_DIR: a build with -DTINCTOR_FUZZ=ON (default build-fuzz), built
#   with `ninja -C BUILD_DIR fuzzers`.
# One fuzzer at a time, in one process: the machine is shared.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
name=${1:?usage: tools/fuzz.sh NAME [SECONDS [BUILD_DIR [libFuzzer options]]]}
seconds=${2:-300}
build=${3:-$root/build-fuzz}
shift $(($# < 3 ? $# : 3))
fuzzer=$build/tests/fuzz/fuzz_$name
corpus=$root/tests/fuzz/corpus/$name
if [ ! -x "$fuzzer" ]; then
  echo "fuzz.sh: no fuzzer $fuzzer (build it: ninja -C $build fuzzers)" >&2
  exit 2
fi
work=$(mktemp -d "${TMPDIR:-/tmp}/tinctor-fuzz-$name.XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir -p "$corpus" "$work/new" "$work/fixtures" "$work/merged" "$build/tests/fuzz/artifacts"
# The fixtures and examples in the form this fuzzer reads them.
python3 "$root/tests/fuzz/make_seeds.py" --fixtures "$name" "$work/fixtures"
dict=()
[ -f "$root/tests/fuzz/$name.dict" ] && dict=(-dict="$root/tests/fuzz/$name.dict")
if [ "$seconds" -gt 0 ]; then
  # A failing input stops the run; it is left in tests/fuzz/artifacts/ of
  # the build and nothing is merged, so that the fault is looked at first.
  "$fuzzer" -max_total_time="$seconds" -timeout=10 -print_final_stats=1 \
    -artifact_prefix="$build/tests/fuzz/artifacts/$name-" "${dict[@]}" "$@" \
    "$work/new" "$corpus" "$work/fixtures"
fi
# The hand-made seeds first: what they cover needs no learned input.
is_learned() { [[ $(basename "$1") =~ ^[0-9a-f]{40}$ ]]; }
for file in "$corpus"/*; do
  [ -e "$file" ] || continue
  is_learned "$file" || cp "$file" "$work/merged/"
done
# By the edges reached alone (not how often): a few hundred inputs at most.
"$fuzzer" -merge=1 -use_counters=0 -timeout=10 "$work/merged" "$corpus" "$work/fixtures" "$work/new" \
  2> "$work/merge.log" || { cat "$work/merge.log" >&2; exit 1; }
before=$(find "$corpus" -type f | wc -l)
for file in "$corpus"/*; do
  [ -e "$file" ] || continue
  if is_learned "$file"; then rm "$file"; fi
done
for file in "$work/merged"/*; do
  if is_learned "$file"; then cp "$file" "$corpus/"; fi
done
after=$(find "$corpus" -type f | wc -l)
echo "fuzz.sh: $name: $before inputs before, $after after ($(du -sh "$corpus" | cut -f1))"
