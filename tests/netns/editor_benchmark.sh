# Profile editor benchmark, under Wine in pc against one simulated VXC-B controller
# in lan at its usual pace (ready 50 ms after each point): prints the time from the
# program's start to its dialog on screen, and the intervals between the points the
# simulator took while the example profile streamed (median and 99th percentile
# against the 50 ms pace). Fails only when the editor cannot be driven.
# Sourced by scripts/netns-test.sh.
sim_start --controller "model=B,ip=10.213.1.11,mac=02:00:5e:10:00:01,name=Bay 1,part=VXC-B-2000" \
  --record "$NETNS_RUN/record.log"
netns_regsvr "$NETNS_WIN_BIN/VXCLink.dll"
cp editor/examples/example.tavro "$NETNS_RUN/example.tavro"
netns_wine "$NETNS_WIN_BIN/editor_driver.exe" bench \
  "$(netns_win_path "$NETNS_WIN_BIN/TavroProfileEditor.exe")" \
  "$(netns_win_path "$NETNS_RUN/example.tavro")" "$(netns_win_path "$NETNS_RUN/record.log")" \
  3 8 | tr -d '\r'
