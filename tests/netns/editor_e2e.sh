# The profile editor end to end, under Wine in pc against two simulated controllers in
# lan: start it with the bundled example profile stored as "ProfileFile", load a copy
# of it with "Load ..." (the README's order on Windows: load, then browse, pick,
# connect and run), browse and pick the VXC-B controller, connect, take the picture,
# run "Motion Profile" until the trajectory has looped, try "Game Controller" without
# a joystick, stream again and end with Escape (tests/netns/editor_driver.cpp checks
# every step and the simulator's record), with no line of Wine's about the volumes that
# the Open dialog lists. With TAVRO_UPDATE_SCREENSHOTS=1 the picture
# replaces docs/screenshots/editor.png. Sourced by scripts/netns-test.sh.
sim_start \
  --controller "model=B,ip=10.213.1.11,mac=02:00:5e:10:00:01,name=Bay 1,part=VXC-B-2000,ready-ms=10" \
  --controller "model=A,ip=10.213.1.12,mac=02:00:5e:10:00:02,name=Bay 2,part=VXC-A-1000" \
  --record "$NETNS_RUN/record.log"
netns_regsvr "$NETNS_WIN_BIN/VXCLink.dll"
cp editor/examples/example.tavro "$NETNS_RUN/example.tavro"

geometry=$NETNS_RUN/editor.geometry  # WxH+X+Y, written by the driver
picture=$NETNS_RUN/editor.png
netns_wine "$NETNS_WIN_BIN/editor_driver.exe" e2e \
  "$(netns_win_path "$NETNS_WIN_BIN/TavroProfileEditor.exe")" \
  "$(netns_win_path "$NETNS_RUN/example.tavro")" "$(netns_win_path "$NETNS_RUN/record.log")" \
  "$(netns_win_path "$geometry")" >"$NETNS_RUN/driver.log" 2>&1 &
driver_pid=$!

netns_screenshot "$geometry" "$driver_pid" "$picture"
status=0
wait "$driver_pid" || status=$?
tr -d '\r' <"$NETNS_RUN/driver.log"
netns_judge "editor_driver e2e" "$status" "$NETNS_RUN/driver.log" "e2e: ok"
# What the editor printed is in the log: no line of Wine's at the Open dialog's volume
# queries (the bed's prefix gives Z: a device that Wine can read). Wine prints it only
# where the root's block device cannot be opened: what holds on any host is the device
# the prefix gives Z:, its file of zeros. Both are said before the script fails.
volumes_ok=1
if grep -F "Read access denied" "$NETNS_RUN/driver.log"; then
  echo "Wine printed its volume line at the Open dialog"
  volumes_ok=
fi
z_device=$(readlink -f "$WINEPREFIX/dosdevices/z::" || true)
z_zeros=$(readlink -f "$WINEPREFIX/z-volume" || true)
if [ "$z_device" != "$z_zeros" ] || [ ! -s "$z_zeros" ] ||
   ! cmp -s -n "$(stat -c %s "$z_zeros")" "$z_zeros" /dev/zero; then
  echo "the prefix gives Z: the device ${z_device:-(none)}, not its file of zeros $z_zeros"
  volumes_ok=
fi
[ -n "$volumes_ok" ]
test -s "$picture"
if [ "${TAVRO_UPDATE_SCREENSHOTS:-}" = 1 ]; then
  mkdir -p docs/screenshots
  convert "$picture" -strip docs/screenshots/editor.png
  echo "updated docs/screenshots/editor.png"
fi
