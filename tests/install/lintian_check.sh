#!/usr/bin/env bash
# Debian's own check of the package that the debian_package test built in
# `package_dir`: lintian finds no error in it (and says what it found).
set -u
package_dir="$1"
command -v lintian >/dev/null || { echo "lintian missing: skipped"; exit 77; }
deb="$(ls "$package_dir"/rcvdesk_*.deb 2>/dev/null | head -n 1)"
[ -n "$deb" ] || { echo "FAILED: no rcvdesk_*.deb in $package_dir" >&2; exit 1; }
# Root is warned against; the tags are what count.
lintian --fail-on error "$deb" 2> >(grep -v 'root privileges' >&2)
status=$?
[ $status -eq 0 ] || echo "FAILED: lintian reports errors in $deb (status $status)" >&2
exit $status
