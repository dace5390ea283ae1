// The live objects' listener list: what the objects tell the player's side of the program when
// the selection changes, a building comes down or a notice is posted, and that the application's
// own listeners are on the list while the game's static objects exist.
#include <string>
#include <vector>

#include "Game/Scenario/GameMode.h"
#include "Game/GameData/cObjectTypeStats.h"
#include "Game/Input/cInputHandler.h"
#include "Game/Objects/NoticeText.h"
#include "Game/Objects/cBuildingInstance.h"
#include "Game/Objects/cObjectListener.h"
#include "Game/Scenario/cGameTimer.h"
#include "Game/VQRMain/Globals.h"
#include "ObjectsFixture.h"

namespace QM_FILE_LOCAL {

const int16_t kLair = 2000, kSpearman = 1;

// A listener of the test's own, through the interface the objects offer every listener.
class Heard final : public cObjectListener {
public:
  // Each callback appends one text, so a test compares the whole sequence, order and repeats
  // included.
  void SelectionChanged() override { events.push_back("selection"); }
  void BuildingSelected(cBuildingInstance* building, bool own) override {
    // A null building means that none is selected any more; own has no meaning then.
    events.push_back(building ? (own ? "own building" : "other building") : "no building");
  }
  void BuildingDestroyed(const cBuildingInstance& building) override {
    // The id is stored as text, so the record stays readable after the building is gone.
    events.push_back("destroyed " + std::to_string(building.m_id));
  }
  void NoticePosted(const char* text, const GridPos* cell) override {
    events.push_back(std::string(text) +
                     (cell ? " at " + std::to_string(cell->x) + "," + std::to_string(cell->y) : ""));
  }
  std::vector<std::string> events;
};

// Side 2 is the local side, so its buildings are "own" and those of side 5 are "other". heard_ is
// not put on the list here; a test that wants it adds it.
class ObjectListenerTest : public ObjectsFixture {
protected:
  void SetUp() override {
    ObjectsFixture::SetUp();
    LoadDemo();
    cGameTimer::GetInstance()->m_total = 100000;
    cGameScenarioData* scenario = cGameScenarioData::GetInstance();
    // A fatal assertion inside a helper only leaves the helper, so this wrapper is needed to end
    // SetUp as well.
    ASSERT_NO_FATAL_FAILURE(CreateSides(8));
    // The scenario and the game mode each hold the local side, and both are set to the same value.
    scenario->m_localSide = 2;
    cGameMode::SetLocalSide(2);
  }
  void TearDown() override {
    // The list is given a pointer to a fixture member, so it has to come off before the fixture
    // dies. The second test never adds it, so Remove also has to accept a listener that is not on
    // the list.
    cObjectListeners::Remove(&heard_);
    cInputHandler::DestroyHandlers();
    cGameTimer::DestroyInstance();
    ObjectsFixture::TearDown();
  }
  cBuildingInstance* Wreck(int16_t side) {
    cBuildingInstance* wreck = Table()->CreateLair(kLair, side, 1);
    // The flag is or-ed in to keep the others the type gave it; with it and m_destroyOnDeath, a
    // large enough hit brings the lair down.
    wreck->m_destroyOnDeath = 1;
    wreck->m_stats.m_flags |= UF_MORTAL;
    return wreck;
  }
  Heard heard_;
};

// Selecting own gives the first two events. Selecting other first drops own ("no building",
// "selection") and then announces other ("selection", "other building"); deselecting it gives the
// last two. Every listener gets these eight in the same order.
TEST_F(ObjectListenerTest, TheSelectionAndADestroyedBuildingAreToldToEveryListener) {
  Heard second;
  cObjectListeners::Add(&heard_);
  cObjectListeners::Add(&second);
  cObjectListeners::Add(&heard_);  // once on the list, however often added
  cBuildingInstance* own = Table()->CreateLair(kLair, 2, 1);
  cBuildingInstance* other = Table()->CreateLair(kLair, 5, 1);
  ASSERT_TRUE(own->Select());
  ASSERT_TRUE(other->Select());
  ASSERT_TRUE(other->Deselect());
  const std::vector<std::string> selection = {"selection", "own building",   "no building", "selection",
                                              "selection", "other building", "no building", "selection"};
  EXPECT_EQ(heard_.events, selection);
  EXPECT_EQ(second.events, selection);

  heard_.events.clear();
  cObjectListeners::Remove(&second);
  cBuildingInstance* wreck = Wreck(2);
  // The attacker is named by id, and the damage is far more than the lair can take.
  wreck->TakeDamage(Table()->CreateArmy(kSpearman, 1)->m_id, 100000);
  ASSERT_EQ(wreck->m_alive, 0);
  // The local side's building: its loss is a notice too, at its cell.
  const std::string at = " at " + std::to_string(wreck->m_gridPos.x) + "," + std::to_string(wreck->m_gridPos.y);
  // The order counts: the destruction is told first and the notice follows.
  EXPECT_EQ(heard_.events,
            (std::vector<std::string>{"destroyed " + std::to_string(wreck->m_id), "[BEING_DESTROYED]" + at}));
  EXPECT_EQ(second.events.size(), selection.size()) << "a listener taken off hears nothing more";

  heard_.events.clear();
  const GridPos cell(4, 9);
  PostNotice("Under attack", &cell);
  // A notice without a place passes a null cell, so no position is appended to its text.
  PostNotice("Research done", nullptr);
  EXPECT_EQ(heard_.events, (std::vector<std::string>{"Under attack at 4,9", "Research done"}));
}

// Create puts the application's own listeners on the list and Destroy takes them off. One wreck
// between the two adds an epicentre; one after Destroy adds none, so the count stays at 1.
TEST_F(ObjectListenerTest, TheApplicationsListenersHearWhileTheGamesStaticObjectsExist) {
  cInputHandler* input = cInputHandler::GetCurrent();
  ASSERT_NE(input, nullptr);
  cArmyInstance* killer = Table()->CreateArmy(kSpearman, 1);
  cGameGlobals::Create();
  cBuildingInstance* wreck = Wreck(2);
  wreck->TakeDamage(killer->m_id, 100000);
  ASSERT_EQ(input->m_epicentres.size(), 1u) << "the camera shakes where the building came down";
  EXPECT_EQ(input->m_epicentres[0].cellX, wreck->m_gridPos.x);
  EXPECT_EQ(input->m_epicentres[0].cellY, wreck->m_gridPos.y);
  cGameGlobals::Destroy();
  Wreck(2)->TakeDamage(killer->m_id, 100000);
  EXPECT_EQ(input->m_epicentres.size(), 1u) << "the listeners left with the static objects";
}

}  // namespace QM_FILE_LOCAL
