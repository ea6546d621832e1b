#!/usr/bin/env bash
# The main job's stops (scripts/run.sh): once both programs' windows are shown, the run
# is stopped three ways, as an operator stops it: both programs closed (WM_CLOSE, as the
# close box sends it), Ctrl-C (SIGINT to the run's process group, as the terminal sends
# it) and SIGTERM to run.sh alone. Each time run.sh must end within a bound with its
# status (0, 130, 143), print no line of a process ended by a signal ("Killed") and, once
# the programs have started, no line but its own (no program's complaint of a lost
# display), report exit code 0 for both programs when they were closed, run its Wine steps
# and programs outside its session (out of reach of the terminal's Ctrl-C) and end them
# before its display, and leave nothing behind: no process of its session, of its bed (its
# Xvfb above all, which runs in a session of its own) or of its Wine prefix, no namespace,
# no folder, no mount; and before the programs start, print no line of the build (its
# output goes to a log). Then a start whose registry write fails (a fake wine first in
# PATH, which says why) must say so with the command's own message, list no processes as
# if it hung, end non-zero and leave nothing either; a build that fails (a fake cmake)
# must have its output shown and end with its status; and a Ctrl-C during the build must
# end run.sh with 130 and no line of the build. A viewer that ends at once with exit code
# 3 (a fake) must have its line printed with that code while the editor still runs, and
# run.sh end with 3 once the editor is closed. Last, run.sh twice on a display of the
# caller's with a window manager, and once on a small one, worked with real clicks and
# keys (X test input): the programs inside a Wine desktop that fits the display, the
# viewer's first window wholly inside it, the viewer to full screen and back by Alt+Enter
# beside the editor, F1 reaching it there, nothing left that takes the display's input,
# Escape ending the viewer (its exit code printed at once) and then the editor; the
# display stays.
# Prints "N passed, N failed". Needs root and an existing build; run from scripts/test.sh,
# which holds the build folder's lock and passes it on (TAVRO_BUILD_LOCKED).
#   tests/testbed/run_stop_test.sh [build-dir [case...]]    (default: build, every case:
#   close ctrl-c sigterm failed-start build exit-codes own-display)
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
[ "$(id -u)" = 0 ] || { echo "run_stop_test: needs root (network namespaces)" >&2; exit 1; }

. "$root/scripts/netns.sh"
. "$root/tests/testbed/checks.sh"
. "$root/tests/testbed/display_input.sh"
. "$root/tests/testbed/run_session.sh"
work=$(mktemp -d /tmp/tavro-run-stop-test.XXXXXX)
watch_pid=
stop_watch() {
  if [ -n "$watch_pid" ]; then kill "$watch_pid" 2>/dev/null || true; wait "$watch_pid" 2>/dev/null || true; fi
  watch_pid=
}
own_xvfb= own_wm=  # the display with a window manager of own_display
trap 'stop_watch; end_run; kill $own_wm $own_xvfb 2>/dev/null || true; rm -rf "$work"' EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

in_bed() { ip netns exec "tvb-pc-$run_pid" "$@"; }
display() { echo ":$(tr -dc 0-9 2>/dev/null <"$(bed "$run_pid")/display")"; }
# Every X client call is bounded: one that never returns would hold the test for ever.
windows() { in_bed env DISPLAY="$(display)" timeout -k 5 20 xwininfo -root -tree 2>/dev/null; }
both_shown() {
  local list; list=$(windows)
  grep -qF '"Wyn - Tavro Profile Editor' <<<"$list" && grep -qF '"Tavro Viewer"' <<<"$list"
}
ended() { ! kill -0 "$run_pid" 2>/dev/null; }
# Closes both programs as their close boxes do (taskkill without /f posts WM_CLOSE), once
# each, as an operator does. A taskkill is a Wine program of the run's prefix: one started
# again while run.sh's teardown ends the prefix would start a Wine server of its own there,
# which writes into the bed's folder while it is removed.
close_both() {
  local name
  for name in TavroProfileEditor.exe TavroViewer.exe; do
    in_bed env DISPLAY="$(display)" WINEPREFIX="$(bed "$run_pid")/prefix" WINEDEBUG=-all \
      timeout -k 5 60 wine taskkill /im "$name" </dev/null >/dev/null 2>&1 || true
  done
}
prefix_pids() { _testbed_prefix_pids "$(bed "$1")/prefix"; }
# Every process of a bed has its folder in its environment (NETNS_RUN).
bed_pids() {
  grep -lzxF "NETNS_RUN=$(bed "$1")" /proc/[0-9]*/environ 2>/dev/null | sed 's|/proc/||; s|/environ||'
}
bed_xvfb() {
  local pid
  for pid in $(bed_pids "$1"); do [ "$(cat "/proc/$pid/comm" 2>/dev/null)" = Xvfb ] && echo "$pid"; done
  return 0
}
# The Unix process of a program of the run, stopped as a program that is slow to leave.
stop_program() {
  local pid
  for pid in $(_testbed_program_pids "$(bed "$run_pid")/prefix" "$1"); do
    kill -STOP "$pid" && return 0
  done
  return 1
}
# In the background until the run's display has gone (120 s at most): whether any Wine
# process of the run was still there when it went, into <file>.
watch_display() {
  local id=$1 file=$2 xvfb left
  xvfb=$(bed_xvfb "$id")
  [ -n "$xvfb" ] || { echo "no Xvfb of the run was found" >"$file"; return; }
  for _ in $(seq 2400); do _testbed_alive "$xvfb" || break; sleep 0.05; done
  if _testbed_alive "$xvfb"; then echo "the display outlived the watch" >"$file"; return; fi
  left=$(prefix_pids "$id" | paste -sd' ' -)
  printf '%s' "${left:+the display went while these Wine processes ran: $left}" >"$file"
}
session_empty() { [ -z "$(pgrep -s "$1" 2>/dev/null)" ]; }
# No Wine process of the run is in run.sh's session: a Ctrl-C in the terminal reaches
# run.sh alone, whose teardown ends the programs (their own handling of it raced the
# teardown). <record> holds the session of each Wine command that run.sh started (its
# bounded steps and its programs' jobs: record_sessions); of the processes there now, at
# least the two programs are found. Says what it found when it fails.
outside_session() {
  local id=$1 record=$2 pid programs inside= steps jobs
  for pid in $(prefix_pids "$id"); do
    [ "$(ps -o sid= -p "$pid" 2>/dev/null | tr -d ' ')" != "$id" ] ||
      inside+=" $pid ($(tr '\0' ' ' 2>/dev/null <"/proc/$pid/cmdline" | cut -c1-100))"
  done
  inside+=$(awk -v sid="$id" '$1 == sid { printf " (wine%s)", substr($0, length($1) + 1, 100) }' \
    "$record" 2>/dev/null)
  jobs=$(grep -c ' start /b /wait ' "$record" 2>/dev/null) || true
  steps=$(grep -vc ' start /b /wait ' "$record" 2>/dev/null) || true
  programs=$(for name in TavroProfileEditor.exe TavroViewer.exe; do
    _testbed_program_pids "$(bed "$1")/prefix" "$name"; done | wc -l)
  [ -z "$inside" ] || echo "    in run.sh's session:$inside"
  [ "${steps:-0}" -ge 1 ] && [ "${jobs:-0}" -ge 2 ] ||
    echo "    Wine commands recorded: ${steps:-0} of steps, ${jobs:-0} of jobs"
  [ "$programs" -ge 2 ] || echo "    the programs' processes found: $programs"
  [ -z "$inside" ] && [ "${steps:-0}" -ge 1 ] && [ "${jobs:-0}" -ge 2 ] && [ "$programs" -ge 2 ]
}
# record_sessions <record>: a wine first in PATH for run.sh that appends the session it
# runs in and its arguments to <record>, then runs Wine's.
record_sessions() {
  mkdir -p "$work/session-bin"
  cat >"$work/session-bin/wine" <<FAKE
#!/usr/bin/env bash
echo "\$(ps -o sid= -p \$\$ | tr -d ' ') \$*" >>"$1"
exec "$(command -v wine)" "\$@"
FAKE
  chmod +x "$work/session-bin/wine"
}
bed_empty() { [ -z "$(bed_pids "$1")" ]; }
prefix_empty() { [ -z "$(grep -lzxF "WINEPREFIX=$(bed "$1")/prefix" /proc/[0-9]*/environ 2>/dev/null)" ]; }
no_namespace() { ! ip netns list | grep -qE "^tvb-(pc|lan)-$1( |\$)"; }
no_mount() { ! grep -qF "$(bed "$1")/" /proc/mounts; }

# ended_with <program> <code> <log>: run.sh's line that the program ended with that code,
# the last of the two lines saying what follows.
ended_with() {
  grep -qxE "run\.sh: the $1 ended \(exit code $2\)(; stopping the simulator and the test bed)?" "$3"
}

# Every line of the log is run.sh's own (its display message goes on over two indented
# lines) or the test bed's (a first preparation of its Wine template, what it could not
# read of the display).
only_own_lines() { ! grep -vE '^(run\.sh: |testbed: |netns: |        )' "$1"; }

# await_end <seconds> <id>: the status of the run once it has ended (or "timeout") into
# the caller's $status; whatever it left in its session has a moment to go (its jobs'
# shells).
await_end() {
  if within "$1" ended; then
    wait "$run_pid" || status=$?
  else
    status=timeout
  fi
  run_pid=
  within 20 session_empty "$2" || true
}

# nothing_left <id>: the checks that the run of <id> left nothing behind.
nothing_left() {
  local id=$1
  check "no process of the run's session is left" session_empty "$id"
  check "no process of its bed is left (its Xvfb, the simulator, Wine)" bed_empty "$id"
  check "no process of its Wine prefix is left" prefix_empty "$id"
  check "no namespace, folder or mount of the run is left" \
    bash -c '[ ! -e "$1" ]' _ "$(bed "$id")"
  check "  (namespaces)" no_namespace "$id"
  check "  (mounts)" no_mount "$id"
}

# stop_once <how> <expected status>
stop_once() {
  local how=$1 expected=$2 log=$work/$1.log order=$work/$1.order sessions=$work/$1.sessions
  local status=0 id
  echo "== run.sh stopped by $how"
  record_sessions "$sessions"
  start_run "$log" PATH="$work/session-bin:$PATH"
  id=$run_pid
  # The build is done; a fresh bed template takes tens of seconds more.
  if ! within 300 both_shown; then
    sed 's/^/  | /' "$log"
    check "both programs' windows were shown" false
    end_run
    return
  fi
  check "the run's Wine steps and programs are in sessions of their own" outside_session "$id" "$sessions"
  if [ "$expected" = 0 ]; then
    local x_display x_desktop x_editor x_viewer
    x_display=$(display)
    check "the viewer's first window is centred in the Wine desktop within 2 px" \
      eval 'within 60 x_programs_inside && viewer_centred'
  fi
  # For the signals, the editor stands still first (SIGSTOP), as a program that is slow to
  # leave on a busy machine: the teardown then has to end it with SIGKILL.
  if [ "$expected" != 0 ]; then
    check "the editor's process was found and stopped" stop_program TavroProfileEditor.exe
  fi
  watch_display "$id" "$order" &
  watch_pid=$!
  case $how in
    "closing both programs") close_both ;;
    Ctrl-C) kill -INT -- "-$run_pid" ;;
    SIGTERM) kill -TERM "$run_pid" ;;
  esac
  await_end 60 "$id"
  wait "$watch_pid" || true
  watch_pid=
  sed 's/^/  | /' "$log"
  check "run.sh ended with status $expected (status $status)" [ "$status" = "$expected" ]
  check "no line of a process ended by a signal" bash -c '! grep -q "Killed" "$1"' _ "$log"
  # Once the programs start, only run.sh speaks (no program's complaint of a lost display).
  check "no line but run.sh's own once the programs started" bash -c \
    '! sed -n "/^run.sh: simulated controllers:/,\$p" "$1" | grep -v "^run\.sh: "' _ "$log"
  check "  and before, none but run.sh's and the test bed's (no line of the build)" \
    only_own_lines "$log"
  if [ "$expected" = 0 ]; then
    check "both programs ended with exit code 0" ended_with editor 0 "$log"
    check "  (the viewer)" ended_with viewer 0 "$log"
  fi
  local went; went=$(cat "$order" 2>/dev/null || echo "no record of the display's end")
  check "the run's Wine programs ended before its display${went:+ ($went)}" \
    bash -c '[ -f "$1" ] && [ ! -s "$1" ]' _ "$order"
  nothing_left "$id"
  # Anything that was left goes now, so that the next run starts alone.
  run_pid=$id
  end_run
}

# Each failed try's report (_testbed_step), from its "failed" line to the end of the
# prefix's Wine server, holds only what the command printed: the fake's one line.
only_output() {
  awk '/^testbed: .* failed \(status [0-9]+\)$/ { tries++; inside = 1; next }
       /^testbed: ending the Wine server of / { inside = 0 }
       inside && !/^testbed:   it printed:$/ && $0 != "    reg add refused" { bad = 1 }
       END { exit !(tries && !bad) }' "$1"
}

# A start whose write of the editor's last profile fails: the registry write fails,
# saying nothing, as a loaded machine may make it fail; every other Wine call is Wine's.
failed_start() {
  local log=$work/failed-start.log status=0 id real
  echo "== run.sh whose registry write fails"
  real=$(command -v wine)
  mkdir -p "$work/bin"
  cat >"$work/bin/wine" <<FAKE
#!/usr/bin/env bash
case " \$* " in *" reg add "*TavroProfileEditor*) echo "reg add refused" >&2; exit 1 ;; esac
exec "$real" "\$@"
FAKE
  chmod +x "$work/bin/wine"
  start_run "$log" PATH="$work/bin:$PATH"
  id=$run_pid
  await_end 300 "$id"
  sed 's/^/  | /' "$log"
  check "run.sh ended non-zero (status $status)" \
    bash -c '[ "$1" != timeout ] && [ "$1" != 0 ]' _ "$status"
  check "the failed write was named, and tried twice" \
    grep -qF "testbed: setting the editor's last profile failed twice" "$log"
  check "run.sh said which step of the start failed" \
    grep -qF "run.sh: the start failed while setting the editor's last profile" "$log"
  check "the failed command's own message was shown" grep -qxF "    reg add refused" "$log"
  check "no list of what still runs, for a step that failed at once" only_output "$log"
  check "the programs were not started" bash -c '! grep -q "simulated controllers" "$1"' _ "$log"
  nothing_left "$id"
  run_pid=$id
  end_run
}

# A build that fails, and a Ctrl-C while it runs: a fake cmake first in PATH fails at
# once, printing a line, or prints a line and waits to be stopped. Its output goes to
# the build's log, shown when the build fails and not when the run is stopped.
build_stops() {
  local how log status=0 id
  mkdir -p "$work/cmake-bin"
  cat >"$work/cmake-bin/cmake" <<'FAKE'
#!/usr/bin/env bash
echo "cmake: a planted $FAKE_CMAKE" >&2
touch "$FAKE_CMAKE_MARK"
[ "$FAKE_CMAKE" = failure ] && exit 2
exec sleep 300
FAKE
  chmod +x "$work/cmake-bin/cmake"
  for how in failure "long build"; do
    log=$work/build-$how.log status=0
    echo "== run.sh whose build ends in a $how"
    rm -f "$work/cmake-mark"
    start_run "$log" PATH="$work/cmake-bin:$PATH" FAKE_CMAKE="$how" FAKE_CMAKE_MARK="$work/cmake-mark"
    id=$run_pid
    if [ "$how" = "long build" ] && within 120 test -e "$work/cmake-mark"; then
      kill -INT -- "-$run_pid"
    fi
    await_end 120 "$id"
    sed 's/^/  | /' "$log"
    if [ "$how" = failure ]; then
      check "run.sh ended with the build's status 2 (status $status)" [ "$status" = 2 ]
      check "the build's output was shown" grep -qxF "  cmake: a planted failure" "$log"
      check "run.sh said that the build failed" \
        grep -qF "run.sh: the start failed while building (scripts/build.sh) (status 2)" "$log"
    else
      check "Ctrl-C during the build: status 130 (status $status)" [ "$status" = 130 ]
      check "  no line but run.sh's own (the build's output stays in its log)" \
        bash -c '[ "$(grep -vc "^run\.sh: " "$1")" = 0 ] && [ -s "$1" ]' _ "$log"
    fi
    check "  nothing of the run is left" session_empty "$id"
    run_pid=$id
    end_run
  done
}

# Each program's line as that program ends: the viewer replaced by a program that prints
# a line to each stream and returns 3 at once (a fake wine first in PATH), the editor
# closed once that line is there. run.sh ends with the viewer's code, the editor's being 0.
exit_codes() {
  local log=$work/exit-codes.log status=0 id
  echo "== run.sh whose viewer ends at once with exit code 3"
  mkdir -p "$work/exit-bin"
  cat >"$work/exit-bin/wine" <<FAKE
#!/usr/bin/env bash
last=\${!#}
[ "\${last##*/}" != TavroViewer.exe ] || set -- "\${@:1:\$#-1}" "\${last%/*}/job_probe.exe"
exec "$(command -v wine)" "\$@"
FAKE
  chmod +x "$work/exit-bin/wine"
  start_run "$log" PATH="$work/exit-bin:$PATH"
  id=$run_pid
  if within 300 grep -q "^run\.sh: the viewer ended" "$log"; then
    check "the viewer's line, printed while the editor runs, has its exit code 3" \
      line_while_editor_runs "run.sh: the viewer ended (exit code 3)" "$log"
    in_bed env DISPLAY="$(display)" WINEPREFIX="$(bed)/prefix" WINEDEBUG=-all \
      timeout -k 5 60 wine taskkill /im TavroProfileEditor.exe </dev/null >/dev/null 2>&1 || true
  else
    check "the viewer's line was printed" false
  fi
  await_end 120 "$id"
  sed 's/^/  | /' "$log"
  check "the editor's line, printed last, has its exit code 0" grep -qxF \
    "run.sh: the editor ended (exit code 0); stopping the simulator and the test bed" "$log"
  check "run.sh ended with the viewer's exit code 3 (status $status)" [ "$status" = 3 ]
  nothing_left "$id"
  run_pid=$id
  end_run
}

# ---- run.sh on a display of the user's, with a window manager ----

# The desktop is one of openbox's clients, its window as the display shows it has the
# desktop's own size (the screen's size as Windows programs see it: a desktop larger than
# the window manager lets it show is cut to the display), and it lies inside the display
# with its frame.
desktop_fits() {
  local state w h x y left right top bottom clients probe own
  read -r state w h x y < <(x_geometry "$x_desktop") || return 1
  read -r left right top bottom < <(x_call xprop -id "$x_desktop" _NET_FRAME_EXTENTS |
    sed -n 's/^_NET_FRAME_EXTENTS(CARDINAL) = //p' | tr -d ,) || return 1
  probe=$(x_probe "$build" "$(bed "$run_pid")" "tvb-pc-$run_pid") || return 1
  own=$(sed -n 's/^screen //p' <<<"$probe")
  clients=$(x_call xprop -root _NET_CLIENT_LIST) || return 1
  echo "    the Wine desktop: $own in a window of ${w}x$h at $x,$y, its frame" \
    "$left,$right,$top,$bottom"
  grep -qE "(#|,) $x_desktop(,|\$)" <<<"$clients" && [ "$state" = IsViewable ] &&
    [ "$own" = "${w}x$h" ] && [ $((x - left)) -ge 0 ] && [ $((y - top)) -ge 0 ] &&
    [ $((x + w + right)) -le "${own_size%x*}" ] && [ $((y + h + bottom)) -le "${own_size#*x}" ]
}
# The viewer's window lies wholly inside the desktop's, its close box and panel with it.
viewer_inside_desktop() {
  local state w h x y dstate dw dh dx dy
  read -r state w h x y < <(x_geometry "$x_viewer") &&
    read -r dstate dw dh dx dy < <(x_geometry "$x_desktop") || return 1
  echo "    the viewer: ${w}x$h at $((x - dx)),$((y - dy)) in the ${dw}x$dh desktop"
  [ "$x" -ge "$dx" ] && [ "$y" -ge "$dy" ] && [ $((x + w)) -le $((dx + dw)) ] &&
    [ $((y + h)) -le $((dy + dh)) ]
}
# The viewer's first window is centred in the desktop's (no taskbar: the work area is
# the whole desktop), within 2 px.
viewer_centred() {
  local state w h x y dstate dw dh dx dy cx cy
  read -r state w h x y < <(x_geometry "$x_viewer") &&
    read -r dstate dw dh dx dy < <(x_geometry "$x_desktop") || return 1
  cx=$((x - dx - (dw - w) / 2)) cy=$((y - dy - (dh - h) / 2))
  echo "    the viewer: ${w}x$h at $((x - dx)),$((y - dy)) in the ${dw}x$dh desktop,"     "centred at $(((dw - w) / 2)),$(((dh - h) / 2))"
  [ "${cx#-}" -le 2 ] && [ "${cy#-}" -le 2 ]
}
# F1 hides the help lines (the picture changes) and F1 shows them again, each within 60 s.
f1_toggles() {
  local shown=$work/shown.png changed
  x_picture "$x_viewer" "$shown" ||
    { echo "    the viewer's picture did not settle (the last two differed in $x_differ pixels)"
      return 1; }
  x_key F1 || return 1
  x_differs_within 60 "$x_viewer" "$shown" -ge 500 || { echo "    F1 changed $x_differ pixels"; return 1; }
  changed=$x_differ
  x_key F1 || return 1
  x_differs_within 60 "$x_viewer" "$shown" -eq 0 ||
    { echo "    F1 changed $changed pixels; F1 again left $x_differ"; return 1; }
  echo "    F1 changed $changed pixels; F1 again brought the picture back"
}
# The deepest window under the pointer, inside the desktop, is one that draws: an
# input-only window left over the editor would take the clicks meant for it.
under_pointer_draws() {
  local where px py id info
  where=$(x_call xdotool getmouselocation --shell) || return 1
  px=$(sed -n 's/^X=//p' <<<"$where") py=$(sed -n 's/^Y=//p' <<<"$where")
  id=$(x_deepest_at "$px" "$py") && [ -n "$id" ] && info=$(x_call xwininfo -id "$id") || return 1
  grep -q "Class: InputOutput" <<<"$info" && [ "$id" != "$x_desktop" ] ||
    { echo "    under the pointer: $(grep -E 'xwininfo|Class' <<<"$info")"; return 1; }
}
# The viewer's window and its process are gone.
viewer_gone() {
  local tree; tree=$(x_call xwininfo -root -tree) || return 1
  ! grep -qF '"Tavro Viewer"' <<<"$tree" &&
    [ -z "$(_testbed_program_pids "$(bed "$run_pid")/prefix" TavroViewer.exe)" ]
}
# line_while_editor_runs <line> <log>: run.sh has printed that line while the editor still
# runs.
line_while_editor_runs() {
  grep -qxF "$1" "$2" &&
    [ -n "$(_testbed_program_pids "$(bed "$run_pid")/prefix" TavroProfileEditor.exe)" ]
}

# With TAVRO_UPDATE_SCREENSHOTS=1, the first run's display at half its size replaces
# docs/screenshots/own-display.png.
own_screenshot() {
  [ "$1" = 1 ] && [ "${TAVRO_UPDATE_SCREENSHOTS:-}" = 1 ] || return 0
  x_call import -window root "$work/own-display.png" &&
    timeout -k 5 60 convert "$work/own-display.png" -resize 50% -strip \
      "$root/docs/screenshots/own-display.png" && echo "    updated docs/screenshots/own-display.png"
}

# A check whose failure ends the run's steps: false when it failed.
step() { local before=$failed; check "$@"; [ "$failed" = "$before" ]; }

# One run.sh on the display: both programs shown inside a Wine desktop that fits the
# display, the viewer wholly inside it and shown active (its 3D view clicked when the
# start left the editor in front); a click into the editor where the viewer leaves it
# bare (given once more when the Wine desktop undid it, as the README tells a user),
# then, once the viewer shows itself inactive (its title bar where it shows, else the
# editor's), on that title bar (on the viewer's 3D view where the editor covers it, as on
# a small screen), after which the viewer's title bar shows it active; Alt+Enter to full
# screen (filling the desktop, larger than its window, viewable, not iconic, and so still
# 2 s later), F1 there, Alt+Enter back; nothing that takes the display's input over the
# editor; Escape ending the viewer, whose exit code run.sh prints at once, then the
# editor (clicked, Escape), and run.sh ending with both exit codes 0. A step that fails
# ends the run there.
own_display_run() {
  local round=$1 log=$work/own-display-$1.log status=0 id x_desktop x_editor x_viewer x_point
  local state w h x y editor_point viewer_point before=$failed steps_held=1
  echo "== run.sh on a display of ${own_size} with a window manager, run $round"
  start_run "$log" DISPLAY="$x_display"
  id=$run_pid
  {
    step "both programs are shown inside a Wine desktop" within 300 x_programs_inside &&
    step "  which openbox manages and which fits the display with its frame" desktop_fits &&
    step "  the viewer's window lies wholly inside the desktop" viewer_inside_desktop &&
    step "  and is centred in it within 2 px" viewer_centred &&
    read -r state w h x y < <(x_geometry "$x_viewer") &&
    step "  the viewer's title bar shows it active" x_show_viewer_active &&
    step "  a blank point of the editor shows" x_editor_point && editor_point=$x_point &&
    step "  clicked there ($editor_point), the viewer shows itself inactive" \
      x_click_editor $editor_point &&
    step "  a point of the viewer's title bar shows, or else one of its 3D view" \
      eval 'x_title_point || x_view_point' && viewer_point=$x_point &&
    x_click $viewer_point &&
    step "  clicked there ($viewer_point), the viewer's title bar shows it active" \
      within 60 x_shows_active "$x_viewer" "$x_editor" &&
    own_screenshot "$round" &&
    x_move $((x + w / 2)) $((y + h / 2)) &&
    x_key alt+Return &&
    step "Alt+Enter: the viewer fills the desktop, larger than its ${w}x$h window, viewable, not iconic" \
      within 60 x_viewer_is full "$w" "$h" &&
    sleep 2 &&
    step "  and so it stays" x_viewer_is full "$w" "$h" &&
    step "  F1 there changes its picture, and F1 again brings it back" f1_toggles &&
    x_key alt+Return &&
    step "Alt+Enter again: the viewer is back at ${w}x$h at $x,$y" \
      within 60 x_viewer_is "$w" "$h" "$x" "$y" &&
    x_move $editor_point &&
    step "  over the editor, the window under the pointer draws (no input-only window)" \
      under_pointer_draws &&
    x_move $((x + w / 2)) $((y + h / 2)) &&
    x_key Escape &&
    step "Escape ends the viewer" within 60 viewer_gone &&
    step "  and run.sh prints its exit code before the editor is closed" \
      within 60 line_while_editor_runs "run.sh: the viewer ended (exit code 0)" "$log" &&
    x_click $editor_point &&
    x_key Escape
  } || {
    [ "$failed" != "$before" ] || check "the X input on the display was given" false
    echo "    the viewer: $(x_geometry "$x_viewer"), the editor: $(x_geometry "$x_editor")"
    x_where_keys_go
    kill -TERM "$run_pid"
    steps_held=
  }
  await_end 60 "$id"
  sed 's/^/  | /' "$log"
  if [ -n "$steps_held" ]; then
    check "the editor closed by Escape: run.sh ended with status 0 (status $status)" [ "$status" = 0 ]
    check "  it said where the programs open" \
      grep -qF "run.sh: the editor and the viewer open on $x_display" "$log"
    check "  both programs ended with exit code 0" ended_with editor 0 "$log"
    check "  (the viewer)" ended_with viewer 0 "$log"
    check "  no line but run.sh's own" only_own_lines "$log"
  fi
  nothing_left "$id"
  run_pid=$id
  end_run
}

# A display of the caller's with a window manager: openbox on an Xvfb of this test of
# <size>, which outlives the runs on it; into x_display. False when either does not start.
own_display_up() {
  local status=0
  x_start_with_openbox "$1" "$work" || status=$?
  case $status in
    1) check "an X server for the test" false; return 1 ;;
    2) check "openbox runs on $x_display" false; return 1 ;;
  esac
}
own_display_down() {
  check "the display and its window manager are still there" bash -c \
    'kill -0 "$1" && kill -0 "$2" && timeout -k 5 20 xwininfo -display "$3" -root >/dev/null' _ \
    "$own_xvfb" "$own_wm" "$x_display"
  kill "$own_wm" "$own_xvfb" 2>/dev/null || true
  wait "$own_wm" 2>/dev/null || true
  own_wm= own_xvfb=
}

# run.sh twice on a display of 1600x1000 (less high than the private display's
# 1280x1024), then once on a small one of 1024x768, each with openbox.
own_display() {
  local x_display own_size=1600x1000
  own_display_up "$own_size" || return
  own_display_run 1
  own_display_run 2
  own_display_down
  own_size=1024x768
  own_display_up "$own_size" || return
  own_display_run 3
  own_display_down
}

cases=("${@:2}")
[ ${#cases[@]} -gt 0 ] || cases=(close ctrl-c sigterm failed-start build exit-codes own-display)
for case in "${cases[@]}"; do
  case $case in
    close) stop_once "closing both programs" 0 ;;
    ctrl-c) stop_once Ctrl-C 130 ;;
    sigterm) stop_once SIGTERM 143 ;;
    failed-start) failed_start ;;
    build) build_stops ;;
    exit-codes) exit_codes ;;
    own-display) own_display ;;
    *) echo "run_stop_test: no case $case" >&2; exit 2 ;;
  esac
done
checks_end
