/*
 * Checks how a game scenario is stored and how its sides relate. The record is a header, a list of
 * sides keyed by slot, then the local side and the start count. FilledGame and StoredScenario
 * supply a known game and its bytes, which the storage tests compare, load into another game or
 * damage on purpose. Offsets such as 29 follow from the header's size at version 91, so a new
 * header field moves them. The map system is shared state: while a map exists, saving takes its
 * size. The last tests query a game about alliances, hostile specials and incomes.
 */
#include "Game/Scenario/cGameScenarioData.h"

#include <memory>

#include "Game/Map/cMapSystem.h"
#include "tests/Game/Scenario/ScenarioFixture.h"
#include "tests/Game/StoredRoundTrip.h"

namespace QM_FILE_LOCAL {

class cGameScenarioDataTest : public ScenarioFixture {};

// A failed save is reported but does not stop the test, so the bytes returned may then be
// incomplete.
Bytes StoredScenario(cScenarioData& s, int32_t version = 91) {
  ByteStream out;
  EXPECT_EQ(s.Save(&out, ScenarioAt(version)), kStoredOk);
  return out.Data();
}

// A game of three sides in slots 0, 1 and 3 with every rule away from its default.
std::unique_ptr<cGameScenarioData> FilledGame() {
  auto g = std::make_unique<cGameScenarioData>();
  // Slot 2 stays empty, so the list has a gap and a loader that numbers the sides by their
  // position would put the third one in the wrong slot.
  for (int16_t i : {0, 1, 3}) g->CreateSide(i);
  g->GetGameSide(1)->m_name.Assign("Brannoc");
  g->GetGameSide(3)->m_victoryPoints = -7;
  g->m_mapWidth = 320;
  g->m_mapHeight = 256;
  g->m_age = 3;
  g->m_hiddenMap = 1;
  g->m_fogOfWar = 0;
  g->m_victoryType = cScenarioData::kDomination;
  g->m_alliedVisionShared = 0;
  g->m_kingOfTheHillTime = 1200000;
  g->m_kingOfTheHillTimeLeft = 900000;
  g->m_dominationPoints = 15000;
  g->m_neutralStrength = 0;
  g->m_aiResigns = 0;
  g->m_resourceSetup = 2;
  g->m_localSide = 3;
  g->m_startSideCount = 3;
  return g;
}

TEST_F(cGameScenarioDataTest, TheGameScenarioRoundTripsWithItsSides) {
  auto game = FilledGame();
  const Bytes stored = StoredScenario(*game);
  // The header's seventeen fields, in their order.
  const Bytes header = Build()
                           .u8(3)
                           .i16(320)
                           .i16(256)
                           .u8(5)
                           .i16(3)
                           .u8(1)
                           .u8(0)
                           .u8(3)
                           .u8(0)
                           .u8(0)
                           .u8(1)
                           .u8(1)
                           .u8(2)
                           .i32(1200000)
                           .i32(900000)
                           .i32(15000)
                           .u8(0)
                           .b;
  // This has to be an ASSERT, because the slice and the offsets below would run past the end of a
  // shorter record.
  ASSERT_GE(stored.size(), header.size());
  EXPECT_EQ(Bytes(stored.begin(), stored.begin() + header.size()), header);
  EXPECT_EQ(le_i32(&stored[header.size()]), 0) << "the first side's slot";
  // The local side and the number of sides at the start close the record.
  EXPECT_EQ(le_i16(&stored[stored.size() - 4]), 3);
  EXPECT_EQ(le_i16(&stored[stored.size() - 2]), 3);

  cGameScenarioData back;
  ByteStream in(stored);
  ASSERT_EQ(back.Load(&in, ScenarioAt(91)), kStoredOk);
  // The load must use up the record exactly; bytes left over would mean that loading and saving
  // disagree about the layout.
  EXPECT_EQ(in.Position(), static_cast<int32_t>(stored.size()));
  EXPECT_EQ(back.CountSides(), 3);
  EXPECT_EQ(back.GetSide(2), nullptr);
  EXPECT_STREQ(back.GetGameSide(1)->m_name.GetText(), "Brannoc");
  EXPECT_EQ(back.m_localSide, 3);
  // Storing the loaded game again also covers the stored fields that are not checked one by one
  // above.
  EXPECT_EQ(StoredScenario(back), stored);
}

// The header's list and the whole record (header, side list of game sides, local side, start
// count) at the current version, in a saved game, and before the fields that came later.
TEST_F(cGameScenarioDataTest, TheHeaderAndTheRecordRoundTripAtEachVersionAndKind) {
  // By the limits in the older headers test, a scenario at 60 has no allied vision byte (from 78),
  // and one at 30 also lacks the resource setup (from 34) and the king of the hill and domination
  // numbers (from 46).
  for (const StoredContext at : {ScenarioAt(91), SavedGameAt(91), ScenarioAt(60), ScenarioAt(30), SavedGameAt(13)}) {
    SCOPED_TRACE(std::to_string(at.version) + (at.SavedGame() ? " saved game" : " scenario"));
    EXPECT_TRUE(FieldsRoundTrip(FilledGame()->GetHeader(), cScenarioData::Header(), at));
    auto filled = FilledGame();
    // Built anew for each context, so that nothing loaded at one version can stand in for a field
    // the next one leaves out.
    cGameScenarioData fresh;
    EXPECT_TRUE(SaveLoadRoundTrip(
        *filled, fresh, [&](cGameScenarioData& g, cFile& f) { return g.Save(&f, at); },
        [&](cGameScenarioData& g, cFile& f) { return g.Load(&f, at); }));
  }
}

TEST_F(cGameScenarioDataTest, SavingCountsTheSidesAndListsTheirSlots) {
  cGameScenarioData game;
  game.SetDefaults();
  game.DeleteSide(2);
  game.DeleteSide(5);
  game.DeleteSide(-1);  // nothing to delete
  // A wrong count on purpose: the 6 in the first byte has to come from the eight default sides
  // less slots 2 and 5, not from this field.
  game.m_sideCount = 99;
  const Bytes stored = StoredScenario(game);
  EXPECT_EQ(stored[0], 6);
  // Walk the list: slot index, then that side's record, ending with -1.
  const size_t sideSize = Stored(*game.GetGameSide(0)).size();
  std::vector<int32_t> slots;
  // The first slot follows the header: 1 + 2 + 2 + 1 + 2 bytes, eight single bytes, three numbers
  // of 4 and a last byte make 29.
  size_t at = 29;
  for (;;) {
    const int32_t slot = le_i32(&stored[at]);
    slots.push_back(slot);
    at += 4;
    if (slot == -1) break;
    at += sideSize;
  }
  EXPECT_EQ(slots, (std::vector<int32_t>{0, 1, 3, 4, 6, 7, -1}));
  // The walk stops just past the -1, so only two 16-bit fields remain, the local side and the
  // start count.
  EXPECT_EQ(at + 4, stored.size());
}

TEST_F(cGameScenarioDataTest, DefaultsTakeTheMapSizeWhenThereIsAMap) {
  // A map width of 0 stands for no map, where the size falls back to 500 x 500. With a map of 192
  // x 128 the game takes that size instead.
  const struct {
    int16_t mapWidth, mapHeight;
    int16_t width, height;
  } cases[] = {{0, 0, 500, 500}, {192, 128, 192, 128}};
  for (const auto& c : cases) {
    // Each row starts without a map, or the first row could pick up the size of one made earlier.
    cMapSystem::DestroyInstance();
    if (c.mapWidth > 0) {
      ASSERT_TRUE(cMapSystem::GetInstance()->Initialize(c.mapWidth, c.mapHeight));
    }
    cGameScenarioData game;
    game.m_localSide = 4;
    // With no file to read, Load fills in the defaults: eight sides appear and the local side goes
    // from 4 back to 0.
    game.Load(nullptr, ScenarioAt(91));
    EXPECT_EQ(game.m_mapWidth, c.width);
    EXPECT_EQ(game.m_mapHeight, c.height);
    EXPECT_EQ(game.CountSides(), 8);
    EXPECT_EQ(game.m_localSide, 0);
    EXPECT_EQ(game.m_reserved1, 5);
    EXPECT_EQ(game.m_kingOfTheHillTime, 600000u);
    EXPECT_EQ(game.GetGameSide(7)->m_colour, 0);
  }
  // Saving with a map takes the map's size.
  cMapSystem::DestroyInstance();
  ASSERT_TRUE(cMapSystem::GetInstance()->Initialize(64, 48));
  cGameScenarioData game;
  const Bytes stored = StoredScenario(game);
  EXPECT_EQ(le_i16(&stored[1]), 64);
  EXPECT_EQ(le_i16(&stored[3]), 48);
  // A map left standing would replace the size of scenarios saved after this, such as the 320 x
  // 256 of FilledGame.
  cMapSystem::DestroyInstance();
}

TEST_F(cGameScenarioDataTest, OlderHeadersReadWithTheDefaultsOfTheFieldsTheyLack) {
  // Builds the record as the given version stored it. The header grows from 15 bytes at 33 to 16
  // at 34, 28 at 46 and 29 at 78. After it come a side list holding just its end mark -1, local
  // side 0 and start count 2.
  auto body = [](int32_t version) {
    Build b;
    b.u8(0).i16(100).i16(90).u8(5).i16(2).u8(0).u8(1).u8(1).u8(2).u8(1).u8(1).u8(1);
    if (version >= 34) b.u8(0);
    if (version >= 46) b.i32(300000).i32(200000).i32(5000);
    if (version >= 78) b.u8(0);
    b.i32(-1).i16(0).i16(2);
    return b.b;
  };
  // Missing fields are treated in two ways. The resource setup and allied vision become 1 whatever
  // the game held before, while the two times and the points keep the game's own 111, 222 and 333.
  // The versions sit in pairs around each limit: 33 and 34, 45 and 46, 77 and 78.
  const struct {
    int32_t version;
    uint8_t resourceSetup;
    uint32_t kingTime, kingLeft, points;
    uint8_t alliedVision;
  } cases[] = {
      {33, 1, 111, 222, 333, 1},        {34, 0, 111, 222, 333, 1},        {45, 0, 111, 222, 333, 1},
      {46, 0, 300000, 200000, 5000, 1}, {77, 0, 300000, 200000, 5000, 1}, {78, 0, 300000, 200000, 5000, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.version);
    cGameScenarioData game;
    // None of these presets is the default, so a field reset to its default can be told from one
    // left untouched.
    game.m_resourceSetup = 2;
    game.m_alliedVisionShared = 0;
    game.m_kingOfTheHillTime = 111;
    game.m_kingOfTheHillTimeLeft = 222;
    game.m_dominationPoints = 333;
    const Bytes data = body(c.version);
    ByteStream in(data);
    ASSERT_EQ(game.Load(&in, ScenarioAt(c.version)), kStoredOk);
    EXPECT_EQ(in.Position(), static_cast<int32_t>(data.size()));
    EXPECT_EQ(game.m_resourceSetup, c.resourceSetup);
    EXPECT_EQ(game.m_kingOfTheHillTime, c.kingTime);
    EXPECT_EQ(game.m_kingOfTheHillTimeLeft, c.kingLeft);
    EXPECT_EQ(game.m_dominationPoints, c.points);
    EXPECT_EQ(game.m_alliedVisionShared, c.alliedVision);
    EXPECT_EQ(game.m_mapWidth, 100);
    EXPECT_EQ(game.m_startSideCount, 2);
  }
}

TEST_F(cGameScenarioDataTest, ARandomAgeSurvivesLoadAndSave) {
  cGameScenarioData game;
  game.m_age = 4;  // with four ages: a random one, resolved only when buildings are set up
  const Bytes stored = StoredScenario(game);
  cGameScenarioData back;
  ByteStream in(stored);
  ASSERT_EQ(back.Load(&in, ScenarioAt(91)), kStoredOk);
  // The value lies past the ages 0 to 3, so a range check or clamp on loading would lose the
  // random choice.
  EXPECT_EQ(back.m_age, 4);
}

TEST_F(cGameScenarioDataTest, DamagedScenariosAreRefusedAndTheLoadedOneStays) {
  const Bytes good = StoredScenario(*FilledGame());
  const size_t firstSide = 29;
  const size_t sideSize = Stored(*FilledGame()->GetGameSide(0)).size();
  // The good record lists slots 0, 1 and 3. Slots run from 0 to 7 and -1 ends the list, so 8, -2
  // and the huge value must be refused before they index anything. The last row overwrites the
  // second slot, 1, with 0 and so repeats the first.
  std::vector<DamagedRecord> cases = {
      {"slot 8", WithValueAt(good, firstSide, 8), kStoredBadValue},
      {"slot -2", WithValueAt(good, firstSide, -2), kStoredBadValue},
      {"huge slot", WithValueAt(good, firstSide, 0x7FFFFFFF), kStoredBadValue},
      {"one slot twice", WithValueAt(good, firstSide + 4 + sideSize, 0), kStoredBadValue},
  };
  AddEveryCut(&cases, good);

  cGameScenarioData* loaded = cGameScenarioData::GetInstance();
  loaded->SetDefaults();
  loaded->GetGameSide(6)->m_name.Assign("Loaded before");
  loaded->m_localSide = 6;
  const Bytes before = StoredScenario(*loaded);
  // The address is kept as well as the bytes, because sides destroyed and rebuilt with the same
  // content would still store the same bytes.
  const cSide* sideBefore = loaded->GetSide(6);
  for (const DamagedRecord& c : cases) {
    SCOPED_TRACE(c.what);
    ByteStream in(c.data);
    EXPECT_EQ(loaded->Load(&in, ScenarioAt(91)), c.status);
    EXPECT_EQ(loaded->GetSide(6), sideBefore) << "the sides were not replaced";
    EXPECT_EQ(StoredScenario(*loaded), before);
    // Limits what a load may ask of the stream to the record's size plus one name field, so
    // damaged data cannot set off a large read.
    EXPECT_LE(in.Asked(), static_cast<int64_t>(c.data.size()) + cSide::kNameField);
  }

  // The side list alone refuses the same way.
  ByteStream cut(Build().i32(2).i32(1).b);
  EXPECT_EQ(loaded->LoadSides(cut, ScenarioAt(91)), kStoredTruncated);
  EXPECT_EQ(loaded->CountSides(), 8);
}

TEST_F(cGameScenarioDataTest, AlliancesFollowTeamsAndMutualFlags) {
  cGameScenarioData game;
  for (int16_t i : {0, 1, 2, 4}) game.CreateSide(i);
  // This is enough because side 0 starts in team 0. Side 2 must start in another team, or the pair
  // 0 and 2 below would count as allied.
  game.GetGameSide(1)->m_team = 0;  // sides 0 and 1 share a team
  game.GetGameSide(2)->m_alliedWith[4] = 1;
  game.GetGameSide(4)->m_alliedWith[2] = 1;  // 2 and 4 both want it
  game.GetGameSide(0)->m_alliedWith[2] = 1;  // 0 wants 2, 2 does not want 0
  // The test for equal indices has to come before the slot lookup: 3 is empty and 8 is no slot at
  // all, yet each is allied with itself. Different indices need two existing sides, so 3, 8, 9 and
  // -1 give false there.
  const struct {
    int16_t a, b;
    bool allied;
  } cases[] = {
      {3, 3, true},                  // a side with itself, even with its slot empty
      {8, 8, true},                  // neutral with neutral
      {3, 8, false},                 // neutral is nobody's ally
      {0, 1, true},                  // same team, no flags
      {2, 4, true},                  // both flags
      {0, 2, false},                 // one flag alone
      {2, 0, false}, {0, 3, false},  // an empty slot
      {0, 9, false}, {-1, 0, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.a << " " << c.b);
    EXPECT_EQ(game.AreAllied(c.a, c.b), c.allied);
    EXPECT_EQ(game.AreAllied(c.b, c.a), c.allied) << "both ways";
  }
}

TEST_F(cGameScenarioDataTest, SpecialsAreHostileAcrossRacesAndByTheFirstSidesFlagWithin) {
  cGameScenarioData game;
  for (int16_t i : {0, 1, 2}) game.CreateSide(i);
  game.GetGameSide(2)->m_race = cSide::kDemon;
  game.GetGameSide(0)->m_specialsHostile[1] = 1;  // 0 holds 1 hostile; 1 does not hold 0 so
  // Sides 0 and 2 differ in race, so they are hostile both ways whatever this flag holds.
  game.GetGameSide(0)->m_specialsHostile[2] = -1;
  // Direction matters within a race: 0 to 1 is hostile by side 0's flag while 1 to 0 is not, so
  // the loop does not swap the pair as the alliance test does. An empty slot counts as hostile,
  // but neutral 8 and the invalid -1 do not.
  const struct {
    int16_t a, b;
    bool hostile;
  } cases[] = {
      {0, 0, false}, {0, 1, true},  {1, 0, false},  {0, 2, true}, {2, 0, true},  // mortal and demon
      {1, 2, true},  {0, 5, true},                                               // an empty slot
      {0, 8, false}, {8, 0, false}, {-1, 0, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.a << " " << c.b);
    EXPECT_EQ(game.AreSpecialsHostile(c.a, c.b), c.hostile);
  }
}

TEST_F(cGameScenarioDataTest, IncomesRunOnlyInAnEconomyPeriodAndCountInMinutes) {
  cGameScenarioData game;
  game.CreateSide(1);
  game.CreateSide(6);
  // The explicit float& return type lets the test assign to the stock; without it the lambda would
  // return a copy.
  auto gold = [&](int16_t side) -> float& {
    return game.GetGameSide(side)->m_resources.m_amount[cResourceAmounts::GOLD];
  };
  for (int16_t side : {1, 6}) {
    gold(side) = 0.0f;
    game.GetGameSide(side)->m_goldIncome.base = 10.0f;
  }
  game.ResetIncomes();
  game.ApplyIncomes(90000, 0);
  EXPECT_FLOAT_EQ(game.GetGameSide(1)->m_goldIncome.base, 10.0f) << "no period: the rates stay";
  EXPECT_FLOAT_EQ(gold(1), 0.0f) << "no period: nothing is paid";

  // Opens the period. From here the reset clears the base rates, so they must be filled in again
  // before a payment.
  cActiveObjectInstanceManager::GetInstance()->m_incomeStepFlag = 1;
  game.ResetIncomes();
  for (int16_t side : {1, 6}) {
    EXPECT_FLOAT_EQ(game.GetGameSide(side)->m_goldIncome.base, 0.0f);
    game.GetGameSide(side)->m_goldIncome.base = 10.0f;  // what the side's objects bring in
  }
  // The game takes milliseconds, while a side's own ApplyIncomes takes minutes: 90000 / 60000 =
  // 1.5, times 10 gives 15.
  game.ApplyIncomes(90000, 0);
  EXPECT_FLOAT_EQ(gold(1), 15.0f) << "10 a minute over a minute and a half";
  EXPECT_FLOAT_EQ(gold(6), 15.0f);
  // No time has passed, so nothing is paid although the period is still open.
  game.ApplyIncomes(0, 0);
  EXPECT_FLOAT_EQ(gold(1), 15.0f);
}

}  // namespace QM_FILE_LOCAL
