// Armies on the flat map of ArmyFixture that stand with their actors: the demo's models and
// textures as the build assembles them, linked into the scratch folder.
#pragma once

#include <unistd.h>

#include <string>

#include "ArmyFixture.h"
#include "Engine/ar3d/BoneTree.h"
#include "Engine/ar3d/TextureDirectory.h"
#include "Engine/ar3d/TextureManager.h"
#include "Game/Map/GlobalVisibilityMap.h"
#include "Platform/win32/Win32Path.h"

#ifdef QM_GAME_DIR
class DemoModelsFixture : public ArmyFixture {
protected:
  void SetUp() override {
    ArmyFixture::SetUp();
    const std::string game = QM_GAME_DIR;
    ASSERT_EQ(symlink((game + "/Assets/Models").c_str(), "Assets/Models"), 0);
    ASSERT_EQ(symlink((game + "/Assets/Ardune").c_str(), "Assets/Ardune"), 0);
    win32::ClearPathCache();
    // The bone names the game starts with, so that the hands and the head are found by number.
    g_bone_names.init(BONE_WELL_KNOWN_NAMES, BONE_WELL_KNOWN_COUNT);
    TextureDirectory::init();
    TextureManager::init();
  }
  void TearDown() override {
    cMapObjectInstance::s_cellVisibility = &GlobalVisibilityMap::GetVisibility;
    // The models let their textures go before the textures do.
    DestroyObjects();
    cMapObjectDisplayManager::DestroyInstance();
    TextureManager::free();
    TextureDirectory::clear();
    ArmyFixture::TearDown();
  }
};
#endif
