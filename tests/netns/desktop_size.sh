# The size of the Wine desktop that a bed gives a display with a window manager
# (_netns_desktop_size of scripts/netns.sh): openbox's work area less the frame of its
# probe window (xev's), also when xev starts late; when no probe window shows, or xev
# ends without one, the work area, with a line of the bed's own that says so and no line
# of xev's. A fake xev first in PATH stands in for a slow, a silent and a failing one.
# Sourced by scripts/netns-test.sh.
. tests/testbed/checks.sh
. tests/testbed/display_input.sh
work=$NETNS_RUN/desktop-size
mkdir -p "$work/late" "$work/silent" "$work/failing"
own_xvfb= own_wm=
trap 'kill $own_wm $own_xvfb 2>/dev/null; netns_down' EXIT
x_start_with_openbox 1600x1000 "$work" || { echo "no Xvfb with openbox for the test"; exit 1; }
real_xev=$(command -v xev)
printf '#!/bin/sh\nsleep 2\nexec %s "$@"\n' "$real_xev" >"$work/late/xev"
printf '#!/bin/sh\nexec sleep 60\n' >"$work/silent/xev"
printf '#!/bin/sh\necho "xev: a planted failure" >&2\nexit 1\n' >"$work/failing/xev"
chmod +x "$work"/*/xev
read -r _ _ area_w area_h _ < <(x_call xprop -root _NET_WORKAREA |
  sed -n 's/^_NET_WORKAREA(CARDINAL) = //p' | tr -d ,)
echo "  openbox's work area on $x_display: ${area_w}x$area_h"

# size_with <xev-folder or ""> <name>: the size into $work/<name>.size, its other lines
# into $work/<name>.lines.
size_with() {
  local path=$PATH
  [ -z "$1" ] || path=$1:$PATH
  DISPLAY=$x_display PATH=$path _netns_desktop_size >"$work/$2.size" 2>"$work/$2.lines"
}
size_is() { [ "$(cat "$work/$1.size")" = "$2" ]; }
# only_line <name> <why>: the bed's line of a size without a frame is the only one.
only_line() {
  local line="netns: $2; the Wine desktop takes the work area (${area_w}x$area_h) and its frame"
  [ "$(wc -l <"$work/$1.lines")" = 1 ] &&
    grep -qxF "$line may reach past the screen" "$work/$1.lines"
}

check "with xev: the size is found" size_with "" plain
framed=$(cat "$work/plain.size")
echo "  the size: $framed"
check "  the work area less a frame" bash -c \
  '[ "$1" != "$2" ] && [ "${1%x*}" -le "${2%x*}" ] && [ "${1#*x}" -lt "${2#*x}" ]' _ \
  "$framed" "${area_w}x$area_h"
check "  and no line" bash -c '[ ! -s "$1" ]' _ "$work/plain.lines"

check "with an xev that starts 2 s late: the size is found" size_with "$work/late" late
check "  the same size" size_is late "$framed"
check "  and no line" bash -c '[ ! -s "$1" ]' _ "$work/late.lines"

check "with an xev that shows no window: a size" size_with "$work/silent" silent
check "  the work area" size_is silent "${area_w}x$area_h"
check "  and the bed's one line that says so" \
  only_line silent "no probe window of xev's showed on $x_display within 10 s"

check "with an xev that fails at once: a size" size_with "$work/failing" failing
check "  the work area" size_is failing "${area_w}x$area_h"
check "  and the bed's one line that says so, none of xev's" \
  only_line failing "xev ended before its probe window showed on $x_display"
sed 's/^/    | /' "$work"/*.lines
checks_end
