#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, when missing.
# As root it runs apt-get; otherwise it prints the line to run.
set -euo pipefail
# --build: only what `make` needs; --package: that and what `make package`
# needs; no option: everything, the tests and the benchmarks included.
build=(cmake ninja-build g++ make pkg-config libncurses-dev nlohmann-json3-dev libutf8proc-dev)
case "${1:-}" in
  --build) packages=("${build[@]}") ;;
  --package) packages=("${build[@]}" dpkg-dev) ;;
  *) packages=("${build[@]}" dpkg-dev libgtest-dev libgmock-dev libvterm-dev libhamlib-utils
               mandoc lintian clang libclang-rt-dev libbenchmark-dev unicode-data) ;;
esac
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
if [ "$(id -u)" -eq 0 ]; then
  echo "Installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq "${missing[@]}"
else
  echo "Missing packages. Run as root:"
  echo "  apt-get install -y ${missing[*]}"
  exit 1
fi
