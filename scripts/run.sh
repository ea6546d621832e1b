#!/usr/bin/env bash
# The main job: builds everything, then starts the profile editor and the 3D viewer
# under Wine against the controller simulator, all inside the network test bed
# (scripts/netns.sh), so that both programs' browse finds the simulated controllers and
# no broadcast leaves the machine. Two controllers answer: "Bay 1" (VXC-B, 10.213.1.11)
# and "Bay 2" (VXC-A, 10.213.1.12). The editor opens the bundled example profile (a
# copy kept in <build>/run/example.tavro, so edits and the sample export stay there).
# Pick the same controller in both, stream the profile from the editor and watch the
# viewer's platform follow it.
#
# The programs appear on the operator's display when $DISPLAY names a local X server
# (":0"; keep it through sudo with `sudo -E` or `sudo DISPLAY=$DISPLAY XAUTHORITY=...`),
# otherwise on a private Xvfb inside the bed; either way inside a Wine desktop that fits
# the display (in its window manager's frame, if any). Closing both (or Ctrl-C, or
# SIGTERM) stops the simulator, Wine and the bed; after a close each program's exit code
# is printed, the one its Windows side ended with (netns_wine_job, which also passes on
# what the programs print), and the teardown adds no line. A step of the start that fails
# says which one, and the run ends non-zero. The build's output goes to
# <build>/run/build.log and is shown when the build fails; it waits for another build or
# test run on the same build folder (scripts/build.sh), saying so. Needs root (packages,
# network namespaces).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
export TAVRO_BUILD=${TAVRO_BUILD:-$root/build}
[ "$(id -u)" = 0 ] || { echo "run.sh: needs root (packages and network namespaces)" >&2; exit 1; }

. "$root/scripts/netns.sh"
# No step of the start fails silently: the bed's steps say what failed, and the step
# that ended the start (set -e ends the shell at a failing command) is named here.
step= started= stopped=
run_ended() {
  if [ "$1" -ne 0 ] && [ -z "$started$stopped" ]; then
    local command=
    [[ $2 == return* || $2 == exit* ]] || command=": \"$2\""
    echo "run.sh: the start failed while $step$command (status $1)" >&2
  fi
  testbed_stop  # a wait for the build folder's lock
  netns_down
}
trap 'run_ended $? "$BASH_COMMAND"' EXIT
trap 'stopped=1; testbed_stop_phase; exit 130' INT
trap 'stopped=1; testbed_stop_phase; exit 143' TERM

# The build's output goes to a file, shown when it fails. The build folder's lock is
# taken here, so that a wait for another run says so on the terminal, and passed on.
step="building (scripts/build.sh)"
testbed_lock_build "$TAVRO_BUILD"
build_log=$TAVRO_BUILD/run/build.log
mkdir -p "$(dirname "$build_log")"
echo "run.sh: building (its output: $build_log)"
built=0
# A process group of its own, so that a signal stops the build at once.
testbed_phase env TAVRO_BUILD_LOCKED="$TAVRO_BUILD" "$root/scripts/build.sh" >"$build_log" 2>&1 ||
  built=$?
testbed_drop_lock TESTBED_BUILD_LOCK_FD
if [ "$built" -ne 0 ]; then
  echo "run.sh: the build failed; its output:" >&2
  sed 's/^/  /' "$build_log" >&2
  exit "$built"
fi

# The operator's display, if the bed can reach it (a local socket, not a TCP display).
unset NETNS_DISPLAY
if [[ ${DISPLAY:-} =~ ^:([0-9]+)(\.[0-9]+)?$ ]] && [ -S "/tmp/.X11-unix/X${BASH_REMATCH[1]}" ]; then
  export NETNS_DISPLAY=$DISPLAY
elif [ -n "${DISPLAY:-}" ]; then
  echo "run.sh: DISPLAY=$DISPLAY is not a local X server; using a private one" >&2
fi

step="bringing up the test bed"
netns_up

step="starting the controller simulator"
sim_start \
  --controller "model=B,ip=10.213.1.11,mac=02:00:5e:10:00:01,name=Bay 1,part=VXC-B-2000" \
  --controller "model=A,ip=10.213.1.12,mac=02:00:5e:10:00:02,name=Bay 2,part=VXC-A-1000"
step="registering VXCLink.dll"
netns_regsvr "$NETNS_WIN_BIN/VXCLink.dll"

# The example profile, pre-selected as the editor's last profile.
step="copying the example profile"
profile=$TAVRO_BUILD/run/example.tavro
mkdir -p "$(dirname "$profile")"
[ -f "$profile" ] || cp "$root/editor/examples/example.tavro" "$profile"
step="setting the editor's last profile"
netns_editor_profile "$profile"

if [ -n "${NETNS_DISPLAY:-}" ]; then
  echo "run.sh: the editor and the viewer open on $DISPLAY; close both to stop"
else
  echo "run.sh: no local display: the programs run on the private display $DISPLAY inside namespace"
  echo "        $NETNS_PC (picture: ip netns exec $NETNS_PC env DISPLAY=$DISPLAY import -window root shot.png);"
  echo "        Ctrl-C stops them"
fi
echo "run.sh: simulated controllers: Bay 1 (VXC-B, 10.213.1.11), Bay 2 (VXC-A, 10.213.1.12)"
started=1
netns_wine_job "$NETNS_WIN_BIN/TavroProfileEditor.exe" &
editor_pid=$!
netns_wine_job "$NETNS_WIN_BIN/TavroViewer.exe" &
viewer_pid=$!
# Each program's line as it ends, whichever ends first; the last one says what follows.
first_pid= first_status=0 second_status=0
wait -n -p first_pid "$editor_pid" "$viewer_pid" || first_status=$?
if [ "$first_pid" = "$editor_pid" ]; then
  first=editor second=viewer second_pid=$viewer_pid
else
  first=viewer second=editor second_pid=$editor_pid
fi
echo "run.sh: the $first ended (exit code $first_status)"
wait "$second_pid" || second_status=$?
echo "run.sh: the $second ended (exit code $second_status); stopping the simulator and the test bed"
if [ "$first" = editor ]; then editor_status=$first_status viewer_status=$second_status
else editor_status=$second_status viewer_status=$first_status; fi
[ "$editor_status" -eq 0 ] && exit "$viewer_status"
exit "$editor_status"
