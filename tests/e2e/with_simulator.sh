#!/usr/bin/env bash
# Runs one command (normally a Windows test program under scripts/wine-run) with the
# controller simulator running beside it, then stops the simulator:
#   with_simulator.sh <tavro-simulator> <work-dir> [simulator options...]
#                     [--helper <program>] -- <command...>
# A helper program (another stand-in peer) runs beside the simulator; it prints
# "ready" once it serves and ends on SIGTERM.
# The simulator records to <work-dir>/record.log. The command gets, as Windows paths:
#   TAVRO_SIM_RECORD     the record file
#   TAVRO_SIM_KILL_FILE  a file that, once the command creates it, makes this script
#                        kill the simulator at once (SIGKILL: it stops answering)
# Exit code: the command's; 1 when the simulator or the helper does not come up
# within 5 s. The command runs as a process group of its own: SIGTERM or SIGINT ends it
# at once with everything it started (a Wine program under wine-run), and the peers
# (status 143).
set -u
simulator=$1 work=$(realpath -m "$2"); shift 2
sim_args=() helper=
while [ $# -gt 0 ] && [ "$1" != "--" ]; do
  if [ "$1" = "--helper" ]; then helper=$2; shift 2; continue; fi
  sim_args+=("$1"); shift
done
[ "${1:-}" = "--" ] && shift
[ $# -gt 0 ] || { echo "with_simulator.sh: no command" >&2; exit 2; }

rm -rf "$work" && mkdir -p "$work"
record=$work/record.log kill_file=$work/kill-simulator

# A process by pid and start time (field 22 of /proc/<pid>/stat), so that a pid that
# has been reaped and reused by another process is never signalled.
start_time() { awk '{ print $22 }' "/proc/$1/stat" 2>/dev/null; }
same_process() { [ -n "$2" ] && [ "$(start_time "$1")" = "$2" ]; }

# The command's process group: signalled, and asked whether any process of it lives
# (while one does, its id is not reused).
command_runs() { [ -n "$cmd_pid" ] && pgrep -g "$cmd_pid" >/dev/null; }
signal_command() { command_runs && kill "-$1" -- "-$cmd_pid" 2>/dev/null; }

# Waits 2 s at most until a check fails, asking every 50 ms.
await_end() {
  for _ in $(seq 40); do "$@" || return 0; sleep 0.05; done
  return 1
}

sim_pid= sim_start= helper_pid= helper_start= cmd_pid= watchdog_pid=
stop_all() {
  # The watchdog first: it must not outlive the pids.
  if [ -n "$watchdog_pid" ]; then
    kill "$watchdog_pid" 2>/dev/null
    wait "$watchdog_pid" 2>/dev/null
    watchdog_pid=
  fi
  # A command still running (this script was stopped) ends with its group.
  signal_command TERM
  local pid
  for pid in $sim_pid $helper_pid; do kill -TERM "$pid" 2>/dev/null; done
  await_end command_runs || signal_command KILL
  for pid in $sim_pid $helper_pid; do
    await_end kill -0 "$pid" 2>/dev/null || kill -KILL "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
  done
  if [ -n "$cmd_pid" ]; then wait "$cmd_pid" 2>/dev/null; fi
  sim_pid= helper_pid= cmd_pid=
}
trap stop_all EXIT
trap 'exit 143' TERM INT

"$simulator" "${sim_args[@]}" --record "$record" >"$work/simulator.out" 2>&1 &
sim_pid=$! sim_start=$(start_time $!)
if [ -n "$helper" ]; then
  "$helper" >"$work/helper.out" 2>&1 &
  helper_pid=$! helper_start=$(start_time $!)
fi
# Should this script be killed outright, the peers and the command go with it (still
# the same processes: until this script is gone nobody reaps them). Started again with
# the command's id once it runs.
watch() {
  ( while kill -0 $$ 2>/dev/null; do sleep 0.5; done
    signal_command KILL
    same_process "$sim_pid" "$sim_start" && kill -KILL "$sim_pid"
    [ -n "$helper_pid" ] && same_process "$helper_pid" "$helper_start" && kill -KILL "$helper_pid"
  ) >/dev/null 2>&1 &
  watchdog_pid=$!
}
watch

# Waits (5 s at most) for a peer's first line; fails loudly when it never comes.
await_peer() {
  local what=$1 pid=$2 output=$3 pattern=$4
  for _ in $(seq 100); do
    grep -q "$pattern" "$output" 2>/dev/null && return 0
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.05
  done
  grep -q "$pattern" "$output" 2>/dev/null && return 0
  echo "with_simulator.sh: the $what did not start:" >&2
  cat "$output" >&2
  return 1
}
await_peer simulator "$sim_pid" "$work/simulator.out" '^tavro-simulator: VXC' || exit 1
if [ -n "$helper" ]; then await_peer helper "$helper_pid" "$work/helper.out" '^ready' || exit 1; fi

# Wine shows the Unix root as drive Z:.
to_windows() { printf 'Z:%s' "${1//\//\\}"; }
export TAVRO_SIM_RECORD TAVRO_SIM_KILL_FILE
TAVRO_SIM_RECORD=$(to_windows "$record")
TAVRO_SIM_KILL_FILE=$(to_windows "$kill_file")

# A group of its own (setsid runs in place: a job of a script leads no group).
setsid "$@" &
cmd_pid=$!
old_watchdog=$watchdog_pid
watch
kill "$old_watchdog" 2>/dev/null
wait "$old_watchdog" 2>/dev/null
# Watch for the kill request while the command runs (bounded by the command itself).
killed=
while kill -0 "$cmd_pid" 2>/dev/null; do
  if [ -z "$killed" ] && [ -e "$kill_file" ]; then
    kill -KILL "$sim_pid" 2>/dev/null
    killed=1
    echo "with_simulator.sh: simulator killed on request"
  fi
  sleep 0.02
done
wait "$cmd_pid"
status=$?
cmd_pid=
points=$(grep -vc '^#' "$record" 2>/dev/null) || true
echo "with_simulator.sh: ${points:-0} points recorded"
exit $status
