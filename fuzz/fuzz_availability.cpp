// The production availability block of saved games, read at a version the input picks (every
// version gate and some newer than this program's) into a registry that already holds a running
// game's entries. A refused block must leave those entries; an accepted one replaces them, and
// saves, loads and saves again to the same bytes.
// Input: one byte of version, then the block.
#include "FuzzSupport.h"
#include "MemoryStream.h"

#include <cstdlib>
#include <cstring>
#include <vector>

#include "Framework/Base/cMemoryFile.h"
#include "Game/GameData/StreamFields.h"
#include "Game/GameData/cActiveObjectManager.h"

namespace {

std::vector<uint8_t> Saved(const cActiveObjectManager* registry) {
  return fuzz::Written([&](cFile& out) { return registry->SaveAvailability(out, SavedGameAt(kGameDataSaveVersion)); });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const int32_t version = fuzz::take_u8(data, size);
  cMemoryFile stream;
  stream.Open("block", kFileWrite);
  if (size > 0) stream.Write(data, static_cast<int32_t>(size));
  stream.Seek(0, 0);
  cActiveObjectManager::DestroyInstance();
  cActiveObjectManager* registry = cActiveObjectManager::GetInstance();
  // The running game's own switches.
  registry->SetKindProductionAvailability(7, 3, 0);
  registry->m_upgradeRuleAvailability.push_back(cUpgradeRuleAvailability{7, 5, 0});
  const std::vector<uint8_t> running = Saved(registry);
  if (registry->LoadAvailability(stream, SavedGameAt(version)) != kStoredOk) {
    if (Saved(registry) != running) std::abort();
    cActiveObjectManager::DestroyInstance();
    return 0;
  }
  const size_t production = registry->m_productionAvailability.size();
  const std::vector<uint8_t> first = Saved(registry);
  cMemoryFile again;
  again.Open("again", kFileWrite);
  again.Write(first.data(), static_cast<int32_t>(first.size()));
  again.Seek(0, 0);
  if (registry->LoadAvailability(again, SavedGameAt(kGameDataSaveVersion)) != kStoredOk) std::abort();
  if (again.Seek(0, 1) != again.GetSize()) std::abort();
  if (registry->m_productionAvailability.size() != production) std::abort();
  if (Saved(registry) != first) std::abort();
  cActiveObjectManager::DestroyInstance();
  return 0;
}
