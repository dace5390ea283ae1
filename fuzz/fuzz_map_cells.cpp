// The cell records of a map section: terrain layers, heights and flag bytes of any count and
// value, read into a small map until the data ends, then blended again and written back. The
// first byte chooses the file version, before or after the flag byte came in.
#include "FuzzSupport.h"

#include "Framework/Base/cMemoryFile.h"
#include "Game/Map/cMapSystem.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  fuzz::InFolder here;
  const int32_t version = (data[0] & 1) ? 21 : 91;
  cMapSystem* map = cMapSystem::GetInstance();
  if (!map->Initialize(6, 5)) return 0;
  cMemoryFile in;
  in.Open("cells", kFileReadWrite);
  in.Write(data + 1, static_cast<int32_t>(size - 1));
  in.Seek(0, 0);
  bool reading = true;
  for (int16_t x = 0; x < 6; ++x)
    for (int16_t y = 0; y < 5; ++y) {
      cMapGrid* cell = map->GetGrid(x, y);
      if (reading)
        reading = ((x + y) & 1 ? cell->Load(in, ScenarioAt(version))
                               : cell->LoadTerrainAndHeight(in, ScenarioAt(version))) == kStoredOk;
    }
  cMemoryFile out;
  out.Open("again", kFileReadWrite);
  for (int16_t x = 0; x < 6; ++x)
    for (int16_t y = 0; y < 5; ++y) {
      cMapGrid* cell = map->GetGrid(x, y);
      cell->ResetTerrainBlend();
      cell->SetTerrain(-1);
      cell->Save(out, ScenarioAt(version));
    }
  cMapSystem::DestroyInstance();
  return 0;
}
