// The particle state a test must not leave behind: effects still playing would run on into the
// next test, and the script library would keep the scripts this one read.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>

#include "Engine/ParticleEffect.h"
#include "Engine/ParticleScriptLibrary.h"
#include "Engine/ar3d/Sysar.h"
#include "Engine/ilib/Util.h"

// The effect list and the script library as a new process has them.
inline void ForgetParticles() {
  ParticleEffectList::clear();
  ParticleEffectList::reset();
  ParticleScriptLibrary::release();
}

// Effects played on a game clock at 1000 ms with 20 ms frames, the random numbers drawn from
// `seed`, and forgotten with the clock after the test.
class ParticleClockTest : public ::testing::Test {
protected:
  explicit ParticleClockTest(uint32_t seed) : seed_(seed) {}
  void SetUp() override {
    sys.game_time = 1000;
    sys.game_frame_time = 20;
    util.seed = seed_;
  }
  void TearDown() override {
    ForgetParticles();
    sys.game_time = sys.game_frame_time = 0;
  }

private:
  uint32_t seed_;
};
