// libFuzzer target for the reply side of the discovery protocol: the acceptance rules
// and ApplyInfoItems over arbitrary datagrams. Built natively with clang, ASan and
// UBSan (link/fuzz/CMakeLists.txt); the datagram sits in a heap buffer of exactly its
// size, so any read past it is reported.
#include "DiscoveryProtocol.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

void CheckRecord(const EthernetDevice& before, const EthernetDevice& after) {
  // Items never touch the identity of the record.
  Check(after.reported == before.reported);
  Check(after.mac == before.mac);
  Check(after.linkType == before.linkType);
  Check(after.ipMode >= -1 && after.ipMode <= 2);
  // A decoded name ends at its first NUL.
  Check(after.controllerName.find(L'\0') == std::wstring::npos);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* input, size_t size) {
  if (size > DISCOVERY_MAX_DATAGRAM) return 0;  // the task never receives more
  std::unique_ptr<uint8_t[]> datagram(new uint8_t[size]);
  if (size) std::memcpy(datagram.get(), input, size);
  const uint8_t* data = datagram.get();

  // Expect what the datagram itself claims, so that the accepting paths are reached
  // as often as the rejecting ones.
  uint16_t sequence = size >= 6 ? ReadLE16(data, 4) : 0;
  MacAddress local = BROADCAST_MAC;
  if (size >= 14) std::copy(data + 8, data + 14, local.begin());
  int32_t linkType = size >= 22 ? data[21] : 4;

  MacAddress controller = {};
  if (AcceptDiscoverReply(data, size, sequence, local, linkType, &controller)) {
    Check(size == DISCOVERY_HEADER_SIZE);
    Check(std::equal(controller.begin(), controller.end(), data + 14));
  }
  // Against a MAC the datagram does not name: only a broadcast-addressed one may pass.
  AcceptDiscoverReply(data, size, sequence, BROADCAST_MAC, 3, nullptr);

  EthernetDevice before;
  before.mac = {0x00, 0x0D, 0x8F, 1, 2, 3};
  before.controllerName = L"keep";
  before.linkType = 4;
  if (AcceptGetInfoReply(data, size, sequence, local)) {
    Check(size >= DISCOVERY_HEADER_SIZE && size >= size_t{ReadLE16(data, 0)} + 2u);
  }
  // Items are read whether or not the header was accepted: the bounds must hold anyway.
  CheckRecord(before, ApplyInfoItems(before, data, size));
  before.reported = true;
  CheckRecord(before, ApplyInfoItems(before, data, size));

  DecodeUtf16BE(data, size);
  DecodeAnsiText(data, size);
  return 0;
}
