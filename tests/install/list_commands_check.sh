#!/usr/bin/env bash
# rcvdesk --import and --export-channels from the shell: what reaches
# standard output and standard error, the exit status, and that neither
# opens a port or a terminal or touches a file it was not asked for.
set -u
rcvdesk="$1"
dir="$(mktemp -d)"
trap 'rm -rf "$dir"' EXIT
cd "$dir"
# Ports that must not be touched: opening these FIFOs would block or fail.
mkfifo COM1 LPT1
fail=0
check() { if ! eval "$1"; then echo "FAILED: $2" >&2; fail=1; fi; }
crlf=$'\r'

# No terminal at all: no TERM, standard input closed.
run() { env -u TERM "$rcvdesk" "$@" <&- 2>err; }

printf 'Location,Name,Frequency,Mode,Comment\r\n1,"Tower, main",118.1,AM,\r\n2,Calling,146.52,FM,Simplex\r\n3,HF,14.2,USB,\r\n' >list.csv
run --import list.csv >lines; status=$?
printf '118.100000,A,Tower, main\r\n146.520000,N,Calling - Simplex\r\n14.200000,S,HF\r\n' >expected
check '[ $status -eq 0 ]' "--import exits 0 (got $status)"
check 'cmp -s lines expected' "--import writes the database lines with CR LF (got $(od -c lines))"
check '[ "$(cat err)" = "rcvdesk: list.csv: 1 entry outside 25 to 1999.999999 MHz" ]' \
  "--import counts the entry outside the range on stderr (got '$(cat err)')"

# Appended to a database: the lines the database command reads.
printf '145.500,M,Calling frequency\r\n' >RCVDESK.DB
run --import list.csv >>RCVDESK.DB
check '[ "$(wc -l <RCVDESK.DB)" -eq 4 ] && [ "$(sed -n 2p RCVDESK.DB)" = "118.100000,A,Tower, main$crlf" ]' \
  "--import >> RCVDESK.DB appends the entries"

# A file that is no list, and one that is not there.
for name in RCVDESK.DB missing.csv; do
  out="$(run --import "$name")"; status=$?
  check '[ $status -eq 1 ]' "--import $name exits 1 (got $status)"
  check '[ -z "$out" ]' "--import $name writes nothing on stdout"
  check '[ "$(wc -l <err)" -eq 1 ] && grep -q "^rcvdesk: $name: " err' \
    "--import $name: one line naming the file (got '$(cat err)')"
done

# A full disk under standard output fails the command.
if [ -w /dev/full ]; then
  run --import list.csv >/dev/full; status=$?
  check '[ $status -eq 1 ] && grep -q "standard output" err' \
    "--import into a full disk exits 1 and says so (got $status, '$(cat err)')"
fi

# No settings file: one line, exit 1, and none is created.
out="$(run --export-channels)"; status=$?
check '[ $status -eq 1 ]' "--export-channels without RCVDESK.CFG exits 1 (got $status)"
check '[ -z "$out" ] && [ ! -e RCVDESK.CFG ]' "--export-channels without RCVDESK.CFG writes nothing"
check '[ "$(cat err)" = "rcvdesk: RCVDESK.CFG: No such file or directory" ]' \
  "--export-channels names the missing file (got '$(cat err)')"

# The settings the program writes, with two channels and a lock on one.
pad() { printf '%-80s' "$1"; }
{
  printf '1\r\n1200\r\n1\r\nRCVDESK.DB\r\nEDLIN\r\n0145.010000\r\n0148.000000\r\n'
  printf '0144.000000\r\n0001.0\r\n01\r\n\r\n 1 \r\n'
  printf ' 7 0433.920000\r\nN\r\n%s\r\n' "$(pad 'Remote keys, garage')"
  printf ' 42 0145.500000\r\n2\r\n%s\r\n' "$(pad 'Calling')"
} >RCVDESK.CFG
printf 'CH42 always busy\r\n' >RCVDESK.SKP
cp RCVDESK.CFG settings.before
out="$(run --export-channels)"; status=$?
check '[ $status -eq 0 ] && [ ! -s err ]' "--export-channels exits 0 quietly (got $status, '$(cat err)')"
check '[ "$(printf "%s\n" "$out" | wc -l)" -eq 3 ]' "--export-channels: the header and two rows"
check '[[ "$(printf "%s\n" "$out" | head -1)" == Location,Name,Frequency,Duplex,*,DVCODE$crlf ]]' \
  "--export-channels starts with CHIRP's header"
check 'printf "%s\n" "$out" | grep -qx "7,\"Remote keys, garage\",433.920000,.*,Tone->Tone,FM,5.00,,.*$crlf"' \
  "--export-channels: channel 7 as narrow FM, not skipped"
check 'printf "%s\n" "$out" | grep -qx "42,Calling,145.500000,.*,WFM,5.00,S,.*$crlf"' \
  "--export-channels: channel 42 as wide FM, skipped"
check 'cmp -s RCVDESK.CFG settings.before' "--export-channels leaves RCVDESK.CFG as it was"

# And back: the export imported gives the channels' lines.
printf '%s\n' "$out" >channels.csv
out="$(run --import channels.csv)"; status=$?
check '[ $status -eq 0 ] && [ "$out" = "$(printf "433.920000,N,Remote keys, garage\r\n145.500000,M,Calling\r")" ]' \
  "export then import gives the channels back (got '$out')"

# Wrong use is a usage error, as for any other argument.
for args in "--import" "--import a b" "--export-channels x"; do
  # shellcheck disable=SC2086
  out="$("$rcvdesk" $args </dev/null 2>err)"; status=$?
  check '[ $status -eq 2 ] && [ -z "$out" ] && grep -q "^usage: rcvdesk" err' \
    "'$args' is a usage error (got $status)"
done

rm -f err lines expected channels.csv settings.before
left="$(ls -A | tr '\n' ' ')"
check '[ "$left" = "COM1 LPT1 RCVDESK.CFG RCVDESK.DB RCVDESK.SKP list.csv " ]' \
  "no file created but the test's own (found: $left)"
[ $fail -eq 0 ] && echo "list commands: all checks passed"
exit $fail
