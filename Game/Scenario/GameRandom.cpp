#include "Game/Scenario/GameRandom.h"

#include "Engine/ilib/Util.h"
#include "Framework/Services/cDice.h"
#include "Platform/win32/CRuntime.h"

void SeedGameRandom(uint32_t seed) {
  cDice::GetInstance()->Seed(seed);
  crt::srand(seed);
  util.set_seed(seed);
}
