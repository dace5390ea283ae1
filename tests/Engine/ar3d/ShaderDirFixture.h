// The engine over the null device with the demo game folder's shader set as the working
// folder, so that vertex shaders link as they do in the game.
#pragma once

#include "RenderStateFixture.h"

#include "Engine/ar3d/VertexShaderSystem.h"

#include <unistd.h>

#include <climits>

class ShaderDirFixture : public RenderStateFixture {
protected:
  void SetUp() override {
    RenderStateFixture::SetUp();
    ASSERT_NE(getcwd(previous_, sizeof(previous_)), nullptr);
    ASSERT_EQ(chdir(QM_GAME_DIR), 0);
  }
  void TearDown() override {
    for (void*& slot : RenderDevice::light_slots) slot = nullptr;
    RenderDevice::light_slot_count = 0;
    if (previous_[0]) {
      EXPECT_EQ(chdir(previous_), 0);
    }
    RenderStateFixture::TearDown();
  }

  // Registers of a constant as the device holds them.
  std::vector<float> floats(const VertexShaderEntry* e, int id, int registers = 1) {
    std::vector<float> out(static_cast<size_t>(registers) * 4, -999.0f);
    if (e->registers[id] >= 0)
      null_device()->GetVertexShaderConstantF(static_cast<UINT>(e->registers[id]), out.data(),
                                              static_cast<UINT>(registers));
    return out;
  }
  std::vector<int> ints(const VertexShaderEntry* e, int id) {
    std::vector<int> out(4, -999);
    if (e->registers[id] >= 0)
      null_device()->GetVertexShaderConstantI(static_cast<UINT>(e->registers[id]), out.data(), 1);
    return out;
  }

  char previous_[PATH_MAX] = {};
};
