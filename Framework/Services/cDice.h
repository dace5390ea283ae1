// The one source of random numbers for the framework and the game. Multiplayer peers seed
// it with the same word and must then draw the same numbers in the same order, so every
// fold below is part of the behaviour.
#pragma once

#include <cstdint>

#include "Framework/Base/Singleton.h"
#include "Framework/Services/MersenneTwister.h"

class cDice : public SingletonBase<cDice> {
public:
  // Created on first call; null when it cannot be allocated.
  static cDice* GetInstance();

  virtual ~cDice();

  cDice(const cDice&) = delete;
  cDice& operator=(const cDice&) = delete;

  void Seed(uint32_t seed);
  void SeedPair(uint32_t a, uint32_t b);

  // 0..65535.
  uint32_t Next16();
  // The sum of count rolls of a die of the given sides, plus bonus. A die of fewer than
  // one side is a caller error; each such roll still draws and counts 1.
  int32_t Roll(int32_t count, int32_t sides, int32_t bonus);
  int32_t RollDie(int32_t sides);
  // A value from min(a, b) to max(a, b), in either order.
  int32_t RandomRange(int32_t a, int32_t b);
  // 0.0 to 1.0, both included.
  float RandomUnit();
  uint32_t Random32();

  // Where the dice stand: the two fallback words and, with the generator, its words and the
  // count left before its next twist. A saved game keeps it, so a loaded game rolls on as the
  // saved one would have.
  struct State {
    uint32_t fallbackA = 0;
    uint32_t fallbackB = 0;
    uint32_t words[MersenneTwister::kStateSize] = {};
    int32_t left = 0;
  };
  State GetState() const;
  // False (nothing changed) when the generator's count is out of its range.
  bool SetState(const State& state);

protected:
  // Without the generator the dice run on the two fallback words alone, as they do when
  // the generator cannot be allocated.
  explicit cDice(bool withGenerator);

private:
  uint32_t m_FallbackA;
  uint32_t m_FallbackB;
  MersenneTwister* m_Generator;
};
