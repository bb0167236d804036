#!/usr/bin/env bash
# Installs with apt-get whatever the build and the tests need and this
# machine lacks. Quiet and quick when everything is there.
set -euo pipefail

packages=(cmake ninja-build g++ make libgtest-dev libcurl4-openssl-dev
          g++-mingw-w64-i686 binutils-mingw-w64-i686 python3 python3-pyftpdlib
          xvfb xclip time clang-format)
missing=()
for package in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" ||
    missing+=("$package")
done
if ((${#missing[@]})); then
  echo "Installing: ${missing[*]}"
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}" >/dev/null
fi
