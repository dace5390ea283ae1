// The generators the game state draws from: `cDice`, the C library's `rand` (scripts, computer
// players, chests) and the engine's generator. A level start seeds them together from the game's
// seed, so that a game started with the same seed and played with the same inputs gives the same
// state on every machine and in every run. Cosmetic draws keep to their own stream
// (particle_random), since what they draw depends on what one machine shows.
#pragma once

#include <cstdint>

#include "Framework/Services/cDice.h"
#include "Game/Scenario/StoredFields.h"

void SeedGameRandom(uint32_t seed);

// Where the three generators stand, as a saved game keeps them: a game loaded from it draws the
// numbers the saved game would have drawn next, so it goes on exactly as that game would have.
struct GameRandomState {
  uint32_t crtSeed = 1;
  uint32_t engineSeed = 0;
  cDice::State dice;

  template <class F>
  void Fields(F& f, const StoredContext&) {
    f("crtSeed", crtSeed);
    f("engineSeed", engineSeed);
    f("diceFallbackA", dice.fallbackA);
    f("diceFallbackB", dice.fallbackB);
    f("diceWords", dice.words);
    f("diceLeft", dice.left);
    f.Check(dice.left >= 0 && dice.left <= MersenneTwister::kStateSize);
  }
};

GameRandomState GetGameRandom();
// False, with nothing changed, when the state is one the dice cannot take.
bool SetGameRandom(const GameRandomState& state);
