// The bases' slot decisions: the attack's timing by game kind, phase and level, the defence and
// diplomat sizes, the small taskforces' intervals, and the slot steps on a real computer player
// whose biases switch a slot off.
#include <gtest/gtest.h>

#include "AIPlayerFixture.h"
#include "Game/AI/AIBase.h"
#include "Game/AI/AITaskforceRules.h"
#include "Game/AI/cAITaskforce.h"

namespace QM_FILE_LOCAL {

namespace Rules = AITaskforceRules;
// The rule tests pass plain numbers to AITaskforceRules and touch no game state, so each expected
// value follows from its row alone. The slot tests need the whole fixture: they build a base for a
// placed town, hand one of its slots to a think function, then read the slot, the player's
// military and the production queue. A think leaves its orders behind in the player and the queue,
// so the order of calls within a test matters. Times are game milliseconds, and kMin is one minute
// of them.
constexpr int32_t kMin = 60000;

// A wait must be passed, not just reached: at level 0 outside a campaign 180000 ms holds the
// attack and 180001 lets it go.
TEST(AITaskforceRules, TheAttackLeavesWhenReadyAndItsTimeHasCome) {
  struct Case {
    const char* what;
    bool campaign, hasAttacked;
    // Play time and the time since the last dispatch count separately. With 7 minutes and 1 ms of
    // play, campaign level 0 waits only 3 minutes from `last`: 8 minutes against 5 stays, 1 ms
    // later goes.
    int32_t playTime, level, now, last;
    bool go;
  } const cases[] = {
      {"other game, level 0, 3 minutes exactly", false, false, 0, 0, 3 * kMin, 0, false},
      {"other game, level 0, past 3 minutes", false, false, 0, 0, 3 * kMin + 1, 0, true},
      {"other game, level 1 waits 2 minutes", false, false, 0, 1, 2 * kMin, 0, false},
      {"other game, level 1 past 2 minutes", false, false, 0, 1, 2 * kMin + 1, 0, true},
      {"other game, level 2 at once", false, false, 0, 2, 1, 0, true},
      {"a stored level 7 acts as 4", false, false, 0, 7, 1, 0, true},
      {"a stored level -3 acts as 0", false, false, 0, -3, 2 * kMin, 0, false},
      {"campaign, level 0, first attack before 7 minutes", true, false, 6 * kMin, 0, 6 * kMin, 0, false},
      {"campaign, level 0, 7 minutes since the last dispatch", true, false, 0, 0, 7 * kMin + 1, 0, true},
      {"campaign, level 0, 7 minutes of play, 3 since last", true, false, 7 * kMin + 1, 0, 8 * kMin, 5 * kMin, false},
      {"campaign, level 0, 7 minutes of play, past 3 since last", true, false, 7 * kMin + 1, 0, 8 * kMin + 1, 5 * kMin,
       true},
      {"campaign, level 4 after the first attack", true, true, 0, 4, 1, 0, true},
      {"campaign, level 4's first attack waits 3 minutes", true, false, 0, 4, 3 * kMin, 0, false},
      {"a last dispatch far in the past does not wrap", false, false, 0, 0, INT32_MAX, INT32_MIN + 5, true},
  };
  for (const Case& c : cases) {
    Rules::AttackClock clock;
    clock.campaign = c.campaign;
    clock.hasAttacked = c.hasAttacked;
    clock.playTime = c.playTime;
    clock.level = c.level;
    clock.now = c.now;
    clock.lastDispatch = c.last;
    // The last row takes INT32_MIN + 5 from INT32_MAX. The true gap is 4294967290, which cut to 32
    // bits would read as -6 and hold the attack back.
    EXPECT_EQ(Rules::AttackTimeToGo(clock), c.go) << c.what;
  }

  // Ready: the phase's minimum size, or anyone at the population limit.
  const struct {
    // The minimum grows with game time: 6 units at the start, 7 at 5 minutes, 10 at 90. The
    // population limit lowers it to one unit but not to none, and a time below 0 counts as the
    // first phase.
    int32_t units, now;
    bool atLimit, ready;
  } sizes[] = {{6, 0, false, true},          {5, 0, false, false},         {1, 0, true, true},
               {0, 0, true, false},          {6, 5 * kMin, false, false},  {7, 5 * kMin, false, true},
               {9, 20 * kMin, false, false}, {10, 90 * kMin, false, true}, {6, -1, false, true}};
  for (const auto& s : sizes)
    EXPECT_EQ(Rules::AttackReady(s.units, s.now, s.atLimit), s.ready) << s.units << " units at " << s.now;

  // A neutral target judged too strong: half a minute back from now, or on from the last.
  EXPECT_EQ(Rules::RefusedDispatchTime(10 * kMin, 0), 10 * kMin - 30000);
  // The later of two times wins: now less 30000 is 570000, the last dispatch plus 30000 is 590000
  // + 30000 = 620000. A repeated refusal thus moves the time on, not back.
  EXPECT_EQ(Rules::RefusedDispatchTime(10 * kMin, 10 * kMin - 10000), 10 * kMin + 20000);
  // The sum has to stop at INT32_MAX. Wrapped, it would be negative and lose to now less 30000.
  EXPECT_EQ(Rules::RefusedDispatchTime(INT32_MAX, INT32_MAX), INT32_MAX);
}

// The third argument plus 50 must be strictly below the fourth: 10 passes with 61 and fails with
// 60.
TEST(AITaskforceRules, PromotionNeedsSpareReputationAndNoUpgradeWaiting) {
  EXPECT_FALSE(Rules::MayPromote(true, 0, 0, 40.0f, false)) << "0 + 50 is not below 40";
  EXPECT_FALSE(Rules::MayPromote(true, 0, 0, 50.0f, false));
  EXPECT_TRUE(Rules::MayPromote(true, 0, 0, 51.0f, false)) << "a campaign promotes at every level";
  EXPECT_FALSE(Rules::MayPromote(false, 0, 0, 500.0f, false)) << "other games from level 1";
  EXPECT_TRUE(Rules::MayPromote(false, 1, 10, 61.0f, false));
  EXPECT_FALSE(Rules::MayPromote(false, 1, 10, 60.0f, false));
  // Level and reputation both suffice here, so only the waiting upgrade can refuse.
  EXPECT_FALSE(Rules::MayPromote(false, 4, 0, 500.0f, true)) << "an upgrade on the queue keeps the reputation";
}

TEST(AITaskforceRules, SizesAndIntervalsFollowPhaseLevelAndMoney) {
  // The rows up to 25 minutes stand exactly on a phase's start, so the bounds are inclusive:
  // 300000 ms already wants 5. After that the size stays at 12.
  const int32_t defence[][2] = {{0, 4},          {5 * kMin, 5},   {10 * kMin, 6},  {15 * kMin, 8},
                                {20 * kMin, 10}, {25 * kMin, 12}, {200 * kMin, 12}};
  for (const auto& d : defence) EXPECT_EQ(Rules::DefenceWantedSize(d[0]), d[1]) << d[0];

  // level, demonstone, diplomatic taskforce, diplomacy step
  const int32_t intervals[][4] = {{0, 280000, 150000, 40000}, {1, 220000, 100000, 35000}, {2, 150000, 80000, 25000},
                                  {3, 60000, 50000, 20000},   {4, 30000, 20000, 10000},   {7, 30000, 20000, 10000},
                                  {-1, 280000, 150000, 40000}};
  // Levels are held to 0 to 4, so 7 must answer as 4 and -1 as 0 in all three functions.
  for (const auto& i : intervals) {
    EXPECT_EQ(Rules::DemonstoneInterval(i[0]), i[1]) << "level " << i[0];
    EXPECT_EQ(Rules::DiplomaticInterval(i[0]), i[2]) << "level " << i[0];
    EXPECT_EQ(Rules::DiplomacyActionInterval(i[0]), i[3]) << "level " << i[0];
  }

  // The second diplomat comes at 160 and there is no third. 3.0e38 is far beyond int32_t, where
  // converting a float is undefined, so the limit must apply before any conversion.
  const std::pair<float, int32_t> diplomats[] = {{100.0f, 1},  {159.0f, 1}, {159.9f, 1},  {160.0f, 2},
                                                 {5000.0f, 2}, {0.0f, 1},   {-300.0f, 1}, {3.0e38f, 2}};
  for (const auto& d : diplomats) EXPECT_EQ(Rules::WantedDiplomats(d.first), d.second) << d.first;
}

class SlotDecisionsTest : public AIPlayerFixture {
protected:
  // Puts a new base in place of the town's old one on each call, so a slot carries nothing over
  // from an earlier think. The reference points into the player's own bases; take a new one after
  // another call for the same town.
  AITaskforceSlot& Slot(cCityInstance* town, int32_t index) {
    player->m_bases[town->m_id] = CreateAIBase(*player, town->m_id);
    return player->m_bases[town->m_id].slots[index];
  }
};

TEST_F(SlotDecisionsTest, ABiasOfZeroSwitchesTheAttackAndDefenceSlotsOff) {
  cCityInstance* town = PlacedTown();
  const struct {
    AIBias bias;
    int32_t slot;
    void (*think)(cAIPlayer&, int32_t, AITaskforceSlot&);
  } cases[] = {{ATTACK_BIAS, AI_SLOT_ATTACK, ThinkAttackTaskforce},
               {DEFENSE_BIAS, AI_SLOT_DEFENCE, ThinkDefenceTaskforce}};
  for (const auto& c : cases) {
    player->SetBias(c.bias, 0.0f);
    AITaskforceSlot& slot = Slot(town, c.slot);
    c.think(*player, town->m_id, slot);
    EXPECT_EQ(slot.taskforceId, -1) << "slot " << c.slot;
    // -1 in either field means none: no taskforce was made and no unit type is on order.
    EXPECT_EQ(slot.orderedType, -1) << "slot " << c.slot;
    EXPECT_EQ(Queue().GetList(1).size(), 0) << "slot " << c.slot;
    // The same player serves both rows, so a zero left here would still be set while the defence
    // row runs.
    player->SetBias(c.bias, 1.0f);
  }
}

TEST_F(SlotDecisionsTest, EmptyTaskforcesOrderAUnitInPeaceAndWaitForIt) {
  cCityInstance* town = PlacedTown();
  // With one small cost for all of these options, none is dearer than another.
  for (ProductionOption& option : town->m_productionOptions[0][0]) option.cost = cResourceAmounts(5, 10, 0, 0, 0, 0);
  for (int32_t index : {AI_SLOT_ATTACK, AI_SLOT_DEFENCE}) {
    AITaskforceSlot& slot = Slot(town, index);
    // The first think makes the taskforce and places the order; the second, below, must find that
    // order pending and add nothing.
    slot.think(*player, town->m_id, slot);
    const cAITaskforce* taskforce = player->m_military.GetTaskforce(slot.taskforceId);
    ASSERT_NE(taskforce, nullptr) << "slot " << index;
    EXPECT_EQ(taskforce->m_kind, slot.Kind());
    EXPECT_NE(slot.orderedType, -1) << "slot " << index << " ordered a unit";
    // Both slots work on one town and one queue, so the count is taken between the two thinks
    // instead of being compared with a fixed number.
    const int32_t queued = Queue().GetList(1).size();
    slot.think(*player, town->m_id, slot);
    EXPECT_EQ(Queue().GetList(1).size(), queued) << "slot " << index << " waits for the unit it ordered";
    EXPECT_EQ(slot.lastDispatch, 0) << "an empty taskforce never leaves";
  }
}

}  // namespace QM_FILE_LOCAL
