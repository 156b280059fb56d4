#!/usr/bin/env bash
# make install's file list (from the build's install rules, with DESTDIR
# and a prefix) and make uninstall taking exactly those files away again.
set -u
source_dir="$1"
build_dir="$2"
root="$(mktemp -d)"
trap 'rm -rf "$root"' EXIT
prefix=/opt/rcv
DESTDIR="$root" cmake --install "$build_dir" --prefix "$prefix" >/dev/null || exit 1
expected="bin/r7000sim
bin/rcvdesk
share/man/man1/r7000sim.1.gz
share/man/man1/rcvdesk.1.gz
share/rcvdesk/RCVDESK.DB"
found="$(cd "$root$prefix" && find . -type f | sed 's|^\./||' | sort)"
if [ "$found" != "$expected" ]; then
  echo "FAILED: installed files differ:" >&2
  diff <(echo "$expected") <(echo "$found") >&2
  exit 1
fi
"$root$prefix/bin/rcvdesk" --version >/dev/null || { echo "FAILED: installed --version" >&2; exit 1; }
# The manual names the sample database where this prefix put it.
sample="$(gzip -dc "$root$prefix/share/man/man1/rcvdesk.1.gz" | grep 'RCVDESK\.DB \.$')"
[ "$sample" = ".IR $prefix/share/rcvdesk/RCVDESK.DB ." ] ||
  { echo "FAILED: the manual names the sample database as '$sample'" >&2; exit 1; }
make -s -C "$source_dir" uninstall DESTDIR="$root" PREFIX="$prefix" >/dev/null || exit 1
left="$(cd "$root$prefix" && find . -type f)"
if [ -n "$left" ] || [ -e "$root$prefix/share/rcvdesk" ]; then
  echo "FAILED: left after uninstall: $left" >&2
  exit 1
fi
