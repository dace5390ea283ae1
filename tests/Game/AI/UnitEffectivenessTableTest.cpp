// The effectiveness table's duel and its counter queries: the duel's tables, clamps and early
// damage on hand-made stats, and the queries over the demo's army types with ratings set by hand
// (the table is empty in play).
#include <gtest/gtest.h>

#include <cmath>

#include "../Armies/ArmyFixture.h"
#include "Game/AI/UnitEffectivenessTable.h"
#include "Game/GameData/cActiveObjectManager.h"

namespace QM_FILE_LOCAL {

// A melee type of 100 life hitting for 10 once a second, a cell a second.
DuelStats Plain() {
  DuelStats s;
  s.life = 100;
  s.damage = 10;
  s.range = 1;
  s.attackspeed = 5;  // factor 1
  s.cellMoveTime = 1000;
  s.attackLength = 1000.0f;
  return s;
}

TEST(Duel, TheRatingFollowsTheStatsAndItsClampsAndIsAlwaysFinite) {
  struct Case {
    const char* what;
    DuelStats a, b;
    float rating;
  };
  auto with = [](auto change) {
    DuelStats s = Plain();
    change(s);
    return s;
  };
  const Case cases[] = {
      {"identical types", Plain(), Plain(), 1.0f},
      // Attack speed 12 swings as step 10 (1.8), -3 as step 0 (0.4).
      {"fast", with([](DuelStats& s) { s.attackspeed = 12; }), with([](DuelStats& s) { s.attackspeed = 10; }), 1.0f},
      {"slow", with([](DuelStats& s) { s.attackspeed = -3; }), with([](DuelStats& s) { s.attackspeed = 0; }), 1.0f},
      // 1.8 swings 1000 ms in 0.556 s: B needs 10 x 0.556 s, A 10 x 1 s.
      {"step 10 against 5", with([](DuelStats& s) { s.attackspeed = 12; }), Plain(), 1.8f},
      // Beyond +-20 the end rows: 200 and 35 percent melee.
      {"combat +50", with([](DuelStats& s) { s.combat = 50; }), with([](DuelStats& s) { s.combat = 0; }),
       std::ceil(100.0f / 3.5f) / 5.0f},
      // Range 3 against 1: B walks 2 cells of 1.5 s under hits of 10 a second, 30 life.
      {"range", with([](DuelStats& s) { s.range = 3; }), with([](DuelStats& s) { s.cellMoveTime = 1500; }),
       10.0f / 7.0f},
      // Armour 150 leaves each hit at 1.
      {"armour", with([](DuelStats& s) { s.armor = 150; }), Plain(), 100.0f / 10.0f},
      // No attack animation swings at 0.25 s, as a quarter-second one does.
      {"no animation", with([](DuelStats& s) { s.attackLength = 0.0f; }),
       with([](DuelStats& s) { s.attackLength = 250.0f; }), 1.0f},
  };
  for (const Case& c : cases) EXPECT_NEAR(SimulateDuel(c.a, c.b), c.rating, 1e-4f) << c.what;
  // Nothing to kill on either side still gives a finite rating.
  DuelStats dead = with([](DuelStats& s) { s.life = 0; });
  EXPECT_EQ(SimulateDuel(dead, dead), 1.0f);
  EXPECT_TRUE(std::isfinite(SimulateDuel(Plain(), dead)));
  EXPECT_GT(SimulateDuel(Plain(), dead), 0.0f);
}

class CounterTest : public ArmyFixture {
protected:
  void SetUp() override {
    ArmyFixture::SetUp();
    table = UnitEffectivenessTable::GetInstance();
    ASSERT_NE(table, nullptr);
    registry = cActiveObjectManager::GetInstance();
    table->m_dimension = registry->GetTypeCount();
    table->m_ratings.assign(static_cast<size_t>(table->m_dimension * table->m_dimension), 1.0f);
  }
  void TearDown() override {
    UnitEffectivenessTable::DestroyInstance();
    ArmyFixture::TearDown();
  }
  void Rate(int16_t a, int16_t b, float rating) {
    table->m_ratings[static_cast<size_t>(registry->GetTypeIndex(a) + registry->GetTypeIndex(b) * table->m_dimension)] =
        rating;
  }
  static VectorDynArray<int32_t> List(std::initializer_list<int32_t> ids) {
    VectorDynArray<int32_t> list(8);
    for (int32_t id : ids) list.push_back(id);
    return list;
  }
  UnitEffectivenessTable* table = nullptr;
  cActiveObjectManager* registry = nullptr;
};

TEST_F(CounterTest, SharesAreRatingsOverTheirSumAndAPairOutsideTheTableIsEven) {
  Rate(2, 1, 3.0f);
  VectorDynArray<CounterShare> out(8);
  out.push_back(CounterShare{7, 9.0f});
  table->RateCounters(1, List({1, 2, 9999}), out);
  ASSERT_EQ(out.size(), 3) << "an entry naming no army type is passed over";
  EXPECT_EQ(out[0].share, 9.0f) << "earlier pairs are left alone";
  EXPECT_EQ(out[1].entry, 1);
  EXPECT_FLOAT_EQ(out[1].share, 0.25f);
  EXPECT_FLOAT_EQ(out[2].share, 0.75f);
  EXPECT_EQ(table->GetRating(1, 9999), 1.0f);
  table->m_dimension = 0;
  table->m_ratings.clear();
  EXPECT_EQ(table->GetRating(1, 2), 1.0f) << "the empty table of play";
}

TEST_F(CounterTest, EachEnemyGetsItsCheapestCounterSummedPerType) {
  VectorDynArray<CounterCount> out(8);
  table->ChooseCounters(List({}), List({9999, 3, 2}), out);
  ASSERT_EQ(out.size(), 1);
  EXPECT_EQ(out[0].typeId, 3);
  EXPECT_EQ(out[0].count, 1);
  out.resize(0);
  table->ChooseCounters(List({}), List({}), out);
  EXPECT_EQ(out.size(), 0) << "no candidates, nothing appended";

  // Against type 1: type 2 is rated 0 and never chosen; type 3 needs two units at 0.5.
  Rate(2, 1, 0.0f);
  Rate(3, 1, 0.5f);
  table->ChooseCounters(List({1, 1, 9999}), List({2, 3}), out);
  ASSERT_EQ(out.size(), 1);
  EXPECT_EQ(out[0].typeId, 3);
  EXPECT_EQ(out[0].count, 4);
  Rate(2, 1, NAN);
  out.resize(0);
  table->ChooseCounters(List({1}), List({2}), out);
  EXPECT_EQ(out.size(), 0) << "no finite rating, no counter";
}

TEST_F(CounterTest, TheDemoTypesDuelToFiniteRatingsAndAMirrorIsEven) {
  for (int16_t a = 1; a <= 5; ++a)
    for (int16_t b = 1; b <= 5; ++b) {
      const float rating = SimulateDuel(a, b);
      EXPECT_TRUE(std::isfinite(rating) && rating > 0.0f) << a << " against " << b;
      if (a == b) EXPECT_EQ(rating, 1.0f);
    }
  EXPECT_EQ(SimulateDuel(1, 9999), 1.0f);
}

}  // namespace QM_FILE_LOCAL
