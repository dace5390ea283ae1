// An army's order queue as a saved game stores it. The first byte is the file version, the rest
// the queue's record. A refused record must leave the queue as it was (empty); an accepted one is
// saved at its version, loaded into another army and saved again: both saves must hold the same
// bytes.
#include "tests/Game/TestLevel.h"
#include "FuzzSupport.h"

#include <vector>

#include "StoredRecordFuzz.h"
#include "Game/Armies/cArmyInstance.h"
#include "Game/Objects/cActiveObjectInstanceManager.h"
#include "Game/Objects/cListManager.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  HeldLevel();
  if (size < 1) return 0;
  fuzz::InFolder here;
  const StoredContext at = SavedGameAt(data[0]);
  cActiveObjectInstanceManager* table = cActiveObjectInstanceManager::GetInstance();
  cArmyInstance* army = table->CreateBlankArmy(2);
  cArmyInstance* again = table->CreateBlankArmy(3);
  if (fuzz::load_record(army->m_orders, data + 1, size - 1, at) == kStoredOk) {
    const std::vector<uint8_t> first = fuzz::saved_record(army->m_orders, at);
    if (fuzz::load_record(again->m_orders, first.data(), first.size(), at) != kStoredOk) std::abort();
    if (fuzz::saved_record(again->m_orders, at) != first) std::abort();
  } else if (army->m_orders.GetCount() != 0) {
    std::abort();
  }
  cActiveObjectInstanceManager::DestroyInstance();
  RenewHeldLevel();
  return 0;
}
