#!/usr/bin/env bash
# Runs one fuzz target for a number of seconds on the corpus kept in the
# repository, and prints libFuzzer's closing lines.  New inputs go to a
# working corpus beside the binary, never into the repository.  A crash
# makes the run fail, with the input left in the working directory.  A
# missing binary skips the run (status 77).
#   fuzz/run.sh BUILD_DIR TARGET SECONDS
set -euo pipefail
build=$(cd "$1" && pwd) target=$2 seconds=$3
source_dir=$(cd "$(dirname "$0")" && pwd)
binary="$build/fuzz_$target"
if [ ! -x "$binary" ]; then
  echo "$binary is missing: build it with 'make fuzz-build' (skipped)" >&2
  exit 77
fi
work="$build/fuzz-work/$target"
mkdir -p "$work/corpus"
log="$work/last.log"
status=0
# A crash exits 1: libFuzzer's own 77 would read as a skip.
(cd "$work" && "$binary" -max_total_time="$seconds" -print_final_stats=1 -rss_limit_mb=1024 \
    -timeout=25 -error_exitcode=1 "$work/corpus" "$source_dir/corpus/$target") >"$log" 2>&1 ||
  status=$?
if [ "$status" -ne 0 ]; then
  tail -n 60 "$log"
  echo "fuzz_$target FAILED (status $status); inputs in $work" >&2
  exit "$status"
fi
# The closing lines: the last progress line (executions, coverage) and the
# final statistics.
echo "== fuzz_$target, $seconds s"
grep -E '^#[0-9]+' "$log" | tail -n 1
grep -E '^(Done|stat::)' "$log"
