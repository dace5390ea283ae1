// The terrain catalogue of the game data: categories, land and water terrains, schemes and grass
// sets in any order and shape, then every lookup the map and the mini-map make, and the texture
// detail switched through its levels.
#include "FuzzSupport.h"

#include "Game/Map/cTerrainSystem.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::InFolder here;
  if (!fuzz::write_file("Assets/GameData.xml", data, size)) return 0;
  cTerrainSystem* t = cTerrainSystem::GetInstance();
  t->LoadTerrainData(nullptr);
  for (int id = 0; id < 256; ++id) {
    const TerrainType* terrain = t->GetTerrain(t->GetTerrainIndex(static_cast<uint8_t>(id)));
    if (terrain) (void)t->GetTerrainId(terrain->name);
  }
  for (int i = 0; i < t->m_terrainCount; ++i) (void)t->GetTerrain(i)->GetGrassSet();
  for (int16_t scheme = -1; scheme <= t->m_schemeCount; ++scheme) {
    t->m_currentScheme = scheme;
    for (int16_t height : {-32768, 0, 350, 32767})
      for (int16_t slope : {0, 30, 89}) (void)t->GetSchemeTerrain(height, slope);
    for (int i = -1; i < 4; ++i) (void)t->GetWaterTerrainId(i);
  }
  (void)t->FindTerrainByColour(0, 128, 255);
  for (int level : {2, 0, 0, 1, 2, 1}) t->SetTextureDetail(level);
  t->Reload(nullptr);
  cTerrainSystem::DestroyInstance();
  return 0;
}
