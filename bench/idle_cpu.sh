#!/usr/bin/env bash
# How much CPU an idle rcvdesk uses: starts the simulated receiver and the
# program in a scratch directory inside tmux (80 x 25), lets it settle, and
# reads the program's user+system ticks from /proc over 10 seconds.  With a
# number of clients, rcvdesk also serves the rigctld protocol and that many
# clients stay connected without a word.
#   bench/idle_cpu.sh [seconds [clients]]
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-10}
clients=${2:-0}
command -v tmux >/dev/null || { echo "tmux is needed: apt-get install tmux" >&2; exit 1; }
[ -x "$top/build/rcvdesk" ] || make -C "$top" >/dev/null

dir=$(mktemp -d /tmp/rcvdesk-idle-XXXXXX)
session="rcvdesk-idle-$$"
cleanup() {
  tmux kill-session -t "$session" 2>/dev/null || true
  [ -n "${sim:-}" ] && kill "$sim" 2>/dev/null || true
  rm -rf "$dir"
}
trap cleanup EXIT

cd "$dir"
"$top/build/r7000sim" </dev/null >/dev/null 2>&1 &
sim=$!
for _ in $(seq 50); do [ -e COM1 ] && break; sleep 0.1; done
serve=""
port=$((20000 + RANDOM % 20000))
[ "$clients" -gt 0 ] && serve="--rigctld=$port"
tmux new-session -d -s "$session" -x 80 -y 25 "cd $dir && LANG=C.UTF-8 $top/build/rcvdesk $serve"
sleep 3
for ((i = 0; i < clients; i++)); do
  exec {fd}<>"/dev/tcp/127.0.0.1/$port"
done
pid=$(pgrep -n -f "$top/build/rcvdesk")
ticks() { awk '{print $14 + $15}' "/proc/$pid/stat"; }
hz=$(getconf CLK_TCK)
t0=$(ticks)
sleep "$seconds"
t1=$(ticks)
awk -v d=$((t1 - t0)) -v hz="$hz" -v s="$seconds" \
  -v c="$clients" 'BEGIN { printf "idle rcvdesk, %d silent rigctld clients: %d ticks in %d s = %.2f%% of one core\n", c, d, s, 100 * d / hz / s }'
tmux send-keys -t "$session" Escape
