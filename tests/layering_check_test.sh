#!/usr/bin/env bash
# The layering check on copies of the sources, each with one fault put in:
# it must pass the untouched copy and fail every faulty one, naming the fault.
#
# usage: layering_check_test.sh SOURCE_ROOT
set -u
root="${1:-$(dirname "$0")/..}"
check="$root/tests/layering_check.sh"
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
passed=0
failed=0

# A fresh copy of src/ and sim/ in $scratch/copy.
fresh_copy() {
  rm -rf "$scratch/copy"
  mkdir -p "$scratch/copy"
  cp -r "$root/src" "$root/sim" "$scratch/copy/"
}

# expect NAME pass|fail MESSAGE-PART: runs the check on the copy.
expect() {
  local name="$1" want="$2" part="$3" out rc
  out="$("$check" "$scratch/copy/src" 2>&1)"
  rc=$?
  if { [ "$want" = pass ] && [ $rc -eq 0 ]; } ||
     { [ "$want" = fail ] && [ $rc -ne 0 ] && grep -qF -- "$part" <<<"$out"; }; then
    passed=$((passed + 1))
  else
    failed=$((failed + 1))
    echo "FAILED: $name: expected the check to $want${part:+ with \"$part\"}; it said (status $rc):"
    echo "$out"
  fi
}

# One line put at the top of a file of the copy (created when missing).
put() {
  local file="$scratch/copy/$1" line="$2"
  mkdir -p "$(dirname "$file")"
  touch "$file"
  printf '%s\n%s' "$line" "$(cat "$file")" >"$file"
}

fresh_copy
expect "the sources as they are" pass ""

# name | file | line put in | what the check must say (each copy also has
# a feature folder src/lists)
while IFS='|' read -r name file line says; do
  fresh_copy
  put src/lists/lists.h ""
  put "$file" "$line"
  expect "$name" fail "$says"
done <<'EOF'
core includes link|src/core/events.cpp|#include "link/serial_port.h"|stands above core/
screen includes radio|src/screen/layout.cpp|#include "radio/tuning.h"|stands above screen/
library includes platform|src/library/text_utils.h|#include "platform/platform.h"|stands above library/
desk includes a feature|src/desk/startup.cpp|#include "lists/lists.h"|stands above desk/
a spaced include|src/link/serial_port.cpp|  #  include "config/configuration_screen.h"|stands above link/
the program includes a test double|src/radio/seek.cpp|#include "virtual_platform.h"|not in a folder of src/
the program includes the simulator|src/link/civ_exchange.cpp|#include "receiver.h"|not in a folder of src/
the simulator includes the program|sim/receiver.cpp|#include "core/program_state.h"|the simulator includes the program
the system outside the platform|src/core/squelch.cpp|#include <unistd.h>|operating-system interfaces
EOF

# Two features that include each other: above the order, only the loop
# check can see it.
fresh_copy
put src/lists/lists.h '#include "server/server.h"'
put src/server/server.h '#include "lists/lists.h"'
expect "features in a loop" fail "in a loop"

# A feature that stands on the folders below it is fine, as is main.cpp on it.
fresh_copy
put src/lists/lists.h '#include "desk/startup.h"'
put src/main.cpp '#include "lists/lists.h"'
expect "a feature on top" pass ""

# A folder of the order renamed away leaves the order checking nothing.
fresh_copy
mv "$scratch/copy/src/scan" "$scratch/copy/src/scanning"
expect "a folder of the order gone" fail "the order names src/scan"

echo "layering check: $passed passed, $failed failed"
[ $failed -eq 0 ]
