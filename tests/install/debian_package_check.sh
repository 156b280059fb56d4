#!/usr/bin/env bash
# make package builds a Debian package (a Release build of its own in
# `package_dir`); unpacked into a scratch root, its rcvdesk answers
# --version, its dependencies name the ncurses and utf8proc runtimes, and
# its manual names the sample database where the package puts it.
set -u
source_dir="$1"
package_dir="$2"
root="$(mktemp -d)"
trap 'rm -rf "$root"' EXIT
command -v dpkg-deb >/dev/null || { echo "dpkg-deb missing: skipped"; exit 77; }
make -s -C "$source_dir" package PACKAGE_DIR="$package_dir" JOBS="${JOBS:-2}" >"$root.log" 2>&1 || {
  cat "$root.log" >&2; rm -f "$root.log"; exit 1; }
rm -f "$root.log"
deb="$(ls "$package_dir"/rcvdesk_*.deb 2>/dev/null | head -n 1)"
[ -n "$deb" ] || { echo "FAILED: no rcvdesk_*.deb in $package_dir" >&2; exit 1; }
fail=0
depends="$(dpkg-deb -f "$deb" Depends)"
grep -q 'libncursesw6\|libtinfo6' <<<"$depends" || { echo "FAILED: Depends '$depends'" >&2; fail=1; }
grep -q 'libutf8proc' <<<"$depends" || { echo "FAILED: Depends '$depends' lacks utf8proc" >&2; fail=1; }
[ "$(dpkg-deb -f "$deb" Package)" = rcvdesk ] || { echo "FAILED: package name" >&2; fail=1; }
dpkg -x "$deb" "$root" || exit 1
for f in usr/bin/rcvdesk usr/bin/r7000sim usr/share/man/man1/rcvdesk.1.gz \
  usr/share/man/man1/r7000sim.1.gz usr/share/rcvdesk/RCVDESK.DB usr/share/doc/rcvdesk/copyright \
  usr/share/doc/rcvdesk/changelog.gz; do
  [ -e "$root/$f" ] || { echo "FAILED: $f not in the package" >&2; fail=1; }
done
sample="$(gzip -dc "$root/usr/share/man/man1/rcvdesk.1.gz" | grep 'RCVDESK\.DB \.$')"
[ "$sample" = ".IR /usr/share/rcvdesk/RCVDESK.DB ." ] ||
  { echo "FAILED: the manual names the sample database as '$sample'" >&2; fail=1; }
version="$("$root/usr/bin/rcvdesk" --version)" || { echo "FAILED: --version" >&2; fail=1; }
[[ "$version" =~ ^rcvdesk\ $(dpkg-deb -f "$deb" Version)$ ]] ||
  { echo "FAILED: --version said '$version'" >&2; fail=1; }
exit $fail
