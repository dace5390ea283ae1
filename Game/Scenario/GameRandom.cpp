/*
 * Seeds, captures and restores three random generators as one set.
 */
#include "Game/Scenario/GameRandom.h"

#include "Engine/ilib/Util.h"
#include "Platform/win32/CRuntime.h"

void SeedGameRandom(uint32_t seed) {
  cDice::GetInstance()->Seed(seed);
  crt::srand(seed);
  util.set_seed(seed);
}

GameRandomState GetGameRandom() {
  GameRandomState state;
  state.crtSeed = crt::rand_seed();
  state.engineSeed = util.get_seed();
  state.dice = cDice::GetInstance()->GetState();
  return state;
}

bool SetGameRandom(const GameRandomState& state) {
  // The dice go first because only their state can be refused; a refusal then leaves the other two
  // generators untouched.
  if (!cDice::GetInstance()->SetState(state.dice)) return false;
  crt::srand(state.crtSeed);
  util.set_seed(state.engineSeed);
  return true;
}
