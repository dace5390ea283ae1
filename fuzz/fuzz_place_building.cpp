// Message 312, a building placement a client asks the host for: its record reads only from
// exactly 20 bytes, writes back to the same bytes, and the host's check refuses it (and builds
// nothing) while no game holds a side for the sender.
#include "FuzzSupport.h"

#include <cstdlib>
#include <cstring>

#include "Game/Objects/PlacementRules.h"
#include "Game/Scenario/cGameScenarioData.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The dispatcher hands the message on only in a level, which has its scenario record.
  cGameScenarioData::GetInstance();
  if (size < 4 || size > 64) return 0;
  const uint32_t sender = fuzz::take_u32(data, size);
  cPlaceBuildingMessage m;
  const bool read = DecodeNet(&m, data, static_cast<uint16_t>(size));
  if (read != (size == cPlaceBuildingMessage::SIZE)) std::abort();
  if (!read) return 0;
  uint8_t again[cPlaceBuildingMessage::SIZE];
  if (EncodeNet(m, again) != cPlaceBuildingMessage::SIZE || std::memcmp(again, data, size) != 0) std::abort();
  if (RefusePlaceBuilding(sender, m) == nullptr) std::abort();
  return 0;
}
