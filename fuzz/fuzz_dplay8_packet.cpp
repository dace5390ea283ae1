// The session layer's packet readers: everything a host or a client takes from a peer inside
// ENet, and the raw datagrams of a session search. A packet that reads must lie wholly inside
// what arrived and keep every count within its limit.
#include <cstdint>
#include <cstdlib>

#include "Platform/dplay8/DPlay8Wire.h"

namespace {

void inside(const uint8_t* begin, size_t size, const uint8_t* at, size_t length) {
  if (length == 0) return;
  if (at < begin || at + length > begin + size) std::abort();
}

void check_info(const uint8_t* data, size_t size, const dp8wire::Info& info) {
  if (info.nameUnits > dp8wire::kMaxNameUnits || info.dataSize > dp8wire::kMaxInfoData) std::abort();
  inside(data, size, info.name, size_t{info.nameUnits} * 2);
  inside(data, size, info.data, info.dataSize);
  inside(data, size, info.raw, info.rawSize);
  // A name read back is always terminated within its buffer.
  char16_t name[16];
  dp8wire::ReadUnits(info.name, info.nameUnits, name, 16);
  bool terminated = false;
  for (char16_t c : name) terminated |= c == 0;
  if (!terminated) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  dp8wire::Packet p;
  if (dp8wire::DecodePacket(data, size, &p)) {
    if (p.playerCount < 0 || p.playerCount > dp8wire::kMaxPlayers) std::abort();
    inside(data, size, p.sessionName, size_t{p.sessionNameUnits} * 2);
    inside(data, size, p.payload, p.payloadSize);
    if (p.payloadSize > static_cast<uint32_t>(dp8wire::kMaxPayload)) std::abort();
    check_info(data, size, p.info);
    for (int i = 0; i < p.playerCount; ++i) {
      if (p.players[i].id == 0) std::abort();
      check_info(data, size, p.players[i].info);
    }
  }
  dp8wire::EnumQuery query;
  dp8wire::DecodeEnumQuery(data, size, &query);
  dp8wire::EnumResponse response;
  if (dp8wire::DecodeEnumResponse(data, size, &response)) {
    if (response.currentPlayers > response.maxPlayers) std::abort();
    inside(data, size, response.sessionName, size_t{response.sessionNameUnits} * 2);
  }
  return 0;
}
