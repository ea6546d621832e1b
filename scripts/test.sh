#!/usr/bin/env bash
# Builds everything and runs every test: the includes against the README's layout
# (scripts/check-includes.sh), native tests and fuzzers, the Wine tests
# on a private display and prefix, the test bed's own checks (tests/testbed/), the
# network tests inside namespaces of their own (scripts/netns-test.sh) and the main
# job's stops (scripts/run.sh). Exit code 0 only when all passed.
#
# One run per build folder at a time (a second run, build.sh, run.sh or wine-ctest.sh
# there waits for the first), and the tests on fixed loopback addresses (the
# simulator's) wait for any other run on the machine. Ctrl-C or SIGTERM stops the run
# at once, also while it waits, and removes its display, Wine server and namespaces.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${TAVRO_BUILD:-$root/build}
jobs=${TAVRO_JOBS:-$(nproc)}
export TAVRO_BUILD=$build

. "$root/scripts/testbed.sh"

# Each phase runs as a process group of its own in the background (testbed_phase), so
# that a signal is handled at once: the trap ends the whole group (ctest, its tests,
# Wine programs, simulators; the network tests remove their beds), then the EXIT trap
# stops the display and the Wine server. No phase inherits a lock descriptor.
trap testbed_stop EXIT
trap 'echo "test.sh: stopped"; testbed_stop_phase; exit 130' INT
trap 'echo "test.sh: stopped"; testbed_stop_phase; exit 143' TERM

# The build folder's lock, held here for the whole run and passed on to build.sh.
testbed_lock_build "$build"
testbed_phase env TAVRO_BUILD_LOCKED="$build" "$root/scripts/build.sh"

status=0
echo "== includes against the README's layout"
"$root/scripts/check-includes.sh" && echo "every include keeps to the layout" || status=1

testbed_lock_loopback
echo "== native tests"
testbed_phase ctest --test-dir "$build/host" --output-on-failure -j "$jobs" -LE netns || status=1

echo "== Windows tests under Wine"
testbed_start "$build/win/wineprefix"
testbed_regsvr "$build/win/bin/VXCLink.dll" || status=1
testbed_phase ctest --test-dir "$build/win" --output-on-failure -j "$jobs" -LE netns || status=1
testbed_stop
testbed_drop_lock TESTBED_LOOPBACK_FD

echo "== the test bed's prefix preparation when its steps hang"
testbed_phase bash "$root/tests/testbed/preparation_hang_test.sh" "$build" || status=1

echo "== the test bed: a program that crashes in a test prefix, fresh and prepared before"
testbed_phase bash "$root/tests/testbed/crash_test.sh" "$build" || status=1

if [ -x "$root/scripts/netns-test.sh" ]; then
  echo "== network tests in namespaces"
  testbed_phase "$root/scripts/netns-test.sh" || status=1
fi

testbed_phase bash "$root/tests/testbed/click_editor_test.sh" || status=1

echo "== the main job's stops (run.sh)"
testbed_phase env TAVRO_BUILD_LOCKED="$build" bash "$root/tests/testbed/run_stop_test.sh" "$build" ||
  status=1

exit $status
