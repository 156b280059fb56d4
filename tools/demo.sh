#!/usr/bin/env bash
# make demo: rcvdesk against the simulated receiver, with no hardware.
#
# Works in the scratch directory demo/ of the source tree: puts a sample
# frequency database there (once), starts r7000sim in it as the receiver on
# COM1 with its squelch cable on LPT1, and runs rcvdesk in the foreground.
# Leaving rcvdesk (Esc) stops the simulator; demo/ stays for the next time.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
rcvdesk="$root/build/rcvdesk"
sim="$root/build/r7000sim"
demo="$root/demo"

for program in "$rcvdesk" "$sim"; do
  if [ ! -x "$program" ]; then
    echo "make demo: $program is missing; run make first." >&2
    exit 1
  fi
done
if [ ! -t 0 ] || [ ! -t 1 ]; then
  echo "make demo: rcvdesk is a full-screen program; run the demo in a terminal." >&2
  exit 1
fi

mkdir -p "$demo"
cd "$demo"

# The sample database and the settings, only when there are none yet: what
# an earlier run or the user left here is kept.
if [ ! -e RCVDESK.DB ]; then
  cp "$root/tools/demo/RCVDESK.DB" RCVDESK.DB
fi
if [ ! -e RCVDESK.CFG ]; then
  # An editor that exists here, for the E key.
  editor="${VISUAL:-${EDITOR:-}}"
  if [ -z "$editor" ]; then
    for candidate in nano vi; do
      if command -v "$candidate" >/dev/null 2>&1; then
        editor="$candidate"
        break
      fi
    done
  fi
  # Twelve lines, CR LF: COM1 at 1200 bit/s, LPT1, the database, the
  # editor, frequency, scan range 144-148 MHz, 12.5 kHz step, channel 01,
  # mode, scan speed.
  printf '%s\r\n' 1 1200 1 RCVDESK.DB "${editor:-vi}" 0145.010000 0148.000000 0144.000000 \
    0012.5 01 '' ' 1 ' >RCVDESK.CFG
fi

# The receiver: a few stations on two metres, and now and then someone
# turns its dial.
"$sim" --log - --frequency 145.5 --mode fm \
  --signal 144.8:12 --signal 145.5:12 --signal 145.6:12 --signal 145.8:15 \
  --signal 146.52:12 --signal 147.0:12 \
  --wander 30 </dev/null >/dev/null 2>r7000sim.log &
sim_pid=$!

# shellcheck disable=SC2317  # run by the trap
stop_sim() {
  kill "$sim_pid" 2>/dev/null || true
  wait "$sim_pid" 2>/dev/null || true
}
trap stop_sim EXIT
trap 'exit 129' HUP
trap 'exit 143' TERM
# Ctrl-C is rcvdesk's to handle (it leaves as with Esc); the script just
# carries on to the clean-up afterwards.
trap ':' INT

# The simulator says "started" once COM1 and LPT1 are in place.
for _ in $(seq 100); do
  grep -q 'started:' r7000sim.log 2>/dev/null && break
  if ! kill -0 "$sim_pid" 2>/dev/null; then
    echo "make demo: the simulator did not start:" >&2
    cat r7000sim.log >&2
    exit 1
  fi
  sleep 0.05
done
if ! grep -q 'started:' r7000sim.log; then
  echo "make demo: the simulator did not get ready; see demo/r7000sim.log" >&2
  exit 1
fi

status=0
"$rcvdesk" || status=$?

echo "The demo's files stay in demo/: RCVDESK.CFG (the settings), RCVDESK.DB"
echo "(the database) and r7000sim.log (what the simulated receiver heard)."
exit "$status"
