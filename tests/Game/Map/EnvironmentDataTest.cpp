// The demo game folder as the build assembles it: the sky presets name skies and sounds that are
// there, and the grass sets' tufts load and grow.
#include <unistd.h>

#include "Engine/ar3d/ActorDef.h"
#include "Engine/ar3d/Model.h"
#include "Engine/ar3d/Plane.h"
#include "Game/Map/cEnvSoundManager.h"
#include "Game/Map/cEnvironmentSettings.h"
#include "Game/Map/cSkyManager.h"
#include "MapFixture.h"
#include "Engine/ilib/Util.h"

namespace QM_FILE_LOCAL {

// Runs the managers against the folder that QM_GAME_DIR names; without that macro neither test is
// compiled. Both tests first change the working directory, since the asset paths are relative, and
// drop the path cache, then ask the singletons for their data. The sky and sound managers are
// destroyed before and after a test, so that what one test loaded does not reach the next.
class EnvironmentDataTest : public MapFixture {
protected:
  void SetUp() override {
    MapFixture::SetUp();
    cSkyManager::DestroyInstance();
    cEnvSoundManager::DestroyInstance();
  }
  void TearDown() override {
    cEnvironmentSettings::DestroyInstance();
    cSkyManager::DestroyInstance();
    cEnvSoundManager::DestroyInstance();
    MapFixture::TearDown();
  }
};

#ifdef QM_GAME_DIR
TEST_F(EnvironmentDataTest, ThePresetsNameSkiesAndSoundsOfTheGameFolder) {
  ASSERT_EQ(chdir(QM_GAME_DIR), 0);
  win32::ClearPathCache();
  const cSkyManager* skies = cSkyManager::GetInstance();
  const cEnvSoundManager* sounds = cEnvSoundManager::GetInstance();
  // Fixes the count as well, so that the loop below cannot pass by having nothing to check.
  ASSERT_EQ(skies->m_presets.size(), 5u);
  for (const SkyPreset& p : skies->m_presets) {
    const std::string day = std::string("Assets\\Ardune\\Sky\\") + p.file.GetText() + ".day";
    EXPECT_TRUE(Util::file_exists(day.c_str())) << day;
    // The preset names its sound by tag; the lookup gives an index into m_entries. A negative one
    // must stop the test here, as the cast to size_t below would turn it into a huge index.
    const int16_t sound = sounds->FindByTag(p.sound);
    ASSERT_GE(sound, 0) << p.sound.GetText();
    EXPECT_TRUE(Util::file_exists(sounds->m_entries[static_cast<size_t>(sound)].file.GetText()))
        << sounds->m_entries[static_cast<size_t>(sound)].file.GetText();
  }
  EXPECT_STREQ(cEnvironmentSettings::GetInstance()->GetSkyName(), "Clear");
  EXPECT_TRUE(Util::file_exists(cEnvironmentSettings::kDefaultSoundFile));
}

TEST_F(EnvironmentDataTest, TheGrassSetsTuftsLoadAsModelsTheGrassCanTake) {
  ASSERT_EQ(chdir(QM_GAME_DIR), 0);
  win32::ClearPathCache();
  cTerrainSystem* terrains = cTerrainSystem::GetInstance();
  terrains->LoadTerrainData(nullptr);
  // Without a set the loops would check nothing and still pass.
  ASSERT_GT(terrains->m_grassSetCount, 0);
  for (int s = 0; s < terrains->m_grassSetCount; ++s)
    for (int e = 0; e < terrains->m_grassSets[s]->elementCount; ++e) {
      const char* model = terrains->m_grassSets[s]->elements[e].model;
      ActorDef def;
      def.load_from_files(cDynGrassManager::kModelFolder, model, 0, 0, nullptr);
      // Stops the test when the model or its plane is null, as the plane is dereferenced next.
      ASSERT_TRUE(def.model && def.model->plane) << model;
      const Plane* plane = def.model->plane;
      EXPECT_GT(plane->triangle_count, 0) << model;
      EXPECT_TRUE(plane->vertex_type == 1 || plane->vertex_type == 2) << model << " " << int(plane->vertex_type);
    }
}
#endif

}  // namespace QM_FILE_LOCAL
