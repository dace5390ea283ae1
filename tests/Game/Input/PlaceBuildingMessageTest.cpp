// Message 312: the wire record a placement makes, the host's check of what a client asks it to
// build, and the host building it and telling every machine (311) under its own id.
#include "Game/Input/PlaceBuildingMessage.h"
#include "Game/Objects/PlacementRules.h"

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "Game/GameData/cBuilding.h"
#include "Game/GameData/cMapObjectDisplayManager.h"
#include "Game/Multiplayer/DispatchNetMessage.h"
#include "Game/Multiplayer/NetMachines.h"
#include "Game/Map/cTerrainSystem.h"
#include "Game/Armies/cArmyInstance.h"
#include "Game/Objects/ObjectsMessages.h"
#include "Game/Objects/cBuildingInstance.h"
#include "Game/Objects/cChestInstance.h"
#include "Game/Objects/cFlagInstance.h"
#include "Game/Rules/cCombat.h"
#include "Game/Rules/cDemonstoneManager.h"
#include "Game/Objects/cListManager.h"
#include "Engine/ar3d/LineSegment.h"
#include "Game/Map/GlobalVisibilityMap.h"
#include "Game/Scenario/cGameSide.h"
#include "InputFixture.h"

namespace QM_FILE_LOCAL {

// Follows a building placement from the player's click to the finished building, in single player,
// on a host and on a client. A client sends its wish as message 312; the host checks it with
// RefusePlaceBuilding, builds, and announces the result as 311. The fixture lays out what these
// steps need: a flat map, sides 2 to 4, a city type from the demo data and the producing lair 50.
// All machines of a test live in one process and share the game's singletons, so a test picks the
// acting machine with Use before it acts. The later tests drive the same path, and a summon,
// through the game's input handler.
class PlaceBuildingMessageTest : public InputFixture {
protected:
  void SetUp() override {
    InputFixture::SetUp();
    level_.emplace();
    const char* source = std::getenv("QM_SOURCE_DIR");
    std::ifstream in(std::string(source ? source : "..") + "/data/Assets/GameData.xml", std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    // The type table is read from the scratch folder, so the data file is copied there first. The
    // path cache is cleared after the copy, so that no lookup made before the file existed can
    // hide it.
    temp_.MakeFile("Assets/GameData.xml", text.str());
    win32::ClearPathCache();
    cActiveObjectManager* types = cActiveObjectManager::GetInstance();
    types->LoadData();
    // Each pass overwrites city_ with the type at i, or with null if that is no building, until
    // one of kind 1 turns up. At the end of the table GetTypeAt gives null, city_ becomes null
    // with it and the loop breaks, which the assertion below then reports.
    for (int i = 0; (city_ = dynamic_cast<cBuilding*>(types->GetTypeAt(i))) == nullptr || city_->m_buildingKind != 1;
         ++i)
      if (!types->GetTypeAt(i)) break;
    ASSERT_NE(city_, nullptr) << "the demo data has a city type";

    cMapSystem* map = cMapSystem::GetInstance();
    ASSERT_TRUE(map->Initialize(40, 40));
    for (int16_t x = 0; x < 40; ++x)
      for (int16_t y = 0; y < 40; ++y) map->GetGrid(x, y)->m_height = 0;
    cGameScenarioData* game = cGameScenarioData::GetInstance();
    // Sides 2 and 3 get player ids below; side 4 gets none, and the refusal test uses it as the
    // computer's side.
    for (int16_t side : {2, 3, 4}) ASSERT_TRUE(game->CreateSide(side));
    game->GetGameSide(2)->m_playerId = kClient;
    game->GetGameSide(3)->m_playerId = kOther;
    parent_ = cActiveObjectInstanceManager::GetInstance()->CreateBlankLair(50);
    ASSERT_NE(parent_, nullptr);
    // The lair belongs to the side that Good() names and stands well away from the cell (20, 20)
    // where the city is to go.
    parent_->m_side = 2;
    parent_->m_gridPos = GridPos(5, 5);
  }
  void TearDown() override {
    // The level goes while the type table still exists. The base TearDown resets level_ once more,
    // which does nothing on an empty optional.
    level_.reset();
    cActiveObjectManager::DestroyInstance();
    cMapObjectDisplayManager::DestroyInstance();
    cTerrainSystem::DestroyInstance();
    InputFixture::TearDown();
  }
  // A request the host accepts from kClient. The refusal cases each spoil one thing about it, so
  // it must stay valid in every other respect.
  cPlaceBuildingMessage Good() const {
    cPlaceBuildingMessage m;
    m.cell = {20, 20};
    m.type = city_->m_id;
    m.kind = 1;
    m.parent = 50;
    m.heading = 0.5f;
    m.side = 2;
    return m;
  }
  // The building of the city type standing on (20, 20); null when there is none.
  cBuildingInstance* CityAt20() const {
    cActiveObjectInstanceManager* table = cActiveObjectInstanceManager::GetInstance();
    // Searches by type and cell because the host picks the new building's id. The cast gives null
    // for objects that are no buildings, and those are passed over.
    for (InstanceId id = 0; id < kMaxInstances; ++id) {
      cBuildingInstance* b = dynamic_cast<cBuildingInstance*>(table->GetObject(id));
      if (b && b->m_typeId == city_->m_id && b->m_gridPos == GridPos(20, 20)) return b;
    }
    return nullptr;
  }
  static constexpr uint32_t kClient = 1234, kOther = 5678;
  cBuilding* city_ = nullptr;
  cMapObjectActiveInstance* parent_ = nullptr;
};

TEST_F(PlaceBuildingMessageTest, TheRecordCarriesThePlacementsFieldsNotItsPointers) {
  cBuildingPlacement p;
  p.m_cellX = 11;
  p.m_cellY = 12;
  // The placement holds the type's index in the table, while the record must carry the type's id,
  // so the two are different numbers for the same type.
  p.m_typeIndex = cActiveObjectManager::GetInstance()->GetTypeIndex(city_->m_id);
  p.m_buildingKind = 1;
  p.m_reference = 50;
  p.m_heading = 1.25f;
  const cPlaceBuildingMessage m = MakePlaceBuildingMessage(p, 2);
  EXPECT_EQ(m.cell.x, 11);
  EXPECT_EQ(m.cell.y, 12);
  EXPECT_EQ(m.type, city_->m_id);
  EXPECT_EQ(m.kind, 1);
  EXPECT_EQ(m.parent, 50);
  EXPECT_EQ(m.heading, 1.25f);
  EXPECT_EQ(m.side, 2);
  uint8_t bytes[cPlaceBuildingMessage::SIZE];
  // The size is written out as a number, so a change to the record's layout fails here even if
  // SIZE changes along with it.
  EXPECT_EQ(EncodeNet(m, bytes), 20);
}

TEST_F(PlaceBuildingMessageTest, TheHostRefusesWhatTheSenderMayNotBuildThere) {
  // Null means accepted. This check comes first because the refusals below prove something only if
  // the unchanged record passes.
  EXPECT_EQ(RefusePlaceBuilding(kClient, Good()), nullptr);
  struct Case {
    const char* what;
    uint32_t sender;
    // A plain function pointer is enough, since the lambdas capture nothing. The first case
    // changes no field at all: only its sender differs.
    void (*change)(cPlaceBuildingMessage&);
  };
  const Case cases[] = {
      {"another player's side", kOther, [](cPlaceBuildingMessage&) {}},
      {"a side out of range", kClient, [](cPlaceBuildingMessage& m) { m.side = 9; }},
      {"a computer side", kClient, [](cPlaceBuildingMessage& m) { m.side = 4; }},
      {"a type of another kind", kClient, [](cPlaceBuildingMessage& m) { m.kind = 2; }},
      {"no such type", kClient, [](cPlaceBuildingMessage& m) { m.type = 32000; }},
      {"no producing building", kClient, [](cPlaceBuildingMessage& m) { m.parent = 51; }},
      {"a producing id out of range", kClient, [](cPlaceBuildingMessage& m) { m.parent = -7; }},
      {"a cell off the map", kClient,
       [](cPlaceBuildingMessage& m) {
         // The map is 40 by 40, so x = 45 is outside while y = 3 is not; one bad coordinate must
         // be enough.
         m.cell = {45, 3};
       }},
      {"a heading that is no number", kClient, [](cPlaceBuildingMessage& m) { m.heading = std::nanf(""); }},
  };
  for (const Case& c : cases) {
    // A fresh record for each case, so that no change carries over and hides which field was
    // refused.
    cPlaceBuildingMessage m = Good();
    c.change(m);
    EXPECT_NE(RefusePlaceBuilding(c.sender, m), nullptr) << c.what;
  }
  // The record and its sender are valid again here; only the state of the lair on the host
  // differs.
  parent_->m_side = 3;
  EXPECT_NE(RefusePlaceBuilding(kClient, Good()), nullptr) << "the producing building of another side";
  // Given back to side 2, so that only its death can cause the next refusal.
  parent_->m_side = 2;
  parent_->m_alive = 0;
  EXPECT_NE(RefusePlaceBuilding(kClient, Good()), nullptr) << "a dead producing building";
}

// The first message of that id a machine's dispatcher was given; null when none came.
const NetMachine::Got* FirstOf(const NetMachine& m, int16_t id) {
  // The result points into the machine's own list, so callers copy the entry before they let more
  // messages arrive.
  for (const NetMachine::Got& got : m.got)
    if (got.id == id) return &got;
  return nullptr;
}

TEST_F(PlaceBuildingMessageTest, TheHostBuildsAClientsPlacementAndTellsEveryMachineItsId) {
  NetMachine h, c;
  // A fatal assertion inside a helper only leaves that helper; this macro ends the test as well,
  // so it never runs on with machines that are not connected.
  ASSERT_NO_FATAL_FAILURE(HostAndJoin(h, "Hal", c, "Cy"));
  // The host compares the message's sender with the player of the side, so side 2 must carry the
  // real network id in place of kClient.
  cGameScenarioData::GetInstance()->GetGameSide(2)->m_playerId = static_cast<int32_t>(c.Id());
  cBuildingInstance* parent = dynamic_cast<cBuildingInstance*>(parent_);
  ASSERT_NE(parent, nullptr);
  // Gives the lair room for the city, which is expected among its attached buildings further down.
  parent->m_values.maxBuildings[2] = 4;
  SetMode(ORVMain::MODE_GAME);
  PlayNetworkGame();
  cGameMode::SetSessionRunning(true);
  cGameMode::SetLocalSide(0);  // the host's player

  // The client asks; it builds nothing itself.
  uint8_t bytes[cPlaceBuildingMessage::SIZE];
  EncodeNet(Good(), bytes);
  ASSERT_EQ(c.Use()->Send(cMultiplayerManager::TARGET_HOST, 312, bytes, sizeof(bytes), &DispatchNetMessage, true, false,
                          false),
            0);
  ASSERT_TRUE(PumpUntil([&] { return FirstOf(h, 312) != nullptr; }, [&] { UpdateAll({&h, &c}); }));
  // The message has arrived but has only been recorded. The test hands it to DispatchNetMessage
  // itself, and so decides when the host acts on it.
  ASSERT_EQ(CityAt20(), nullptr);
  const NetMachine::Got request = *FirstOf(h, 312);
  EXPECT_EQ(request.sender, c.Id());
  // The last Use was the client's, and the request must be carried out as the host.
  h.Use();
  DispatchNetMessage(request.sender, request.bytes.data(), static_cast<uint16_t>(request.bytes.size()));

  cBuildingInstance* city = CityAt20();
  ASSERT_NE(city, nullptr);
  EXPECT_EQ(city->m_typeId, city_->m_id);
  EXPECT_EQ(city->m_side, 2);
  EXPECT_EQ(city->m_gridPos, GridPos(20, 20));
  EXPECT_FLOAT_EQ(city->m_heading, 0.5f);
  // The lair lists its buildings by id, so a city that stands on the map but was never attached
  // would fail here.
  EXPECT_NE(std::find(parent->m_attached.begin(), parent->m_attached.end(), city->m_id), parent->m_attached.end());

  // Every machine but the host learns of it as a new building under the host's id.
  ASSERT_TRUE(PumpUntil([&] { return FirstOf(c, 311) != nullptr; }, [&] { UpdateAll({&h, &c}); }));
  const NetMachine::Got told = *FirstOf(c, 311);
  EXPECT_EQ(told.sender, h.Id());
  cCreateBuildingMessage created;
  // The received bytes begin with the two-byte message id that the dispatcher reads; the record
  // itself starts after it.
  ASSERT_TRUE(DecodeNet(&created, told.bytes.data() + 2, static_cast<uint16_t>(told.bytes.size() - 2)));
  EXPECT_EQ(created.kind, 1);
  EXPECT_EQ(created.building, city->m_id);
  EXPECT_EQ(created.parent, 50);
  EXPECT_EQ(created.type, city_->m_id);
  EXPECT_EQ(created.side, 2);
  EXPECT_EQ(created.cell.x, 20);
  EXPECT_EQ(created.cell.y, 20);
  EXPECT_FLOAT_EQ(created.heading, 0.5f);
  EXPECT_EQ(created.value, 0);
  EXPECT_EQ(FirstOf(h, 311), nullptr) << "the host built it already";

  // Once the game has ended the host builds nothing more.
  cGameMode::SetSessionRunning(false);
  // The first city is removed so that a building found on the cell afterwards could only come from
  // the repeated request. The request is the one accepted before, so the ended session is the only
  // ground for ignoring it.
  cActiveObjectInstanceManager::GetInstance()->DeleteObject(city->m_id);
  DispatchNetMessage(request.sender, request.bytes.data(), static_cast<uint16_t>(request.bytes.size()));
  EXPECT_EQ(CityAt20(), nullptr);
  EXPECT_TRUE(h.Logged("but the game has ended"));
  cGameMode::SetRole(cGameMode::ROLE_SINGLE);
}

// The game handler's clicks that the host carries out: the confirmation of a placement (the
// record the player placed, a city of the demo's type at (20, 20) for side 2, made by the lair)
// and a summon.
class HostRequestClickTest : public PlaceBuildingMessageTest {
protected:
  // Every screen point looks straight down onto cell (10, 10).
  static bool OntoCell10(int, int, LineSegment* out) {
    *out = {{600.0f, 600.0f, 1000.0f}, {600.0f, 600.0f, -1000.0f}};
    return true;
  }
  // A running network game in which `machine` acts, playing side 2; the lair may attach cities.
  void PlayAs(NetMachine& machine) {
    // Without this room the lair could not take the city on, whichever machine places it.
    dynamic_cast<cBuildingInstance*>(parent_)->m_values.maxBuildings[2] = 4;
    SetMode(ORVMain::MODE_GAME);
    // Decides whose click is being tested: the same OnLeftUp then takes the host's path or the
    // client's.
    machine.Use();
    PlayNetworkGame();
    cGameMode::SetSessionRunning(true);
    cGameMode::SetLocalSide(2);
  }
  // Sets up the state of a player who has already chosen building, cell and heading, with the same
  // values as Good(). The release alone then confirms it: the tests pass screen point (300, 300),
  // yet the city belongs on (20, 20).
  cGameInputHandler* Placing() {
    cGameInputHandler* input = cGameInputHandler::GetInstance();
    input->m_placement.m_active = 1;
    input->m_placement.m_class = PLACEMENT_BUILDING;
    input->m_placement.m_cellX = 20;
    input->m_placement.m_cellY = 20;
    input->m_placement.m_typeIndex = cActiveObjectManager::GetInstance()->GetTypeIndex(city_->m_id);
    input->m_placement.m_buildingKind = 1;
    input->m_placement.m_reference = 50;
    input->m_placement.m_heading = 0.5f;
    return input;
  }
};

TEST_F(HostRequestClickTest, ASinglePlayersReleaseBuildsTurnsAndAttachesTheBuildingOnceItIsPaidFor) {
  // No network game is started here, so the release builds at once and no message is involved.
  SetMode(ORVMain::MODE_GAME);
  cGameMode::SetLocalSide(2);
  cBuildingInstance* parent = dynamic_cast<cBuildingInstance*>(parent_);
  ASSERT_NE(parent, nullptr);
  parent->m_values.maxBuildings[2] = 4;
  // The lair's option for the city costs more gold than the side has: the placement waits.
  ProductionOption option;
  option.kind = 1;
  option.id = city_->m_id;
  option.cost.m_amount[cResourceAmounts::GOLD] = 500.0f;
  parent->m_productionOptions[0][1].push_back(option);
  cGameSide* side = cGameScenarioData::GetInstance()->GetGameSide(2);
  // 100 gold against a price of 500: the release must neither build nor drop the placement.
  side->m_resources.m_amount[cResourceAmounts::GOLD] = 100.0f;
  cGameInputHandler* input = Placing();
  input->OnLeftUp(300, 300);
  EXPECT_EQ(CityAt20(), nullptr);
  EXPECT_EQ(input->m_placement.m_active, 1) << "an unaffordable placement stays";

  side->m_resources.m_amount[cResourceAmounts::GOLD] = 700.0f;
  // The placement is still active from the first attempt, so a second release finishes it without
  // setting it up again.
  input->OnLeftUp(300, 300);
  cBuildingInstance* city = CityAt20();
  ASSERT_NE(city, nullptr);
  EXPECT_EQ(input->m_placement.m_active, 0);
  EXPECT_EQ(city->m_side, 2);
  EXPECT_FLOAT_EQ(city->m_heading, 0.5f);
  EXPECT_NE(std::find(parent->m_attached.begin(), parent->m_attached.end(), city->m_id), parent->m_attached.end());
  // 700 - 500 = 200: the price is taken exactly once.
  EXPECT_FLOAT_EQ(side->m_resources.m_amount[cResourceAmounts::GOLD], 200.0f);
}

TEST_F(HostRequestClickTest, AHostsReleaseBuildsAndTellsTheOtherMachinesUnderItsId) {
  NetMachine h, c;
  ASSERT_NO_FATAL_FAILURE(HostAndJoin(h, "Hal", c, "Cy"));
  PlayAs(h);

  Placing()->OnLeftUp(300, 300);
  // Looked up before any message is pumped, so the host must have built during the click itself.
  cBuildingInstance* city = CityAt20();
  ASSERT_NE(city, nullptr);
  ASSERT_TRUE(PumpUntil([&] { return FirstOf(c, 311) != nullptr; }, [&] { UpdateAll({&h, &c}); }));
  cCreateBuildingMessage created;
  const NetMachine::Got told = *FirstOf(c, 311);
  ASSERT_TRUE(DecodeNet(&created, told.bytes.data() + 2, static_cast<uint16_t>(told.bytes.size() - 2)));
  // The other machines must use the host's id, or later messages about this building would not
  // mean the same object to them.
  EXPECT_EQ(created.building, city->m_id);
  EXPECT_EQ(created.parent, 50);
  EXPECT_EQ(created.side, 2);
  EXPECT_EQ(created.cell.x, 20);
  EXPECT_FLOAT_EQ(created.heading, 0.5f);
  EXPECT_EQ(h.Received(312), 0) << "the host asks nobody";
  cGameMode::SetRole(cGameMode::ROLE_SINGLE);
}

TEST_F(HostRequestClickTest, AClientsReleaseSendsTheHostOneRequestItAcceptsAndBuildsNothing) {
  NetMachine h, c;
  ASSERT_NO_FATAL_FAILURE(HostAndJoin(h, "Hal", c, "Cy"));
  cGameScenarioData::GetInstance()->GetGameSide(2)->m_playerId = static_cast<int32_t>(c.Id());
  PlayAs(c);

  cGameInputHandler* input = Placing();
  input->OnLeftUp(300, 300);
  // The client ends its placement as soon as the request is sent and does not wait for an answer.
  EXPECT_EQ(input->m_placement.m_active, 0);
  EXPECT_EQ(CityAt20(), nullptr) << "a client leaves the building to the host";
  ASSERT_TRUE(PumpUntil([&] { return FirstOf(h, 312) != nullptr; }, [&] { UpdateAll({&h, &c}); }));
  // A few more rounds give a second request time to arrive, so that the count of 1 below means
  // something.
  for (int i = 0; i < 5; ++i) UpdateAll({&h, &c});
  EXPECT_EQ(h.Received(312), 1);
  const NetMachine::Got request = *FirstOf(h, 312);
  EXPECT_EQ(request.sender, c.Id());
  cPlaceBuildingMessage asked;
  ASSERT_TRUE(DecodeNet(&asked, request.bytes.data() + 2, static_cast<uint16_t>(request.bytes.size() - 2)));
  h.Use();
  // Ties the two halves together: what the click really sends passes the host's own check. That
  // check only judges, so there is still no city afterwards.
  EXPECT_EQ(RefusePlaceBuilding(request.sender, asked), nullptr);
  EXPECT_EQ(asked.side, 2);
  EXPECT_EQ(asked.parent, 50);
  EXPECT_EQ(CityAt20(), nullptr);
  cGameMode::SetRole(cGameMode::ROLE_SINGLE);
}

TEST_F(HostRequestClickTest, ASummonClickAsksTheHostForAFreeCellOnlyAndEndsTheMode) {
  NetMachine h, c;
  ASSERT_NO_FATAL_FAILURE(HostAndJoin(h, "Hal", c, "Cy"));
  PlayAs(c);
  // With the fog off, visibility cannot decide whether the click on the cell counts.
  GlobalVisibilityMap::SetDisabled(1);
  // The segment runs straight down through (600, 600), so the screen point passed to the clicks
  // does not matter; the request below must name cell (10, 10).
  cInputHandler::SetSegmentSourceForTesting(&OntoCell10);
  cGameInputHandler* input = cGameInputHandler::GetInstance();
  // One whole click, pressed and released, with a summon for side 2 of type 7 at cost 40. The
  // checks inside run for the free and the occupied cell alike: either way the mode ends and the
  // cursor cache is cleared.
  const auto summon = [&] {
    input->SetSummonTarget(2, 7, 40);
    input->m_mode = INPUT_SUMMON_TARGET;
    input->OnLeftDown(300, 300);
    input->OnLeftUp(300, 300);
    EXPECT_EQ(input->m_mode, INPUT_NORMAL);
    EXPECT_EQ(input->m_cursorCache, 0);
  };

  summon();
  ASSERT_TRUE(PumpUntil([&] { return FirstOf(h, 322) != nullptr; }, [&] { UpdateAll({&h, &c}); }));
  cSummonUnitMessage asked;
  const NetMachine::Got request = *FirstOf(h, 322);
  ASSERT_TRUE(DecodeNet(&asked, request.bytes.data() + 2, static_cast<uint16_t>(request.bytes.size() - 2)));
  EXPECT_EQ(asked.army, -1) << "the host gives the army its id";
  EXPECT_EQ(asked.type, 7);
  EXPECT_EQ(asked.side, 2);
  EXPECT_EQ(asked.cell.x, 10);
  EXPECT_EQ(asked.cell.y, 10);
  EXPECT_EQ(asked.cost, 40);

  // An occupied cell asks for nothing.
  cMapSystem::GetInstance()->GetGrid(10, 10)->m_blockerCount = 1;
  summon();
  // Nothing can be waited for when no message is expected, so ten rounds give a wrong one time to
  // show up. The count then stays at the 1 of the first click.
  for (int i = 0; i < 10; ++i) UpdateAll({&h, &c});
  EXPECT_EQ(h.Received(322), 1);
  cMapSystem::GetInstance()->GetGrid(10, 10)->m_blockerCount = 0;
  // The fog switch is global and the tear-down of these fixtures does not set it, so the test puts
  // it back itself.
  GlobalVisibilityMap::SetDisabled(0);
  cInputHandler::SetSegmentSourceForTesting(nullptr);
  cGameMode::SetRole(cGameMode::ROLE_SINGLE);
}

}  // namespace QM_FILE_LOCAL
