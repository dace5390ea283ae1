// The game data file as the level loads it, which can come with a scenario from another
// machine: the display definitions, the ages, civilisations and realms, the type registry's two
// passes over the type elements, the modifications, the sky presets, the environment sounds and
// the terrain catalogue, all inside one level load's game data, which must parse the file once;
// then the lookups that other parts make of what was read. A file that is not game data must
// leave the registry empty; loading the registry again must give the same types.
#include <cstring>
#include <string>
#include <vector>

#include "tests/Game/TestLevel.h"
#include "FuzzSupport.h"

#include "Game/GameData/GameDataXml.h"
#include "Game/GameData/cActiveObjectManager.h"
#include "Game/GameData/cAgeManager.h"
#include "Game/GameData/cMapObject.h"
#include "Game/GameData/cMapObjectDisplayManager.h"
#include "Game/GameData/cModificationManager.h"
#include "Game/GameData/cGameDataDocument.h"
#include "Game/Map/cEnvSoundManager.h"
#include "Game/Map/cSkyManager.h"
#include "Game/Map/cTerrainSystem.h"
#include "Platform/win32/Win32Path.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  HeldLevel();
  fuzz::InFolder here;
  fuzz::clear_folder();
  if (!fuzz::write_file("Assets/GameData.xml", data, size)) return 0;
  win32::ClearPathCache();
  cActiveObjectManager* registry = cActiveObjectManager::GetInstance();
  {
    cGameDataLoad load;
    const int32_t parses = cGameDataDocument::GetParseCount();
    registry->LoadData();
    cSkyManager::GetInstance()->Load(nullptr);
    cEnvSoundManager::GetInstance()->Load(nullptr);
    cTerrainSystem::GetInstance()->LoadTerrainData(nullptr);
    if (cGameDataDocument::GetParseCount() - parses > 1) __builtin_trap();
    std::unique_ptr<cGameDataDocument> own;
    if (!cGameDataLoad::Open("Assets\\GameData.xml", &own)->Root() && registry->GetTypeCount() != 0) __builtin_trap();
  }
  // The same file again: the registry starts afresh and reads the same types.
  const int16_t types = registry->GetTypeCount();
  registry->m_typesFile.Assign("");
  registry->LoadData();
  if (registry->GetTypeCount() != types) __builtin_trap();
  for (int i = 0; i < registry->GetTypeCount(); ++i) {
    cMapObject* type = registry->GetTypeAt(i);
    if (registry->GetTypeById(type->m_id) == nullptr) __builtin_trap();
    type->GetRadius();
  }
  cMapObject* found[4];
  registry->GetCityTypes(0, found, 4);
  registry->GetLairTypes(0, found, 4);
  registry->GetVillageTypes(0, found, 4);
  CivDefinition* civs[4];
  cCivManager::GetInstance()->GetCivsOfAge(0, civs, 4);
  // Every unit group's heading is a terminated text, and each of its types names a type or none.
  const auto groups = [registry](const std::vector<UnitGroupDefinition>& list) {
    for (const UnitGroupDefinition& group : list) {
      if (std::strlen(group.heading) >= sizeof group.heading) __builtin_trap();
      for (const std::string& name : group.types) registry->GetType(name.c_str());
    }
  };
  for (int i = 0; i < cCivManager::GetInstance()->GetCount(); ++i)
    groups(cCivManager::GetInstance()->Get(i)->unitGroups);
  for (int i = 0; i < cRealmManager::GetInstance()->GetCount(); ++i)
    groups(cRealmManager::GetInstance()->Get(i)->unitGroups);
  cMapObjectDisplayManager::GetInstance()->GetFlagDisplay();
  // The modification definitions read last: each is numbered within its kind.
  cModificationManager* mods = cModificationManager::GetInstance();
  for (int32_t kind = 0; kind < MOD_KIND_COUNT; ++kind)
    for (int16_t i = 0; i < mods->GetDefinitionCount(kind); ++i)
      if (!mods->GetModification(kind, i) || mods->GetModification(kind, i)->m_index != i) __builtin_trap();
  RenewHeldLevel();

  cActiveObjectManager::DestroyInstance();
  cMapObjectDisplayManager::DestroyInstance();
  cSkyManager::DestroyInstance();
  cEnvSoundManager::DestroyInstance();
  cTerrainSystem::DestroyInstance();
  cCivManager::DestroyInstance();
  cRealmManager::DestroyInstance();
  cAgeManager::DestroyInstance();
  gamedata::ResetErrors();
  return 0;
}
