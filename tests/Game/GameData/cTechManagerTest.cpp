// Techs: reading, completion for a side or one building, the group that replaces its earlier
// member, the reward and script paid once, and the tech block of the map section (its exact
// size, a restore that re-creates modifications without paying again, and damaged blocks).
#include "Game/GameData/cTechManager.h"

#include <string>
#include <vector>

#include "Framework/Base/cMemoryFile.h"
#include "Framework/Base/cXMLFile.h"
#include "Game/GameData/GameDataXml.h"
#include "Game/Objects/ObjectsFixture.h"
#include "Game/Scenario/cGameSide.h"
#include "Platform/win32/LittleEndian.h"
#include "tests/Game/StoredRoundTrip.h"

namespace QM_FILE_LOCAL {

using Bytes = std::vector<unsigned char>;

// TA and TB share group 3 and work for a whole side, while TL and TM share group 4 and belong to
// one building. Each has one modification with an effect of its own, so a test can tell from the
// changed value which tech is in force.
const char* const kTechs =
    R"(<Tech name="TA" text="[TECH_TA]" group="3" reward_rep="10" callback="OnTA" cost_gold="40" time="30"/>
       <Tech name="TB" group="3" reward_rep="-5"/>
       <Tech name="TL" group="4" localtech="1" LairUpgrade="2011"/>
       <Tech name="TM" group="4" localtech="1"/>
       <Mod type="active" combat_add="1"><owner type="tech" name="TA"/></Mod>
       <Mod type="active" armor_add="2"><owner type="tech" name="TB"/></Mod>
       <Mod type="building" maxbuildings_add="1" scope="local"><owner type="tech" name="TL"/></Mod>
       <Mod type="building" prodfactor_add="1" scope="local"><owner type="tech" name="TM"/></Mod>)";

// Every test starts from the demo data with the four techs added and with sides 1 and 2 in the
// scenario. Completing a tech for a side that does not exist has no effect, so the sides must be
// created first.
class TechTest : public ObjectsFixture {
protected:
  void SetUp() override {
    ObjectsFixture::SetUp();
    LoadDemoWith(kTechs);
    cGameScenarioData* scenario = cGameScenarioData::GetInstance();
    for (int16_t side : {1, 2}) ASSERT_TRUE(scenario->CreateSide(side));
  }
  // The manager is fetched anew on each call because some tests destroy it, and a kept pointer
  // would then dangle.
  static cTechManager* Techs() { return cTechManager::GetInstance(); }
  static cTech* Tech(const char* name) { return Techs()->GetTech(name); }
  static float Reputation(int16_t side) {
    return cGameScenarioData::GetInstance()->GetGameSide(side)->m_resources.m_amount[cResourceAmounts::REPUTATION];
  }
  // Gives the bytes that Save writes for a saved game of this version. The result is empty where
  // the version has no tech block.
  static Bytes Block(int32_t version) {
    cMemoryFile out;
    Empty(out);
    EXPECT_EQ(Techs()->Save(out, SavedGameAt(version)), kStoredOk);
    return Contents(out);
  }
  static bool LoadBlock(const Bytes& bytes, int32_t version) {
    cMemoryFile in;
    Fill(in, bytes);
    return Techs()->Load(in, SavedGameAt(version)) == kStoredOk;
  }
};

TEST_F(TechTest, ReadsTheElementsInOrderWithTheirOwnedModifications) {
  cTech* a = Tech("TA");
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(Tech("Masonry")->m_id, 0) << "the demo's own tech comes first";
  EXPECT_EQ(a->m_id, Techs()->GetTechCount() - 4) << "the four techs here follow the demo's own, in reading order";
  EXPECT_EQ(Tech("TM")->m_id, a->m_id + 3);
  EXPECT_EQ(Techs()->GetTechById(a->m_id), a);
  EXPECT_EQ(Tech("ta"), nullptr) << "names compare exactly";
  EXPECT_EQ(a->m_group, 3);
  EXPECT_EQ(a->m_time, 30);
  EXPECT_FLOAT_EQ(a->m_cost.m_amount[cResourceAmounts::GOLD], 40.0f);
  EXPECT_EQ(a->m_lairUpgrade, -1);
  EXPECT_EQ(Tech("TL")->m_lairUpgrade, 2011);
  EXPECT_EQ(Tech("TL")->m_localTech, 1);
  EXPECT_EQ(a->m_portrait, -1) << "no portrait can be loaded";
  EXPECT_TRUE(Techs()->GetPortraits().empty());
  EXPECT_EQ(a->m_modifications[MOD_ACTIVE], (std::vector<int16_t>{0}));
  // Modifications are numbered within their kind. TM's is the fourth Mod in the text but the
  // second of type building, hence 1, while TA's is the first active one, 0.
  EXPECT_EQ(Tech("TM")->m_modifications[MOD_BUILDING], (std::vector<int16_t>{1}));
}

TEST_F(TechTest, ATechOfTheSameGroupReplacesTheEarlierOneForItsSide) {
  cArmyInstance* army = Table()->CreateArmy(1, 1);
  cArmyInstance* other = Table()->CreateArmy(1, 2);
  ASSERT_NE(army, nullptr);
  const int M = cObjectStats::MODIFIED;
  // The starting values are taken from the army itself, so the test holds whatever numbers the
  // demo data gives it.
  const int16_t combat = army->m_stats.m_combat[M], armor = army->m_stats.m_armor[M];
  Tech("TA")->Complete(1, -1);
  EXPECT_EQ(army->m_stats.m_combat[M], combat + 1);
  EXPECT_EQ(other->m_statModCount, 0) << "side 2 is not side 1";
  Tech("TB")->Complete(1, -1);
  EXPECT_EQ(army->m_stats.m_combat[M], combat) << "A's modification is gone";
  EXPECT_EQ(army->m_stats.m_armor[M], armor + 2);
  EXPECT_EQ(Tech("TA")->m_researched[1], 1) << "A stays researched";
  // The count covers only what TB has in force for side 1. It does not include the modification of
  // TA, which was taken off.
  EXPECT_EQ(Tech("TB")->m_sideModificationCount[1], 1);
  // Completing B again replaces its own records rather than doubling them.
  Tech("TB")->Complete(1, -1);
  EXPECT_EQ(army->m_stats.m_armor[M], armor + 2);
}

TEST_F(TechTest, ALocalTechStaysOnTheBuildingThatResearchedIt) {
  cBuildingInstance* first = Table()->CreateLair(2000, 1, 1);
  // Both lairs are created with the same arguments, so only their ids tell the completions below
  // apart.
  cBuildingInstance* second = Table()->CreateLair(2000, 1, 1);
  ASSERT_NE(second, nullptr);
  const int16_t base = first->m_values.maxBuildings[1];
  // The second argument is the id of the building that did the research. Techs that serve a whole
  // side are completed with -1.
  Tech("TL")->Complete(1, first->m_id);
  Tech("TL")->Complete(1, second->m_id);
  EXPECT_EQ(first->m_values.maxBuildings[1], base + 1);
  EXPECT_EQ(second->m_values.maxBuildings[1], base + 1);
  EXPECT_TRUE(first->HasLocalTech(Tech("TL")->m_id));
  // TL was completed twice for this side, but its upgrade is listed once.
  EXPECT_EQ(cGameScenarioData::GetInstance()->GetGameSide(1)->m_unlockIds, (std::vector<int32_t>{2011}));

  // Another tech of the group at the first building takes off only the first's.
  Tech("TM")->Complete(1, first->m_id);
  EXPECT_EQ(first->m_values.maxBuildings[1], base);
  // Slot 0 holds the base value and slot 1 the modified one, so the difference is exactly the
  // effect of TM.
  EXPECT_FLOAT_EQ(first->m_values.prodFactor[1], first->m_values.prodFactor[0] + 1.0f);
  EXPECT_EQ(second->m_values.maxBuildings[1], base + 1);
  // HasLocalTech therefore tells that the tech was researched here, not that its modifications are
  // still in force.
  EXPECT_TRUE(first->HasLocalTech(Tech("TL")->m_id)) << "the entry stays, empty";
  EXPECT_TRUE(first->GetLocalTechEntry(Tech("TL")->m_id)->mods.empty());

  // A local tech without a building, or for a side outside 0..7, does nothing.
  Tech("TL")->Complete(1, -1);
  Tech("TA")->Complete(9, -1);
  // Reduced to the eight sides, 9 would become 1, so side 1 is the one to look at.
  EXPECT_EQ(Tech("TA")->m_researched[1], 0);
}

TEST_F(TechTest, TheRewardAndScriptComeWithEachCompletion) {
  const float before = Reputation(1);
  Tech("TA")->Complete(1, -1);
  EXPECT_FLOAT_EQ(Reputation(1), before + 10.0f);
  Tech("TB")->Complete(1, -1);
  EXPECT_FLOAT_EQ(Reputation(1), before + 10.0f) << "a negative reward gives nothing";
  // A side the scenario lacks gets nothing.
  Tech("TA")->Complete(5, -1);
  // Side 5 is within 0..7 but was never created, and it is not marked as researched either.
  EXPECT_EQ(Tech("TA")->m_researched[5], 0);
}

TEST_F(TechTest, ABuildingsModificationsMadeAnewDoNotPayItsLocalTechAgain) {
  cBuildingInstance* lair = Table()->CreateLair(2000, 1, 1);
  cTech* local = Tech("TL");
  // The XML gives TL neither reward nor script, so both are set on the loaded tech. A second
  // payment would then show up in the reputation.
  local->m_rewardRep = 7;
  local->m_callback.Assign("OnTL");
  const int16_t base = lair->m_values.maxBuildings[1];
  const float before = Reputation(1);
  local->Complete(1, lair->m_id);
  lair->ApplyTypeModifications();
  lair->ApplyTypeModifications();
  EXPECT_EQ(lair->m_values.maxBuildings[1], base + 1) << "made anew, not doubled";
  // One completion and two rebuilds pay 7 in all. Paying on each of them would give 21.
  EXPECT_FLOAT_EQ(Reputation(1), before + 7.0f);
  // Clearing takes off the effect but keeps the record of the research, from which the
  // modifications can be made again.
  lair->ClearModifications();
  EXPECT_EQ(lair->m_values.maxBuildings[1], base);
  EXPECT_TRUE(lair->HasLocalTech(local->m_id));
}

TEST_F(TechTest, TheLoadersPassFillsOnlyAListItCreated) {
  // The list must be gone first, because ReadElement adds techs only during a pass that created
  // the list itself.
  cTechManager::DestroyInstance();
  cXMLFile xml;
  WriteGameData(R"(<Tech name="x" group="2"/><Tech name="y"/>)");
  ASSERT_TRUE(xml.SetFileName("Assets/GameData.xml") && xml.Load());
  XmlElement* root = xml.FindRoot("GameData");
  int index = 0;
  while (XmlElement* tech = gamedata::NextChild(root, "Tech", &index)) cTechManager::ReadElement(xml, tech);
  // This closes the pass. From here on the list counts as standing, and the ReadElement below adds
  // no third tech.
  cTechManager::EndElementPass();
  EXPECT_EQ(Techs()->GetTechCount(), 2);
  index = 0;
  cTechManager::ReadElement(xml, gamedata::NextChild(root, "Tech", &index));
  EXPECT_EQ(Techs()->GetTechCount(), 2) << "a list that stands ignores a later pass";
}

TEST_F(TechTest, AnOldEditorBlockIsReadPastAndKeepsNothing) {
  Tech("TB")->m_researched[2] = 1;
  // The block does contain the mark for side 2, so the 0 expected at the end comes from the way it
  // is read and not from an empty block.
  const Bytes block = Block(32);
  Techs()->ResetAll();
  Load();
  cGameMode::SetRunMode(ORVMain::MODE_LOADING_EDITOR);
  cMemoryFile in;
  Fill(in, block);
  EXPECT_EQ(Techs()->Load(in, ScenarioAt(32)), kStoredOk);
  // Seeking by 0 from the current place returns the position. The block must be consumed to its
  // last byte even though nothing is kept, or whatever follows it would be read from the wrong
  // place.
  EXPECT_EQ(in.Seek(0, 1), static_cast<int32_t>(block.size()));
  EXPECT_EQ(Tech("TB")->m_researched[2], 0);
  cGameMode::SetRunMode(ORVMain::MODE_GAME);
}

TEST_F(TechTest, TheBlockOfTwoShortNamesIs49Bytes) {
  WriteGameData(R"(<Tech name="a"/><Tech name="bc"/>)");
  // With the old manager gone, the next Tech call builds a new one from the file just written.
  cTechManager::DestroyInstance();
  Tech("bc")->m_researched[3] = 1;
  Tech("bc")->m_researching[5] = 1;
  const Bytes block = Block(91);
  // After the count, each record has a 4-byte length, the name with its terminator, and two bytes
  // for each of the eight sides.
  ASSERT_EQ(block.size(), 49u) << "4 + (4 + 2 + 16) + (4 + 3 + 16)";
  EXPECT_EQ(Bytes(block.begin(), block.begin() + 4), (Bytes{2, 0, 0, 0}));
  // The stored length includes the terminator, so "a" has length 2.
  EXPECT_EQ(Bytes(block.begin() + 4, block.begin() + 10), (Bytes{2, 0, 0, 0, 'a', 0}));
  // The second record starts at 4 + 22 = 26. Its flags follow the length and "bc" with its
  // terminator, at 33, and side 3 is two pairs of bytes per step further: 33 + 6 = 39.
  EXPECT_EQ(block[26 + 4 + 3 + 2 * 3], 1) << "researched of side 3";
  // The two flags of a side lie next to each other, researched first: 33 + 10 + 1 = 44.
  EXPECT_EQ(block[26 + 4 + 3 + 2 * 5 + 1], 1) << "researching of side 5";
  EXPECT_TRUE(Block(17).empty()) << "nothing below version 18";
}

TEST_F(TechTest, LoadingRestoresModificationsWithoutPayingAgain) {
  cArmyInstance* army = Table()->CreateArmy(1, 1);
  const int M = cObjectStats::MODIFIED;
  const int16_t combat = army->m_stats.m_combat[M];
  Tech("TA")->Complete(1, -1);
  Tech("TB")->m_researching[2] = 1;
  const Bytes block = Block(91);
  // The level is read again: the techs start over, the live lists are rebuilt by their owners.
  cModificationManager::GetInstance()->RemoveLiveModification(Tech("TA")->m_sideModifications[1][0]);
  // The live modification was removed just above, so its id must leave the list as well, or the
  // tech would still refer to something that no longer exists.
  Tech("TA")->m_sideModifications[1].clear();
  Techs()->ResetAll();
  Load();
  // The effect has to be gone at this point. Otherwise the +1 after loading would prove nothing.
  ASSERT_EQ(army->m_stats.m_combat[M], combat);
  // Read after the completion has paid its 10, so a second payment during the load would show as a
  // difference.
  const float reputation = Reputation(1);
  ASSERT_TRUE(LoadBlock(block, 91));
  EXPECT_EQ(Tech("TA")->m_researched[1], 1);
  EXPECT_EQ(Tech("TB")->m_researching[2], 1);
  EXPECT_EQ(army->m_stats.m_combat[M], combat + 1) << "the modifications exist again";
  EXPECT_FLOAT_EQ(Reputation(1), reputation) << "the reward was paid when the tech was first completed";
}

TEST_F(TechTest, TheBlockRoundTripsThroughTheLiveTechs) {
  Tech("TB")->m_researched[2] = 1;
  Tech("TA")->m_researching[7] = 1;
  // 18 is the lowest version that has a tech block. The scenario of version 32 keeps its marks
  // here because the game is not in the editor's loading mode.
  for (const StoredContext at : {SavedGameAt(91), ScenarioAt(32), SavedGameAt(18)}) {
    SCOPED_TRACE(at.version);
    EXPECT_TRUE(SaveLoadRoundTrip(
        *Techs(), *Techs(), [&](cTechManager& techs, cFile& f) { return techs.Save(f, at); },
        [&](cTechManager& techs, cFile& f) {
          // The same manager saves and loads, so the marks are wiped in between. Without this they
          // would still be set even if Load restored nothing.
          techs.ResetAll();
          Load();
          return techs.Load(f, at);
        }));
    EXPECT_EQ(Tech("TB")->m_researched[2], 1);
    EXPECT_EQ(Tech("TA")->m_researching[7], 1);
  }
}

TEST_F(TechTest, ADamagedBlockIsRefusedAndChangesNothing) {
  Tech("TB")->m_researched[2] = 1;
  Bytes good = Block(91);
  // The marks are back at 0, so a refused block that was applied in part would leave TB at 1.
  Techs()->ResetAll();
  Load();
  // Returns a copy of the good block with one 32-bit number replaced. Offset 0 is the count and
  // offset 4 the length of the first name.
  auto withI32 = [&](size_t at, int32_t v) {
    Bytes b = good;
    put_le32(&b[at], static_cast<uint32_t>(v));
    return b;
  };
  Bytes unterminated = good;
  // Masonry has id 0 and so comes first: 4 bytes of count, 4 of length, then 8 of name, which puts
  // its terminator at 15.
  unterminated[4 + 4 + 8 - 1] = 'x';  // the last byte of "Masonry"'s name field
  const struct {
    const char* what;
    Bytes bytes;
  } cases[] = {
      {"cut inside a record", Bytes(good.begin(), good.end() - 3)},
      {"negative count", withI32(0, -1)},
      {"count beyond the limit", withI32(0, cTechManager::kMaxStoredTechs + 1)},
      {"name length 0", withI32(4, 0)},
      {"name length beyond the limit", withI32(4, 100000)},
      {"name without its terminator", unterminated},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_FALSE(LoadBlock(c.bytes, 91));
    EXPECT_EQ(Tech("TB")->m_researched[2], 0);
  }
  // An unknown name is passed over and the rest still counts.
  Bytes renamed = good;
  // Byte 8 is the first letter of the first name. The length still fits, so the reader can step
  // over this record and find the next.
  renamed[8] = 'Z';
  EXPECT_TRUE(LoadBlock(renamed, 91));
  EXPECT_EQ(Tech("TB")->m_researched[2], 1);
  EXPECT_TRUE(LoadBlock(Bytes{}, 17)) << "older versions hold no block";
}

}  // namespace QM_FILE_LOCAL
