#!/usr/bin/env bash
# A Windows program that crashes in a test prefix ends at once (scripts/testbed.sh
# prepares every test prefix without a crash debugger): in a freshly prepared prefix on
# a display of its own, crash_probe.exe (it prints a line, then reads a null pointer)
# runs through scripts/wine-run, as every Wine test does, and must end within the limit
# with the access violation's status (0xC0000005, seen as 5), its line and Wine's line
# naming the fault in its output. With a crash debugger the program would wait on the
# crash dialog until the limit. Then the same prefix is made one prepared before that
# setting existed (Wine's debugger named again, the older marks kept, the setting's own
# removed): its next preparation must give it the setting, and the probe must end at once
# again. Prints "N passed, N failed".
#   tests/testbed/crash_test.sh [build-dir]    (default: build; needs the Windows build)
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
probe=$build/win/bin/crash_probe.exe
[ -f "$probe" ] || { echo "crash_test: no $probe" >&2; exit 1; }

. "$root/scripts/testbed.sh"
. "$root/tests/testbed/checks.sh"
work=$(mktemp -d /tmp/tavro-crash-test.XXXXXX)
prefix=$work/prefix
run_pid=
cleanup() {
  if [ -n "$run_pid" ]; then kill -9 "$run_pid" 2>/dev/null || true; wait "$run_pid" 2>/dev/null || true; fi
  testbed_stop
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

# run_probe <what>: the probe in the started prefix, in the background, so that a signal's
# trap runs at once; the limit guards against the wait for a debugger, the program itself
# takes about a second.
limit=60
run_probe() {
  local log=$work/probe.log began=$SECONDS status=0 took
  timeout -k 5 "$limit" "$root/scripts/wine-run" "$probe" >"$log" 2>&1 &
  run_pid=$!
  wait "$run_pid" || status=$?
  run_pid=
  took=$((SECONDS - began))
  tr -d '\r' <"$log" | sed 's/^/  | /'
  has() { tr -d '\r' <"$log" | grep -qF -- "$1"; }
  check "$1: the crashing program ended within $limit s (took $took s)" \
    test "$status" != 124 -a "$status" != 137
  check "  with the access violation's status 5 (status $status)" [ "$status" = 5 ]
  check "  what it printed reached the output" has "crash_probe: reading a null pointer"
  check "  Wine's line naming the fault reached the output" \
    has "Unhandled page fault on read access to 0000000000000000"
}

testbed_start "$prefix"
run_probe "a fresh prefix"

# The prefix as one prepared before the setting: Wine's debugger, no mark of the setting.
aeDebug='HKLM\Software\Microsoft\Windows NT\CurrentVersion\AeDebug'
_testbed_bounded 90 wine reg add "$aeDebug" /v Debugger /t REG_SZ /d "winedbg --auto %ld %ld" /f ||
  true
testbed_stop  # the Wine server writes the registry as it ends
rm -f "$prefix/.tavro-no-debugger"
check "the prefix made an older one: Wine's debugger named, the older marks kept" bash -c '
  grep -qF "\"Debugger\"=\"winedbg --auto %ld %ld\"" "$1/system.reg" &&
    [ -f "$1/.tavro-ready" ] && [ -f "$1/.tavro-courier" ] && [ ! -f "$1/.tavro-no-debugger" ]' \
  _ "$prefix"
testbed_start "$prefix"
run_probe "a prefix prepared before the setting"
checks_end
