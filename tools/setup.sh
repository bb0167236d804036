#!/usr/bin/env bash
# Installs with apt-get whatever the build and the tests need and this
# machine lacks. Quiet and quick when everything is there. With --wine also
# the 32-bit Wine that runs the Windows build in the Wine suite (it needs
# the i386 architecture); the shell alone does without it.
set -euo pipefail

packages=(cmake ninja-build g++ make libgtest-dev libcurl4-openssl-dev
          g++-mingw-w64-i686 binutils-mingw-w64-i686 python3 python3-pyftpdlib
          xvfb xauth xclip tmux xterm time clang-format clang libclang-rt-14-dev)
wine=""
[ "${1:-}" = --wine ] && wine=1 && packages+=(wine wine32:i386)
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"

updated=""
if [ -n "$wine" ] && ! dpkg --print-foreign-architectures | grep -qx i386; then
  echo "Adding the i386 architecture (for wine32)"
  $sudo dpkg --add-architecture i386
  $sudo apt-get update -qq
  updated=1
fi

missing=()
for package in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" ||
    missing+=("$package")
done
if ((${#missing[@]})); then
  echo "Installing: ${missing[*]}"
  [ -n "$updated" ] || $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}" >/dev/null
fi
