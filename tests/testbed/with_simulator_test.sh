#!/usr/bin/env bash
# tests/e2e/with_simulator.sh with a fake simulator and helper (native, no network):
# SIGTERM ends the command with everything it started (a child of its own, as wine-run
# has wine, by that signal) and both peers, status 143; a command that ends passes its exit
# code on, the points of the record are counted and the peers go; a simulator that does
# not start fails loudly (status 1).
set -uo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d)
run_pid=
cleanup() {
  if [ -n "$run_pid" ]; then kill -KILL "$run_pid" 2>/dev/null; wait "$run_pid" 2>/dev/null; fi
  local file pid
  for file in "$work"/case-*/*.pid; do
    [ -f "$file" ] || continue
    pid=$(cat "$file")
    # Still ours: a process whose environment names the work folder.
    grep -qzF "FAKE_DIR=$work/" "/proc/$pid/environ" 2>/dev/null && kill -KILL "$pid" 2>/dev/null
  done
  rm -rf "$work"
}
trap cleanup EXIT

cat >"$work/simulator" <<'FAKE'
#!/usr/bin/env bash
# Stands for tavro-simulator: says it serves, then sleeps until it is ended.
echo $$ >"$FAKE_DIR/simulator.pid"
[ -n "${FAKE_SIM_FAILS:-}" ] && { echo "tavro-simulator: cannot bind"; exit 1; }
# The record: a heading, no points.
while [ $# -gt 0 ]; do [ "$1" = --record ] && echo "# time address ..." >"$2"; shift; done
echo "tavro-simulator: VXC-B on 127.0.0.1 (fake)"
exec sleep 1000
FAKE
cat >"$work/helper" <<'FAKE'
#!/usr/bin/env bash
echo $$ >"$FAKE_DIR/helper.pid"
echo ready
exec sleep 1000
FAKE
# The command: a shell that waits for a child of its own, or ends with $1. The child
# notes a SIGTERM before it ends (a SIGKILL leaves no note).
cat >"$work/command" <<'FAKE'
#!/usr/bin/env bash
echo $$ >"$FAKE_DIR/command.pid"
[ -n "${1:-}" ] && exit "$1"
bash -c 'trap "echo TERM >\"\$FAKE_DIR/child.signal\"; exit 143" TERM; sleep 1000 & wait' &
echo $! >"$FAKE_DIR/child.pid"
wait
FAKE
chmod +x "$work/simulator" "$work/helper" "$work/command"
# Starts with_simulator.sh in the background with the command's arguments; the fakes
# of each case write their ids into a folder of its own.
cases=0
start() {
  cases=$((cases + 1))
  export FAKE_DIR=$work/case-$cases
  mkdir "$FAKE_DIR"
  bash "$root/tests/e2e/with_simulator.sh" "$work/simulator" "$work/run" --model B \
    --helper "$work/helper" -- "$work/command" "$@" >"$work/out" 2>&1 &
  run_pid=$!
}
# Waits (bounded) for a test to hold; true when it did.
within() {
  local tenths=$1; shift
  for _ in $(seq "$tenths"); do "$@" && return 0; sleep 0.1; done
  "$@"
}
alive() { [ -f "$FAKE_DIR/$1.pid" ] && kill -0 "$(cat "$FAKE_DIR/$1.pid")" 2>/dev/null; }
none_alive() {
  local name
  for name in "$@"; do ! alive "$name" || return 1; done
}
ended() { ! kill -0 "$run_pid" 2>/dev/null; }
status_of_run() {
  local status=0
  wait "$run_pid" || status=$?
  run_pid=
  echo "$status"
}

failures=0
check() {  # name, test...
  local name=$1; shift
  if "$@"; then echo "  PASS $name"; else echo "  FAIL $name"; failures=$((failures + 1)); cat "$work/out"; fi
}

# SIGTERM while the command runs: everything of the run ends, the command's group by
# that signal. (with_simulator.sh kills what is left 2 s later; a bound on the time alone
# would tell the two apart only on a quiet machine.)
start
within 50 alive child
check "the command, its child and both peers run" \
  eval 'alive command && alive child && alive simulator && alive helper'
kill -TERM "$run_pid"
check "with_simulator.sh ends after SIGTERM" within 300 ended
check "nothing of it remains (command, its child, simulator, helper)" \
  within 300 none_alive command child simulator helper
check "  the command's child was ended by the SIGTERM, not killed after it" \
  grep -qx TERM "$FAKE_DIR/child.signal"
status=$(status_of_run)
check "status 143 after SIGTERM (was $status)" [ "$status" = 143 ]

# A command that ends: its exit code, then the peers go.
start 3
within 50 ended
status=$(status_of_run)
check "the command's exit code is passed on (was $status)" [ "$status" = 3 ]
check "the peers end with the run" within 20 none_alive simulator helper
check "the points are counted in one line" grep -qx 'with_simulator.sh: 0 points recorded' "$work/out"

# A simulator that does not start: loud, status 1, the command never runs.
FAKE_SIM_FAILS=1 start
within 80 ended
status=$(status_of_run)
check "a simulator that does not start: status 1 (was $status)" [ "$status" = 1 ]
check "it says so with the simulator's output" \
  eval 'grep -q "the simulator did not start" "$work/out" && grep -q "cannot bind" "$work/out"'
check "the command did not run" [ ! -f "$FAKE_DIR/command.pid" ]
check "the helper ends with the run" within 20 none_alive helper

[ "$failures" = 0 ] && echo "with_simulator.sh: every case held"
exit $((failures > 0))
