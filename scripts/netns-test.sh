#!/usr/bin/env bash
# Runs every network test script tests/netns/*.sh, each in a fresh bed of
# scripts/netns.sh (namespaces, Xvfb, private Wine prefix; see its header), and prints
# "N passed, N failed". Exit code 0 only when all passed.
#   scripts/netns-test.sh [name-pattern...]     e.g. scripts/netns-test.sh 'discovery_*'
#
# A test script is sourced by bash inside its bed after netns_up: it has every
# function of netns.sh (netns_wine, sim_start, sim_control, ...) and the NETNS_*
# variables, runs with `set -e -o pipefail`, and fails by exiting non-zero. Each
# script has NETNS_TEST_TIMEOUT seconds (default 600: a guard against a hang; a busy
# machine took 250 s for the viewer's); its bed is removed afterwards whatever happened.
# Needs root and an existing build ($TAVRO_BUILD, default build/).
# NETNS_TEST_DIR names another folder of scripts (default tests/netns).
# Ctrl-C or SIGTERM stops the run at once: the running script's bed is removed (with
# everything that runs in its namespaces) and the rest is not started.
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
export TAVRO_BUILD=${TAVRO_BUILD:-$root/build}
timeout_s=${NETNS_TEST_TIMEOUT:-600}

[ "$(id -u)" = 0 ] || { echo "netns-test: needs root (network namespaces)" >&2; exit 1; }

patterns=("$@")
[ ${#patterns[@]} -gt 0 ] || patterns=('*')

scripts=()
for script in "${NETNS_TEST_DIR:-$root/tests/netns}"/*.sh; do
  [ -f "$script" ] || continue
  name=$(basename "$script" .sh)
  for pattern in "${patterns[@]}"; do
    # shellcheck disable=SC2053
    if [[ $name == $pattern ]]; then scripts+=("$script"); break; fi
  done
done

. "$root/scripts/netns.sh"

passed=0 failed=0 failures=() id= test_pid=
# The running script's bed goes first, which ends what runs inside it, then the
# script's own process (timeout forwards the signal).
stop_run() {
  echo "netns-test: stopped"
  if [ -n "$test_pid" ]; then kill -TERM "$test_pid" 2>/dev/null || true; fi
  if [ -n "$id" ]; then netns_down_id "$id" 2>/dev/null; fi
  if [ -n "$test_pid" ]; then wait "$test_pid" 2>/dev/null || true; fi
  if [ -n "$id" ]; then netns_down_id "$id" 2>/dev/null; fi
  echo "$passed passed, $((failed + 1)) failed"
  exit "$1"
}
trap 'stop_run 130' INT
trap 'stop_run 143' TERM

# A bed's Wine prefix comes from a template that the first bed prepares (tens of seconds
# on a fresh build): do that once here, outside the first script's time limit.
template=${NETNS_WINE_TEMPLATE:-$TAVRO_BUILD/win/wineprefix-netns}
if [ ${#scripts[@]} -gt 0 ] && [ ! -f "$template/.tavro-ready" ]; then
  id="$$-prepare"
  NETNS_ID=$id timeout --kill-after=10 900 bash -c '
    . "$1/scripts/netns.sh"
    trap netns_down EXIT
    trap "exit 143" TERM INT
    netns_up' _ "$root" &
  test_pid=$!
  wait "$test_pid" || echo "netns-test: preparing the bed's Wine prefix failed"
  test_pid=
  netns_down_id "$id" 2>/dev/null
  id=
fi

for script in "${scripts[@]}"; do
  name=$(basename "$script" .sh)
  id="$$-$((passed + failed))"
  echo "== netns: $name"
  start=$(date +%s.%N)
  # In the background, so that a signal is handled at once.
  NETNS_ID=$id timeout --kill-after=10 "$timeout_s" bash -c '
    set -e -o pipefail
    . "$1/scripts/netns.sh"
    trap netns_down EXIT
    trap "exit 143" TERM INT
    netns_up
    cd "$1"
    . "$2"' _ "$root" "$script" &
  test_pid=$!
  status=0
  wait "$test_pid" || status=$?
  test_pid=
  # Whatever the script left behind (also when it was killed).
  netns_down_id "$id" 2>/dev/null
  id=
  seconds=$(awk -v a="$start" -v b="$(date +%s.%N)" 'BEGIN { print b - a }')
  if [ $status -eq 0 ]; then
    passed=$((passed + 1))
    printf '   PASS %s (%.1f s)\n' "$name" "$seconds"
  else
    failed=$((failed + 1))
    failures+=("$name")
    printf '   FAIL %s (status %d, %.1f s)\n' "$name" "$status" "$seconds"
  fi
done

[ ${#failures[@]} -eq 0 ] || echo "failed: ${failures[*]}"
echo "$passed passed, $failed failed"
[ $failed -eq 0 ]
