# The discovery task end to end: EthernetBrowseTask under Wine in pc against three
# simulated controllers in lan (the records link/tests/discovery_browse_netns_test.cpp
# expects). Sourced by scripts/netns-test.sh.
sim_start \
  --controller "model=B,ip=10.213.1.11,mac=02:00:5e:10:00:01,name=Bay 1,part=VXC-B-2000,mask=255.255.255.0,gateway=10.213.1.1,ipmode=1" \
  --controller "model=A,ip=10.213.1.12,mac=02:00:5e:10:00:02,name=Bay 2,part=VXC-A-1000,mask=255.255.255.0,gateway=10.213.1.1,ipmode=0" \
  --controller "model=B,ip=10.213.1.13,mac=02:00:5e:10:00:03,name=Spare,part=VXC-B-2000,mask=255.255.0.0,gateway=10.213.1.254,ipmode=2"
netns_wine "$NETNS_WIN_BIN/discovery_browse_netns_test.exe"
