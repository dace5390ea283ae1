/*
 * Tests the sides of a scenario, in the form the editor keeps and in the form the running game
 * keeps. Both share a common stored part and add fields of their own; the tests write sides to
 * bytes, read them back, and build older or damaged records by hand to pin the layout for each
 * version. The rest checks the rules in play: starting resources, alliances, the diplomacy message
 * and the hand-over to the computer. Run mode, scenario data and session are process-wide, so
 * tests that need them set them before touching a side.
 */
#include "Game/Scenario/cSide.h"

#include "Game/Scenario/cEditorSide.h"
#include "Game/Scenario/cGameSide.h"
#include "Game/AI/SideManager.h"
#include "Game/Diplomacy/DiplomacyMessages.h"
#include "Game/Map/GlobalVisibilityMap.h"
#include "tests/Game/Scenario/ScenarioFixture.h"
#include "tests/Game/StoredRoundTrip.h"
#include "Game/Session/cScenarioLoader.h"
#include "Game/Scenario/GameMode.h"

namespace QM_FILE_LOCAL {

class cSideTest : public ScenarioFixture {};

void FillSide(cSide& s) {
  s.m_controller = cSide::kHuman;
  s.m_civilisation = 4;
  s.m_aiLevel = 3;
  s.m_team = 6;
  s.m_race = cSide::kDemon;
  s.m_startingUnits = 1;
  s.m_resourceLevel = 3;
  s.m_colour = 5;
  s.m_name.Assign("Morvane");
}

cEditorSide FilledEditorSide() {
  cEditorSide s(2);
  FillSide(s);
  s.m_lockReserved1 = 1;
  s.m_civilisationLocked = 1;
  s.m_lockReserved3 = 1;
  s.m_teamLocked = 1;
  return s;
}

cGameSide FilledGameSide() {
  cGameSide s(5, 1);
  FillSide(s);
  const float amounts[6] = {10.5f, 20.25f, 30.0f, 40.0f, 5.0f, 60.0f};
  std::memcpy(s.m_resources.m_amount, amounts, sizeof amounts);
  // Start city, ambassador costs and trading percentages get values other than their defaults of
  // -1 and 50, so a scenario body, which leaves them out, can be told from a saved game.
  s.m_startCity = 4711;
  for (int i = 0; i < 8; ++i) s.m_ambassadorCost[i] = 10 + i;
  for (int i = 0; i < 6; ++i) s.m_tradingPercentage[i] = 70 - i;
  s.m_spells = {3, 7};
  s.m_alliedWith[1] = s.m_alliedWith[4] = 1;
  s.m_victoryPoints = 123456;
  s.m_bossKilled = 1;
  s.m_canUpgradeBuildings = 0;
  s.m_canUpgradeVillages = 0;
  return s;
}

TEST_F(cSideTest, EverySideKindRoundTripsAtTheCurrentVersion) {
  // The start city and diplomacy prices travel in saved games only: once without, once with.
  const struct {
    const char* what;
    StoredContext at;
    // The common 57 bytes are 4 + 2 + 4 + 1 + 4 + 4 + 4 + 2 for the numbers and 32 for the name,
    // which therefore starts at 25. The editor adds 7 lock bytes. Of a game side's 26, six floats
    // take 24. The spells take a count of 4, then for each a length of 4 and the text, 9 and 18
    // bytes with the zero. A saved game has 4 + 32 + 24 = 60 more, so 198 bytes against 138.
    size_t size;  // the stored form's length
  } cases[] = {
      {"editor side", ScenarioAt(91), 57 + 7},
      {"game side in a scenario body", ScenarioAt(91), 57 + 26 + (4 + 4 + 9 + 4 + 18) + 9 + 4 + 1 + 1 + 1},
      {"game side in a saved game", SavedGameAt(91), 57 + 26 + 4 + 32 + 24 + (4 + 4 + 9 + 4 + 18) + 9 + 4 + 1 + 1 + 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const bool savedGame = c.at.SavedGame();
    Bytes stored;
    Bytes again;
    if (std::string(c.what) == "editor side") {
      stored = Stored(FilledEditorSide(), c.at);
      EXPECT_TRUE(FieldsRoundTrip(FilledEditorSide(), cEditorSide(2), c.at));
      cEditorSide back(2);
      ByteStream in(stored);
      ASSERT_EQ(back.Load(in, c.at), kStoredOk);
      EXPECT_EQ(back.m_civilisationLocked, 1);
      EXPECT_EQ(back.m_teamLocked, 1);
      again = Stored(back, c.at);
    } else {
      stored = Stored(FilledGameSide(), c.at);
      EXPECT_TRUE(FieldsRoundTrip(FilledGameSide(), cGameSide(5, 1), c.at));
      cGameSide back(5, 1);
      ByteStream in(stored);
      ASSERT_EQ(back.Load(in, c.at), kStoredOk);
      EXPECT_EQ(back.m_victoryPoints, 123456);
      EXPECT_EQ(back.m_spells, (std::vector<int32_t>{3, 7}));
      // The scenario form has no such fields, so the fresh side keeps what its constructor gave
      // it: -1 here and 50 for the cost below.
      EXPECT_EQ(back.m_startCity, savedGame ? 4711 : -1);
      EXPECT_EQ(back.m_ambassadorCost[7], savedGame ? 17 : 50);
      EXPECT_FLOAT_EQ(back.m_resources.m_amount[1], 20.25f);
      EXPECT_TRUE(back.IsAlliedWith(4));
      again = Stored(back, c.at);
    }
    EXPECT_EQ(stored.size(), c.size);
    // The read side writes what it read: every stored field came back.
    EXPECT_EQ(again, stored);
    // The common part in its order: controller, civilisation, AI level, team, race.
    EXPECT_EQ(le_i32(&stored[0]), cSide::kHuman);
    EXPECT_EQ(le_i16(&stored[4]), 4);
    EXPECT_EQ(stored[10], 6);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&stored[25])), "Morvane");
  }
}

TEST_F(cSideTest, OlderSidesReadWithTheFieldsTheyHad) {
  // controller, civilisation, AI level, team, race, starting units, resource level.
  auto common = [] { return Build().i32(0).i16(3).i32(2).u8(1).i32(0).i32(2).i32(1); };
  const struct {
    int32_t version;
    bool loadingEditor;
    // What follows the common 23 bytes: nothing in version 19, a two-byte colour in 24, and from
    // 47 a name field of 32 bytes as well.
    Bytes tail;
    // For the editor load of version 24 this is 4, slot 3 plus one, in place of the stored 2.
    int16_t colour;
    const char* name;
  } cases[] = {
      {19, false, {}, 7, "kept"},                // no colour: the side keeps its own
      {24, false, Build().i16(2).b, 2, "kept"},  // colour as stored
      {24, true, Build().i16(2).b, 4, "kept"},   // an editor load gives the slot's colour
      {25, true, Build().i16(2).b, 2, "kept"},   // from 25 the stored colour stands
      {46, false, Build().i16(6).b, 6, "kept"},  // no name yet
      {47, false, Build().i16(6).text("Aldric", 32).b, 6, "Aldric"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.version);
    if (c.loadingEditor) cGameMode::SetRunMode(ORVMain::MODE_LOADING_EDITOR);
    Bytes data = common().b;
    data.insert(data.end(), c.tail.begin(), c.tail.end());
    data.insert(data.end(), 7, 0);  // the editor's lock bytes
    cEditorSide side(3);
    // Neither this colour nor the name below is in the records, so a field the version lacks shows
    // as 7 or "kept".
    side.m_colour = 7;
    side.m_name.Assign("kept");
    ByteStream in(data);
    ASSERT_EQ(side.Load(in, ScenarioAt(c.version)), kStoredOk);
    // Every byte must be taken: reading a field too many or too few would shift whatever is stored
    // behind the side.
    EXPECT_EQ(in.Position(), static_cast<int32_t>(data.size()));
    EXPECT_EQ(side.m_colour, c.colour);
    EXPECT_STREQ(side.m_name.GetText(), c.name);
    ORVMain::DestroyInstance();
  }
}

TEST_F(cSideTest, OlderGameSidesReadTheirVictoryPointsAndFlagsByVersion) {
  // Versions 39 to 89 kept the points in two bytes, read back with their sign.
  const struct {
    int32_t version;
    // Version 38 has no points, so the preset 99 stays; from 90 they take four bytes, and 70000
    // would not fit in two. Of the flags, 60 has the first two and 89 all three; a flag that is
    // not stored ends as 0 for the boss and 1 for the upgrades.
    Bytes tail;  // after the spells (from 18) and alliances (from 30)
    int32_t points;
    uint8_t boss, upgradeBuildings, upgradeVillages;
  } cases[] = {
      {38, {}, 99, 0, 1, 1},
      {39, Build().i16(-2).b, -2, 0, 1, 1},
      {60, Build().i16(-2).u8(1).u8(0).b, -2, 1, 0, 1},
      {89, Build().i16(300).u8(1).u8(0).u8(0).b, 300, 1, 0, 0},
      {90, Build().i32(70000).u8(1).u8(0).u8(1).b, 70000, 1, 0, 1},
      {91, Build().i32(70000).u8(0).u8(1).u8(0).b, 70000, 0, 1, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.version);
    Build b;
    b.i32(0).i16(0).i32(1).u8(0).i32(0).i32(2).i32(1).i16(1);
    if (c.version >= 47) b.text("P", 32);
    for (int i = 0; i < 6; ++i) b.f32(1.0f);
    // A two-byte value, a spell count of 0 and nine alliance bytes stand between the amounts and
    // the tail.
    b.i16(0).i32(0).text("", 9);
    b.b.insert(b.b.end(), c.tail.begin(), c.tail.end());
    cGameSide side(0, 1);
    side.m_victoryPoints = 99;
    ByteStream in(b.b);
    ASSERT_EQ(side.Load(in, ScenarioAt(c.version)), kStoredOk);
    EXPECT_EQ(in.Position(), static_cast<int32_t>(b.b.size()));
    EXPECT_EQ(side.m_victoryPoints, c.points);
    EXPECT_EQ(side.m_bossKilled, c.boss);
    EXPECT_EQ(side.m_canUpgradeBuildings, c.upgradeBuildings);
    EXPECT_EQ(side.m_canUpgradeVillages, c.upgradeVillages);
  }
}

TEST_F(cSideTest, NamesAreCutToTheirFieldAndReadUpToTheirEnd) {
  cEditorSide side(0);
  side.m_name.Assign("A name of forty characters, much too lo");
  side.m_name.Append("n");
  ASSERT_EQ(side.m_name.GetLength(), 40);
  const Bytes stored = Stored(side);
  EXPECT_EQ(stored[25 + 31], 0) << "31 characters and a terminating zero";
  cEditorSide back(0);
  ByteStream in(stored);
  ASSERT_EQ(back.Load(in, ScenarioAt(91)), kStoredOk);
  EXPECT_STREQ(back.m_name.GetText(), "A name of forty characters, muc");

  // A full field without a zero gives all 32 characters and nothing beyond.
  Bytes full = stored;
  for (int i = 0; i < 32; ++i) full[25 + i] = 'x';
  ByteStream in2(full);
  ASSERT_EQ(back.Load(in2, ScenarioAt(91)), kStoredOk);
  EXPECT_EQ(back.m_name.GetLength(), 32);
}

TEST_F(cSideTest, SpellsTravelByNameAndUnknownOnesAreDropped) {
  cGameSide side(0, 1);
  side.m_spells = {3, 99, 7};  // 99 names no spell: it cannot be stored
  const Bytes stored = Stored(side);
  cGameSide back(0, 1);
  ByteStream in(stored);
  ASSERT_EQ(back.Load(in, ScenarioAt(91)), kStoredOk);
  EXPECT_EQ(back.m_spells, (std::vector<int32_t>{3, 7}));

  // A name the table does not know is read past and dropped.
  Build b;
  b.i32(1).i16(0).i32(1).u8(0).i32(0).i32(2).i32(1).i16(1).text("", 32);
  for (int i = 0; i < 6; ++i) b.f32(0.0f);
  // Two spells, each a length that counts the terminating zero and then the text: 8 for Unknown, 9
  // for Fireball, which is spell 3. If the unknown name's bytes were not passed over, Fireball
  // would be read from the wrong place.
  b.i16(0).i32(2).i32(8).text("Unknown", 8).i32(9).text("Fireball", 9);
  b.text("", 9).i32(0).u8(0).u8(1).u8(1);
  ByteStream in2(b.b);
  ASSERT_EQ(back.Load(in2, ScenarioAt(91)), kStoredOk);
  EXPECT_EQ(back.m_spells, (std::vector<int32_t>{3}));
}

TEST_F(cSideTest, DamagedSidesAreRefusedAndChangeNothing) {
  const StoredContext at = SavedGameAt(91);
  const Bytes good = Stored(FilledGameSide(), at);
  // The spell count follows the common part, the 26 bytes, the start city, the costs and the
  // percentages: offset 143 in a saved game. The first spell's name length is 4 further on.
  const int spellsAt = 57 + 26 + 4 + 32 + 24;
  std::vector<DamagedRecord> cases = {
      {"huge spell count", WithValueAt(good, spellsAt, 0x7FFFFFFF), kStoredBadValue},
      {"negative spell count", WithValueAt(good, spellsAt, -1), kStoredBadValue},
      {"huge name length", WithValueAt(good, spellsAt + 4, 0x7FFFFFFF), kStoredBadValue},
      {"negative name length", WithValueAt(good, spellsAt + 4, -5), kStoredBadValue},
  };
  AddEveryCut(&cases, good);

  const cGameSide before = FilledGameSide();
  const Bytes beforeBytes = Stored(before, at);
  for (const DamagedRecord& c : cases) {
    SCOPED_TRACE(c.what);
    // A copy of a fully set side, so that a field overwritten before the damage is noticed shows
    // in the stored bytes.
    cGameSide side = before;
    ByteStream in(c.data);
    EXPECT_EQ(side.Load(in, at), c.status);
    EXPECT_EQ(Stored(side, at), beforeBytes);
    // Nothing is asked for past the first short read.
    EXPECT_LE(in.Asked(), static_cast<int64_t>(c.data.size()) + cSide::kNameField);
  }
}

TEST_F(cSideTest, AGameSideStartsFromTheScenarioAndClearsTheOtherRacesResources) {
  cGameSide side(4, 2);
  EXPECT_EQ(side.m_resources.m_owner, 4);
  // Not yet one of the running game's sides: the preset's amounts for a record without a race.
  EXPECT_EQ(side.m_resources.m_amount[cResourceAmounts::GOLD], 20.0f);
  EXPECT_EQ(side.m_startCity, -1);
  EXPECT_EQ(side.m_ambassadorCost[0], 50);
  EXPECT_EQ(side.m_tradingPercentage[5], 50);
  EXPECT_EQ(side.m_colour, 5);
  EXPECT_EQ(side.m_team, 4);
  side.Init();
  EXPECT_EQ(side.m_resources.m_amount[cResourceAmounts::GOLD], 80.0f);

  for (int race : {cSide::kMortal, cSide::kDemon}) {
    for (float& a : side.m_resources.m_amount) a = 9.0f;
    side.m_race = race;
    side.ClearOtherRaceResources();
    // Amounts 0 to 2 belong to mortals and 3 to 5 to demons. The two comparisons agree for the
    // side's own half, which keeps its 9, and differ for the other half, which must be 0.
    for (int i = 0; i < 6; ++i)
      EXPECT_EQ(side.m_resources.m_amount[i], (i < 3) == (race == cSide::kMortal) ? 9.0f : 0.0f);
  }
}

TEST_F(cSideTest, AGameFromAScenarioTakesTheEditorSidesChoices) {
  cGameMode::SetRunMode(cGameMode::MODE_GAME);
  const struct {
    int32_t level;
    // The 2 passed to TakeScenarioSide takes the place of level 3, while level 0 is taken over as
    // it is. The preset follows the resulting level: 900 blood against 300.
    int expectedLevel;
    float blood;                                 // the demon row of the preset taken
  } cases[] = {{3, 2, 900.0f}, {0, 0, 300.0f}};  // 3: the scenario's resource setup
  for (const auto& c : cases) {
    cEditorSide editor(1);
    editor.Init();
    editor.m_civilisation = 2;
    editor.m_race = cSide::kDemon;
    editor.m_resourceLevel = c.level;
    editor.m_startingUnits = 0;
    editor.m_team = 5;
    // One of the running game's sides, so that the preset knows its race.
    cGameScenarioData* game = cGameScenarioData::GetInstance();
    game->DeleteSide(1);
    ASSERT_TRUE(game->CreateSide(1));
    cGameSide& side = *game->GetGameSide(1);
    // Filled with 9 so that a resource neither cleared nor set from the preset would be seen.
    for (float& a : side.m_resources.m_amount) a = 9.0f;
    side.TakeScenarioSide(editor, 2);
    EXPECT_EQ(side.m_civilisation, 2);
    EXPECT_EQ(side.m_race, cSide::kDemon);
    EXPECT_EQ(side.m_resourceLevel, c.expectedLevel);
    EXPECT_EQ(side.m_startingUnits, 0);
    EXPECT_EQ(side.m_team, 5);
    EXPECT_EQ(side.m_resources.m_amount[0], 0.0f) << "a demon keeps no food";
    EXPECT_EQ(side.m_resources.m_amount[cResourceAmounts::BLOOD], c.blood);
  }
}

TEST_F(cSideTest, AlliancesAreMadeOnlyWithHumanSidesOfTheGame) {
  cGameMode::SetRunMode(cGameMode::MODE_GAME);
  cGameScenarioData* game = cGameScenarioData::GetInstance();
  game->CreateSide(0);
  game->CreateSide(1);
  game->CreateSide(2);
  game->GetGameSide(1)->m_controller = cSide::kHuman;  // 2 stays a computer side
  cGameSide* side = game->GetGameSide(0);
  // Side 1 already counts 0 as its ally, so the fog's shared vision follows 0's flag alone.
  side->m_controller = cSide::kHuman;
  GlobalVisibilityMap::DestroyInstance();
  ASSERT_TRUE(game->GetGameSide(1)->SetAlliance(0));
  const struct {
    // Side 1 is human and in the game; 2 is a computer side, and 5, 8 and -1 name no side created
    // here.
    int16_t other;
    bool made;
  } cases[] = {{1, true}, {2, false}, {5, false}, {8, false}, {-1, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.other);
    // Asking for the mask first fills the cache, so an alliance that failed to drop it would
    // return the old value below. The mask has two bits for each side: 0x3 is side 0 alone, 0xF
    // sides 0 and 1.
    ASSERT_EQ(GlobalVisibilityMap::GetAlliedMask(0), 0x3u);
    EXPECT_EQ(side->SetAlliance(c.other), c.made);
    EXPECT_EQ(side->IsAlliedWith(c.other), c.made);
    EXPECT_EQ(GlobalVisibilityMap::GetAlliedMask(0), c.made ? 0xFu : 0x3u) << "the fog's cached mask went stale";
    EXPECT_EQ(side->ClearAlliance(c.other), c.made);
    EXPECT_FALSE(side->IsAlliedWith(c.other));
  }
  EXPECT_FALSE(side->IsAlliedWith(9));
  GlobalVisibilityMap::DestroyInstance();
}

TEST_F(cSideTest, DiplomaticSettingsTravelAsLow16BitsAndOnlyTheHostOrTheOwnerChangeThem) {
  cGameMode::SetRunMode(cGameMode::MODE_GAME);
  cGameScenarioData* game = cGameScenarioData::GetInstance();
  game->CreateSide(3);
  cGameSide* side = game->GetGameSide(3);
  side->m_playerId = 77;
  for (int i = 0; i < 8; ++i) side->m_ambassadorCost[i] = i == 2 ? -3 : 100 + i;
  for (int i = 0; i < 6; ++i) side->m_tradingPercentage[i] = i == 5 ? 0x12345 : 40 + i;

  // Four bytes of side index, eight costs from offset 4 and six percentages from offset 20, two
  // bytes each: 4 + 16 + 12 = 32.
  uint8_t message[cGameSide::kDiplomaticSettingsSize];
  side->WriteDiplomaticSettings(message);
  EXPECT_EQ(le_i32(message), 3);
  EXPECT_EQ(le16(message + 4 + 2 * 2), 0xFFFD);
  EXPECT_EQ(le16(message + 20 + 5 * 2), 0x2345);

  // The session sends it to everyone else: without a session there is no one, and the send
  // has nothing to refuse.
  EXPECT_TRUE(SendDiplomacyCosts(*side));

  cDirectPlayPeer::GetInstance()->StartLocalSession();  // the host is player 1
  const uint32_t host = cDirectPlayPeer::LOCAL_PLAYER_ID;
  // Resets the prices to 50 before each case, so a refused message is seen by the 50 that stays
  // and an accepted one by the new values.
  auto fresh = [&] {
    for (int32_t& c : side->m_ambassadorCost) c = 50;
    for (int32_t& t : side->m_tradingPercentage) t = 50;
  };
  Bytes forSide9(message, message + 32);
  put_le32(forSide9.data(), 9);
  Bytes forEmptySide(message, message + 32);
  put_le32(forEmptySide.data(), 4);
  const struct {
    const char* what;
    uint32_t sender;
    Bytes data;
    bool taken;
  } cases[] = {
      {"from the host", host, Bytes(message, message + 32), true},
      {"from the side's player", 77, Bytes(message, message + 32), true},
      {"from another player", 78, Bytes(message, message + 32), false},
      {"one byte short", host, Bytes(message, message + 31), false},
      {"no such side index", host, forSide9, false},
      {"an empty slot", host, forEmptySide, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fresh();
    EXPECT_EQ(cGameSide::OnDiplomaticSettings(c.sender, c.sender == host, c.data.data(),
                                              static_cast<uint16_t>(c.data.size())),
              c.taken);
    // The 16-bit cost is read back with its sign, so 0xFFFD is -3 again; the percentage comes back
    // as 0x2345 since its upper part was not sent.
    EXPECT_EQ(side->m_ambassadorCost[2], c.taken ? -3 : 50);
    EXPECT_EQ(side->m_ambassadorCost[7], c.taken ? 107 : 50);
    EXPECT_EQ(side->m_tradingPercentage[5], c.taken ? 0x2345 : 50);
  }
}

TEST_F(cSideTest, ALeavingPlayersSideIsHandedToTheComputer) {
  cDirectPlayPeer::GetInstance()->StartLocalSession();
  cGameSide side(2, 1);
  side.m_controller = cSide::kHuman;
  side.m_aiLevel = 4;
  side.m_playerId = 55;
  side.m_name.Assign("Ysolde");
  EXPECT_TRUE(SideManager::HandToComputer(side));
  EXPECT_TRUE(SideManager::IsAIPlayer(2)) << "the side's slot holds a fresh computer player";
  // Drops the computer player made for slot 2 so that it does not reach later tests; the side is a
  // local object and keeps its values for the checks below.
  SideManager::DestroyInstance();
  EXPECT_EQ(side.m_controller, cSide::kComputer);
  EXPECT_EQ(side.m_aiLevel, 1);
  EXPECT_EQ(side.m_playerId, -1);
  EXPECT_EQ(side.m_playerSlot, 0);
  EXPECT_STREQ(side.m_name.GetText(), "AI");
}

}  // namespace QM_FILE_LOCAL
