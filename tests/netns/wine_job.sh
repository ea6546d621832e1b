# How run.sh starts its programs (netns_wine_job): a program's own standard output and
# error reach the caller's, and the status is the program's Windows exit code; a crash
# still names its fault (status 5 and Wine's line); a program whose Unix process is
# killed from outside, as the teardown kills one slow to leave, reads as 0 (the Windows
# side never ended it) and nothing reports that kill; and no shell reports the kill of
# the process that the waiting shell waits for (Wine's start, which the teardown ends with
# the rest of the prefix), which a shell would report ("Killed"). Each call has a bound
# of its own.
# Sourced by scripts/netns-test.sh.
. tests/testbed/checks.sh
probe=$NETNS_WIN_BIN/job_probe.exe
out=$NETNS_RUN/job.out err=$NETNS_RUN/job.err
lines() { tr -d '\r' <"$1"; }
has() { lines "$1" | grep -qxF -- "$2"; }
# job <exe> [args...]: netns_wine_job called from a shell of its own, 90 s at most
# (status 124 when it still runs then; the bed's teardown ends what it left).
job() { timeout -k 5 90 bash -c '. scripts/netns.sh && netns_wine_job "$@"' _ "$@"; }

status=0
job "$probe" >"$out" 2>"$err" || status=$?
check "the program's exit code 3 (status $status)" [ "$status" = 3 ]
check "its line on standard output reached ours" has "$out" "job_probe: standard output"
check "its line on standard error reached ours" has "$err" "job_probe: standard error"

status=0
job "$NETNS_WIN_BIN/crash_probe.exe" >"$out" 2>"$err" || status=$?
check "a program that crashes: the access violation's status 5 (status $status)" [ "$status" = 5 ]
check "  its own line" has "$out" "crash_probe: reading a null pointer"
check "  and Wine's line naming the fault" \
  eval 'lines "$err" | grep -qF "Unhandled page fault on read access to 0000000000000000"'

# kill_waiting <program>: the probe waits; once it has printed, the Unix process of
# <program> in the prefix, found by its name, is killed, and the job is waited for (30 s
# at most). Sets killed (the process's id) and status (the job's).
kill_waiting() {
  job "$probe" wait >"$out" 2>"$err" &
  local job=$! pid
  for _ in $(seq 300); do has "$out" "job_probe: standard output" && break; sleep 0.1; done
  killed=
  for pid in $(_testbed_program_pids "$WINEPREFIX" "$1"); do
    kill -9 "$pid" && killed=$pid
  done
  for _ in $(seq 300); do _testbed_alive "$job" || break; sleep 0.1; done
  kill -9 "$job" 2>/dev/null || true
  status=0
  wait "$job" || status=$?
}
no_report() { ! grep Killed "$err"; }

# The program's process is no shell's child (Wine starts it detached, and start waits
# for it through the Wine server): its kill alone ends nothing that a shell waits for.
kill_waiting job_probe.exe
check "the waiting program's process was found and killed" [ -n "$killed" ]
check "killed from outside, it reads as 0 (status $status)" [ "$status" = 0 ]
check "  and our standard error reports no kill (start, which waits for it, ended normally)" \
  no_report

# The process that the waiting shell waits for is start's: its death by a signal is what
# a shell reports. The probe, which start leaves behind, goes after it.
kill_waiting start.exe
check "start's process was found and killed" [ -n "$killed" ]
check "  the waiting shell saw it killed (status $status)" [ "$status" = 137 ]
check "  and no shell reports it" no_report
for pid in $(_testbed_program_pids "$WINEPREFIX" job_probe.exe); do kill -9 "$pid" || true; done
checks_end
