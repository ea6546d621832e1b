# How run.sh starts its programs (netns_wine_job): a program's own standard output and
# error reach the caller's, and the status is the program's Windows exit code; a crash
# still names its fault (status 5 and Wine's line); a program whose Unix process is
# killed from outside, as the teardown kills one slow to leave, leaves no shell report
# ("Killed") and reads as 0 (the Windows side never ended it). Sourced by
# scripts/netns-test.sh.
. tests/testbed/checks.sh
probe=$NETNS_WIN_BIN/job_probe.exe
out=$NETNS_RUN/job.out err=$NETNS_RUN/job.err
lines() { tr -d '\r' <"$1"; }
has() { lines "$1" | grep -qxF -- "$2"; }

status=0
netns_wine_job "$probe" >"$out" 2>"$err" || status=$?
check "the program's exit code 3 (status $status)" [ "$status" = 3 ]
check "its line on standard output reached ours" has "$out" "job_probe: standard output"
check "its line on standard error reached ours" has "$err" "job_probe: standard error"

status=0
netns_wine_job "$NETNS_WIN_BIN/crash_probe.exe" >"$out" 2>"$err" || status=$?
check "a program that crashes: the access violation's status 5 (status $status)" [ "$status" = 5 ]
check "  its own line" has "$out" "crash_probe: reading a null pointer"
check "  and Wine's line naming the fault" \
  eval 'lines "$err" | grep -qF "Unhandled page fault on read access to 0000000000000000"'

# The probe waits; its Unix process, found by its name in the prefix, is killed.
netns_wine_job "$probe" wait >"$out" 2>"$err" &
job=$!
for _ in $(seq 300); do has "$out" "job_probe: standard output" && break; sleep 0.1; done
killed=
for pid in $(_testbed_prefix_pids "$WINEPREFIX"); do
  [ "$(cat "/proc/$pid/comm" 2>/dev/null)" = job_probe.exe ] && kill -9 "$pid" && killed=$pid
done
check "the waiting program's process was found and killed" [ -n "$killed" ]
for _ in $(seq 300); do _testbed_alive "$job" || break; sleep 0.1; done
kill -9 "$job" 2>/dev/null || true
status=0
wait "$job" || status=$?
check "killed from outside, it reads as 0 (status $status)" [ "$status" = 0 ]
check "  and no shell reports it" bash -c '! grep -q Killed "$1"' _ "$err"
checks_end
