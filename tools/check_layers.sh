#!/usr/bin/env bash
# Fails when a folder of src/ includes a header of a layer above its own (the
# layers are listed in src/README.md), when src/ includes anything of host/,
# when host/ includes anything but host/ and platform/, or platform/ anything
# but itself.
set -euo pipefail
cd "$(dirname "$0")/.."
declare -A layer
while IFS= read -r line; do
  level=${line%%.*}
  for folder in $(grep -oE '`[a-z_]+/`' <<<"$line" | tr -d '`/'); do layer[$folder]=$level; done
done < <(grep -E '^[0-9]+\. ' src/README.md)
status=0
for file in $(find src -name '*.cc' -o -name '*.h' | sort); do
  own=$(cut -d/ -f2 <<<"$file")
  if [ -z "${layer[$own]:-}" ]; then
    echo "$file: the folder src/$own/ has no layer in src/README.md"; status=1; continue
  fi
  while IFS= read -r included; do
    top=${included%%/*}
    [ "$top" = platform ] && continue
    if [ "$top" = host ] || [ "$top" = tests ]; then
      echo "$file: includes \"$included\""; status=1; continue
    fi
    if [ -z "${layer[$top]:-}" ]; then
      echo "$file: includes \"$included\", which is in no layer"; status=1
    elif [ "${layer[$top]}" -gt "${layer[$own]}" ]; then
      echo "$file: includes \"$included\" of a layer above src/$own/"; status=1
    fi
  done < <(sed -n 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"\([^"]*\)".*/\1/p' "$file")
done
# The shell sees itself and the platform layer; the platform layer only itself.
for file in $(find host platform -name '*.cc' -o -name '*.h' | sort); do
  own=${file%%/*}
  while IFS= read -r included; do
    top=${included%%/*}
    if [ "$top" != platform ] && [ "$top" != "$own" ]; then
      echo "$file: includes \"$included\""; status=1
    fi
  done < <(sed -n 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"\([^"]*\)".*/\1/p' "$file")
done
[ "$status" = 0 ] && echo "layers of src/: ${#layer[@]} folders, no include upwards"
exit "$status"
