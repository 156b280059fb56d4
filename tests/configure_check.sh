#!/usr/bin/env bash
# tools/configure.sh, as make uses it: a build directory configured with
# other options is configured again with those asked for, one with the
# same options is left alone, and one that an interrupted configure left
# without its build file is configured from scratch.
#   tests/configure_check.sh SOURCE_DIR
set -u
source_dir="$1"
dir="$(mktemp -d)"
trap 'rm -rf "$dir"' EXIT
configure() { "$source_dir/tools/configure.sh" "$dir" -DRCV_TESTS=OFF "$@" >/dev/null || exit 1; }
cached() { sed -n "s/^$1:[A-Z]*=//p" "$dir/CMakeCache.txt"; }
status=0
fail() { echo "FAILED: $*" >&2; status=1; }

configure -DCMAKE_BUILD_TYPE=Release -DRCV_SANITIZE=OFF
[ "$(cached RCV_SANITIZE)" = OFF ] || fail "first configure: RCV_SANITIZE is '$(cached RCV_SANITIZE)'"

# Asked for other values: configured again with them.
configure -DCMAKE_BUILD_TYPE=Debug -DRCV_SANITIZE=ON -DRCV_WERROR=ON
for want in CMAKE_BUILD_TYPE=Debug RCV_SANITIZE=ON RCV_WERROR=ON; do
  [ "$(cached "${want%%=*}")" = "${want#*=}" ] || fail "not configured again: ${want%%=*} is '$(cached "${want%%=*}")'"
done

# Asked for the same values: not configured again (the cache stays as it is).
touch -d '2000-01-01' "$dir/CMakeCache.txt"
configure -DCMAKE_BUILD_TYPE=Debug -DRCV_SANITIZE=ON -DRCV_WERROR=ON
[ "$(stat -c %Y "$dir/CMakeCache.txt")" = "$(date -d '2000-01-01' +%s)" ] || fail "configured again though nothing changed"

# A cache without a build file: configured from scratch.
rm -f "$dir/build.ninja" "$dir/Makefile"
echo "RCV_WERROR:BOOL=ON" >"$dir/CMakeCache.txt"
configure -DRCV_SANITIZE=OFF
{ [ -f "$dir/build.ninja" ] || [ -f "$dir/Makefile" ]; } || fail "no build file after an interrupted configure"
[ "$(cached RCV_WERROR)" = OFF ] || fail "the interrupted configure's cache was kept"
exit $status
