// The demo game folder as the build assembles it: every texture the terrain catalogue names,
// with the suffix of every detail level, is found where the engine's texture directory looks.
#include <unistd.h>

#include "Engine/ar3d/TextureDirectory.h"
#include "MapFixture.h"

namespace QM_FILE_LOCAL {

using TerrainTexturesTest = MapFixture;

#ifdef QM_GAME_DIR
TEST_F(TerrainTexturesTest, EveryCatalogueTextureIsInTheGameFolderInEachDetailLevel) {
  ASSERT_EQ(chdir(QM_GAME_DIR), 0);
  win32::ClearPathCache();
  TextureDirectory::init();
  TextureDirectory::add_extension(".PNG");
  TextureDirectory::add_folder("Assets\\Ardune", true, "", false);
  TextureDirectory::build();
  cTerrainSystem* t = cTerrainSystem::GetInstance();
  t->LoadTerrainData(nullptr);
  ASSERT_GT(t->m_terrainCount, 0);
  for (int level : {0, 1, 2}) {
    t->SetTextureDetail(level);
    for (int i = 0; i < t->m_terrainCount; ++i)
      EXPECT_NE(TextureDirectory::lookup(t->GetTerrain(i)->file), nullptr) << t->GetTerrain(i)->file;
  }
  EXPECT_EQ(TextureDirectory::lookup("Grass01_medium"), nullptr);
  TextureDirectory::clear();
}
#endif

}  // namespace QM_FILE_LOCAL
