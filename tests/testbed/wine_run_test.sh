#!/usr/bin/env bash
# scripts/wine-run's verdict with a fake wine first in PATH: a GoogleTest program
# killed by the Wine server (137) after a summary in which every test passed counts as
# passed; a kill before the summary, after a failure, or in a program that is no
# GoogleTest program stays a failure; other exit codes pass through; a failure
# without a summary is said with its status (a signal by its name), and so is a program
# that printed nothing on either stream; the output is passed on; and wine-run ends with
# the program even when a process it started (as Wine starts the desktop for the first
# program with a window) keeps the program's standard handles. Native.
set -uo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cat >"$work/wine" <<'FAKE'
#!/usr/bin/env bash
printf '%b' "$FAKE_OUTPUT"
printf '%b' "${FAKE_ERRORS:-}" >&2
# A process left behind with this one's standard handles (20 s at most), its id in
# $FAKE_LEAVE.
[ -z "${FAKE_LEAVE:-}" ] || { sleep 20 & echo $! >"$FAKE_LEAVE"; }
exit "$FAKE_STATUS"
FAKE
chmod +x "$work/wine"

passed='[==========] 3 tests from 1 test suite ran. (12 ms total)\r\n[  PASSED  ] 3 tests.\r\n'
failed='[  FAILED  ] Suite.Case (3 ms)\r\n[==========] 3 tests ran.\r\n[  PASSED  ] 2 tests.\r\n[  FAILED  ] 1 test, listed below:\r\n'
running='[ RUN      ] Suite.Case\r\n'
hello='hello\r\n' oops='err:oops\r\n'
failures=0
# name, standard output, standard error, status of the program, expected status, and
# wine-run's own lines expected (joined by "|"; empty: none)
check() {
  local status=0 said
  FAKE_OUTPUT=$2 FAKE_ERRORS=$3 FAKE_STATUS=$4 PATH="$work:$PATH" WINEPREFIX=$work \
    "$root/scripts/wine-run" test.exe >"$work/out" 2>&1 || status=$?
  said=$(grep '^wine-run: ' "$work/out" | paste -sd '|' -)
  if [ "$status" != "$5" ] || [ "$said" != "$6" ]; then
    echo "FAILED: $1: exit $status, expected $5; wine-run said [$said], expected [$6]"
    cat "$work/out"
    failures=$((failures + 1))
  fi
}
killed_after='wine-run: killed by the Wine server after its summary (every test passed)'
nothing='wine-run: it printed nothing, on standard output or standard error'
ended='wine-run: test.exe ended with status' before='before a GoogleTest summary'
#     case                                       output    errors  status expected wine-run's lines
check "passed, then killed after the summary"    "$passed"  ""      137 0   "$killed_after"
check "passed"                                   "$passed"  ""      0   0   ""
check "a failure"                                "$failed"  ""      1   1   ""
check "a failure, then killed"                   "$failed"  ""      137 137 ""
check "killed in the middle of a test"           "$running" ""      137 137 "$ended 137 (signal 9, SIGKILL) $before"
check "a program that prints no summary, killed" "$hello"   ""      137 137 "$ended 137 (signal 9, SIGKILL) $before"
check "an exception code"                        "$running" ""      5   5   "$ended 5 $before"
check "an abort"                                 "$running" ""      134 134 "$ended 134 (signal 6, SIGABRT) $before"
check "a status above 128 that names no signal"  "$running" ""      250 250 "$ended 250 $before"
check "printed nothing, status 1"                ""         ""      1   1   "$ended 1 $before|$nothing"
check "printed nothing, killed"                  ""         ""      137 137 "$ended 137 (signal 9, SIGKILL) $before|$nothing"
check "printed only on standard error, status 1" ""         "$oops" 1   1   "$ended 1 $before"
check "printed nothing, status 0"                ""         ""      0   0   ""

# Through a pipe, as ctest reads it: the output arrives and the pipe ends with the
# program, not with what it left behind.
began=$SECONDS
out=$(FAKE_OUTPUT=$passed FAKE_STATUS=0 FAKE_LEAVE=$work/left PATH="$work:$PATH" WINEPREFIX=$work \
  "$root/scripts/wine-run" test.exe 2>&1 | cat)
took=$((SECONDS - began))
if [ "$took" -gt 10 ] || ! grep -qF '[  PASSED  ] 3 tests.' <<<"$out"; then
  echo "FAILED: a program that leaves a process with its handles: the pipe ended after $took s"
  echo "$out"
  failures=$((failures + 1))
fi
[ -f "$work/left" ] && kill "$(cat "$work/left")" 2>/dev/null

[ "$failures" = 0 ] && echo "wine-run: every case held"
exit $((failures > 0))
