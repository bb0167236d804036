#!/usr/bin/env bash
# Reads the export table of the cross-built Tinctor.dll and checks that the
# host finds every export under its plain, undecorated name.
set -euo pipefail
dll="$1/Tinctor.dll"
exports=$(i686-w64-mingw32-objdump -p "$dll" | sed -n '/Ordinal\/Name Pointer/,/^$/p')
status=0
def="$(dirname "$0")/../src/resources/Tinctor.def"
listed=$(sed -n 's/^ *\([A-Za-z_]*\) *=.*/\1/p' "$def")
for name in GetPluginInfo InitializePlugin ShutdownPlugin Usage Help $listed; do
  if ! grep -qE "\] $name\$" <<<"$exports"; then
    echo "missing export: $name"
    status=1
  fi
done
if grep -q '@' <<<"$exports"; then
  echo "decorated exports:"; grep '@' <<<"$exports"; status=1
fi
imports=$(i686-w64-mingw32-objdump -p "$dll" | sed -n '/DLL Name: Vantor.dll/,/^$/p')
if grep -q '@' <<<"$imports"; then
  echo "decorated imports from Vantor.dll:"; grep '@' <<<"$imports"; status=1
fi
# The version CMake wrote into the build's header, from the project's version.
version=$(sed -n 's/^#define TINCTOR_VERSION_TEXT "\(.*\)"$/\1/p' "$1/generated/base/version.h")
if [ -z "$version" ] || ! strings -el "$dll" | grep -qxF "$version"; then
  echo "no version resource ${version:-(no version header)}"; status=1
fi
[ "$status" = 0 ] && echo "Tinctor.dll exports:" $(grep -oE '\[ *[0-9]+\] [A-Za-z_]+$' <<<"$exports" | sed 's/.*\] //')
exit "$status"
