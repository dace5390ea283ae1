// The jumps between the local side's lairs, cities and villages: the home building first, then
// the side's list in order with wrapping both ways, the camera aimed at the building and the
// selection replaced by it.
#include <vector>

#include "Engine/ar3d/LineSegment.h"
#include "Game/Armies/cArmyInstance.h"
#include "Game/Objects/ObjectsMessages.h"
#include "Game/Objects/cChestInstance.h"
#include "Game/Objects/cFlagInstance.h"
#include "Game/Rules/cCombat.h"
#include "Game/Rules/cDemonstoneManager.h"
#include "Game/Objects/cBuildingInstance.h"
#include "Game/Objects/cListManager.h"
#include "InputFixture.h"

namespace QM_FILE_LOCAL {

// The view line through every screen point drops straight onto the map's middle.
bool StraightDown(int, int, LineSegment* out) {
  out->start = {300.0f, 300.0f, 1000.0f};
  out->end = {300.0f, 300.0f, -1000.0f};
  return true;
}

class cInputHandlerJumpTest : public InputFixture {
protected:
  void SetUp() override {
    InputFixture::SetUp();
    cMapSystem* map = cMapSystem::GetInstance();
    ASSERT_TRUE(map->Initialize(10, 10));
    cInputHandler::SetSegmentSourceForTesting(&StraightDown);
    cGameScenarioData* scenario = cGameScenarioData::GetInstance();
    for (int16_t side : {0, 1}) ASSERT_TRUE(scenario->GetGameSide(side) || scenario->CreateSide(side));
    cGameMode::SetLocalSide(0);
    h_ = GameHandler();
    ASSERT_NE(h_, nullptr);
    h_->m_centreCellX = h_->m_centreCellY = 5;
    // The side's list runs newest first: village 14, portal 13, city 12, lair 11; the other
    // side's city and the own army are never candidates.
    Building(BK_LAIR, 11, 0);
    Building(BK_CITY, 12, 0);
    Building(BK_PORTAL, 13, 0);
    Building(BK_VILLAGE, 14, 0);
    Building(BK_CITY, 15, 1);
    cMapObjectActiveInstance* army = Table()->CreateBlankArmy(16);
    ASSERT_NE(army, nullptr);
    army->m_side = 0;
    army->LinkSide(0);
    Home(12);
  }
  void TearDown() override { InputFixture::TearDown(); }
  static cActiveObjectInstanceManager* Table() { return cActiveObjectInstanceManager::GetInstance(); }
  static void Building(int32_t kind, InstanceId id, int16_t side) {
    cBuildingInstance* b = Table()->CreateBlankBuilding(kind, id);
    ASSERT_NE(b, nullptr);
    b->m_side = side;
    b->m_position[0] = 100.0f * static_cast<float>(id);
    b->m_position[1] = 50.0f;
    b->LinkSide(side);
  }
  static void Home(InstanceId id) { cGameScenarioData::GetInstance()->GetGameSide(0)->m_startCity = id; }
  // The ids selected, most recent first.
  static std::vector<InstanceId> Selected() {
    std::vector<InstanceId> out;
    cListIterator it;
    it.Init(cListManager::LIST_SELECTION, 7, -1);
    for (cMapObjectActiveInstance* o = it.First(); o; o = it.Next()) out.push_back(o->m_id);
    return out;
  }
  // One jump: where it went, with the camera's move aimed at that building.
  InstanceId Jump(bool forward) {
    h_->m_movePending = 0;
    forward ? h_->JumpToNext() : h_->JumpToPrevious();
    if (h_->m_lastJump != -1 && h_->m_movePending) {
      const cMapObjectActiveInstance* o = Table()->GetObject(h_->m_lastJump);
      // The screen centre looks at (300, 300): the move keeps the camera's offset from it.
      EXPECT_FLOAT_EQ(h_->m_moveTarget[0] - o->m_position[0], h_->m_camera.target.x - 300.0f);
      EXPECT_FLOAT_EQ(h_->m_moveTarget[1] - o->m_position[1], h_->m_camera.target.y - 300.0f);
    }
    return h_->m_lastJump;
  }
  cInputHandler* h_ = nullptr;
};

TEST_F(cInputHandlerJumpTest, FirstJumpGoesHomeThenTheListWrapsBothWays) {
  const struct {
    bool forward;
    InstanceId to;
  } steps[] = {{true, 12},                // home first
               {true, 11},                // after the city comes the lair
               {true, 14},                // past the last, the first
               {true, 12},  {false, 14},  // before the city, the village
               {false, 11},               // before the first, the last
               {false, 12}};
  for (const auto& s : steps) {
    EXPECT_EQ(Jump(s.forward), s.to) << (s.forward ? "next" : "previous");
    EXPECT_TRUE(h_->m_movePending);
    EXPECT_EQ(Selected(), std::vector<InstanceId>{s.to}) << "the building alone is selected";
  }
}

TEST_F(cInputHandlerJumpTest, ALastJumpThatIsGoneRestartsAtEitherEnd) {
  EXPECT_EQ(Jump(true), 12);
  EXPECT_EQ(Jump(true), 11);
  Table()->DeleteObject(11);
  EXPECT_EQ(Jump(true), 14) << "absent from the list: the first";
  EXPECT_EQ(Jump(false), 12);
  Table()->DeleteObject(12);
  EXPECT_EQ(Jump(false), 14) << "absent from the list: the last, now the village";
}

// The first jump after the home building fell still finds the side's settlements.
TEST_F(cInputHandlerJumpTest, WithoutAHomeBuildingTheFirstJumpTakesTheList) {
  Home(-1);
  EXPECT_EQ(Jump(true), 14);
  h_->m_lastJump = -1;
  Home(99);
  EXPECT_EQ(Jump(false), 11);
}

TEST_F(cInputHandlerJumpTest, NothingHappensWithoutASideOrASettlement) {
  cGameMode::SetLocalSide(-1);
  EXPECT_EQ(Jump(true), -1);
  EXPECT_FALSE(h_->m_movePending);

  cGameMode::SetLocalSide(2);  // a side with no buildings
  ASSERT_TRUE(cGameScenarioData::GetInstance()->CreateSide(2));
  EXPECT_EQ(Jump(false), -1);
  EXPECT_FALSE(h_->m_movePending);
}

TEST_F(cInputHandlerJumpTest, TheJumpReplacesTheSelection) {
  ASSERT_TRUE(Table()->GetObject(16)->Select());
  cMapSystem::GetInstance()->m_selectedBuilding = 15;
  ASSERT_TRUE(Table()->GetObject(15)->Select());
  EXPECT_EQ(Jump(true), 12);
  EXPECT_EQ(Selected(), std::vector<InstanceId>{12});
  EXPECT_FALSE(Table()->GetObject(16)->m_selected);
  EXPECT_FALSE(Table()->GetObject(15)->m_selected);
  EXPECT_EQ(cMapSystem::GetInstance()->m_selectedBuilding, 12) << "the building jumped to";
}

}  // namespace QM_FILE_LOCAL
