#!/usr/bin/env bash
# Builds everything and runs every test: the includes against the README's layout
# (scripts/check-includes.sh), native tests and fuzzers, the Wine tests
# on a private display and prefix, and the network tests inside namespaces of
# their own (scripts/netns-test.sh). Exit code 0 only when all passed.
#
# One run per build folder at a time (a second run waits for the first), and the
# tests on fixed loopback addresses (the simulator's) wait for any other run on the
# machine. Ctrl-C or SIGTERM stops the run and removes its display, Wine server and
# namespaces.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${TAVRO_BUILD:-$root/build}
jobs=${TAVRO_JOBS:-$(nproc)}
export TAVRO_BUILD=$build

mkdir -p "$build"
exec {build_lock}>"$build/.test.lock"
if ! flock -n "$build_lock"; then
  echo "test.sh: another run uses $build; waiting for it"
  flock "$build_lock"
fi

. "$root/scripts/testbed.sh"

# Each phase runs as a process group of its own in the background, so that a signal
# is handled at once: the trap ends the whole group (ctest, its tests, Wine programs,
# simulators; the network tests remove their beds), then the EXIT trap stops the
# display and the Wine server.
phase_pid=
run_phase() {
  setsid "$@" &
  phase_pid=$!
  local status=0
  wait "$phase_pid" || status=$?
  phase_pid=
  return $status
}
stop_phase() {
  [ -n "$phase_pid" ] || return 0
  kill -TERM -- "-$phase_pid" 2>/dev/null || kill -TERM "$phase_pid" 2>/dev/null || true
  wait "$phase_pid" 2>/dev/null || true
  phase_pid=
}
trap testbed_stop EXIT
trap 'echo "test.sh: stopped"; stop_phase; exit 130' INT
trap 'echo "test.sh: stopped"; stop_phase; exit 143' TERM

run_phase "$root/scripts/build.sh"

status=0
echo "== includes against the README's layout"
"$root/scripts/check-includes.sh" && echo "every include keeps to the layout" || status=1

testbed_lock_loopback
echo "== native tests"
run_phase ctest --test-dir "$build/host" --output-on-failure -j "$jobs" -LE netns || status=1

echo "== Windows tests under Wine"
testbed_start "$build/win/wineprefix"
testbed_regsvr "$build/win/bin/VXCLink.dll" || status=1
run_phase ctest --test-dir "$build/win" --output-on-failure -j "$jobs" -LE netns || status=1
testbed_stop
exec {TESTBED_LOOPBACK_FD}>&-

if [ -x "$root/scripts/netns-test.sh" ]; then
  echo "== network tests in namespaces"
  run_phase "$root/scripts/netns-test.sh" || status=1
fi

exit $status
