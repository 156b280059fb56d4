#!/usr/bin/env bash
# Hamlib's rigctl (model 3040, IC-R7000) sets and reads back frequency and
# mode through r7000sim. Exits 77 (skipped) when rigctl is not installed.
set -u
sim=${1:?usage: rigctl_check.sh PATH-TO-R7000SIM}
command -v rigctl >/dev/null 2>&1 || { echo "rigctl not installed: skipped"; exit 77; }

dir=$(mktemp -d /tmp/rigctl-check-XXXXXX)
pid=
cleanup() {
  [ -n "$pid" ] && kill "$pid" 2>/dev/null && wait "$pid" 2>/dev/null
  rm -rf "$dir"
}
trap cleanup EXIT
cd "$dir" || exit 1

"$sim" --baud 1200 --log sim.log </dev/null &
pid=$!
for _ in $(seq 50); do [ -L COM1 ] && break; sleep 0.1; done
[ -L COM1 ] || { echo "r7000sim did not link COM1"; exit 1; }

# Runs rigctl with the given commands and compares its output (with
# check_mode only the first line, the mode's name); stops at the first
# difference, since a silent receiver makes every later call time out too.
compare() {
  local expected=$1 got=$2
  shift 2
  [ "$got" = "$expected" ] && return
  printf 'rigctl %s\n  expected: %s\n  got:      %s\n--- r7000sim log\n' "$*" "$expected" "$got"
  cat sim.log
  exit 1
}
check() {
  local expected=$1
  shift
  compare "$expected" "$(timeout 20 rigctl -m 3040 -r COM1 -s 1200 "$@" 2>&1)" "$@"
}
check_mode() {
  local expected=$1
  shift
  compare "$expected" "$(timeout 20 rigctl -m 3040 -r COM1 -s 1200 "$@" 2>&1 | head -n 1)" "$@"
}

check "145010000" f                  # the simulator's start frequency
check "" F 145500000
check "145500000" f                  # kept across a close and reopen of COM1
check "433925000" F 433925000 f
check_mode "FM" M FM 0 m
check "" M AM 0
check_mode "AM" m
echo "rigctl: frequency and mode set and read back"
