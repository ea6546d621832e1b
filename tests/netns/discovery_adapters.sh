# Local adapters in the pc namespace under Wine (GetLocalAdapters, SelectLocalAdapter),
# in four set-ups of the namespace's interfaces. Sourced by scripts/netns-test.sh.
exe=$NETNS_WIN_BIN/discovery_adapters_netns_test.exe
mac_of() { netns_pc cat "/sys/class/net/$1/address"; }

# Beside the bed's tvb-pc0: tvb-x0 with an address (its peer tvb-x1 has none), and
# multicast routes that give tvb-pc0 the higher metric 7 and tvb-x0 the lower 3. (Wine
# 8 reads the decimal metrics of /proc/net/route as hex: single digits read the same.)
netns_pc ip link add tvb-x0 type veth peer name tvb-x1
netns_pc ip addr add 10.214.0.1/24 dev tvb-x0
netns_pc ip link set tvb-x0 up
netns_pc ip link set tvb-x1 up
netns_pc ip route add 224.0.0.0/4 dev tvb-pc0 metric 7
netns_pc ip route add 224.0.0.0/4 dev tvb-x0 metric 3

echo "-- broadcast interface with the higher metric is still chosen"
TAVRO_EXPECT_ADAPTERS=tvb-pc0,tvb-x0 TAVRO_EXPECT_BROADCAST=tvb-pc0 \
TAVRO_EXPECT_METRICS=tvb-pc0=7,tvb-x0=3 TAVRO_EXPECT_MAC=$(mac_of tvb-pc0) \
  netns_wine "$exe"

echo "-- an interface without a multicast route has no metric"
netns_pc ip route del 224.0.0.0/4 dev tvb-pc0 metric 7
TAVRO_EXPECT_ADAPTERS=tvb-pc0,tvb-x0 TAVRO_EXPECT_BROADCAST=tvb-pc0 \
TAVRO_EXPECT_METRICS=tvb-pc0=none,tvb-x0=3 TAVRO_EXPECT_MAC=$(mac_of tvb-pc0) \
  netns_wine "$exe"

echo "-- the broadcast route on the other interface"
netns_pc ip route replace default dev tvb-x0
TAVRO_EXPECT_ADAPTERS=tvb-pc0,tvb-x0 TAVRO_EXPECT_BROADCAST=tvb-x0 \
TAVRO_EXPECT_METRICS=tvb-pc0=none,tvb-x0=3 TAVRO_EXPECT_MAC=$(mac_of tvb-x0) \
  netns_wine "$exe"

echo "-- no interface with an IPv4 address: the MAC stays FF:FF:FF:FF:FF:FF"
netns_pc ip addr flush dev tvb-pc0
netns_pc ip addr flush dev tvb-x0
TAVRO_EXPECT_ADAPTERS= TAVRO_EXPECT_BROADCAST= TAVRO_EXPECT_METRICS= TAVRO_EXPECT_MAC= \
  netns_wine "$exe"
