#!/usr/bin/env bash
# Includes run one way.  The folders of src/ stand in one order, bottom to
# top; a file includes its own folder and those below it, never one above.
# A folder not in the order is a feature standing on top of all of them
# (below only src/main.cpp), and features must not include each other in a
# loop.  The program includes nothing of the simulator, the tests, the
# benchmarks or the fuzz targets, the simulator nothing of the program, and
# only src/platform touches the operating system.
#
# usage: layering_check.sh [SRC_DIR]   (default: the src/ beside tests/)
set -u
src="${1:-$(dirname "$0")/../src}"
sim="$src/../sim"
status=0

order=(library platform core screen link radio scan database config desk)

fail() {
  echo "$1"
  shift
  printf '%s\n' "$@"
  status=1
}

# The folder's place in the order; features above the order, main.cpp on top.
rank() {
  local i
  for i in "${!order[@]}"; do
    [ "${order[$i]}" = "$1" ] && { echo "$i"; return; }
  done
  [ "$1" = main ] && echo 1001 || echo 1000
}

# Every folder of src/ is in the order or a feature above it; the order names
# no folder that is not there (a rename would leave it checking nothing).
for folder in "${order[@]}"; do
  [ -d "$src/$folder" ] || fail "the order names src/$folder, which is not there"
done

# "file folder included-folder" for every project include in src/; an
# include that names no folder of src/ is reported on its own.
edges=""
while IFS= read -r hit; do
  file="${hit%%:*}"
  rest="${hit#*:}"
  rest="${rest#*:}"
  target="$(sed -E 's/^#include "([^"]*)".*/\1/' <<<"$rest")"
  rel="${file#"$src"/}"
  from="${rel%%/*}"
  [ "$from" = "$rel" ] && from=main
  to="${target%%/*}"
  if [ "$to" = "$target" ] || [ ! -d "$src/$to" ]; then
    fail "$rel includes \"$target\", which is not in a folder of src/ (the program stands alone):"
    continue
  fi
  [ "$from" = "$to" ] && continue
  if [ "$(rank "$to")" -gt "$(rank "$from")" ]; then
    fail "$rel includes $to/, which stands above $from/:" "  $rest"
  fi
  edges+="$from $to"$'\n'
done < <(grep -rnE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' "$src" --include='*.h' --include='*.cpp' |
           sed -E 's/:([0-9]+):[[:space:]]*#[[:space:]]*include[[:space:]]*/:\1:#include /')

# No loop among the folders, whatever the order says.
loop="$(sort -u <<<"$edges" | sed '/^$/d' | tsort 2>&1 >/dev/null)"
[ -n "$loop" ] && fail "the folders include each other in a loop:" "$loop"

# The simulator is the receiver's stand-in: it shares no code with the program.
if [ -d "$sim" ]; then
  from_sim="$(grep -rnE '#include "([a-z_]+)/' "$sim" --include='*.h' --include='*.cpp' |
                while IFS= read -r line; do
                  t="$(sed -E 's/.*#include "([a-z_]+)\/.*/\1/' <<<"$line")"
                  [ -d "$src/$t" ] && echo "$line"
                done)"
  [ -n "$from_sim" ] && fail "the simulator includes the program:" "$from_sim"
fi

# Only the platform layer touches the operating system: files, devices,
# the terminal, processes and the clock.
os="$(grep -rnE '#include <(curses|ncurses|term|termios|unistd|fcntl|dirent|poll|pty|signal|csignal|time|ctime|linux/[a-z_]+|sys/[a-z_]+|netdb|netinet/[a-z_]+|arpa/[a-z_]+)\.?h?>' "$src" | grep -v "^$src/platform/")"
[ -n "$os" ] && fail "operating-system interfaces used outside src/platform:" "$os"

count="$(sort -u <<<"$edges" | sed '/^$/d' | wc -l)"
if [ $status -eq 0 ]; then
  echo "layering: ${order[*]} (then features, then main.cpp): $count include edges between folders, all downward, no loop"
  echo "layering: 1 passed, 0 failed"
else
  echo "layering: 0 passed, 1 failed"
fi
exit $status
