// The host's random neutral demonstones and chests: the generator they draw from, where they may
// stand, how many fit, and the machines that do not scatter.
#include <cmath>
#include <cstdlib>

#include "Engine/ilib/Util.h"
#include "Game/GameData/cMapObjectActive.h"
#include "Game/Map/cMapGrid.h"
#include "Game/MapDrawing/cMapSector.h"
#include "Game/Objects/cChestInstance.h"
#include "Game/Objects/cDemonStoneInstance.h"
#include "ObjectsFixture.h"
#include "Platform/win32/CRuntime.h"

namespace QM_FILE_LOCAL {

class ScatterTest : public ObjectsFixture {
protected:
  void SetUp() override {
    ObjectsFixture::SetUp();
    LoadDemo();
    // Seeding comes after loading, so draws made while the data loads cannot shift the sequence a
    // test sees.
    util.set_seed(1);
  }
  template <class T>
  static std::vector<T*> Neutral(int32_t kind) {
    std::vector<T*> out;
    // The loop includes m_highestId itself, and an id may have no object. Kind and side are
    // compared before the cast, which then drops buildings or chests of another class.
    for (InstanceId id = 0; id <= Table()->m_highestId; ++id) {
      cMapObjectActiveInstance* o = Table()->GetObject(id);
      if (o && o->m_activeKind == kind && o->m_side == 8)
        if (T* t = dynamic_cast<T*>(o)) out.push_back(t);
    }
    return out;
  }
  // A seed whose first draw, modulo 100, is d.
  static uint32_t SeedGiving(int32_t d) {
    // The search has no upper limit, so d must lie between 0 and 99. The generator is left one
    // draw further on, which is why the caller seeds it again with the result.
    for (uint32_t seed = 1;; ++seed) {
      util.set_seed(seed);
      if (util.next15() % 100 == d) return seed;
    }
  }
};

TEST_F(ScatterTest, TheEngineGeneratorGivesItsKnownSequence) {
  util.set_seed(1);
  std::vector<int> draws;
  for (int i = 0; i < 5; ++i) draws.push_back(util.next15());
  // The first draw from seed 1 is 346, which is 46 modulo 100. A change in the generator's
  // arithmetic shows here before it muddles the scatter tests.
  EXPECT_EQ(draws, (std::vector<int>{346, 130, 10982, 1090, 11656}));
}

TEST_F(ScatterTest, StonesKeepTheirDistanceFromEveryBuildingSoOnlyFourFit) {
  MakeFlatMap(100);
  // Water everywhere but four islands 38 cells apart: a second stone on an island would stand
  // within 35 rows and columns of the first.
  cMapSystem* map = cMapSystem::GetInstance();
  for (int16_t i = 0; i < map->m_sectorCount; ++i)
    if (cMapSector* sector = cMapSector::At(map, i)) sector->m_waterLevel = 50;
  for (int16_t x = 0; x < 100; ++x)
    for (int16_t y = 0; y < 100; ++y) {
      // Two bands of columns cross two bands of rows, which gives four islands of 5 x 5 cells.
      // Stones on one island are at most 4 cells apart on either axis.
      const bool island =
          (std::abs(x - 30) <= 2 || std::abs(x - 68) <= 2) && (std::abs(y - 30) <= 2 || std::abs(y - 68) <= 2);
      map->GetGrid(x, y)->m_height = island ? 100 : 0;
    }
  EXPECT_EQ(Table()->ScatterDemonStones(10), 4);
  const std::vector<cDemonStoneInstance*> stones = Neutral<cDemonStoneInstance>(KIND_BUILDING);
  ASSERT_EQ(stones.size(), 4u);
  for (size_t i = 0; i < stones.size(); ++i) {
    const cDemonStoneInstance* s = stones[i];
    EXPECT_GE(s->m_gridPos.x, 28);
    EXPECT_LE(s->m_gridPos.x, 71);
    EXPECT_TRUE(s->m_charge >= 20 && s->m_charge < 120) << s->m_charge;
    // Comparing each stone only with those before it covers every pair once.
    for (size_t j = 0; j < i; ++j) {
      const int dx = std::abs(s->m_gridPos.x - stones[j]->m_gridPos.x);
      const int dy = std::abs(s->m_gridPos.y - stones[j]->m_gridPos.y);
      // Being far apart on one axis is enough: two stones in the same column fit if their rows
      // differ by 36 or more.
      EXPECT_TRUE(dx > 35 || dy > 35) << "no other building within the rows and columns around";
    }
  }
  EXPECT_EQ(Table()->ScatterDemonStones(3), 0) << "the standing stones are counted in";
}

TEST_F(ScatterTest, AMapTooSmallForTheMarginsScattersNothing) {
  MakeFlatMap(40);
  EXPECT_EQ(Table()->ScatterDemonStones(10), 0);
  EXPECT_EQ(Table()->ScatterChests(10), 0);
  // Asking for the base class catches a neutral building of any class, not only demonstones.
  EXPECT_TRUE(Neutral<cMapObjectActiveInstance>(KIND_BUILDING).empty());
}

TEST_F(ScatterTest, AClientNeverScatters) {
  MakeFlatMap(100);
  ASSERT_FALSE(cDirectPlayPeer::GetInstance()->IsHost());
  cGameMode::SetRole(cGameMode::ROLE_CLIENT);
  EXPECT_EQ(Table()->ScatterDemonStones(10), 0);
  EXPECT_EQ(Table()->ScatterChests(10), 0);
  EXPECT_EQ(Table()->m_highestId, 0);
  // A highest id of 0 could also mean one object with id 0, so that slot is checked as well.
  EXPECT_EQ(Table()->GetObject(0), nullptr);
}

TEST_F(ScatterTest, ChestTiersFollowTheirDraw) {
  MakeFlatMap(100);
  // The draws are the two ends of each band: 0 to 69 gives tier 0, 70 to 94 tier 1 and 95 to 99
  // tier 2, or 70, 25 and 5 in a hundred.
  const struct {
    int32_t draw;
    int32_t tier;
  } kCases[] = {{0, 0}, {69, 0}, {70, 1}, {94, 1}, {95, 2}, {99, 2}};
  for (const auto& k : kCases) {
    SCOPED_TRACE(k.draw);
    // The chest of the previous case is removed so that exactly one is left to inspect. Neutral
    // returns its own vector, so deleting objects does not disturb the loop.
    for (cChestInstance* c : Neutral<cChestInstance>(KIND_CHEST)) Table()->DeleteObject(c->m_id);
    // The same seed again, so that the scatter's first draw is the tier's.
    util.set_seed(SeedGiving(k.draw));
    ASSERT_EQ(Table()->ScatterChests(1), 1);
    const std::vector<cChestInstance*> chests = Neutral<cChestInstance>(KIND_CHEST);
    ASSERT_EQ(chests.size(), 1u);
    EXPECT_EQ(chests[0]->m_tier, k.tier);
  }
}

}  // namespace QM_FILE_LOCAL
