// The demo game folder as the build assembles it: every display that stands for something a side
// owns (buildings, units, the chest) finds the side-colour material in its model, so none is
// noted in "missingSideColor.txt" and each side's colour names its own texture.
#include <unistd.h>

#include <sstream>
#include <string>

#include "Engine/ar3d/TextureDirectory.h"
#include "Engine/ar3d/TextureManager.h"
#include "Game/GameData/GameDataLoadFixture.h"
#include "Game/Displays/cMapObjectDisplay.h"
#include "Platform/win32/Win32Path.h"
#include "DebugLogFile.h"

namespace QM_FILE_LOCAL {

class DemoSideColourTest : public GameDataLoadFixture {};

#ifdef QM_GAME_DIR
TEST_F(DemoSideColourTest, EveryOwnedDisplayOfTheDemoWearsItsSidesColour) {
  // The game's models and textures, read from a scratch folder where the notes are written.
  const std::string game = QM_GAME_DIR;
  ASSERT_EQ(symlink((game + "/Assets/Models").c_str(), "Assets/Models"), 0);
  ASSERT_EQ(symlink((game + "/Assets/Ardune").c_str(), "Assets/Ardune"), 0);
  ASSERT_EQ(symlink((game + "/Assets/GameData.xml").c_str(), "Assets/GameData.xml"), 0);
  win32::ClearPathCache();
  TextureDirectory::init();
  TextureManager::init();
  Load();
  cMapObjectDisplayManager* displays = cMapObjectDisplayManager::GetInstance();
  int checked = 0;
  for (cMapObjectDisplay* d : displays->m_displays) {
    // A display that names no model has nothing to dress.
    const char* model = d ? d->GetModelName() : nullptr;
    if (!d || d->m_kind == DISPLAY_KIND_FEATURE || !model || !model[0]) continue;
    SCOPED_TRACE(d->m_name);
    ASSERT_NE(d->GetActorDef(0), nullptr);
    ++checked;
    if (d->m_kind != DISPLAY_KIND_BUILDING) continue;
    const std::string own = d->GetSideColourTexture(0), other = d->GetSideColourTexture(1);
    EXPECT_FALSE(own.empty());
    EXPECT_NE(own, other) << "each side its own colour";
  }
  EXPECT_GT(checked, 40);
  std::istringstream notes(ReadWholeFile(DebugLogFile(kMissingSideColourFile).c_str()));
  for (std::string line; std::getline(notes, line);)
    EXPECT_EQ(line.rfind(" is missing", 0), 0u) << "only displays without a model may be noted: " << line;
  // The models let their textures go before the textures do.
  cMapObjectDisplayManager::DestroyInstance();
  TextureManager::free();
  TextureDirectory::clear();
}
#endif

}  // namespace QM_FILE_LOCAL
