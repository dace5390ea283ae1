// The demo game folder as the working folder of a GL test, so that the pixel and vertex shaders
// load as they do in the game; the shaders the test loaded are let go and the folder put back
// when it ends.
#pragma once

#include "Engine/ar3d/PixelShaderTable.h"
#include "Engine/ar3d/VertexShaderSystem.h"
#include "Platform/win32/Win32Path.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>

namespace xvfbtest {

class GameFolder {
public:
  // False (and nothing changed) without the demo game folder.
  bool enter() {
#ifdef QM_GAME_DIR
    if (!getcwd(previous_, sizeof(previous_)) || chdir(QM_GAME_DIR) != 0) {
      previous_[0] = 0;
      return false;
    }
    win32::ClearPathCache();
    return true;
#else
    return false;
#endif
  }

  ~GameFolder() {
    if (!previous_[0]) return;
    PixelShaderTable::instance()->release_all();
    VertexShaderSystem::destroy_instance();
    EXPECT_EQ(chdir(previous_), 0);
    win32::ClearPathCache();
  }

private:
  char previous_[PATH_MAX] = {};
};

}  // namespace xvfbtest
