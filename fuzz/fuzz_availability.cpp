// The production availability block of saved games, read at a version the input picks (every
// version gate and some newer than this program's). A block that loads must save and load again
// to the same entries.
// Input: one byte of version, then the block.
#include "FuzzSupport.h"

#include <cstdlib>
#include <cstring>

#include "Framework/Base/cMemoryFile.h"
#include "Game/GameData/StreamFields.h"
#include "Game/GameData/cActiveObjectManager.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::init();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const int32_t version = fuzz::take_u8(data, size);
  cMemoryFile stream;
  stream.Open("block", kFileWrite);
  if (size > 0) stream.Write(data, static_cast<int32_t>(size));
  stream.Seek(0, 0);
  cActiveObjectManager::DestroyInstance();
  cActiveObjectManager* registry = cActiveObjectManager::GetInstance();
  if (!registry->LoadAvailability(stream, version)) {
    if (!registry->m_productionAvailability.empty() || !registry->m_upgradeRuleAvailability.empty()) std::abort();
    return 0;
  }
  const std::vector<cProductionAvailability> production = registry->m_productionAvailability;
  const std::vector<cUpgradeRuleAvailability> rules = registry->m_upgradeRuleAvailability;
  cMemoryFile again;
  again.Open("again", kFileWrite);
  if (!registry->SaveAvailability(again, kGameDataSaveVersion)) std::abort();
  again.Seek(0, 0);
  cActiveObjectManager::DestroyInstance();
  registry = cActiveObjectManager::GetInstance();
  if (!registry->LoadAvailability(again, kGameDataSaveVersion)) std::abort();
  if (again.Seek(0, 1) != again.GetSize()) std::abort();
  if (registry->m_productionAvailability.size() != production.size()) std::abort();
  if (registry->m_upgradeRuleAvailability.size() != rules.size()) std::abort();
  for (size_t i = 0; i < production.size(); ++i) {
    const cProductionAvailability& a = production[i];
    const cProductionAvailability& b = registry->m_productionAvailability[i];
    if (a.side != b.side || a.kind != b.kind || a.allOfKind != b.allOfKind || a.allowed != b.allowed ||
        std::strcmp(a.name.GetText() ? a.name.GetText() : "", b.name.GetText() ? b.name.GetText() : "") != 0)
      std::abort();
  }
  for (size_t i = 0; i < rules.size(); ++i)
    if (std::memcmp(&rules[i], &registry->m_upgradeRuleAvailability[i], sizeof rules[i]) != 0) std::abort();
  cActiveObjectManager::DestroyInstance();
  return 0;
}
