/*
 * Checks the random generator and the dice built on it against fixed sequences, so a change in the
 * number or order of draws shows up. One helper class builds dice on the Mersenne Twister, the
 * other builds them without it, which brings in a simple generator of two words. Setting those two
 * words directly lets a test force a chosen draw, such as the highest one. Tests that expect exact
 * values seed first, because unseeded dice start from entropy.
 */
#include "Framework/Services/cDice.h"

#include <gtest/gtest.h>

#include <random>

#include "Framework/Services/MersenneTwister.h"

namespace QM_FILE_LOCAL {

// Dice built without the generator, as when its allocation fails.
class FallbackDice : public cDice {
public:
  FallbackDice() : cDice(false) {}
};

class SeededDice : public cDice {
public:
  SeededDice() : cDice(true) {}
};

TEST(MersenneTwister, SeedWordGivesTheReferenceSequence) {
  for (uint32_t seed : {1u, 5489u, 0u, 0xDEADBEEFu}) {
    MersenneTwister twister;
    twister.SeedWord(seed);
    // Needed after SeedWord and before the first draw for the sequence to match; the test of
    // SeedByArray below draws without it.
    twister.Twist();
    std::mt19937 reference(seed);
    // The state holds 624 words, so 2000 draws pass through it more than three times and also
    // check the refills.
    for (int i = 0; i < 2000; ++i) ASSERT_EQ(twister.NextWord(), reference()) << "seed " << seed << " draw " << i;
  }
}

TEST(MersenneTwister, SeedByArrayGivesTheReferenceSequence) {
  // The first outputs of the reference implementation's own test key.
  const uint32_t key[] = {0x123, 0x234, 0x345, 0x456};
  MersenneTwister twister;
  twister.SeedByArray(key, 4);
  const uint32_t expected[] = {1067595299u, 955945823u, 477289528u, 4107218783u, 4228976476u};
  for (uint32_t value : expected) EXPECT_EQ(twister.NextWord(), value);
}

TEST(MersenneTwister, RandIntBelowStaysInRange) {
  MersenneTwister twister;
  twister.SeedWord(7);
  twister.Twist();
  for (uint32_t n : {0u, 1u, 5u, 6u, 100u, 65535u}) {
    // The bound itself is a permitted result, and a bound of 0 leaves 0 as the single possible
    // value.
    for (int i = 0; i < 200; ++i) ASSERT_LE(twister.RandIntBelow(n), n);
  }
}

TEST(MersenneTwister, TimeHashDiffersWithinOneTick) {
  // With a zero clock the hash is the time's hash plus the counter.
  uint32_t first = MersenneTwister::HashTimeAndClock(0x01020304u, 0);
  // Same arguments, yet one higher: the counter rises with each call, so two generators seeded
  // within the same tick get different seeds.
  uint32_t second = MersenneTwister::HashTimeAndClock(0x01020304u, 0);
  EXPECT_EQ(second - first, 1u);
  uint32_t timeHash = ((4u * 257u + 3u) * 257u + 2u) * 257u + 1u;  // least significant byte first
  // This third call is one above the second. Unsigned subtraction wraps, so the comparison holds
  // whatever the size of the hash.
  EXPECT_EQ(MersenneTwister::HashTimeAndClock(0x01020304u, 0) - timeHash, second - timeHash + 1u);
}

TEST(cDice, SeedOneGivesTheKnownSequence) {
  SeededDice a;
  SeededDice b;
  a.Seed(1);
  b.Seed(1);
  // The draws of the two dice alternate, so a state shared between them would break both
  // sequences.
  for (uint32_t expected : {62501u, 33003u, 12172u}) {
    EXPECT_EQ(a.Next16(), expected);
    EXPECT_EQ(b.Next16(), expected);
  }
}

TEST(cDice, ReseedingRestartsTheSequence) {
  SeededDice dice;
  dice.Seed(424242);
  int32_t first[20];
  for (int32_t& v : first) v = dice.Roll(2, 6, 0);
  dice.Seed(424242);
  for (int32_t v : first) EXPECT_EQ(dice.Roll(2, 6, 0), v);
}

TEST(cDice, RollsAfterSeedOne) {
  SeededDice dice;
  dice.Seed(1);
  EXPECT_EQ(dice.RollDie(6), 6);  // 62501 * 6 / 65535 = 5, plus 1

  dice.Seed(1);
  // With zero or fewer dice the result is the bonus alone, here 3.
  EXPECT_EQ(dice.Roll(0, 6, 3), 3);
  EXPECT_EQ(dice.Roll(-2, 6, 3), 3);
  EXPECT_EQ(dice.Next16(), 62501u) << "rolls of no dice draw nothing";

  EXPECT_EQ(dice.Roll(4, 1, 0), 4);
}

TEST(cDice, RangesInEitherOrder) {
  SeededDice dice;
  dice.Seed(99);
  struct Case {
    int32_t a, b, low, high;
  } cases[] = {{5, 2, 2, 5}, {2, 5, 2, 5}, {7, 7, 7, 7}, {-3, 3, -3, 3}, {0, 65535, 0, 65535}, {10, -10, -10, 10}};
  for (const Case& c : cases) {
    bool sawLow = false, sawHigh = false;
    for (int i = 0; i < 2000; ++i) {
      int32_t v = dice.RandomRange(c.a, c.b);
      ASSERT_GE(v, c.low) << c.a << ".." << c.b;
      ASSERT_LE(v, c.high) << c.a << ".." << c.b;
      sawLow = sawLow || v == c.low;
      sawHigh = sawHigh || v == c.high;
    }
    // Both ends are expected only of narrow ranges. 2000 draws will almost surely hit both ends of
    // the 21 values from -10 to 10, but not those of 65536 values.
    if (c.high - c.low < 100) {
      EXPECT_TRUE(sawLow && sawHigh) << c.a << ".." << c.b;
    }
  }
}

TEST(cDice, UnitFractionStaysInRange) {
  SeededDice dice;
  dice.Seed(3);
  for (int i = 0; i < 1000; ++i) {
    float u = dice.RandomUnit();
    ASSERT_GE(u, 0.0f);
    ASSERT_LE(u, 1.0f);
  }
}

TEST(cDice, Random32TakesTheHighHalfFirst) {
  SeededDice a;
  SeededDice b;
  a.Seed(5);
  b.Seed(5);
  // The two halves are drawn in separate statements because the order of evaluation inside one sum
  // is not fixed.
  uint32_t high = uint32_t(b.RandomRange(0, 65535));
  uint32_t low = uint32_t(b.RandomRange(0, 65535));
  EXPECT_EQ(a.Random32(), (high << 16) + low);
}

TEST(cDice, FallbackGenerator) {
  FallbackDice dice;
  dice.Seed(0);  // B becomes 0x358E452B
  // A draw is the upper half of the 32-bit word: 0x358E of 0x358E452B.
  EXPECT_EQ(dice.Next16(), 0x358Eu);

  // A carry out of 32 bits adds one.
  dice.SeedPair(0xFFFF0000u, 0x00020000u);
  EXPECT_EQ(dice.Next16(), 0x0001u);  // 0x00010000 + 1
}

// The top draw, 65535, folds: every die then gives 2 (1 for a die of one side).
TEST(cDice, TopDrawFolds) {
  struct Case {
    const char* what;
    int32_t (*draw)(cDice&);
    int32_t expected;
  } cases[] = {
      {"RollDie(6)", [](cDice& d) { return d.RollDie(6); }, 2},
      {"RollDie(1)", [](cDice& d) { return d.RollDie(1); }, 1},
      {"RollDie(65537)", [](cDice& d) { return d.RollDie(65537); }, 2},
      {"RandomRange(0, 65535)", [](cDice& d) { return d.RandomRange(0, 65535); }, 1},
  };
  for (const Case& c : cases) {
    FallbackDice dice;
    // The two words add up to 0xFFFF0000, whose upper half is 65535. For six sides 65535 * 6 /
    // 65535 + 1 would be 7, one past the top face. The dice are made anew for each case because a
    // draw changes the words.
    dice.SeedPair(0xFFFF0000u, 0);
    EXPECT_EQ(c.draw(dice), c.expected) << c.what;
  }
  FallbackDice dice;
  dice.SeedPair(0xFFFF0000u, 0);
  // The highest draw gives exactly 1, so the upper end belongs to the range of RandomUnit.
  EXPECT_EQ(dice.RandomUnit(), 1.0f);
}

TEST(cDice, DiceWithoutSidesDoNotFault) {
  SeededDice dice;
  SeededDice reference;
  dice.Seed(1);
  reference.Seed(1);
  EXPECT_EQ(dice.RollDie(0), 1);
  // A die without sides counts as 1, so three of them give 3.
  EXPECT_EQ(dice.Roll(3, -6, 0), 3);
  EXPECT_EQ(dice.Roll(2, INT32_MIN, 0), 2);
  // Each such roll still drew once, so peers stay in step.
  for (int i = 0; i < 6; ++i) reference.Next16();
  EXPECT_EQ(dice.Next16(), reference.Next16());
}

TEST(cDice, SingletonLifecycle) {
  cDice* dice = cDice::GetInstance();
  ASSERT_NE(dice, nullptr);
  EXPECT_EQ(cDice::GetInstance(), dice);
  // Unseeded, it is already usable (seeded from entropy).
  EXPECT_LE(dice->Next16(), 65535u);
  cDice::DestroyInstance();
  cDice::DestroyInstance();  // a second call finds nothing to delete
}

}  // namespace QM_FILE_LOCAL
