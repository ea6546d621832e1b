# Sourced by the test bed's checks that work run.sh's programs on a display as a user
# does, with real clicks and keys (X test input from outside). The caller sets
# x_display (":N"). Every X call is bounded and fails when its tool does, so that no
# check passes on a tool that failed; the tools' output is read whole, so that no pipe
# ends a tool early.
#   x_start_with_openbox <size> <log-folder>
#                               an Xvfb of the size (x_display, its pid into own_xvfb)
#                               with openbox running on it (its pid into own_wm); the
#                               caller's DISPLAY kept. Status 1 without the server, 2
#                               when openbox did not start within 30 s
#   x_call <command...>         an X client on the display, 60 s at most (saying so on the
#                               standard error when it runs out; at a load of 100 a
#                               picture of the whole display took over 20 s), no input
#   x_window <title>            the id of the first window whose title starts with it
#   x_geometry <id>             "<map state> <width> <height> <x> <y>" (x, y on the display)
#   x_not_iconic <id>           not iconic, as xprop reads WM_STATE (a window inside the
#                               Wine desktop has none)
#   x_click <x> <y>, x_move <x> <y>, x_key <keys>
#   x_shot <window> <png>       a picture of the window as the display shows it; <window>
#                               is an id, or <id>:<w>x<h>+<dx>+<dy> for that part of it
#                               (dx, dy from its top left)
#   x_differing <png> <png>     the pixels in which two pictures differ, -1 when they
#                               cannot be compared
#   x_picture <window> <png>    a picture of the window once it is drawn (not mostly
#                               black) and two pictures 300 ms apart agree (120 tries
#                               at most); the pixels in which the last two differed into
#                               x_differ
#   x_differs_within <seconds> <window> <png> <op> <count>
#                               a picture of the window differs from <png> in <op>
#                               <count> pixels within <seconds>; the count into x_differ
#   x_programs_inside           both programs' windows shown (mapped) inside the Wine
#                               desktop; their ids into x_desktop, x_editor, x_viewer
#   x_editor_point, x_title_point, x_view_point
#                               a blank point of the editor's grid, of the viewer's title
#                               bar, of the viewer's 3D view (left of its panel), each
#                               where the other window does not cover it: "x y" into
#                               x_point
#   x_deepest_at <x> <y>        the id of the deepest viewable window at that point of
#                               the Wine desktop (xdotool names only the desktop, the
#                               top-level window that holds every Wine window)
#   x_shows_active <id> <other> the window's title bar shows where the other window does
#                               not cover it, drawn in the active caption's colour
#   x_activation_left <id> <other>
#                               the window shows that it is no longer active: its title
#                               bar drawn in the inactive caption's colour where it shows;
#                               where the other window covers all of it, the other's title
#                               bar shows active
#   x_viewer_is <width> <height> <x> <y>, x_viewer_is full <width> <height>
#                               the viewer is viewable, not iconic, and neither is the
#                               desktop; and it has that place and size, or it is larger
#                               than that and fills the desktop's window, as the display
#                               shows it
#   x_show_viewer_active        the viewer's title bar shows it active; when it does not (the
#                               start can leave the editor in front of it, active but drawn
#                               inactive), its 3D view is clicked first. Status 1 when the
#                               click had no effect, 2 when an X call failed
#   x_click_editor <x> <y>      x_show_viewer_active first, then the editor clicked there
#                               (status 1 when the viewer now covers the point: a caller
#                               picks its point after x_show_viewer_active); true once the
#                               viewer shows that it is no longer active
#                               (x_activation_left, 60 s). A click that
#                               the Wine desktop undid (docs/testing.md: the viewer's title
#                               bar still active, the X focus on the editor's window) is
#                               given once more, saying so, and counted in x_undone; status
#                               3 when that one is undone too, 1 when the click had no
#                               effect otherwise, 2 when an X call failed
#   x_probe <build> <bed> <namespace>
#                               the programs' windows as they see them: window_probe's
#                               lines, run in the bed's Wine prefix and namespace
#   x_where_keys_go             where the keys go, as lines for a failed check's report:
#                               the window that has the X focus, named, and the programs'
#                               own view (x_probe of the run of run_pid in build)

x_call() {
  local status=0
  DISPLAY=$x_display timeout -k 5 60 "$@" </dev/null 2>/dev/null || status=$?
  [ "$status" != 124 ] && [ "$status" != 137 ] || echo "    no answer within 60 s: $*" >&2
  return "$status"
}

x_start_with_openbox() {
  local saved=${DISPLAY-}
  TESTBED_SCREEN=$1 testbed_start_xvfb own_xvfb "$2/own-xvfb.log" || return 1
  x_display=$DISPLAY
  if [ -n "$saved" ]; then export DISPLAY=$saved; else unset DISPLAY; fi
  DISPLAY=$x_display setsid openbox --sm-disable </dev/null >"$2/openbox.log" 2>&1 &
  own_wm=$!
  within 30 eval 'x_call xprop -root _NET_SUPPORTING_WM_CHECK | grep -q "window id"' || return 2
}

x_window() {
  local tree; tree=$(x_call xwininfo -root -tree) || return 1
  awk -v title="\"$1" 'index($0, title) && !id { id = $1 } END { print id }' <<<"$tree"
}

x_geometry() {
  local info; info=$(x_call xwininfo -id "$1") || return 1
  awk '$1 == "Map" { state = $3 } $1 == "Width:" { w = $2 } $1 == "Height:" { h = $2 }
    /Absolute upper-left X:/ { x = $4 } /Absolute upper-left Y:/ { y = $4 }
    END { if (!state || !w) exit 1; print state, w, h, x, y }' <<<"$info"
}

x_not_iconic() {
  local state; state=$(x_call xprop -id "$1" WM_STATE) && ! grep -q "window state: Iconic" <<<"$state"
}

x_click() { x_call xdotool mousemove "$1" "$2" click 1 && sleep 0.5; }
x_move() { x_call xdotool mousemove "$1" "$2"; }
x_key() { x_call xdotool key "$1"; }

x_shot() {
  local state w h x y part
  read -r state w h x y < <(x_geometry "${1%%:*}") || return 1
  [[ $1 != *:* ]] || part=${1#*:}
  if [ -n "${part:-}" ]; then
    [[ $part =~ ^([0-9]+)x([0-9]+)\+([0-9]+)\+([0-9]+)$ ]] || return 1
    w=${BASH_REMATCH[1]} h=${BASH_REMATCH[2]} x=$((x + BASH_REMATCH[3])) y=$((y + BASH_REMATCH[4]))
  fi
  x_call import -window root -crop "${w}x$h+$x+$y" +repage "$2"
}

# ImageMagick may print the count as 1.2e+06.
x_differing() {
  timeout -k 5 20 compare -metric AE "$1" "$2" null: 2>&1 </dev/null |
    awk '$1 ~ /^[0-9][0-9.e+]*$/ { printf "%d\n", $1; n = 1 } END { if (!n) print -1 }'
}

x_picture() {
  local last=${2%.png}-last.png
  rm -f "$last"
  x_differ=
  for _ in $(seq 120); do
    x_shot "$1" "$2" || return 1
    [ ! -f "$last" ] || x_differ=$(x_differing "$last" "$2")
    if [ "$x_differ" = 0 ] && [ "$(x_call convert "$2" -format '%[fx:mean > 0.05]' info:)" = 1 ]; then
      rm -f "$last"
      return 0
    fi
    mv -f "$2" "$last"
    sleep 0.3
  done
  return 1
}

x_differs_within() {
  local deadline=$((SECONDS + $1)) now=${3%.png}-now.png
  x_differ=
  while :; do
    x_shot "$2" "$now" || return 1
    x_differ=$(x_differing "$3" "$now")
    [ "$x_differ" "$4" "$5" ] && return 0
    [ "$SECONDS" -lt "$deadline" ] || return 1
    sleep 0.1
  done
}

# A program's window is there unmapped for a while before it shows (the editor's for
# over a second, while it loads its profile), and a window that shows activates itself:
# a click before that is overruled.
x_programs_inside() {
  local id info
  x_desktop=$(x_window "Default - Wine desktop") x_editor=$(x_window "Wyn - Tavro Profile Editor")
  x_viewer=$(x_window "Tavro Viewer")
  [ -n "$x_desktop" ] && [ -n "$x_editor" ] && [ -n "$x_viewer" ] || return 1
  for id in "$x_editor" "$x_viewer"; do
    info=$(x_call xwininfo -children -id "$id") && grep -qF "Parent window id: $x_desktop " <<<"$info" &&
      info=$(x_geometry "$id") && [[ $info == "IsViewable "* ]] || return 1
  done
}

# <a> lies above <b> among the desktop's windows (xwininfo lists the top-most first);
# status 2 when that cannot be read.
_x_above() {
  local list; list=$(x_call xwininfo -children -id "$x_desktop") || return 2
  awk -v a="$1" -v b="$2" '($1 == a || $1 == b) && !first { first = $1 } END { exit first != a }' \
    <<<"$list"
}

# _x_visible_point <window> <other> <dx,dy>...: the first of the points (relative to the
# window's top left) where the window shows, not covered by the other; status 1 when
# there is none, 2 when the windows cannot be read.
_x_visible_point() {
  local window=$1 other=$2 state w h x y ow oh ox oy point px py top=0; shift 2
  read -r state w h x y < <(x_geometry "$window") &&
    read -r state ow oh ox oy < <(x_geometry "$other") || return 2
  _x_above "$window" "$other" || top=$?
  [ "$top" != 2 ] || return 2
  for point in "$@"; do
    px=$((x + ${point%,*})) py=$((y + ${point#*,}))
    if [ "$top" = 0 ] || [ "$px" -lt "$ox" ] || [ "$px" -ge $((ox + ow)) ] ||
       [ "$py" -lt "$oy" ] || [ "$py" -ge $((oy + oh)) ]; then
      x_point="$px $py"
      return 0
    fi
  done
  return 1
}

# Below the rows of steps; last, left of the first column, which a viewer centred on a
# small screen leaves free.
x_editor_point() {
  _x_visible_point "$x_editor" "$x_viewer" 100,250 300,250 500,250 700,250 100,330 300,330 \
    500,330 700,330 30,250 30,330 30,380
}

# _x_title_point <window> <other>: left of the title bar's buttons.
_x_title_point() {
  local state w h x y i
  read -r state w h x y < <(x_geometry "$1") || return 2
  _x_visible_point "$1" "$2" $(for i in $(seq 120 40 760); do echo $((w - i)),10; done)
}
x_title_point() { _x_title_point "$x_viewer" "$x_editor"; }

# Below the title bar and the help lines, left of the panel (at the top right).
x_view_point() {
  local dx dy points=()
  for dy in 500 400 300 200; do for dx in 60 200 340 480; do points+=("$dx,$dy"); done; done
  _x_visible_point "$x_viewer" "$x_editor" "${points[@]}"
}

# The desktop's children are listed top-most first, with their place on the display;
# the first viewable one that holds the point is followed down to its own children.
x_deepest_at() {
  local px=$1 py=$2 id=$x_desktop found child state w h x y list
  while :; do
    list=$(x_call xwininfo -children -id "$id") || return 1
    found=
    for child in $(awk '/^     +0x[0-9a-f]+ / { print $1 }' <<<"$list"); do
      read -r state w h x y < <(x_geometry "$child") || return 1
      if [ "$state" = IsViewable ] && [ "$px" -ge "$x" ] && [ "$px" -lt $((x + w)) ] &&
         [ "$py" -ge "$y" ] && [ "$py" -lt $((y + h)) ]; then
        found=$child
        break
      fi
    done
    [ -n "$found" ] || break
    id=$found
  done
  echo "$id"
}

# The title bar at that point is drawn blue, the active caption's colour in Wine's
# colours, where an inactive caption is grey: status 1 when it is not, 2 when the point
# could not be read.
_x_caption_blue() {
  local pixel
  pixel=$(x_call import -window root -crop "1x1+$1+$2" txt:-) || return 2
  [[ $pixel =~ $'\n'0,0:\ \(([0-9]+),([0-9]+),([0-9]+)\) ]] || return 2
  [ "${BASH_REMATCH[3]}" -gt $((BASH_REMATCH[1] + 16384)) ]
}
x_shows_active() { _x_title_point "$1" "$2" && _x_caption_blue $x_point; }
x_activation_left() {
  local status=0
  _x_title_point "$1" "$2" || status=$?
  case $status in
    0) _x_caption_blue $x_point || status=$?
       [ "$status" = 1 ] ;;
    1) x_shows_active "$2" "$1" ;;
    *) return 1 ;;
  esac
}

x_viewer_is() {
  local state w h x y dstate dw dh dx dy
  read -r state w h x y < <(x_geometry "$x_viewer") &&
    read -r dstate dw dh dx dy < <(x_geometry "$x_desktop") || return 1
  [ "$state" = IsViewable ] && x_not_iconic "$x_viewer" && x_not_iconic "$x_desktop" || return 1
  if [ "$1" = full ]; then
    [ "$w" -gt "$2" ] && [ "$h" -gt "$3" ] && [ "$w $h $x $y" = "$dw $dh $dx $dy" ]
  else
    [ "$w $h $x $y" = "$*" ]
  fi
}

x_undone=0
x_show_viewer_active() {
  local x_point view
  x_shows_active "$x_viewer" "$x_editor" && return 0
  x_view_point && view=$x_point && x_click $view || return 2
  within 60 x_shows_active "$x_viewer" "$x_editor" ||
    { echo "    clicked at $view, the viewer's title bar did not show it active"; return 1; }
}

x_click_editor() {
  local focus state w h x y x_point
  x_show_viewer_active || return
  read -r state w h x y < <(x_geometry "$x_editor") || return 2
  _x_visible_point "$x_editor" "$x_viewer" "$(($1 - x)),$(($2 - y))" ||
    { [ $? = 1 ] || return 2; echo "    the viewer, shown active, covers the point"; return 1; }
  x_click "$1" "$2" || return 2
  within 60 x_activation_left "$x_viewer" "$x_editor" && return 0
  focus=$(x_call xdotool getwindowfocus -f) && focus=$(printf '0x%x' "$focus") || return 2
  x_shows_active "$x_viewer" "$x_editor" && [ "$focus" = "$x_editor" ] || return 1
  x_undone=$((x_undone + 1))
  echo "    the click on the editor was undone (the viewer's title bar active, the X focus" \
    "on the editor's window): clicked it again"
  x_click "$1" "$2" || return 2
  within 60 x_activation_left "$x_viewer" "$x_editor" ||
    { echo "    the second click did not take the activation from the viewer either"; return 3; }
}

x_probe() {
  local out
  out=$(ip netns exec "$3" env DISPLAY="$x_display" WINEPREFIX="$2/prefix" WINEDEBUG=-all \
    timeout -k 5 60 wine "$1/win/bin/window_probe.exe" </dev/null 2>/dev/null) || return 1
  tr -d '\r' <<<"$out"
}

x_where_keys_go() {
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
  x_probe "$build" "/tmp/tvb-netns-$run_pid" "tvb-pc-$run_pid" |
    grep -E '^foreground|"(Tavro Viewer|Wyn - Tavro Profile Editor)' | sed 's/^/    /' || true
}
