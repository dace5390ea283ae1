// The instance table's saved-game section and the feature section. The first byte picks the
// reader (bit 7: features) and the file version; the rest is the stream. A refused instance
// section must leave only what the table held before (one army). An accepted one holds only
// objects of the class their kind names (the game casts by kind), and is saved at its version,
// loaded and saved again: both saves must hold the same bytes, and the current version's save
// must read too.
#include "tests/Game/TestLevel.h"
#include "FuzzSupport.h"

#include <cstdlib>
#include <vector>

#include "Framework/Base/cMemoryFile.h"
#include "Game/Armies/cArmyInstance.h"
#include "Game/Objects/ObjectsMessages.h"
#include "Game/Objects/cBuildingInstance.h"
#include "Game/Objects/cChestInstance.h"
#include "Game/Objects/cFlagInstance.h"
#include "Game/Rules/cCombat.h"
#include "Game/Rules/cDemonstoneManager.h"
#include "Game/Objects/cActiveObjectInstanceManager.h"
#include "Game/Objects/cBuildingInstance.h"
#include "Game/Objects/cChestInstance.h"
#include "Game/Objects/cFeatureInstanceManager.h"
#include "Game/Objects/cListManager.h"
#include "Game/Scenario/cGameTimer.h"
#include "ObjectKinds.h"

namespace {
std::vector<uint8_t> Saved(int32_t version) {
  cMemoryFile out;
  out.Open("again", kFileReadWrite);
  if (cActiveObjectInstanceManager::GetInstance()->Save(out, SavedGameAt(version)) != kStoredOk) std::abort();
  std::vector<uint8_t> bytes(static_cast<size_t>(out.GetSize()));
  out.Seek(0, 0);
  if (!bytes.empty()) out.Read(bytes.data(), static_cast<int32_t>(bytes.size()));
  return bytes;
}

bool Reload(const std::vector<uint8_t>& bytes, int32_t version) {
  cActiveObjectInstanceManager::DestroyInstance();
  RenewHeldLevel();
  cMemoryFile in;
  in.Open("again", kFileReadWrite);
  if (!bytes.empty()) in.Write(bytes.data(), static_cast<int32_t>(bytes.size()));
  in.Seek(0, 0);
  return cActiveObjectInstanceManager::GetInstance()->Load(in, SavedGameAt(version)) == kStoredOk &&
         in.Seek(0, 1) == in.GetSize();
}

int32_t ObjectCount() {
  int32_t n = 0;
  cActiveObjectInstanceManager* table = cActiveObjectInstanceManager::GetInstance();
  for (InstanceId id = 0; id < kMaxInstances; ++id) n += table->GetObject(id) != nullptr;
  return n;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  HeldLevel();
  // Every level has its clock; the armies read it.
  cGameTimer::GetInstance();
  if (size < 1) return 0;
  fuzz::InFolder here;
  const bool features = (data[0] & 0x80) != 0;
  const int32_t version = data[0] & 0x7F;
  cMemoryFile in;
  in.Open("section", kFileReadWrite);
  in.Write(data + 1, static_cast<int32_t>(size - 1));
  in.Seek(0, 0);
  if (features) {
    cFeatureInstanceManager* manager = cFeatureInstanceManager::GetInstance();
    if (manager->Load(in, ScenarioAt(version)) == kStoredOk) {
      cMemoryFile out;
      out.Open("again", kFileReadWrite);
      if (manager->Save(out, ScenarioAt(version)) != kStoredOk) std::abort();
    }
    cFeatureInstanceManager::DestroyInstance();
  } else {
    cActiveObjectInstanceManager* table = cActiveObjectInstanceManager::GetInstance();
    table->CreateBlankArmy(2)->AttachActors();
    if (table->Load(in, SavedGameAt(version)) == kStoredOk) {
      if (!KindsMatchClasses()) std::abort();
      const std::vector<uint8_t> current = Saved(cActiveObjectInstanceManager::kSectionVersion);
      const std::vector<uint8_t> first = Saved(version);
      if (!Reload(first, version) || Saved(version) != first) std::abort();
      if (!Reload(current, cActiveObjectInstanceManager::kSectionVersion)) std::abort();
    } else if (ObjectCount() != 1) {
      std::abort();
    }
    cActiveObjectInstanceManager::DestroyInstance();
  }
  RenewHeldLevel();
  return 0;
}
