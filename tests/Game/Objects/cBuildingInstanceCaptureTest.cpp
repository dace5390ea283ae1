// Capture and destruction: who takes a building from the tallies of the last five seconds, what
// a change of owner does to the building and its family (across races the attachments are
// wrecked, within a race they change hands) and to the selection, and message 332: the host's
// capture applied on another machine gives the same building, and the same message from a client
// is dropped; the notice of a neutral building taken by a rival names him as the score screens do.
#include <string>
#include <vector>

#include "Framework/Base/cMemoryFile.h"
#include "Framework/Text/cTextLibrary.h"
#include "Game/GameData/cObjectTypeStats.h"
#include "Game/Input/cInputHandler.h"
#include "Game/Multiplayer/DispatchNetMessage.h"
#include "Game/Multiplayer/NetMessages.h"
#include "Game/Multiplayer/NetMachines.h"
#include "Game/Objects/cBuildingInstance.h"
#include "Game/Objects/cListManager.h"
#include "Game/Scenario/cGameSide.h"
#include "Game/Scenario/cGameTimer.h"
#include "NoticeLog.h"
#include "ObjectsFixture.h"
#include "Platform/win32/LittleEndian.h"

namespace QM_FILE_LOCAL {

// Drives the passing of a building from one side to another, first at the level of the tallies and
// then through real damage, selection and the network. The tests make their objects through the
// shared object table, write the tallies straight into a building or strike it with an army, and
// then read the building's fields. Deciding the capturer, applying a capture and changing the side
// are separate steps, and several tests enter at just one of them. The tallies are judged against
// the game clock, which stands still at kNow. Side 8 is the neutral owner, and as an answer it
// means that nobody captures.
const int16_t kLair = 2000, kCity = 2020, kSite = 2050, kSpearman = 1;
const int32_t kNow = 100000;

// Gives each test the demo data, eight sides numbered 0 to 7 and a fixed clock. The clock must be
// set before a test makes use of Hit, because a hit's age is reckoned from kNow.
class CaptureTest : public ObjectsFixture {
protected:
  void SetUp() override {
    ObjectsFixture::SetUp();
    LoadDemo();
    cGameTimer::GetInstance()->m_total = kNow;
    cGameScenarioData* scenario = cGameScenarioData::GetInstance();
    ASSERT_NO_FATAL_FAILURE(CreateSides(8));
    // Side 4 is the foreigner here: a building of side 2 taken by 4 crosses races, while one taken
    // by 5 stays within the race.
    scenario->GetGameSide(4)->m_race = 1;
    // Side 7 neither owns nor captures anything in these tests, so the events do not concern the
    // local player unless a test picks another side.
    cGameMode::SetLocalSide(7);
  }
  void TearDown() override {
    cInputHandler::DestroyHandlers();
    cGameTimer::DestroyInstance();
    ObjectsFixture::TearDown();
  }
  // Writes the tally directly, without TakeDamage, so no life is lost and nothing is captured. It
  // overwrites what the side had before; ago is in milliseconds, so 4999 puts the last hit at
  // 95001.
  static void Hit(cBuildingInstance* b, int16_t side, int16_t damage, int32_t ago) {
    b->m_damageBySide[side] = damage;
    b->m_lastHitBySide[side] = kNow - ago;
  }
  // A building as the saved game writes it.
  static std::vector<unsigned char> StateOf(cMapObjectActiveInstance* b) {
    // Two buildings are compared by their saved bytes, which is why both must be written for the
    // same saved game version. A null pointer skips the save and yields the contents of the
    // emptied file.
    cMemoryFile out;
    Empty(out);
    if (b) b->Save(out, SavedGameAt(91));
    return Contents(out);
  }
};

// The expected values fit a walk through the sides in rising order that keeps a leader. The owner
// can become leader, and then any later side with a tally replaces it however small that tally is:
// owner 1 with 50 yields to side 3 with 10. An owner who comes after a weaker side keeps the lead,
// and that means no capture. The order of the side numbers therefore matters, not just the damage.
TEST_F(CaptureTest, TheHardestHitterOfTheLastFiveSecondsTakesIt) {
  const struct {
    const char* what;
    int16_t owner;
    // A side of -1 marks an unused slot, which the loop below skips.
    struct {
      int16_t side, damage;
      int32_t ago;
    } hits[3];
    // 8 is one past the last side and means that no side takes the building.
    int16_t expected;
  } cases[] = {
      {"equal tallies: the last to hit", 0, {{1, 30, 400}, {3, 30, 100}, {-1, 0, 0}}, 3},
      {"the owner's own hits count for nothing", 2, {{2, 50, 100}, {5, 10, 200}, {-1, 0, 0}}, 5},
      {"the owner first: the next side with a tally replaces it", 1, {{1, 50, 100}, {3, 10, 100}, {-1, 0, 0}}, 3},
      {"side 1 dealt 10, the owner 50 after it: nobody", 3, {{1, 10, 100}, {3, 50, 100}, {-1, 0, 0}}, 8},
      {"a side without a tally never replaces the owner", 3, {{3, 50, 100}, {6, 0, 100}, {-1, 0, 0}}, 8},
      {"hits older than five seconds count for nothing", 0, {{1, 90, 5000}, {2, 10, 4999}, {-1, 0, 0}}, 2},
      {"the most damage wins", 0, {{1, 20, 100}, {2, 60, 300}, {4, 40, 50}}, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // A new lair for each row, so that no tally carries over from the row before.
    cBuildingInstance* lair = Table()->CreateLair(kLair, c.owner, 1);
    for (const auto& h : c.hits)
      if (h.side >= 0) Hit(lair, h.side, h.damage, h.ago);
    EXPECT_EQ(lair->DecideCapturer(), c.expected);
  }
  // Asking for the capturer also changes the building: even with no tallies and the answer 8, it
  // is set alive again and its m_noAutoSpawn is cleared.
  cBuildingInstance* untouched = Table()->CreateLair(kLair, 3, 1);
  untouched->m_alive = 0;
  untouched->m_noAutoSpawn = 1;
  EXPECT_EQ(untouched->DecideCapturer(), 8);
  EXPECT_EQ(untouched->m_alive, 1);
  EXPECT_EQ(untouched->m_noAutoSpawn, 0);
}

TEST_F(CaptureTest, ADyingBuildingGoesToItsKillerWhenNoTallyDecides) {
  cBuildingInstance* lair = Table()->CreateLair(kLair, 3, 1);
  cArmyInstance* killer = Table()->CreateArmy(kSpearman, 1);
  // These are the tallies of the table's "nobody" row: 10 for side 1, then 50 for the owner, side
  // 3. The killer's side has to settle it.
  Hit(lair, 1, 10, 100);
  Hit(lair, 3, 50, 100);
  lair->TakeDamage(killer->m_id, 100000);
  EXPECT_EQ(lair->m_side, 1);
  EXPECT_EQ(lair->m_alive, 1);
  // A captured lair comes back with a quarter of its full life, unlike a strategic point, which
  // starts full.
  EXPECT_FLOAT_EQ(lair->m_stats.m_life, lair->m_stats.m_maxLife[cObjectStats::FINAL] * 0.25f);
  EXPECT_EQ(lair->m_damageBySide[1], 0) << "the tally starts over";
  EXPECT_EQ(lair->m_lastHitBySide[3], 0);
}

TEST_F(CaptureTest, AcrossRacesTheAttachmentsAreWreckedWithinARaceTheyChangeHands) {
  // The owner is side 2 in both rounds; only the race of the capturer differs.
  for (int16_t capturer : {int16_t(4), int16_t(5)}) {
    SCOPED_TRACE(capturer);
    cBuildingInstance* city = Table()->CreateCity(kCity, 2, 1);
    city->m_values = cBuildingValueTriples::FromBase(5, 1.0f, 1.0f);
    cBuildingInstance* site = Table()->CreateSite(kSite, 2, 1);
    city->AttachBuilding(site->m_id);
    // Entering at ApplyCapture skips the tallies, so the capturer is exactly the one named, and no
    // killer is needed.
    city->ApplyCapture(capturer, nullptr);
    EXPECT_EQ(city->m_side, capturer);
    if (capturer == 4) {
      EXPECT_EQ(site->m_destroyOnDeath, 1);
      EXPECT_EQ(site->m_alive, 0);
      EXPECT_EQ(site->m_collapsing, 1) << "the site is wrecked";
      // The wrecked site keeps its old owner; only the city has changed hands.
      EXPECT_EQ(site->m_side, 2);
    } else {
      EXPECT_EQ(site->m_side, 5);
      EXPECT_EQ(site->m_alive, 1);
      EXPECT_EQ(site->m_collapsing, 0);
    }
  }
}

TEST_F(CaptureTest, ACaptureRestoresLifeMovesPopulationAndStartsTheCampsCountdown) {
  cArmyInstance* killer = Table()->CreateArmy(kSpearman, 5);
  cBuildingInstance* point = Table()->CreateStrategicPoint(2080, 2, 1);
  ASSERT_NE(point, nullptr);
  point->TakeDamage(killer->m_id, 100000);
  EXPECT_EQ(point->m_side, 5);
  EXPECT_FLOAT_EQ(point->m_stats.m_life, point->m_stats.m_maxLife[cObjectStats::FINAL]) << "a point starts full";

  cGameSide* loser = cGameScenarioData::GetInstance()->GetGameSide(2);
  cGameSide* winner = cGameScenarioData::GetInstance()->GetGameSide(5);
  cBuildingInstance* city = Table()->CreateCity(kCity, 2, 1);
  // Set after the city is made, so that nothing its creation did to these figures counts. The
  // city's 12 people move with it: 20 - 12 = 8 stay with the loser and 3 + 12 = 15 are with the
  // winner.
  loser->m_population = 20.0f;
  winner->m_population = 3.0f;
  city->m_initialPopulation = 12.0f;
  city->ApplyCapture(5, killer);
  EXPECT_FLOAT_EQ(winner->m_population, 15.0f);
  EXPECT_FLOAT_EQ(loser->m_population, 8.0f);

  cBuildingInstance* camp = Table()->CreateVillage(2035, 8, 1);
  // The record is filled in by hand as if side 1 had taken the camp earlier, so that the capture
  // by side 3 has something to clear.
  camp->m_campRecord.reset(new CampRecord());
  camp->m_campRecord->captured[1] = 1;
  camp->m_campRecord->countdown[1] = 500;
  camp->ApplyCapture(3, nullptr);
  EXPECT_EQ(camp->m_campRecord->captured[1], 0) << "every other side is cleared";
  EXPECT_EQ(camp->m_campRecord->captured[3], 1);
  // The countdown of the new owner starts at 60000, whatever another side had left on its own.
  EXPECT_EQ(camp->m_campRecord->countdown[3], 60000);
}

TEST_F(CaptureTest, AKillCapturesALairAndWrecksAMortalOne) {
  cGameMode::SetLocalSide(2);
  cBuildingInstance* lair = Table()->CreateLair(kLair, 2, 1);
  cArmyInstance* killer = Table()->CreateArmy(kSpearman, 1);
  lair->TakeDamage(killer->m_id, 100000);
  EXPECT_EQ(lair->m_side, 1);
  EXPECT_EQ(lair->m_alive, 1);

  cBuildingInstance* wreck = Table()->CreateLair(kLair, 2, 1);
  // The same blow as above, but with this mark and the mortal flag the building is destroyed where
  // the first lair was captured.
  wreck->m_destroyOnDeath = 1;
  wreck->m_stats.m_flags |= UF_MORTAL;
  wreck->TakeDamage(killer->m_id, 100000);
  EXPECT_EQ(wreck->m_side, 2) << "a wreck is not captured";
  EXPECT_EQ(wreck->m_alive, 0);
  EXPECT_EQ(wreck->m_collapsing, 1);
}

// In a network game a rival player by his name; a computer by its side's number, as is a player
// who gave no name and a side's player in a game without a network.
TEST_F(CaptureTest, ANeutralBuildingTakenByARivalIsAnnouncedByTheRivalsName) {
  // The two texts differ in wording, so the notice shows which of them was chosen: the first takes
  // a name, the second a side's number.
  cTextLibrary* text = cTextLibrary::GetInstance();
  text->SetText("[ENEMY_CAPTURED_NEUTRAL_BUILDING]", "%s has taken %s");
  text->SetText("[ENEMY_CAPTURED_NEUTRAL_BUILDING2]", "Side %s has taken %s");
  cGameScenarioData* scenario = cGameScenarioData::GetInstance();
  const struct {
    bool network;
    int16_t side;
    int32_t controller;
    const char* name;
    // The number shown is one higher than the side's index, so index 1 reads "Side 2".
    const char* shown;
  } cases[] = {
      {true, 1, cSide::kComputer, "AI", "Side 2"},  // the computer's own name is shown nowhere
      {true, 2, cSide::kHuman, "Alice", "Alice"},
      {true, 3, cSide::kHuman, "", "Side 4"},
      {false, 2, cSide::kHuman, "Scenario", "Side 3"},  // a battle's name for its one player's side
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.side);
    cGameMode::SetRole(c.network ? cGameMode::ROLE_HOST : cGameMode::ROLE_SINGLE);
    cGameSide* rival = scenario->GetGameSide(c.side);
    rival->m_controller = c.controller;
    rival->m_name = c.name;
    cBuildingInstance* lair = Table()->CreateLair(kLair, 8, 1);
    char name[128];
    // Taken before the blow, while the building is still neutral.
    lair->GetDisplayName(name, sizeof name, nullptr, 0);
    cArmyInstance* killer = Table()->CreateArmy(kSpearman, c.side);
    // Made anew in each round after the army, and compared with a list of one, so a second notice
    // for the same capture would fail the test.
    NoticeLog notices;
    lair->TakeDamage(killer->m_id, 100000);
    EXPECT_EQ(lair->m_side, c.side);
    EXPECT_EQ(notices.texts, std::vector<std::string>{std::string(c.shown) + " has taken " + name});
  }
  // The role is a global setting, so it is put back to a single game at the end.
  cGameMode::SetRole(cGameMode::ROLE_SINGLE);
}

TEST_F(CaptureTest, DamageToANeutralBuildingLowersTheAttackersStanding) {
  cBuildingInstance* lair = Table()->CreateLair(kLair, 8, 1);
  cArmyInstance* attacker = Table()->CreateArmy(kSpearman, 1);
  lair->m_disposition[1] = 5;
  lair->TakeDamage(attacker->m_id, 1);
  EXPECT_EQ(lair->m_disposition[1], 5) << "one point changes nothing";
  lair->TakeDamage(attacker->m_id, 2);
  EXPECT_EQ(lair->m_disposition[1], 4);
  // The loss is not a fixed amount but depends on the standing: from 5 the same two points of
  // damage took 1, from 6 they take 8.
  lair->m_disposition[1] = 6;
  lair->TakeDamage(attacker->m_id, 2);
  EXPECT_EQ(lair->m_disposition[1], -2);
  // An invincible building leaves the standing where it was, even for damage that would otherwise
  // lower it.
  lair->m_invincible = 1;
  lair->TakeDamage(attacker->m_id, 2);
  EXPECT_EQ(lair->m_disposition[1], -2);
}

TEST_F(CaptureTest, ASideChangeTakesTheFamilyAlongOnlyWhenAsked) {
  cBuildingInstance* city = Table()->CreateCity(kCity, 2, 1);
  city->m_values = cBuildingValueTriples::FromBase(5, 1.0f, 1.0f);
  cBuildingInstance* site = Table()->CreateSite(kSite, 2, 1);
  city->AttachBuilding(site->m_id);
  city->m_sideChangeTime = 5;
  // The arguments are the new side, the old side and whether the attached buildings come along.
  city->ChangeSide(2, 2, 1);
  EXPECT_EQ(city->m_sideChangeTime, 5) << "the same side moves nothing";
  city->ChangeSide(3, 2, 0);
  EXPECT_EQ(site->m_side, 2) << "without the family the site keeps its side";
  EXPECT_EQ(city->m_sideChangeTime, kNow);
  // The site still belongs to side 2 while the city comes from side 3, so the family is found by
  // attachment and not by a common owner. Side 4 is of another race, yet the site is handed over:
  // the wrecking belongs to ApplyCapture, not to ChangeSide.
  city->ChangeSide(4, 3, 1);
  EXPECT_EQ(site->m_side, 4);
}

TEST_F(CaptureTest, SelectingABuildingDeselectsTheArmies) {
  cArmyInstance* army = Table()->CreateArmy(kSpearman, 2);
  ASSERT_TRUE(army->Select());
  cBuildingInstance* lair = Table()->CreateLair(kLair, 2, 1);
  ASSERT_TRUE(lair->Select());
  EXPECT_EQ(army->m_selected, 0);
  EXPECT_EQ(lair->m_selected, 1);
  EXPECT_EQ(cListManager::GetInstance()->m_selectionCount, 1);
  ASSERT_TRUE(lair->Deselect());
  EXPECT_EQ(lair->m_selected, 0);
  EXPECT_EQ(cListManager::GetInstance()->m_selectionCount, 0);
}

TEST_F(CaptureTest, CapturingASelectedBuildingClearsTheSelectionAndKeepsOnlyTheBuilding) {
  cBuildingInstance* lair = Table()->CreateLair(kLair, 2, 1);
  ASSERT_TRUE(lair->Select());
  // Something else still in the selection, as a script's selection may leave it.
  cArmyInstance* army = Table()->CreateArmy(kSpearman, 2);
  // Linked by hand because selecting goes through rules that keep armies and buildings apart. Link
  // raises the count, but the army's own flag has to be set separately.
  cListManager::GetInstance()->Link(cListManager::LIST_SELECTION, -1, army);
  army->m_selected = 1;
  ASSERT_EQ(cListManager::GetInstance()->m_selectionCount, 2);
  lair->ApplyCapture(5, nullptr);
  EXPECT_EQ(lair->m_side, 5);
  // The whole selection is dropped and the building alone is put back, hence a count of 1 and not
  // 2.
  EXPECT_EQ(army->m_selected, 0);
  EXPECT_EQ(lair->m_selected, 1);
  EXPECT_EQ(cListManager::GetInstance()->m_selectionCount, 1);
}

TEST_F(CaptureTest, RepairAndAgentMessagesComeFromTheOwnerOrTheHost) {
  NetMachine h, c;
  ASSERT_NO_FATAL_FAILURE(HostAndJoin(h, "Hal", c, "Cy"));
  const uint32_t clientId = c.Id();
  cBuildingInstance* city = Table()->CreateCity(kCity, 2, 1, 40);
  h.Use();
  // Builds a message as it travels: the id in two bytes, low byte first, then the encoded record
  // of fixed size.
  auto message = [](int16_t id, auto record) {
    std::vector<uint8_t> m(2 + decltype(record)::SIZE);
    put_le16(m.data(), static_cast<uint16_t>(id));
    EncodeNet(record, m.data() + 2);
    return m;
  };
  cRepairMessage repair;
  repair.building = 40;
  repair.repairing = 1;
  const std::vector<uint8_t> repairBytes = message(316, repair);
  cSiteAgentsMessage agents;
  agents.side = 2;
  agents.site = 40;
  agents.kind = 1;
  agents.count = 50;
  const std::vector<uint8_t> agentBytes = message(368, agents);
  // In the first round the client does not play side 2, so both requests are refused, each with
  // its own line in the log, and no spies arrive.
  DispatchNetMessage(clientId, repairBytes.data(), static_cast<uint16_t>(repairBytes.size()));
  DispatchNetMessage(clientId, agentBytes.data(), static_cast<uint16_t>(agentBytes.size()));
  EXPECT_TRUE(h.Logged("the building is not the sender's"));
  EXPECT_TRUE(h.Logged("the sender does not play that side"));
  EXPECT_EQ(city->m_spiesInside[2], 0);
  // Now the client plays side 2, and the very same bytes are accepted. Only the sender's standing
  // has changed.
  cGameScenarioData::GetInstance()->GetGameSide(2)->m_playerId = static_cast<int32_t>(clientId);
  DispatchNetMessage(clientId, repairBytes.data(), static_cast<uint16_t>(repairBytes.size()));
  DispatchNetMessage(clientId, agentBytes.data(), static_cast<uint16_t>(agentBytes.size()));
  EXPECT_EQ(city->m_spiesInside[2], 10) << "the count is held to 0..10";
  // The log is not emptied between the rounds, so the one line is the refusal of the first; a
  // second would mean that the owner was refused too.
  EXPECT_EQ(std::count_if(h.log.begin(), h.log.end(),
                          [](const std::string& l) { return l.find("is not the sender's") != std::string::npos; }),
            1)
      << "the owner's request passes";
}

TEST_F(CaptureTest, TheHostsCaptureAppliedElsewhereGivesTheSameBuildingAndAClientsIsDropped) {
  NetMachine h, c;
  ASSERT_NO_FATAL_FAILURE(HostAndJoin(h, "Hal", c, "Cy"));
  const uint32_t hostId = h.Id(), clientId = c.Id();
  // The same small world, made afresh for each machine.
  auto world = [] {
    // The ids 40, 41 and 42 are fixed, because the message must find the same objects in the world
    // that is built again later.
    cBuildingInstance* city = Table()->CreateCity(kCity, 2, 1, 40);
    city->m_values = cBuildingValueTriples::FromBase(5, 1.0f, 1.0f);
    cBuildingInstance* site = Table()->CreateSite(kSite, 2, 1, 41);
    city->AttachBuilding(site->m_id);
    Table()->CreateArmy(kSpearman, 5, 42);
    Hit(city, 5, 70, 100);
    return city;
  };
  cBuildingInstance* city = world();
  h.Use();
  PlayNetworkGame();
  // Capture, unlike a bare ApplyCapture in the tests above, is the host's way in, and the client
  // is then expected to receive message 332.
  city->Capture(5, Table()->GetObject(42));
  // Saved at once, before the machines are pumped, so the bytes show the capture and nothing after
  // it.
  const std::vector<unsigned char> onHost = StateOf(city), siteOnHost = StateOf(Table()->GetObject(41));
  auto captureOf = [&]() -> const NetMachine::Got* {
    for (const NetMachine::Got& got : c.got)
      if (got.id == 332) return &got;
    return nullptr;
  };
  ASSERT_TRUE(PumpUntil([&] { return captureOf() != nullptr; }, [&] { UpdateAll({&h, &c}); }));
  EXPECT_EQ(captureOf()->sender, hostId);
  // A copy, since captureOf only points into the client's list of received messages.
  const std::vector<uint8_t> message = captureOf()->bytes;
  ASSERT_EQ(message.size(), 2u + cCaptureMessage::SIZE);

  // Both machines share one set of objects in this process, so the host's captured world is
  // cleared away and an untouched one is made for the client.
  DestroyObjects();
  RenewLevel();
  LoadDemo();
  city = world();
  const std::vector<unsigned char> before = StateOf(city);
  c.Use();
  // The refused message has to come first: once the host's is applied, the state from before is
  // gone. The bytes are the same both times and only the sender differs.
  DispatchNetMessage(clientId, message.data(), static_cast<uint16_t>(message.size()));
  EXPECT_TRUE(c.Logged("only the host sends it"));
  EXPECT_EQ(StateOf(city), before) << "a client's capture changes nothing";
  DispatchNetMessage(hostId, message.data(), static_cast<uint16_t>(message.size()));
  EXPECT_EQ(StateOf(city), onHost);
  EXPECT_EQ(StateOf(Table()->GetObject(41)), siteOnHost);
  EXPECT_EQ(city->m_side, 5);
  cGameMode::SetRole(cGameMode::ROLE_SINGLE);
}

}  // namespace QM_FILE_LOCAL

namespace QM_FILE_LOCAL {

TEST_F(CaptureTest, AnUnfinishedWreckLetsItsParentOrderAttachmentsAgain) {
  cBuildingInstance* city = Table()->CreateCity(kCity, 2, 1);
  city->m_values = cBuildingValueTriples::FromBase(5, 1.0f, 1.0f);
  cBuildingInstance* site = Table()->CreateSite(kSite, 2, 0);
  city->AttachBuilding(site->m_id);
  // Cleared after the site is attached, so that only the site's death can set it again.
  city->m_attachReady = 0;
  site->m_destroyOnDeath = 1;
  site->Die(nullptr);
  EXPECT_EQ(city->m_attachReady, 1) << "the wreck counts as finished for its parent";
  EXPECT_EQ(site->m_complete, 0);
  EXPECT_EQ(site->m_collapsing, 1);
  EXPECT_EQ(site->m_collapseEnd - site->m_collapseStart, 4900) << "a site leaves a ruin";
}

}  // namespace QM_FILE_LOCAL
