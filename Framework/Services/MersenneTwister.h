// MT19937, the generator under cDice. Its outputs after SeedWord and Twist are the
// reference sequence for that seed: multiplayer peers that share a seed draw the same
// numbers, so nothing here may change a single bit.
#pragma once

#include <cstdint>

class MersenneTwister {
public:
  static const int kStateSize = 624;

  MersenneTwister();

  // The whole state from /dev/urandom; where that cannot be read, a hash of the clock.
  void SeedFromEntropy();
  // The reference initialisation; it does not twist, callers follow it with Twist.
  void SeedWord(uint32_t seed);
  // The reference initialisation by array; ends with a twist.
  void SeedByArray(const uint32_t* key, int length);
  // Regenerates all words and restarts at the first.
  void Twist();

  // The whole state and the count of words left before the next twist, so that a saved game
  // draws on from where it stood. SetState refuses a count outside 0..kStateSize.
  void GetState(uint32_t (&words)[kStateSize], int32_t* left) const;
  bool SetState(const uint32_t (&words)[kStateSize], int32_t left);

  uint32_t NextWord();
  // 0..n inclusive, by rejection under the smallest all-ones mask covering n.
  uint32_t RandIntBelow(uint32_t n);

  // Time and clock folded into one seed word; a process-wide counter makes two seeds of
  // the same tick differ.
  static uint32_t HashTimeAndClock(uint32_t time, uint32_t clock);

private:
  uint32_t m_State[kStateSize];
  int32_t m_Next;
  int32_t m_Left;
};
