// The map section as a scenario file, a saved game or an undo snapshot holds it: a size, the
// fog grid of saved games, then the cell records. The first byte chooses the file version, the
// saved-game flag and the fog options; the rest is the section. A section that loads is written
// back, then read again as an undo snapshot of the map it made.
#include "FuzzSupport.h"

#include "Framework/Base/cMemoryFile.h"
#include "Game/Map/cMapSystem.h"
#include "Game/Scenario/cGameScenarioData.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  fuzz::InFolder here;
  static const int32_t kVersions[] = {91, 22, 21, 18};
  const int32_t version = kVersions[data[0] & 3];
  const StoredContext at = (data[0] & 4) ? SavedGameAt(version) : ScenarioAt(version);
  cGameScenarioData* options = cGameScenarioData::GetInstance();
  options->m_fogOfWar = (data[0] & 8) ? 1 : 0;
  options->m_hiddenMap = (data[0] & 16) ? 1 : 0;

  cMemoryFile in;
  in.Open("section", kFileReadWrite);
  in.Write(data + 1, static_cast<int32_t>(size - 1));
  in.Seek(0, 0);
  cMapSystem* map = cMapSystem::GetInstance();
  if (map->Load(&in, at) == kStoredOk) {
    cMemoryFile out;
    out.Open("again", kFileReadWrite);
    map->Save(out, at);
    in.Seek(0, 0);
    map->LoadTerrain(in, at);
  }
  cMapSystem::DestroyInstance();
  return 0;
}
