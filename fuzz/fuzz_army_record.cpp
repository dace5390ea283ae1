// An army's stored record. The first byte is the file version, the second the kind of file (odd:
// a saved game), the rest the record. A refused record leaves the blank army without orders; an
// accepted one is saved at its version, read into a fresh army in the same slot and saved again:
// both saves must hold the same bytes.
#include "tests/Game/TestLevel.h"
#include "FuzzSupport.h"

#include <vector>

#include "StoredRecordFuzz.h"
#include "Game/Armies/cArmyInstance.h"
#include "Game/Objects/cActiveObjectInstanceManager.h"
#include "Game/Objects/cListManager.h"
#include "Game/Scenario/cGameTimer.h"

namespace {
constexpr InstanceId kSlot = 2;
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  HeldLevel();
  // Every level has its clock; the armies read it.
  cGameTimer::GetInstance();
  if (size < 2) return 0;
  fuzz::InFolder here;
  const StoredContext at{data[0], (data[1] & 1) ? StoredFile::kSavedGame : StoredFile::kScenario};
  cActiveObjectInstanceManager* table = cActiveObjectInstanceManager::GetInstance();
  cArmyInstance* army = table->CreateBlankArmy(kSlot);
  if (fuzz::load_record(*army, data + 2, size - 2, at) == kStoredOk) {
    const std::vector<uint8_t> first = fuzz::saved_record(*army, at);
    table->DeleteObject(kSlot);
    cArmyInstance* again = table->CreateBlankArmy(kSlot);
    if (fuzz::load_record(*again, first.data(), first.size(), at) != kStoredOk) std::abort();
    if (fuzz::saved_record(*again, at) != first) std::abort();
  } else if (army->m_orders.GetCount() != 0) {
    std::abort();
  }
  cActiveObjectInstanceManager::DestroyInstance();
  RenewHeldLevel();
  return 0;
}
