#!/usr/bin/env bash
# rcvdesk's arguments: --help and --version answer without a terminal and
# leave the directory as it was; a bad receiver address is refused, and
# anything else is a usage error.
set -u
rcvdesk="$1"
dir="$(mktemp -d)"
trap 'rm -rf "$dir"' EXIT
cd "$dir"
# A port that must not be touched: opening this FIFO for writing would fail,
# for reading would block.
mkfifo COM1 LPT1
fail=0
check() { if ! eval "$1"; then echo "FAILED: $2" >&2; fail=1; fi; }

out="$(TERM=dumb "$rcvdesk" --version </dev/null 2>err)"; status=$?
check '[ $status -eq 0 ]' "--version exits 0 (got $status)"
check '[[ "$out" =~ ^rcvdesk\ [0-9]+\.[0-9]+ ]]' "--version names the version (got '$out')"
check '[ ! -s err ]' "--version writes nothing on stderr"

out="$(env -u TERM "$rcvdesk" --help </dev/null 2>err)"; status=$?
check '[ $status -eq 0 ]' "--help exits 0 (got $status)"
check '[[ "$out" == usage:* ]]' "--help starts with the usage"
check 'grep -q -- --version <<<"$out"' "--help lists --version"
check 'grep -q -- --rigctld <<<"$out"' "--help lists --rigctld"
check 'grep -qi "no authentication" <<<"$out"' "--help warns that the protocol has no authentication"
check '[ ! -s err ]' "--help writes nothing on stderr"
check 'grep -q -- "--civ-address HEX" <<<"$out"' "--help lists --civ-address"
check 'grep -q "IC-R7100 34" <<<"$out"' "--help gives the known addresses"

# What the program does not take is named, then the usage follows.
while IFS='|' read -r args named; do
  # shellcheck disable=SC2086
  out="$("$rcvdesk" $args </dev/null 2>err)"; status=$?
  check '[ $status -eq 2 ]' "'$args' exits 2 (got $status)"
  check '[ -z "$out" ]' "'$args' writes nothing on stdout"
  check '[ "$(head -n 1 err)" = "rcvdesk: $named" ]' "'$args' names it (got '$(head -n 1 err)')"
  check '[ "$(wc -l <err)" -eq 2 ] && sed -n 2p err | grep -q "^usage: rcvdesk"' \
    "'$args': the usage line follows on stderr"
done <<'EOF'
--bogus|unknown option '--bogus'
-h|unknown option '-h'
--version extra|--version takes no other arguments
--help -x|--help takes no other arguments
x|unexpected argument 'x'
--rigctld 4532|unexpected argument '4532'
--rigctld=4532 x|unexpected argument 'x'
EOF

# Without a terminal the program says which end is none, and leaves.
out="$(TERM=xterm "$rcvdesk" </dev/null 2>err)"; status=$?
check '[ $status -eq 1 ]' "no terminal: exits 1 (got $status)"
check '[ "$(cat err)" = "rcvdesk: standard input is not a terminal" ]' \
  "standard input not a terminal is named (got '$(cat err)')"

# A receiver address that is not one hex byte from 01 to DF: one line.
for args in "--civ-address=E0" "--civ-address 00" "--civ-address=1FF" "--civ-address=zz" \
            "--civ-address"; do
  # shellcheck disable=SC2086
  out="$("$rcvdesk" $args </dev/null 2>err)"; status=$?
  check '[ $status -eq 2 ]' "'$args' exits 2 (got $status)"
  check '[ -z "$out" ]' "'$args' writes nothing on stdout"
  check '[ "$(wc -l <err)" -eq 1 ] && grep -q "^rcvdesk: --civ-address.*01 to DF" err' \
    "'$args': one line on stderr (got '$(cat err)')"
done

# A --rigctld value that is no port, ADDRESS:PORT or [IPv6]:PORT: one line,
# before any terminal, port or socket is touched.
for args in "--rigctld=" "--rigctld=0" "--rigctld=65536" "--rigctld=::1:4532" "--rigctld=[::1]" \
            "--rigctld=host:" "--civ-address=34 --rigctld=x"; do
  # shellcheck disable=SC2086
  out="$("$rcvdesk" $args </dev/null 2>err)"; status=$?
  check '[ $status -eq 2 ]' "'$args' exits 2 (got $status)"
  check '[ -z "$out" ]' "'$args' writes nothing on stdout"
  check '[ "$(wc -l <err)" -eq 1 ] && grep -q "^rcvdesk: --rigctld=.*ADDRESS:PORT" err' \
    "'$args': one line on stderr (got '$(cat err)')"
done

rm -f err
left="$(ls -A)"
check '[ "$left" = "$(printf "COM1\nLPT1")" ]' "no file created (found: $left)"
exit $fail
