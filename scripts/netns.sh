# Network-namespace test bed: the only place where anything of ours may broadcast.
# Source it from bash (as root), then:
#
#   netns_up              create the bed (below); exports the NETNS_* variables
#   netns_down            remove everything netns_up made; idempotent, safe in a trap
#   netns_down_id <id>    the same for the bed of run <id> made by another (dead) shell
#   netns_pc <cmd...>     run a command in the "pc" namespace (DISPLAY, WINEPREFIX set)
#   netns_lan <cmd...>    run a command in the "lan" namespace
#   netns_wine <exe> [args...]
#                         run a Windows program under Wine in pc, stdin from /dev/null;
#                         returns the program's exit code
#   netns_wine_job <exe> [args...]
#                         netns_wine for a program that the operator closes or the bed's
#                         teardown ends (run.sh starts its programs with it, as jobs):
#                         returns the exit code the program's Windows side ended with
#                         (Wine's `start /b /wait`), passes on what the program prints,
#                         and no shell reports its end by a signal ("Killed"); the
#                         program runs in a session of its own, so that a Ctrl-C in the
#                         terminal leaves its end to the caller's teardown
#   netns_step <seconds> <what> <command...>
#                         a Wine command in pc with this run's prefix, bounded and run
#                         once more after a failure or a hang (scripts/testbed.sh's steps:
#                         each is reported with what still runs in the prefix, whose Wine
#                         server is ended before the retry); says so and fails when the
#                         second try fails too
#   netns_regsvr <dll>    register an in-process COM server (e.g. $NETNS_WIN_BIN/VXCLink.dll)
#                         in this run's prefix (each run starts from the bare template), as
#                         a step of netns_step
#   netns_editor_profile <file.tavro>
#                         store the file as the profile editor's last profile, which it
#                         opens at its start ("ProfileFile"), as a step of netns_step
#   netns_x_input <request-file> <pid>
#                         X test input from outside, on the bed's display, for a driver
#                         program <pid> in pc (input that goes where the X focus is):
#                         until <pid> ends (280 s at most) each request that the driver
#                         puts into <request-file> (renamed into place), "key <keys>",
#                         "move <x> <y>" or "click <x> <y>" (the left button; x and y on
#                         the display), is done with xdotool (10 s at most), and its status
#                         is put into <request-file>.done; any other request is refused
#                         with status 2
#   sim_start [options...]
#                         start tavro-simulator in lan with discovery and its control
#                         socket (--discovery --control-port $NETNS_SIM_CONTROL_PORT) plus
#                         the given options; returns once it answers "count"
#   sim_control <command...>
#                         one control command (see simulator/Discovery.h: count, mode,
#                         name, log, clear, reset); prints the reply line; status 1 if
#                         the reply is not "ok..."
#   sim_stop              stop the simulator started by sim_start
#   netns_judge <name> <status> <log> <verdict>
#                         judge a driver program by what it checked: it passed when its
#                         <log> ends with the line <verdict> (printed once every check has
#                         passed) and it ended with status 0, or was killed by SIGKILL
#                         (137) after that line, which is said. Anything else fails.
#   netns_screenshot <geometry-file> <pid> <png>
#                         wait (60 s at most) until the program <pid> writes its window's
#                         rectangle (WxH+X+Y) into <geometry-file>, take the picture of
#                         that rectangle (60 s at most), then create <geometry-file>.done
#                         as its go-ahead
#   netns_win_path <path>  the Windows path of a file of the machine, for a program in pc
#                         (winepath, 60 s at most)
#
# The bed: two namespaces, "pc" and "lan", joined by one veth pair and nothing else.
#   pc : tvb-pc0  $NETNS_PC_IP/24, default route via lan, so 255.255.255.255 goes to lan
#   lan: tvb-lan0 $NETNS_LAN_IP/24; every address of $NETNS_CONTROLLER_NET.0/24 is local
#        to lan (controllers at $NETNS_CONTROLLER_NET.11, .12, ...), routed from pc
# Interfaces are created inside the namespaces (never in the machine's own), all named
# "tvb...": the simulator's discovery and our Windows network tests refuse to run where
# any other interface than loopback exists. Namespace names carry the run's id
# (NETNS_ID, default $$), so several runs coexist.
#
# Exported after netns_up:
#   NETNS_PC, NETNS_LAN          namespace names
#   NETNS_PC_IP, NETNS_LAN_IP    10.213.0.1, 10.213.0.2
#   NETNS_CONTROLLER_NET         10.213.1
#   NETNS_SIM_CONTROL_PORT       7324
#   TAVRO_SIM_CONTROL            $NETNS_LAN_IP:7324, for programs in pc (over the veth)
#   TAVRO_NETNS                  1 (the Windows network tests refuse to run without it)
#   NETNS_RUN                    /tmp/tvb-netns-<id>, this run's folder (sim.log, xvfb.log,
#                                display: the private display's number); every process of
#                                the bed has it in its environment
#   NETNS_WIN_BIN, NETNS_HOST_BIN  $TAVRO_BUILD/win/bin and $TAVRO_BUILD/host/bin
#   DISPLAY                      Xvfb started inside pc on a display that nothing on the
#                                machine uses (testbed_start_xvfb), or $NETNS_DISPLAY when
#                                given (an X server reachable through /tmp/.X11-unix)
#   WINEPREFIX                   a private copy (overlay) of the bed's template prefix,
#                                whose programs run in a Wine desktop that fits the
#                                display (inside its window manager's frame, if any)
# Inputs (optional): TAVRO_BUILD (default <root>/build), NETNS_SIMULATOR (default
# $TAVRO_BUILD/host/bin/tavro-simulator), NETNS_WINE_TEMPLATE (default
# $TAVRO_BUILD/win/wineprefix-netns; prepared once, ~1 min, then reused), NETNS_DISPLAY.
#
# Windows tests that broadcast guard themselves with tests/support/TestBedGuard.h
# (InDiscoveryTestBed: skip unless TAVRO_NETNS=1 and every adapter is a "tvb..." one),
# and are labelled "netns" in ctest, so that plain ctest runs leave them out.
#
# Example:
#   . scripts/netns.sh; trap netns_down EXIT; netns_up
#   sim_start --controllers 3
#   netns_wine build/win/bin/some_test.exe

NETNS_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
. "$NETNS_ROOT/scripts/testbed.sh"
NETNS_PC_IP=10.213.0.1
NETNS_LAN_IP=10.213.0.2
NETNS_CONTROLLER_NET=10.213.1
NETNS_SIM_CONTROL_PORT=7324

_netns_log() { echo "netns: $*" >&2; }

netns_pc() { ip netns exec "$NETNS_PC" "$@"; }
netns_lan() { ip netns exec "$NETNS_LAN" "$@"; }

netns_wine() {
  local exe=$1; shift
  netns_pc env WINEDEBUG="${WINEDEBUG:--all}" wine "$exe" "$@" </dev/null
}

# The Wine server ends a program's Unix process with SIGKILL when it is slow to leave
# after its Windows threads have ended (status 137 for a program closed cleanly), and the
# teardown ends what still runs; `start /wait` answers the Windows exit code instead
# (so a program whose Unix process is killed from outside reads as 0 there too), and
# with /b the program shares start's console handles, so that its output reaches ours.
# A shell reports a command that a signal ended on its own standard error: the subshell
# that waits for the program writes to /dev/null, the program to the caller's descriptor
# (3 inside); `ip netns exec` is called here, not through netns_pc, whose redirections
# would hold for the waiting shell too. The command after the program keeps bash from
# running it in place of that subshell. The program runs in a session of its own: a
# Ctrl-C in the terminal reaches the caller, whose teardown ends the programs before
# their display, and not the programs themselves, where Wine's handling of the signal
# raced the teardown (seen under load: "Fatal glibc error: malloc assertion failure").
netns_wine_job() {
  local exe=$1; shift
  # start shows a message box for a program it cannot find, which nobody may see.
  [ -f "$exe" ] || { _netns_log "no program $exe"; return 1; }
  (
    ip netns exec "$NETNS_PC" setsid -w env WINEDEBUG="${WINEDEBUG:--all}" \
      wine start /b /wait /unix "$exe" "$@" </dev/null 2>&3 3>&-
    exit $?
  ) 3>&2 2>/dev/null
}

# A Wine command of the bed as a bounded step of scripts/testbed.sh, run once more after
# a failure or a hang (the prefix's Wine server is ended first).
netns_step() {
  local seconds=$1 what=$2; shift 2
  local TESTBED_RUNNER=(ip netns exec "$NETNS_PC")
  _testbed_step "$WINEPREFIX" "$seconds" "$what" ip netns exec "$NETNS_PC" \
    env WINEPREFIX="$WINEPREFIX" WINEDEBUG=-all "$@"
}

netns_regsvr() {
  netns_step 120 "regsvr32 of $1" sh -c \
    'path=$(winepath -w "$1") && [ -n "$path" ] && exec wine regsvr32 /s "$path"' _ "$1"
}

netns_editor_profile() {
  netns_step 90 "setting the editor's last profile" sh -c 'path=$(winepath -w "$1") &&
    [ -n "$path" ] && exec wine reg add "HKCU\Software\Corvane, Inc\TavroProfileEditor\Wyn" \
      /v ProfileFile /t REG_SZ /d "$path" /f' _ "$1"
}

netns_x_input() {
  local requests=$1 pid=$2 request status deadline=$((SECONDS + 280))
  while kill -0 "$pid" 2>/dev/null && [ "$SECONDS" -lt "$deadline" ]; do
    if [ -f "$requests" ]; then
      request=$(tr -d '\r\n' <"$requests")
      rm -f "$requests"
      status=0
      if [[ $request =~ ^key\ ([A-Za-z0-9_+]+)$ ]]; then
        netns_pc timeout -k 5 10 xdotool key "${BASH_REMATCH[1]}" </dev/null || status=$?
      elif [[ $request =~ ^(move|click)\ ([0-9]+)\ ([0-9]+)$ ]]; then
        local click=()
        [ "${BASH_REMATCH[1]}" = move ] || click=(click 1)
        netns_pc timeout -k 5 10 xdotool mousemove "${BASH_REMATCH[2]}" "${BASH_REMATCH[3]}" \
          "${click[@]}" </dev/null || status=$?
      else
        _netns_log "refused X input request: $request"
        status=2
      fi
      echo "$status" >"$requests.done.new" && mv -f "$requests.done.new" "$requests.done"
    fi
    sleep 0.05
  done
}

# Only lo and our own interfaces may exist in a namespace of the bed.
_netns_check_isolated() {
  local ns=$1 name
  for name in $(ip -n "$ns" -o link show | awk -F': ' '{print $2}' | cut -d@ -f1); do
    case $name in
      lo|tvb*) ;;
      *) _netns_log "unexpected interface $name in $ns"; return 1 ;;
    esac
  done
}

# The size (WxH) of a Wine desktop that fits $DISPLAY: the window manager's work area
# (_NET_WORKAREA) less the frame that it gives a new window (_NET_FRAME_EXTENTS of a probe
# window of xev's, shown for a moment), or the whole screen when no window manager runs.
# A window manager without these hints gets the screen, or the work area, saying so; so
# does a probe window that does not show in time. Every X call is bounded; a display that
# cannot be read fails the bed. xev's own lines stay in its probe file, which is read only
# once xev has created it (a busy machine starts it late).
_netns_desktop_size() {
  local x=(netns_pc timeout -k 5 20) props size area=() frame=() probe=$NETNS_RUN/size-probe id= pid
  local ended=
  props=$("${x[@]}" xprop -root _NET_SUPPORTING_WM_CHECK _NET_WORKAREA </dev/null 2>/dev/null) &&
    size=$("${x[@]}" xwininfo -root </dev/null 2>/dev/null | awk '$1 == "Width:" { w = $2 }
      $1 == "Height:" { h = $2 } END { if (!w || !h) exit 1; print w, h }') ||
    { _netns_log "cannot read the root window of $DISPLAY"; return 1; }
  grep -q '^_NET_SUPPORTING_WM_CHECK(WINDOW): window id' <<<"$props" ||
    { echo "${size/ /x}"; return 0; }
  read -ra area < <(sed -n 's/^_NET_WORKAREA(CARDINAL) = //p' <<<"$props" | tr -d ,)
  if [ ${#area[@]} -lt 4 ]; then
    _netns_log "the window manager of $DISPLAY names no work area; the Wine desktop takes the screen"
    area=(0 0 $size)
  fi
  ( exec ip netns exec "$NETNS_PC" timeout -k 2 30 xev -geometry 160x120 -name "Tavro desktop probe" \
      </dev/null >"$probe" 2>&1 ) &
  pid=$!
  for _ in $(seq 100); do
    if [ -z "$id" ]; then
      [ ! -e "$probe" ] || id=$(sed -n 's/^Outer window is \(0x[0-9a-f]*\),.*/\1/p' "$probe")
    else
      read -ra frame < <("${x[@]}" xprop -id "$id" _NET_FRAME_EXTENTS </dev/null 2>/dev/null |
        sed -n 's/^_NET_FRAME_EXTENTS(CARDINAL) = //p' | tr -d ,)
      [ ${#frame[@]} -eq 4 ] && break
    fi
    _testbed_alive "$pid" || { ended=1; break; }
    sleep 0.1
  done
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  rm -f "$probe"
  if [ ${#frame[@]} -ne 4 ]; then
    local missing="the window manager of $DISPLAY named no frame for a probe window within 10 s"
    [ -n "$id" ] || missing="no probe window of xev's showed on $DISPLAY within 10 s"
    [ -n "$id" ] || [ -z "$ended" ] || missing="xev ended before its probe window showed on $DISPLAY"
    _netns_log "$missing; the Wine desktop takes the work area (${area[2]}x${area[3]}) and" \
      "its frame may reach past the screen"
    frame=(0 0 0 0)
  fi
  echo "$((area[2] - frame[0] - frame[1]))x$((area[3] - frame[2] - frame[3]))"
}

# The template prefix, prepared once (inside pc, so not even Wine's start-up sees the
# machine's network) under a lock, so that parallel runs wait for one preparation; the
# steps are scripts/testbed.sh's (bounded, a hung one reported and run once more).
# Its programs run in a Wine desktop of the private display's size (netns_up sizes it to
# fit any other display). The viewer's switch to full screen hides its window, which
# moves the X focus away: without a window manager to the root, as Wine gives an
# unmanaged window the focus itself; with one, to the next window that it manages. The
# late loss of the focus makes Wine take the activation from the viewer after Direct3D
# has given it back, and Direct3D then minimises the full-screen window. Inside a Wine
# desktop Wine ignores such a loss of the X focus and activation follows Windows' rules,
# whatever manages the display (the X focus itself still follows SetFocus: see
# TakeFocusAfresh in framework/window/DeviceLifecycle.h).
_netns_prepare_template() {
  local template=$1 status=0
  mkdir -p "$(dirname "$template")"
  testbed_take_lock NETNS_TEMPLATE_FD "$template.lock" 900 "$template is being prepared" ||
    return 1
  TESTBED_PREFIX_DESKTOP=$TESTBED_SCREEN testbed_prepare_prefix "$template" \
    ip netns exec "$NETNS_PC" || status=$?
  testbed_drop_lock NETNS_TEMPLATE_FD
  return $status
}

netns_up() {
  [ "$(id -u)" = 0 ] || { _netns_log "needs root"; return 1; }
  local id=${NETNS_ID:-$$}
  local build=${TAVRO_BUILD:-$NETNS_ROOT/build}
  export NETNS_PC="tvb-pc-$id" NETNS_LAN="tvb-lan-$id"
  export NETNS_PC_IP NETNS_LAN_IP NETNS_CONTROLLER_NET NETNS_SIM_CONTROL_PORT
  export TAVRO_SIM_CONTROL="$NETNS_LAN_IP:$NETNS_SIM_CONTROL_PORT" TAVRO_NETNS=1
  export NETNS_SIMULATOR=${NETNS_SIMULATOR:-$build/host/bin/tavro-simulator}
  local template=${NETNS_WINE_TEMPLATE:-$build/win/wineprefix-netns}
  export NETNS_WIN_BIN=$build/win/bin NETNS_HOST_BIN=$build/host/bin

  # Namespaces and the veth pair, made inside pc with its peer moved straight to lan.
  ip netns add "$NETNS_PC" || return 1
  ip netns add "$NETNS_LAN" || { ip netns del "$NETNS_PC"; return 1; }
  ip -n "$NETNS_PC" link add tvb-pc0 type veth peer name tvb-lan0 netns "$NETNS_LAN" || return 1
  ip -n "$NETNS_PC" link set lo up
  ip -n "$NETNS_LAN" link set lo up
  ip -n "$NETNS_PC" addr add "$NETNS_PC_IP/24" dev tvb-pc0
  ip -n "$NETNS_LAN" addr add "$NETNS_LAN_IP/24" dev tvb-lan0
  ip -n "$NETNS_PC" link set tvb-pc0 up
  ip -n "$NETNS_LAN" link set tvb-lan0 up
  ip -n "$NETNS_PC" route add default via "$NETNS_LAN_IP" dev tvb-pc0
  ip -n "$NETNS_LAN" route add local "$NETNS_CONTROLLER_NET.0/24" dev lo
  _netns_check_isolated "$NETNS_PC" && _netns_check_isolated "$NETNS_LAN" || return 1

  export NETNS_RUN=/tmp/tvb-netns-$id
  mkdir "$NETNS_RUN" || return 1

  # Display: the caller's, or an Xvfb of our own inside pc: detached (not a job of this
  # shell), so that a bare `wait` in a test never waits for it, and in a session of its
  # own, so that a Ctrl-C in the terminal does not end it under the programs that draw on
  # it; netns_down ends it after them.
  NETNS_XVFB_PID=
  if [ -n "${NETNS_DISPLAY:-}" ]; then
    export DISPLAY=$NETNS_DISPLAY
  else
    testbed_start_xvfb NETNS_XVFB_PID "$NETNS_RUN/xvfb.log" ip netns exec "$NETNS_PC" setsid ||
      { _netns_log "Xvfb did not start:"; cat "$NETNS_RUN/xvfb.log" >&2; return 1; }
    echo "${DISPLAY#:}" >"$NETNS_RUN/display"
  fi

  # Wine: a private prefix per run (an overlay over the template), so that this run
  # has a Wine server of its own, inside pc, which creates the sockets.
  _netns_prepare_template "$template" || return 1
  mkdir -p "$NETNS_RUN/upper" "$NETNS_RUN/work" "$NETNS_RUN/prefix"
  mount -t overlay overlay \
    -o "lowerdir=$template,upperdir=$NETNS_RUN/upper,workdir=$NETNS_RUN/work" \
    "$NETNS_RUN/prefix" || return 1
  export NETNS_OVERLAY=$NETNS_RUN/prefix
  export WINEPREFIX=$NETNS_RUN/prefix WINEDEBUG=${WINEDEBUG:--all}
  export WINEDLLOVERRIDES="mscoree,mshtml="
  # The programs run in a Wine desktop that fits the display inside its window manager's
  # frame (see _netns_desktop_size); the template's is the private display's size. The
  # desktop process keeps the size it found for as long as it lasts, and the services that
  # a server starts may start it at once: the new size goes before the server that the
  # programs meet is started (the step's own server ends first).
  local size
  size=$(_netns_desktop_size) || return 1
  if [ "$size" != "$TESTBED_SCREEN" ]; then
    netns_step 90 "wine reg add (a Wine desktop of $size on $DISPLAY)" wine reg add \
      'HKCU\Software\Wine\Explorer\Desktops' /v Default /t REG_SZ /d "$size" /f || return 1
    _testbed_end_prefix "$WINEPREFIX" ip netns exec "$NETNS_PC"
  fi
  # The server and its services detached, so no helper inherits a caller's pipes.
  testbed_start_server "$WINEPREFIX" ip netns exec "$NETNS_PC" || return 1
}

netns_down() {
  [ -n "${NETNS_PC:-}" ] || return 0
  # A bed that is already gone (or was never made) has nothing to end.
  if ! ip netns pids "$NETNS_PC" >/dev/null 2>&1 && ! ip netns pids "$NETNS_LAN" >/dev/null 2>&1 &&
     ! { [ -n "${NETNS_OVERLAY:-}" ] && mountpoint -q "$NETNS_OVERLAY" 2>/dev/null; }; then
    if [ -n "${NETNS_RUN:-}" ] && [ -z "${NETNS_KEEP_RUN:-}" ]; then rm -rf "$NETNS_RUN"; fi
    NETNS_PC= NETNS_LAN= NETNS_RUN= NETNS_OVERLAY= NETNS_SIM_PID=
    return 0
  fi
  sim_stop
  # The Wine programs first (the server, then any process of the prefix by its id), so
  # that none of them sees its display go.
  if [ -n "${NETNS_OVERLAY:-}" ] && mountpoint -q "$NETNS_OVERLAY"; then
    _testbed_end_prefix "$NETNS_OVERLAY" ip netns exec "$NETNS_PC"
  fi
  # Whatever still runs in our namespaces was started by this bed: end it by id.
  local ns pid i
  for ns in "$NETNS_PC" "$NETNS_LAN"; do
    for pid in $(ip netns pids "$ns" 2>/dev/null); do kill "$pid" 2>/dev/null || true; done
  done
  for i in $(seq 30); do
    [ -z "$(ip netns pids "$NETNS_PC" 2>/dev/null)$(ip netns pids "$NETNS_LAN" 2>/dev/null)" ] && break
    sleep 0.1
  done
  for ns in "$NETNS_PC" "$NETNS_LAN"; do
    for pid in $(ip netns pids "$ns" 2>/dev/null); do kill -9 "$pid" 2>/dev/null || true; done
  done
  NETNS_XVFB_PID=
  # A process that was killed holds the overlay's files until it is gone, which takes
  # seconds on a busy machine; an overlay detached lazily meanwhile still writes into
  # the run's folder while it is removed ("Directory not empty"). 30 s at most.
  if [ -n "${NETNS_OVERLAY:-}" ]; then
    for i in $(seq 300); do
      mountpoint -q "$NETNS_OVERLAY" 2>/dev/null || break
      umount "$NETNS_OVERLAY" 2>/dev/null && break
      sleep 0.1
    done
    if mountpoint -q "$NETNS_OVERLAY" 2>/dev/null; then
      _netns_log "$NETNS_OVERLAY still in use after 30 s; detaching it"
      umount -l "$NETNS_OVERLAY"
    fi
    NETNS_OVERLAY=
  fi
  ip netns del "$NETNS_PC" 2>/dev/null || true
  ip netns del "$NETNS_LAN" 2>/dev/null || true
  if [ -n "${NETNS_RUN:-}" ] && [ -z "${NETNS_KEEP_RUN:-}" ]; then rm -rf "$NETNS_RUN"; fi
  NETNS_PC= NETNS_LAN= NETNS_RUN=
}

# netns_down for the bed of run <id> made by another shell (e.g. one that was killed).
netns_down_id() {
  local id=$1
  NETNS_PC="tvb-pc-$id" NETNS_LAN="tvb-lan-$id" NETNS_RUN="/tmp/tvb-netns-$id"
  NETNS_OVERLAY="$NETNS_RUN/prefix" NETNS_SIM_PID= NETNS_XVFB_PID=
  [ -d "$NETNS_RUN" ] || NETNS_RUN=
  netns_down
}

sim_start() {
  [ -x "$NETNS_SIMULATOR" ] || { _netns_log "no simulator at $NETNS_SIMULATOR"; return 1; }
  sim_stop
  # Detached, without a wrapper shell: the pid is the simulator itself, and it is no
  # job of this shell (a bare `wait` in a test does not wait for it).
  NETNS_SIM_PID=$( (ip netns exec "$NETNS_LAN" "$NETNS_SIMULATOR" --discovery \
    --control-port "$NETNS_SIM_CONTROL_PORT" "$@" </dev/null >>"$NETNS_RUN/sim.log" 2>&1 &
    echo $!) )
  local i
  for i in $(seq 50); do
    sim_control count >/dev/null 2>&1 && return 0
    _testbed_alive "$NETNS_SIM_PID" || break
    sleep 0.1
  done
  _netns_log "simulator did not start:"; cat "$NETNS_RUN/sim.log" >&2
  sim_stop
  return 1
}

sim_control() {
  local reply
  reply=$(netns_lan timeout -k 5 10 bash -c '
    exec 3<>"/dev/tcp/127.0.0.1/$1" || exit 1
    printf "%s\n" "$2" >&3
    IFS= read -r -t 5 line <&3 || exit 1
    printf "%s\n" "$line"' _ "$NETNS_SIM_CONTROL_PORT" "$*") || return 1
  printf '%s\n' "$reply"
  [[ $reply == ok* ]]
}

sim_stop() {
  if [ -n "${NETNS_SIM_PID:-}" ]; then
    kill "$NETNS_SIM_PID" 2>/dev/null || true
    local i
    for i in $(seq 30); do _testbed_alive "$NETNS_SIM_PID" || break; sleep 0.1; done
    kill -9 "$NETNS_SIM_PID" 2>/dev/null || true
    NETNS_SIM_PID=
  fi
}

# The Wine server kills (SIGKILL) a process half a second after its Windows threads
# have ended, whether or not its Unix process has left; under load the main thread can
# still be in its Unix exit then (the graphics libraries' exit handlers), so status 137
# after the verdict says nothing about the checks. The shell's own report of that kill may
# follow the verdict in the log; any other line after it, a death before it, or any
# other status is a failure.
netns_judge() {
  local name=$1 status=$2 log=$3 verdict=$4 after
  if ! tr -d '\r' <"$log" | grep -qxF -- "$verdict"; then
    echo "$name ended with status $status before its verdict \"$verdict\""
    return 1
  fi
  after=$(tr -d '\r' <"$log" | awk -v verdict="$verdict" '
    seen && NF && !($0 ~ /: line [0-9]+: +[0-9]+ Killed /) { print }
    $0 == verdict { seen = 1 }')
  if [ -n "$after" ]; then
    echo "$name printed after its verdict: $after"
    return 1
  fi
  case $status in
    0) return 0 ;;
    137)
      echo "$name: killed by SIGKILL after its verdict (the Wine server ends a process that is" \
        "slow to leave); judged by the verdict"
      return 0 ;;
    *)
      echo "$name ended with status $status after its verdict"
      return 1 ;;
  esac
}

netns_win_path() {
  netns_pc timeout -k 5 60 winepath -w "$1" 2>/dev/null </dev/null
}

netns_screenshot() {
  local geometry=$1 pid=$2 picture=$3
  for _ in $(seq 600); do
    [ -s "$geometry" ] && break
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  if [ -s "$geometry" ]; then
    netns_pc timeout -k 5 60 import -window root -crop "$(tr -d '\r\n' <"$geometry")" +repage \
      "$picture" || _netns_log "no picture of $geometry"
    touch "$geometry.done"
  fi
}
