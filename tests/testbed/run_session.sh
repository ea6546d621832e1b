# Sourced by the test bed's checks that start scripts/run.sh as a terminal starts it.
# The caller sets root (the clone) and build (its build folder) and has sourced
# scripts/netns.sh.
#   start_run <log> [env assignments...]
#                       run.sh in a session of its own, its output into <log>, its pid
#                       (the session's and the bed's id) into run_pid; SIGINT back to its
#                       default, which a shell ignores in the commands it starts in the
#                       background
#   end_run             a run that did not stop is ended with its session, and its bed
#                       removed; run_pid emptied
#   bed [<id>]          the bed's folder of the run of <id> (default: run_pid)
run_pid=

start_run() {
  local log=$1; shift
  env -u DISPLAY --default-signal=INT TAVRO_BUILD="$build" \
    TAVRO_BUILD_LOCKED="${TAVRO_BUILD_LOCKED:-}" "$@" setsid bash "$root/scripts/run.sh" \
    </dev/null >"$log" 2>&1 &
  run_pid=$!
}

end_run() {
  [ -n "$run_pid" ] || return 0
  pkill -9 -s "$run_pid" 2>/dev/null || true
  wait "$run_pid" 2>/dev/null || true
  netns_down_id "$run_pid" 2>/dev/null || true
  run_pid=
}

bed() { echo "/tmp/tvb-netns-${1:-$run_pid}"; }
