#!/usr/bin/env bash
# Keys on a busy machine: scripts/run.sh's two programs worked as a user works them, with
# real clicks and keys (X test input), while this check keeps every core busy: two busy
# loops per core and a loop that keeps starting Wine programs in a prefix of its own.
# On a display with a window manager (openbox on an Xvfb of this check, 1366x768) and on
# the private display, <tries> times each:
#   click then key: the editor clicked and, once the viewer's title bar shows it
#     inactive where it shows, the viewer's 3D view where the editor does not cover it;
#     once the viewer's title bar shows it active and its picture has settled, the
#     pointer goes over the editor and F1 must change the viewer's picture (keys go to
#     the active window, not to the one under the pointer), F1 again bring it back;
#   the full-screen round trip beside the editor: the same clicks, the second on the
#     viewer's title bar; once it shows active, Alt+Enter must bring the viewer to full
#     screen and, once its picture there has settled, Alt+Enter back to its window.
# Each wait is for what a user sees (60 s at most); a try whose click on the viewer or
# key had no effect by then is lost, one whose click on the editor had none is undone
# (each counted on its own), and the check says where the keys go: the window that has the
# X focus and, as the programs see it (window_probe), the foreground window and each
# program's active and focus windows. Then, the viewer clicked as in a try, Escape ends
# it, the editor is clicked and Escape ends it, and run.sh must end with 0. Prints each
# figure and "N passed, N failed".
#   tests/testbed/keys_under_load.sh [build-dir [tries]]     (default: build, 20)
# Needs root and an existing build; takes 40 minutes or more, and is not a step of
# scripts/test.sh (docs/testing.md).
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
tries=${2:-20}
[ "$(id -u)" = 0 ] || { echo "keys_under_load: needs root (network namespaces)" >&2; exit 1; }

. "$root/scripts/netns.sh"
. "$root/tests/testbed/checks.sh"
. "$root/tests/testbed/display_input.sh"
work=$(mktemp -d /tmp/tavro-keys-under-load.XXXXXX)
run_pid= own_xvfb= own_wm= load_pids=() load_prefix=$work/load-prefix

# ---- the load ----

# Each busy loop and the Wine loop in a process group of its own; the Wine loop's prefix
# is an overlay of the bed's template, and it has no network.
load_start() {
  local i
  for i in $(seq $((2 * $(nproc)))); do
    setsid sh -c 'while :; do :; done' </dev/null >/dev/null 2>&1 &
    load_pids+=($!)
  done
  mkdir -p "$work/load-upper" "$work/load-work" "$load_prefix"
  mount -t overlay overlay -o "lowerdir=$build/win/wineprefix-netns,upperdir=$work/load-upper,workdir=$work/load-work" \
    "$load_prefix"
  setsid unshare --net env -u DISPLAY WINEPREFIX="$load_prefix" WINEDEBUG=-all \
    sh -c 'while :; do timeout -k 5 60 wine cmd /c exit; done' </dev/null >/dev/null 2>&1 &
  load_pids+=($!)
}
load_stop() {
  local pid
  for pid in "${load_pids[@]}"; do kill -- "-$pid" 2>/dev/null || true; done
  load_pids=()
  if mountpoint -q "$load_prefix" 2>/dev/null; then
    _testbed_end_prefix "$load_prefix"
    for _ in $(seq 100); do umount "$load_prefix" 2>/dev/null && break; sleep 0.1; done
  fi
}

# A run that did not stop is ended with its session, and its bed removed.
end_run() {
  [ -n "$run_pid" ] || return 0
  pkill -9 -s "$run_pid" 2>/dev/null || true
  wait "$run_pid" 2>/dev/null || true
  netns_down_id "$run_pid" 2>/dev/null || true
  run_pid=
}
# The work folder goes only once the load's prefix is unmounted.
trap 'end_run; load_stop; kill $own_wm $own_xvfb 2>/dev/null || true
      mountpoint -q "$load_prefix" 2>/dev/null || rm -rf "$work"' EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

bed() { echo "/tmp/tvb-netns-$run_pid"; }

# ---- where a lost key went ----

# The window that has the X focus, named, and the programs' own view of it.
where_keys_go() {
  local focus name
  focus=$(x_call xdotool getwindowfocus -f) && focus=$(printf '0x%x' "$focus") || focus=
  case $focus in
    "$x_viewer") name="the viewer's window" ;;
    "$x_editor") name="the editor's window" ;;
    "$x_desktop") name="the Wine desktop's window (keys then go to the window under the pointer)" ;;
    "") name="(xdotool did not answer)" ;;
    *) name="another window: $(x_call xwininfo -id "$focus" | sed -n 's/^xwininfo: //p')" ;;
  esac
  echo "    the X focus: $focus, $name"
  x_probe "$build" "$(bed)" "tvb-pc-$run_pid" |
    grep -E '^foreground|"(Tavro Viewer|Wyn - Tavro Profile Editor)' | sed 's/^/    /' || true
}

# ---- the tries ----

viewer_full() {
  local state w h x y dstate dw dh dx dy
  read -r state w h x y < <(x_geometry "$x_viewer") &&
    read -r dstate dw dh dx dy < <(x_geometry "$x_desktop") &&
    [ "$state" = IsViewable ] && [ "$w $h $x $y" = "$dw $dh $dx $dy" ]
}
viewer_back() {
  local state w h x y
  read -r state w h x y < <(x_geometry "$x_viewer") && [ "$state" = IsViewable ] &&
    [ "$w $h $x $y" = "$window_geometry" ]
}
# The editor clicked and, once the viewer's title bar shows it inactive where it shows
# (a busy machine draws a title bar afresh late), the viewer at <x> <y>; then the
# viewer's title bar shows it active. (The editor's own title bar can show it inactive
# while it is active, when both programs activated themselves at once at the start.)
# A click on the editor that the viewer's title bar never answers was undone (status 3):
# the Wine desktop can give the foreground back to the viewer (docs/testing.md).
activate_viewer() {
  x_click $editor_point || return 2
  within 60 x_shows_inactive "$x_viewer" "$x_editor" ||
    { echo "    the viewer's title bar did not show it inactive"; return 3; }
  x_click "$1" "$2" || return 2
  within 60 x_shows_active "$x_viewer" "$x_editor" ||
    { echo "    the viewer's title bar did not show it active"; return 1; }
}

click_then_key() {
  local picture=$work/before.png
  activate_viewer $view_point || return
  x_picture "$x_viewer" "$picture" && x_move $editor_point && x_key F1 || return 2
  x_differs_within 60 "$x_viewer" "$picture" -ge 500 || return 1
  x_key F1 && x_differs_within 60 "$x_viewer" "$picture" -eq 0 ||
    { echo "    F1 again did not bring the picture back"; return 1; }
}

full_screen_round_trip() {
  local picture=$work/full.png
  activate_viewer $title_point || return
  x_move $centre && x_key alt+Return || return 2
  within 60 viewer_full || { echo "    Alt+Enter did not bring the viewer to full screen"; return 1; }
  x_picture "$x_viewer" "$picture" && x_key alt+Return || return 2
  within 60 viewer_back || { echo "    Alt+Enter did not bring the viewer back to its window"; return 1; }
}
# After a lost try the viewer may still be in full screen, active, with the X focus on
# another window, which no click on it mends: the X focus is given to it from outside,
# so that the next try starts as every try does.
back_to_window() {
  viewer_back && return 0
  x_call xdotool windowfocus "$x_viewer" && x_key alt+Return && within 60 viewer_back
}

# tries_of <name> <function>: its figure into the output; the count of tries whose key
# or click on the viewer was lost into $lost, of those whose click on the editor was
# undone into $undone.
tries_of() {
  local name=$1 try held=0 status
  lost=0 undone=0
  for try in $(seq "$tries"); do
    status=0
    "$2" || status=$?
    case $status in
      0) held=$((held + 1)) ;;
      1) lost=$((lost + 1)); echo "    try $try of $name: lost"; where_keys_go
         [ "$2" != full_screen_round_trip ] || back_to_window || true ;;
      3) undone=$((undone + 1)); echo "    try $try of $name: the click on the editor was undone"
         where_keys_go ;;
      *) echo "    try $try of $name: the input could not be given (an X call failed)"; return 1 ;;
    esac
  done
  echo "    $name: $held of $tries held, $undone undone, load $(cut -d' ' -f1-3 /proc/loadavg)"
}

# The end as a user gives it: the viewer made active as in a try and Escape; once the
# viewer has gone, the editor, then the only window, clicked and, once its title bar
# shows it active, Escape.
viewer_ended() {
  local tree; tree=$(x_call xwininfo -root -tree) && ! grep -qF '"Tavro Viewer"' <<<"$tree"
}
end_programs() {
  local status=0
  activate_viewer $view_point || status=$?
  [ "$status" = 0 ] || { echo "    the viewer was not shown active (status $status)"; where_keys_go; }
  x_move $centre && x_key Escape || return 2
  within 60 viewer_ended || { echo "    Escape did not end the viewer"; where_keys_go; return 1; }
  x_click $editor_point || return 2
  within 60 x_shows_active "$x_editor" "$x_editor" ||
    echo "    the editor's title bar did not show it active"
  x_key Escape
}

# keys_on <what> [DISPLAY=...]: run.sh started as a terminal starts it, worked as above.
keys_on() {
  local what=$1 log=$work/run.log status=0 state w h x y lost
  local x_desktop x_editor x_viewer x_point editor_point view_point title_point centre window_geometry
  shift
  echo "== run.sh on $what, beside two busy loops per core and a loop of Wine programs"
  env -u DISPLAY --default-signal=INT TAVRO_BUILD="$build" TAVRO_BUILD_LOCKED="${TAVRO_BUILD_LOCKED:-}" \
    "$@" setsid bash "$root/scripts/run.sh" </dev/null >"$log" 2>&1 &
  run_pid=$!
  for _ in $(seq 600); do [ -s "$(bed)/display" ] || [ -n "${x_display:-}" ] && break; sleep 0.5; done
  [ -n "$*" ] || x_display=":$(tr -dc 0-9 <"$(bed)/display" 2>/dev/null)"
  if ! check "both programs are shown inside a Wine desktop" within 300 x_programs_inside ||
     ! check "  a blank point of the editor shows" x_editor_point; then
    sed 's/^/  | /' "$log"
    end_run
    return
  fi
  editor_point=$x_point
  read -r state w h x y < <(x_geometry "$x_viewer") || true
  window_geometry="$w $h $x $y" centre="$((x + w / 2)) $((y + h / 2))"
  if ! { x_click $editor_point && x_view_point && view_point=$x_point && x_title_point &&
         title_point=$x_point; }; then
    check "  points of the viewer's 3D view and title bar show" false
    end_run
    return
  fi
  # The load from here on: the start before it is a start on a quiet machine.
  load_start
  tries_of "click then key" click_then_key || lost=input
  check "every click then key held ($lost lost)" [ "$lost" = 0 ]
  check "  every click on the editor took it from the viewer ($undone undone)" [ "$undone" = 0 ]
  tries_of "the full-screen round trip" full_screen_round_trip || lost=input
  check "every full-screen round trip held ($lost lost)" [ "$lost" = 0 ]
  check "  every click on the editor took it from the viewer ($undone undone)" [ "$undone" = 0 ]
  load_stop
  end_programs || true
  if within 60 eval '! kill -0 $run_pid 2>/dev/null'; then
    wait "$run_pid" || status=$?
  else
    status=timeout
    where_keys_go
  fi
  run_pid=
  sed 's/^/  | /' "$log"
  check "Escape ended both programs: run.sh ended with 0 (status $status)" [ "$status" = 0 ]
}

x_start_with_openbox 1366x768 "$work" || { echo "no display with openbox for the check" >&2; exit 1; }
keys_on "a display of 1366x768 with openbox" DISPLAY="$x_display"
kill "$own_wm" "$own_xvfb" 2>/dev/null || true
own_wm= own_xvfb= x_display=
keys_on "the private display"
checks_end
