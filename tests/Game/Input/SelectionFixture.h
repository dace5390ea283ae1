// The selection manager's tests: armies standing with their actors on a flat map under the main
// view, the HUD's skins at hand, no key held, and the selection, the HUD and the game handler
// gone again after each test.
#pragma once

#include <unistd.h>

#include <string>

#include "../Armies/DemoModelsFixture.h"
#include "Framework/Core/RootWindow.h"
#include "Game/Hud/cFloatingManager.h"
#include "Game/Input/cGameInputHandler.h"
#include "Game/Input/cSelectionManager.h"

#ifdef QM_GAME_DIR
class SelectionFixture : public DemoModelsFixture {
protected:
  void SetUp() override {
    DemoModelsFixture::SetUp();
    ASSERT_EQ(symlink((std::string(QM_GAME_DIR) + "/Assets/VQR").c_str(), "Assets/VQR"), 0);
    win32::ClearPathCache();
    LookAt(1800.0f, 1800.0f, 100.0f, 3000.0f);
    ClearKeyStates();
  }
  void TearDown() override {
    ClearKeyStates();
    cSelectionManager::DestroyInstance();
    cFloatingManager::DestroyInstance();
    cGameInputHandler::DestroyInstance();
    DemoModelsFixture::TearDown();
  }
};
#endif
