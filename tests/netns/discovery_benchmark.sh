# Discovery benchmark: prints, for 1, 8 and 32 simulated VXC-B controllers, the time
# from the task's start until all are reported and the browse cycle's length. Fails
# only when the controllers are not all reported. Sourced by scripts/netns-test.sh.
for n in 1 8 32; do
  sim_start --bind 10.213.1.11 --controllers "$n"
  netns_wine "$NETNS_WIN_BIN/discovery_benchmark.exe" "$n" | tr -d '\r'
done
