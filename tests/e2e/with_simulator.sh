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
# Exit code: the command's; 1 when the simulator does not come up within 5 s.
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
"$simulator" "${sim_args[@]}" --record "$record" >"$work/simulator.out" 2>&1 &
sim_pid=$! helper_pid=
if [ -n "$helper" ]; then
  "$helper" >"$work/helper.out" 2>&1 &
  helper_pid=$!
fi
stop_simulator() {
  local pid
  for pid in $sim_pid $helper_pid; do
    if kill -0 "$pid" 2>/dev/null; then kill -TERM "$pid" 2>/dev/null; fi
    wait "$pid" 2>/dev/null
  done
}
trap stop_simulator EXIT
trap 'exit 143' TERM INT
# Should this script be killed outright, the simulator and the helper go with it.
( while kill -0 $$ 2>/dev/null; do sleep 0.5; done
  kill -KILL $sim_pid $helper_pid 2>/dev/null ) >/dev/null 2>&1 &

for _ in $(seq 100); do
  grep -q '^tavro-simulator: VXC' "$work/simulator.out" 2>/dev/null && break
  kill -0 "$sim_pid" 2>/dev/null || break
  sleep 0.05
done
if ! grep -q '^tavro-simulator: VXC' "$work/simulator.out" 2>/dev/null; then
  echo "with_simulator.sh: the simulator did not start:" >&2
  cat "$work/simulator.out" >&2
  exit 1
fi
if [ -n "$helper" ]; then
  for _ in $(seq 100); do
    grep -q '^ready' "$work/helper.out" 2>/dev/null && break
    kill -0 "$helper_pid" 2>/dev/null || break
    sleep 0.05
  done
  if ! grep -q '^ready' "$work/helper.out" 2>/dev/null; then
    echo "with_simulator.sh: the helper did not start:" >&2
    cat "$work/helper.out" >&2
    exit 1
  fi
fi

# Wine shows the Unix root as drive Z:.
to_windows() { printf 'Z:%s' "${1//\//\\}"; }
export TAVRO_SIM_RECORD TAVRO_SIM_KILL_FILE
TAVRO_SIM_RECORD=$(to_windows "$record")
TAVRO_SIM_KILL_FILE=$(to_windows "$kill_file")

"$@" &
cmd_pid=$!
# Watch for the kill request while the command runs (bounded by the command itself).
while kill -0 "$cmd_pid" 2>/dev/null; do
  if [ -e "$kill_file" ] && kill -0 "$sim_pid" 2>/dev/null; then
    kill -KILL "$sim_pid" 2>/dev/null
    echo "with_simulator.sh: simulator killed on request"
  fi
  sleep 0.02
done
wait "$cmd_pid"
status=$?
echo "with_simulator.sh: $(grep -vc '^#' "$record" 2>/dev/null || echo 0) points recorded"
exit $status
