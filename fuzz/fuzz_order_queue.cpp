// An army's order queue as a saved game stores it. The first byte is the file version, the rest
// the queue's record. A refused record must leave the queue as it was (empty); an accepted one is
// saved at its version, loaded into another army and saved again: both saves must hold the same
// bytes.
#include "FuzzSupport.h"

#include <cstdlib>
#include <vector>

#include "Framework/Base/cMemoryFile.h"
#include "Game/Armies/cArmyInstance.h"
#include "Game/Objects/cActiveObjectInstanceManager.h"
#include "Game/Objects/cListManager.h"

namespace {
std::vector<uint8_t> Saved(const cOrderQueue& queue, const StoredContext& at) {
  cMemoryFile out;
  out.Open("again", kFileReadWrite);
  if (queue.Save(out, at) != kStoredOk) std::abort();
  std::vector<uint8_t> bytes(static_cast<size_t>(out.GetSize()));
  out.Seek(0, 0);
  if (!bytes.empty()) out.Read(bytes.data(), static_cast<int32_t>(bytes.size()));
  return bytes;
}

int16_t Load(cOrderQueue& queue, const uint8_t* data, size_t size, const StoredContext& at) {
  cMemoryFile in;
  in.Open("queue", kFileReadWrite);
  if (size) in.Write(data, static_cast<int32_t>(size));
  in.Seek(0, 0);
  return queue.Load(in, at);
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  fuzz::InFolder here;
  const StoredContext at = SavedGameAt(data[0]);
  cActiveObjectInstanceManager* table = cActiveObjectInstanceManager::GetInstance();
  cArmyInstance* army = table->CreateBlankArmy(2);
  cArmyInstance* again = table->CreateBlankArmy(3);
  if (Load(army->m_orders, data + 1, size - 1, at) == kStoredOk) {
    const std::vector<uint8_t> first = Saved(army->m_orders, at);
    if (Load(again->m_orders, first.data(), first.size(), at) != kStoredOk) std::abort();
    if (Saved(again->m_orders, at) != first) std::abort();
  } else if (army->m_orders.GetCount() != 0) {
    std::abort();
  }
  cActiveObjectInstanceManager::DestroyInstance();
  cListManager::DestroyInstance();
  return 0;
}
