#!/usr/bin/env bash
# Fails when a folder of src/ includes a header of a layer above its own (the
# layers are listed in src/README.md), when src/ includes anything of host/
# or of a backend of the platform layer (platform/sim/, platform/win32/: the
# module sees only the interface, platform/*.h), when host/ includes anything
# but host/ and platform/, or platform/ anything but itself; and when a file
# of the Windows shell reaches a header of the simulated world, or one of the
# Linux shell a header of the Windows backend. Which host/ files make which
# shell is read from CMakeLists.txt, as CMake reads it.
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
    if [ "$top" = platform ]; then
      [[ "$included" == platform/*/* ]] && { echo "$file: includes \"$included\""; status=1; }
      continue
    fi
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
# The platform layer's interface (platform/*.h and the code shared by both
# backends) reaches neither backend, so that what includes it does not.
for file in $(find platform -maxdepth 1 -name '*.cc' -o -maxdepth 1 -name '*.h' | sort); do
  while IFS= read -r included; do
    if [[ "$included" == platform/*/* ]]; then
      echo "$file: includes \"$included\""; status=1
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

# The host/ files CMakeLists.txt builds into one shell (win=1: the Windows
# shell, win=0: the Linux one), its if(WIN32)/if(NOT WIN32) blocks read as
# CMake reads them; any other condition counts as met.
shell_files() {
  awk -v win="$1" '
    function truth(cond) {
      if (cond == "NOT WIN32") return !win
      if (cond == "WIN32") return win
      return 1
    }
    {
      line = $0
      sub(/#.*/, "", line)
      if (line ~ /^[ \t]*(else)?if\(/) {
        cond = line
        sub(/^[ \t]*(else)?if\(/, "", cond)
        sub(/\)[ \t]*$/, "", cond)
        if (line !~ /^[ \t]*else/) depth++
        met[depth] = truth(cond)
        next
      }
      if (line ~ /^[ \t]*else\(\)/) { met[depth] = !met[depth]; next }
      if (line ~ /^[ \t]*endif\(\)/) { depth--; next }
      for (d = 1; d <= depth; d++) if (!met[d]) next
      n = split(line, words, /[ \t()]+/)
      for (i = 1; i <= n; i++) {
        word = words[i]
        gsub(/\$\{PLATFORM_BACKEND\}/, win ? "win32" : "sim", word)
        if (word ~ /^host\/.*\.cc$/) print word
      }
    }' CMakeLists.txt | sort -u
}
includes_of() { sed -n 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"\([^"]*\)".*/\1/p' "$1"; }
# Fails for every header of platform/$2/ that `$1` reaches through host/
# headers. The list of failure switches is names only: the Windows shell
# keys its host functions' failures by it too.
check_shell_file() {
  local start=$1 forbidden=$2 file included
  local -a queue=("$start")
  local -A seen=(["$start"]=1)
  while [ ${#queue[@]} -gt 0 ]; do
    file=${queue[0]}
    queue=("${queue[@]:1}")
    while IFS= read -r included; do
      if [[ "$included" == platform/$forbidden/* ]] &&
        [ "$included" != platform/sim/failure_switches.h ]; then
        echo "$start: reaches \"$included\" (through $file)"; status=1
      elif [[ "$included" == host/* ]] && [ -f "$included" ] && [ -z "${seen[$included]:-}" ]; then
        seen[$included]=1
        queue+=("$included")
      fi
    done < <(includes_of "$file")
  done
}
windows_shell=$(shell_files 1)
linux_shell=$(shell_files 0)
for file in $windows_shell; do check_shell_file "$file" sim; done
for file in $linux_shell; do check_shell_file "$file" win32; done
# A host/ source of neither shell would escape both checks.
for file in $(find host -name '*.cc' | sort); do
  if ! grep -qxF "$file" <<<"$windows_shell"$'\n'"$linux_shell"; then
    echo "$file: built into neither shell by CMakeLists.txt"; status=1
  fi
done
[ "$status" = 0 ] && echo "layers of src/: ${#layer[@]} folders, no include upwards;" \
  "shells: $(wc -w <<<"$windows_shell") Windows and $(wc -w <<<"$linux_shell") Linux files apart"
exit "$status"
