#!/usr/bin/env bash
# Fails when the module's code takes memory other than through base/memory.h
# (win::HeapAlloc, which the simulated world can make fail): no new, no C
# allocation, no standard strings or containers, which could also throw.
set -euo pipefail
cd "$(dirname "$0")/.."
pattern='\bnew[[:space:]]*(\(|[A-Za-z_:]+[[:space:]]*[[({])|\b(malloc|calloc|realloc|strdup|wcsdup)[[:space:]]*\(|std::(u16string|u8string|string|wstring|vector|deque|list|forward_list|map|multimap|set|multiset|unordered_[a-z]+|function|make_unique|make_shared|shared_ptr|ostringstream|stringstream)\b'
found=""
for file in $(find src -name '*.cc' -o -name '*.h' | sort); do
  # Comments may speak of a new file.
  hits=$(sed 's#//.*##' "$file" | grep -nE "$pattern" || true)
  [ -n "$hits" ] && found+=$(sed "s#^#$file:#" <<<"$hits")$'\n'
done
if [ -n "$found" ]; then
  echo "memory taken past base/memory.h:"
  echo "$found"
  exit 1
fi
echo "src/ takes memory only through base/memory.h"
