#!/usr/bin/env bash
# Installs Tinctor as a user would, into temporary roots only: the Debian
# package made by CPack, unpacked with dpkg-deb, and `cmake --install` into a
# prefix; then runs each installed shell from elsewhere and checks that it
# loads the installed module and reads the installed examples.
# Usage: check_install.sh BUILD_DIR
set -euo pipefail
build=$(cd "$1" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

# The package: its name and version, and where its files go.
if ! (cd "$work" && cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/pack" \
  >"$work/cpack.log" 2>&1); then
  cat "$work/cpack.log"
  exit 1
fi
deb=$(ls "$work"/pack/tinctor_*.deb)
[ "$(dpkg-deb -f "$deb" Package)" = tinctor ] || fail "package name"
version=$(sed -n 's/^set(CPACK_PACKAGE_VERSION "\(.*\)")$/\1/p' "$build/CPackConfig.cmake")
[ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || fail "package version $version"
contents=$(dpkg-deb -c "$deb")
for file in ./usr/bin/vantor ./usr/lib/tinctor/libTinctor.so \
  ./usr/share/tinctor/examples/dusk.ini ./usr/share/tinctor/examples/dusk.itermcolors \
  ./usr/share/tinctor/examples/dusk.json \
  ./usr/share/doc/tinctor/README.md ./usr/share/doc/tinctor/LICENSE; do
  grep -q " $file\$" <<<"$contents" || fail "the package lacks $file"
done
dpkg-deb -x "$deb" "$work/root"
cmake --install "$build" --prefix "$work/prefix" >/dev/null

# Each installed shell, run from a directory of its own: the listing, and a
# scheme loaded from the installed examples.
mkdir "$work/elsewhere"
for top in "$work/root/usr" "$work/prefix"; do
  examples="$top/share/tinctor/examples"
  cd "$work/elsewhere"
  out=$("$top/bin/vantor" -c "ziruroz /F:3" 2>&1) || fail "$top: ziruroz /F:3 failed: $out"
  grep -q "^Color 15 :  #f2f2f2" <<<"$out" || fail "$top: no listing: $out"
  out=$("$top/bin/vantor" -c "ziruroz /R:\"$examples/dusk.ini\" /V" 2>&1) ||
    fail "$top: loading the installed example failed: $out"
  grep -q "^Color 0" <<<"$out" || fail "$top: no listing after loading: $out"
done

# Without the installed module the shell says which one it looked for: the
# one beside it comes first.
rm "$work/prefix"/lib*/tinctor/libTinctor.so
out=$("$work/prefix/bin/vantor" -c "echo hi" 2>&1 || true)
grep -q "Can't load the plug-in \"$work/prefix/bin/libTinctor.so\"" <<<"$out" ||
  fail "no module: $out"

[ "$failures" -eq 0 ] && echo "installed and ran: the package and cmake --install"
exit "$failures"
