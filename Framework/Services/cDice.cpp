/*
 * Draws 16-bit numbers and shapes them into die rolls, ranges, fractions and 32-bit words. Every
 * draw goes through Next16, which uses the Mersenne Twister when there is one and otherwise a
 * small additive generator on two words. Both are reseeded together, and the order and number of
 * draws decide what comes next.
 */
#include "Framework/Services/cDice.h"

#include <sys/time.h>

#include <new>

#include "Framework/Services/MersenneTwister.h"

// Made with its generator, which the shared form (a default constructor) would not give it.
cDice* cDice::GetInstance() {
  if (!HasInstance()) Singleton<cDice>::Exchange(new (std::nothrow) cDice(true));
  return Singleton<cDice>::Peek();
}

// m_Generator may be null, either by request or after a failed allocation, so each use tests it
// first.
cDice::cDice(bool withGenerator)
    : m_FallbackA(0), m_FallbackB(0), m_Generator(withGenerator ? new (std::nothrow) MersenneTwister() : nullptr) {
  if (m_Generator) m_Generator->SeedFromEntropy();
  m_FallbackA = 0x5324879Fu;
  m_FallbackB = 0xB78D0945u;
  if (m_Generator) {
    m_Generator->SeedFromEntropy();
  } else {
    // The time of day: whole seconds plus the millisecond part.
    timeval now;
    gettimeofday(&now, nullptr);
    m_FallbackA = uint32_t(now.tv_sec) + uint32_t(now.tv_usec / 1000);
  }
}

cDice::~cDice() { delete m_Generator; }

void cDice::Seed(uint32_t seed) {
  m_FallbackA = seed;
  uint32_t inverted = ~seed;
  m_FallbackB = ((inverted << 17) | (inverted >> 15)) ^ 0xCA71BAD4u;
  if (m_Generator) {
    m_Generator->SeedWord(seed);
    // SeedWord leaves the read position alone; without this twist the next draws would come from
    // the untwisted seed words at the old position.
    m_Generator->Twist();
  }
}

// The generator is seeded from a alone; b matters only to the fallback words.
void cDice::SeedPair(uint32_t a, uint32_t b) {
  m_FallbackA = a;
  m_FallbackB = b;
  if (m_Generator) {
    m_Generator->SeedWord(a);
    m_Generator->Twist();
  }
}

cDice::State cDice::GetState() const {
  State state;
  state.fallbackA = m_FallbackA;
  state.fallbackB = m_FallbackB;
  if (m_Generator) m_Generator->GetState(state.words, &state.left);
  return state;
}

bool cDice::SetState(const State& state) {
  // The generator goes first because it can refuse, and the fallback words must then stay as they
  // were.
  if (m_Generator && !m_Generator->SetState(state.words, state.left)) return false;
  m_FallbackA = state.fallbackA;
  m_FallbackB = state.fallbackB;
  return true;
}

uint32_t cDice::Next16() {
  if (m_Generator) return m_Generator->RandIntBelow(65535u);
  // Additive generator with end-around carry.
  uint32_t sum = m_FallbackA + m_FallbackB;
  // A sum smaller than an operand has wrapped, and the lost carry is added back: 0xFFFFFFFF + 2
  // wraps to 1 and becomes 2.
  if (sum < m_FallbackA || sum < m_FallbackB) ++sum;
  m_FallbackB = m_FallbackA;
  m_FallbackA = sum;
  return sum >> 16;
}

// Draws once per die; a count of zero or less draws nothing and returns the bonus.
int32_t cDice::Roll(int32_t count, int32_t sides, int32_t bonus) {
  uint32_t total = 0;
  for (int32_t i = 0; i < count; ++i) {
    uint32_t r = Next16();
    int32_t c = int32_t((r * uint32_t(sides)) / 65535u + 1u);
    if (c < 1) c = 1;
    if (sides < 1) {
      c = 1;  // the fold below would divide by zero
    } else if (c > sides) {
      // The top draw overshoots by one: with 6 sides, 65535 scales to 7 and folds to 2.
      c = c % sides + 1;
    }
    total += uint32_t(c);
  }
  return int32_t(total + uint32_t(bonus));
}

int32_t cDice::RollDie(int32_t sides) { return Roll(1, sides, 0); }

int32_t cDice::RandomRange(int32_t a, int32_t b) {
  // Wrapping 32-bit arithmetic: a range wider than int32 wraps the same way on every build
  // instead of overflowing.
  uint32_t difference = uint32_t(b) - uint32_t(a);
  if (int32_t(difference) < 0) difference = 0u - difference;
  int32_t low = a < b ? a : b;
  // For a = 5 and b = 2 the difference is 3 and low is 2, so a four-sided roll plus 1 gives 2 to
  // 5.
  return Roll(1, int32_t(difference + 1u), int32_t(uint32_t(low) - 1u));
}

float cDice::RandomUnit() { return float(Next16() / 65535.0); }

uint32_t cDice::Random32() {
  // A separate statement fixes the high half as the first of the two draws.
  uint32_t high = uint32_t(RandomRange(0, 65535));
  return (high << 16) + uint32_t(RandomRange(0, 65535));
}
