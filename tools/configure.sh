#!/usr/bin/env bash
# Configures a build directory for make with the options it asks for.
#   tools/configure.sh BUILD_DIR [cmake arguments: -G Ninja, -DNAME=VALUE...]
# A new directory, or one that an interrupted first configure left without
# its build file, is configured from scratch.  One whose cache holds another
# value for any -DNAME=VALUE given is configured again with the values
# given: a test build cannot silently lack its sanitizers or -Werror.
set -euo pipefail
dir=$1
shift
source_dir=$(cd "$(dirname "$0")/.." && pwd)
cache="$dir/CMakeCache.txt"
if [ ! -f "$dir/build.ninja" ] && [ ! -f "$dir/Makefile" ]; then
  rm -rf "$cache" "$dir/CMakeFiles"
  exec cmake -S "$source_dir" -B "$dir" "$@"
fi
for arg in "$@"; do
  case "$arg" in
    -D*=*) ;;
    *) continue ;;
  esac
  setting=${arg#-D}
  name=${setting%%=*}
  name=${name%%:*}
  wanted=${setting#*=}
  # The cache holds a compiler as the path found for its name.
  case "$name" in
    CMAKE_*_COMPILER) wanted=$(command -v "$wanted" || echo "$wanted") ;;
  esac
  cached=$(sed -n "s/^$name:[A-Z]*=//p" "$cache")
  if [ "$cached" != "$wanted" ]; then
    echo "$dir: $name is '$cached', wanted '$wanted': configuring again"
    exec cmake -S "$source_dir" -B "$dir" "$@"
  fi
done
