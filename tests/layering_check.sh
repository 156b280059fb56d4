#!/usr/bin/env bash
# Fails when a file includes a folder that stands above it.
set -u
src="${1:-$(dirname "$0")/../src}"
status=0

# check FOLDER ALLOWED...: every project include of FOLDER names one of ALLOWED.
check() {
  local folder="$1"; shift
  local pattern
  pattern="$(printf '%s|' "$folder" "$@")"
  pattern="${pattern%|}"
  local bad
  bad="$(grep -rnE '#include "[a-z_]+/' "$src/$folder" | grep -vE "#include \"($pattern)/")"
  if [ -n "$bad" ]; then
    echo "$folder includes what stands above it:"
    echo "$bad"
    status=1
  fi
}

check library
check platform library
check core platform library link

# The list converters and the rigctld server stand on top: only the entry
# point includes them (the server reaches the waits through a hook).
for top in lists rigctld; do
  above="$(grep -rnE "#include \"$top/" "$src" | grep -vE "^$src/($top/|main\.cpp:)")"
  if [ -n "$above" ]; then
    echo "src/$top is included from below:"
    echo "$above"
    status=1
  fi
done

# Only the platform layer touches the operating system: files, devices,
# the terminal, processes and the clock.
os="$(grep -rnE '#include <(curses|ncurses|term|termios|unistd|fcntl|dirent|poll|pty|signal|csignal|time|ctime|linux/[a-z_]+|sys/[a-z_]+|netdb|netinet/[a-z_]+|arpa/[a-z_]+)\.?h?>' "$src" | grep -v "^$src/platform/")"
if [ -n "$os" ]; then
  echo "operating-system interfaces used outside src/platform:"
  echo "$os"
  status=1
fi

[ $status -eq 0 ] && echo "layering: 1 passed, 0 failed" || echo "layering: 0 passed, 1 failed"
exit $status
