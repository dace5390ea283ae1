// The computer player's bases on the demo game data and a flat map: the unit rankings and their
// scorers, the slots' pools by level and bias, the weighted draw, the building step's order on
// the AI queue, the base's step phase, new armies into the slots' taskforces and the resignation
// when the last base falls.
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>

#include "../Armies/ArmyFixture.h"
#include "../Objects/NoticeLog.h"
#include "Framework/Base/cFile.h"
#include "Framework/Base/cLogger.h"
#include "Game/AI/AIBase.h"
#include "Game/AI/SideManager.h"
#include "Game/AI/UnitRanking.h"
#include "Game/AI/cAIPlayer.h"
#include "Game/AI/cAITaskforce.h"
#include "Game/Armies/cOrder.h"
#include "Game/GameData/cArmy.h"
#include "Game/Objects/cCityInstance.h"
#include "Game/Objects/NoticeText.h"
#include "Game/Objects/cObjectListener.h"
#include "Game/Objects/cObjectSettings.h"
#include "Game/Objects/cVillageInstance.h"

namespace QM_FILE_LOCAL {

// Type ids in the demo data, and the side whose level, stock and buildings the tests change.
const int16_t kTown = 2020, kVillage = 2030, kSide = 1;

// The id must name an army type: for anything else the cast yields null, and the callers use the
// result directly.
cArmy* Type(int16_t id) { return dynamic_cast<cArmy*>(cActiveObjectManager::GetInstance()->GetTypeById(id)); }

// A fighter's stats: armor, combat, damage, range, leadership, flags and class word.
void SetStats(int16_t id, int16_t armor, int16_t combat, int16_t damage, int16_t range = 0, int16_t leadership = 0,
              uint32_t flags = 0, uint16_t classWord = 0) {
  // This writes the shared type record, so the change reaches whatever reads the type afterwards.
  // Arguments left out write 0 and so clear what an earlier call set. Cost and m_canThreatAssess
  // are left as they were; a test that depends on them sets them itself.
  cObjectTypeStats& s = Type(id)->m_stats;
  s.m_armor = armor;
  s.m_combat = combat;
  s.m_damage = damage;
  s.m_range = range;
  s.m_leadership = leadership;
  s.m_flags = flags;
  s.m_class = classWord;
}

// Settings at a debug level of the test's choosing, in effect while they live.
class DebugSettings : public cObjectSettings {
public:
  // The object registers its own address, so it must outlive each use of the settings. A local
  // variable does that, and the destructor takes the address out again at the end of the scope.
  explicit DebugSettings(int32_t level) : m_level(level) { cObjectSettings::Register(this); }
  ~DebugSettings() { cObjectSettings::Unregister(this); }
  int32_t GetBuildingVisibility() const override { return 0; }
  bool ShowsBlood() const override { return false; }
  int32_t GetAiDebugLevel() const override { return m_level; }

private:
  int32_t m_level;
};

// A file's whole text; empty when it cannot be read.
std::string FileText(const std::string& path) {
  cFile file;
  if (!file.Open(path.c_str(), kFileRead)) return std::string();
  // A negative size counts as 0, so the cast cannot turn it into a huge length.
  std::string text(static_cast<size_t>(std::max(file.GetSize(), 0)), '\0');
  // The text is cut to the number of bytes read, so a short read leaves no zero bytes at its end;
  // a negative result gives an empty text.
  text.resize(static_cast<size_t>(std::max(file.Read(&text[0], static_cast<int32_t>(text.size())), 0)));
  return text;
}

// Each test starts with a computer player for kSide and 1000 of each resource in the side's stock.
// The player is borrowed from the side manager, so the pointer must not be deleted here and is of
// no use once the manager is gone. Most tests build a town, narrow what it can make through the
// type stats, and then run one building step on a slot.
class AIBaseTest : public ArmyFixture {
protected:
  void SetUp() override {
    // The base fixture goes first: the player and the side's stock are both reached through what
    // it sets up.
    ArmyFixture::SetUp();
    MakePlayer();
    for (float& amount : Side()->m_resources.m_amount) amount = 1000.0f;
  }
  void TearDown() override {
    // The manager goes before the base fixture's teardown, so the player's end comes while the
    // game data it works on still stands.
    SideManager::DestroyInstance();
    ArmyFixture::TearDown();
  }
  static cGameSide* Side() { return cGameScenarioData::GetInstance()->GetGameSide(kSide); }
  // A placed town of the side whose unit options are all open.
  static cCityInstance* PlacedTown(int x = 20, int y = 20) {
    cCityInstance* town = Table()->CreateCity(kTown, kSide, 1);
    // EXPECT is used because the ASSERT macros return without a value and cannot stand in a
    // function that returns one.
    EXPECT_TRUE(town && town->PlaceAt(static_cast<int16_t>(x), static_cast<int16_t>(y)));
    // A limit above zero opens an option; tests that want a base without candidates write 0 into
    // the same list.
    for (ProductionOption& option : town->m_productionOptions[0][0]) option.limit = 5.0f;
    return town;
  }
  static std::vector<int32_t> OfferedTypes(const cBuildingInstance* town) {
    std::vector<int32_t> ids;
    for (const ProductionOption& option : town->m_productionOptions[0][0]) ids.push_back(option.id);
    return ids;
  }
  // Only `keep` of the town's unit types can fight; every other scores 0.
  static void OnlyFighter(const cBuildingInstance* town, int16_t keep) {
    // With damage 0 a type counts as harmless and scores 0, which keeps it out of the ranking. The
    // kept type scores 2 + 1.5 x 2 + 2 = 7 and is the sole entry with a share of 1, so the
    // weighted draw picks it whatever number comes up.
    for (int32_t id : OfferedTypes(town))
      if (id != keep) SetStats(static_cast<int16_t>(id), 1, 1, 0);
    SetStats(keep, 2, 2, 2);
  }
  // Made through the side manager, so the side's armies reach its taskforces.
  void MakePlayer() {
    // ASSERT leaves just this helper, not the test that called it; player then keeps its former
    // value.
    ASSERT_TRUE(SideManager::CreateAIPlayer(kSide));
    player = SideManager::PeekAIPlayer(kSide);
  }
  cAIPlayer* player = nullptr;
};

TEST_F(AIBaseTest, TheAttackScorerTakesAHealerFirstWhileTheTaskforceIsShortOfThem) {
  // armor 4 + 1.5 x 2 + damage 3 = 10, halved for a healer.
  SetStats(2, 4, 2, 3, 0, 0, 0, 0x1000);
  struct Case {
    int32_t units, healers;
    float score;
  };
  // One healer in 10 units is too few and two are enough; 3 in 20 is 15 percent and still too few.
  // A short taskforce gives the healer 200, ahead of its plain score of 10 / 2 = 5. An empty
  // taskforce counts as not short, so 0 of 0 takes the plain score.
  for (const Case& c : {Case{10, 1, 200.0f}, Case{10, 2, 5.0f}, Case{20, 3, 200.0f}, Case{0, 0, 5.0f}}) {
    SCOPED_TRACE(testing::Message() << c.healers << " of " << c.units);
    TaskforceMakeup makeup;
    makeup.units = c.units;
    makeup.healers = c.healers;
    EXPECT_FLOAT_EQ(RankAttackUnit(2, &makeup), c.score);
  }
}

TEST_F(AIBaseTest, TheScorersWeighTheTypesFields) {
  struct Case {
    const char* what;
    int16_t armor, combat, damage, range, leadership;
    uint32_t flags;
    uint16_t classWord;
    UnitScorer scorer;
    float score;
  };
  // The attack rows build on 5 + 1.5 x 3 + 4 = 13.5. Range adds half of itself, leadership twice
  // itself, magic 10 and mounted 20, with magic taking the place of mounted when both flags are
  // set. A drainer keeps a third, 13.5 / 3 = 4.5, and a diplomat a fifth, 2.7. Defence leaves
  // combat out, 5 + 4 = 9, and halves a drainer to 4.5. The demonstone and diplomatic scorers look
  // at the class and give a fixed score, even with all stats at 0.
  const Case cases[] = {
      {"attack", 5, 3, 4, 2, 0, 0, 0, RankAttackUnit, 5 + 4.5f + 4 + 1},
      {"magic, not mounted too", 5, 3, 4, 0, 0, UF_MAGIC | UF_MOUNTED, 0, RankAttackUnit, 13.5f + 10},
      {"mounted, leader", 5, 3, 4, 0, 2, UF_MOUNTED, 0, RankAttackUnit, 13.5f + 20 + 4},
      {"stone drainer", 5, 3, 4, 0, 0, 0, 0x400, RankAttackUnit, 4.5f},
      {"diplomat", 5, 3, 4, 0, 0, 0, 3, RankAttackUnit, 2.7f},
      {"special", 5, 3, 4, 0, 0, UF_SPECIAL, 0, RankAttackUnit, 0},
      {"harmless", 5, 3, 0, 0, 0, 0, 0, RankAttackUnit, 0},
      {"defence", 5, 3, 4, 0, 0, 0, 0, RankDefenceUnit, 9},
      {"defence drainer", 5, 3, 4, 0, 0, 0, 0x400, RankDefenceUnit, 4.5f},
      {"defence special", 5, 3, 4, 0, 0, UF_SPECIAL, 0, RankDefenceUnit, 0},
      {"defence harmless", 5, 3, 0, 0, 0, 0, 0, RankDefenceUnit, 0},
      {"demonstone drainer", 0, 0, 0, 0, 0, 0, 0x400, RankDemonstoneUnit, 100},
      {"demonstone other", 5, 3, 4, 0, 0, 0, 0, RankDemonstoneUnit, 0},
      {"diplomatic", 0, 0, 0, 0, 0, 0, 3, RankDiplomaticUnit, 80},
      {"diplomatic other", 5, 3, 4, 0, 0, 0, 0, RankDiplomaticUnit, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetStats(1, c.armor, c.combat, c.damage, c.range, c.leadership, c.flags, c.classWord);
    // Cleared so that the diplomatic row gets its plain 80; the check after the loop sets it and
    // expects 100.
    Type(1)->m_canThreatAssess = 0;
    EXPECT_FLOAT_EQ(c.scorer(1, nullptr), c.score);
  }
  SetStats(1, 0, 0, 0, 0, 0, 0, 3);
  Type(1)->m_canThreatAssess = 1;
  EXPECT_FLOAT_EQ(RankDiplomaticUnit(1, nullptr), 100.0f);
  // A free type divides by 0.1.
  SetStats(1, 5, 2, 2);
  // SetStats does not touch the cost, so it is cleared here. The score is 5 + 1.5 x 2 + 2 = 10,
  // and 10 / 0.1 gives 100 where a division by the real cost of zero would have no result.
  for (float& amount : Type(1)->m_stats.m_cost.m_amount) amount = 0;
  EXPECT_FLOAT_EQ(RankAttackUnitPerCost(1, nullptr), 10.0f / 0.1f);
}

TEST_F(AIBaseTest, ARankingSortsByScoreThenHigherIdAndItsSharesSumToOne) {
  SetStats(1, 2, 0, 2);  // 4
  SetStats(2, 2, 0, 2);  // 4
  SetStats(3, 6, 0, 2);  // 8
  SetStats(4, 0, 0, 0);  // 0: never enters
  VectorDynArray<int32_t> candidates;
  // Type 3 is listed twice on purpose: duplicates stay in the ranking, so a type offered by two
  // buildings has twice the weight in the draw.
  for (int32_t id : {1, 2, 3, 4, 3}) candidates.push_back(id);
  const UnitRanking ranking = BuildUnitRanking(candidates, RankAttackUnit, nullptr);
  ASSERT_EQ(ranking.size(), 4u);
  // The two entries of type 3 lead with 8. Types 1 and 2 tie at 4, and the higher id goes first,
  // which keeps the order the same whatever order the candidates came in.
  const int32_t order[] = {3, 3, 2, 1};
  float sum = 0;
  for (size_t i = 0; i < ranking.size(); ++i) {
    EXPECT_EQ(ranking[i].typeId, order[i]) << i;
    sum += ranking[i].share;
  }
  EXPECT_NEAR(sum, 1.0f, 1e-6);
  // The scores add up to 8 + 8 + 4 + 4 = 24, and a share is the score over that sum.
  EXPECT_FLOAT_EQ(ranking[0].share, 8.0f / 24.0f);
  // Without candidates there is no sum to divide by, and the ranking is empty.
  EXPECT_TRUE(BuildUnitRanking(VectorDynArray<int32_t>(), RankAttackUnit, nullptr).empty());
}

TEST_F(AIBaseTest, ABaseRanksTheTypesItAndItsAttachmentsOfferAndNothingWithoutOptions) {
  cCityInstance* town = PlacedTown();
  const std::vector<int32_t> offered = OfferedTypes(town);
  ASSERT_FALSE(offered.empty());
  EXPECT_EQ(CollectBaseUnitTypes(town->m_id, true).size(), static_cast<int>(offered.size()));
  // A second town attached to the first offers the same types again.
  cCityInstance* other = PlacedTown(40, 40);
  // The flag decides whether attached buildings are asked too. With it, the second town's types
  // are added without removing duplicates, so the count doubles; without it, the count stays at
  // the first town's own.
  town->m_attached.push_back(other->m_id);
  EXPECT_EQ(CollectBaseUnitTypes(town->m_id, true).size(), static_cast<int>(2 * offered.size()));
  EXPECT_EQ(CollectBaseUnitTypes(town->m_id, false).size(), static_cast<int>(offered.size()));
  // Both towns are closed, so that neither the base nor its attachment can supply a candidate.
  for (ProductionOption& option : town->m_productionOptions[0][0]) option.limit = 0.0f;
  for (ProductionOption& option : other->m_productionOptions[0][0]) option.limit = 0.0f;
  EXPECT_TRUE(RankAttackUnits(town->m_id, nullptr).empty());
}

TEST_F(AIBaseTest, AtDebugLevelOneARankingIsWrittenToTheLogFolderUnlessTheBaseOffersNothing) {
  // mkdtemp writes the folder's real name over the six X characters, so this must be a writable
  // array and not a pointer to a literal.
  char home[] = "/tmp/qm_ranksXXXXXX";
  ASSERT_NE(mkdtemp(home), nullptr);
  // The variable must be set before GetLogFolder is called and before the first ranking is
  // written. It is cleared at the end of the test, together with the folder.
  setenv("QUELMARCH_HOME", home, 1);
  DebugSettings settings(1);
  cCityInstance* town = PlacedTown();
  const int16_t fighter = static_cast<int16_t>(OfferedTypes(town)[0]);
  OnlyFighter(town, fighter);  // armor 2, combat 2, damage 2: 7
  const std::string folder = GetLogFolder("Quelmarch");
  // The base's id is part of the file name, so the rankings of two bases do not overwrite one
  // another.
  const std::string attack = folder + "\\attackranks" + std::to_string(town->m_id) + ".txt";
  const std::string defence = folder + "\\defranks" + std::to_string(town->m_id) + ".txt";
  RankAttackUnits(town->m_id, nullptr);
  // The score is 7, and the number in brackets is the share, 1 for a single entry.
  EXPECT_EQ(FileText(attack), std::string(Type(fighter)->m_name.GetText()) + " has normalized rank 7(1)\n");
  // The ranking by cost goes to the same attack file and replaces its text; the (cp) mark tells
  // the two apart.
  RankAttackUnitsPerCost(town->m_id, nullptr);
  EXPECT_NE(FileText(attack).find(" has normalized rank(cp) "), std::string::npos) << "the same file, written anew";
  for (ProductionOption& option : town->m_productionOptions[0][0]) option.limit = 0.0f;
  EXPECT_TRUE(RankDefenceUnits(town->m_id).empty());
  // FileText gives an empty string for a file it cannot open, which is how a file that was not
  // written shows up here.
  EXPECT_EQ(FileText(defence), "") << "no candidates, no file";
  unsetenv("QUELMARCH_HOME");
  std::filesystem::remove_all(home);
}

TEST_F(AIBaseTest, TheDebugLinesReadAsTheToolsExpect) {
  struct Amounts {
    cResourceAmounts amounts;
    const char* text;
  };
  // Amounts of zero or less are left out, and a space comes just between the amounts that are
  // written, so nothing to show gives a bare pair of braces. The function returns the stream it
  // was given, so calls can be chained.
  for (const Amounts& c : {Amounts{cResourceAmounts(10, 20, 0, 0, 0, 0), "{Food:10 Gold:20}"},
                           Amounts{cResourceAmounts(0, 0, 2.5f, 1, 0, 3), "{Rep:2.5 Blood:1 Stone:3}"},
                           Amounts{cResourceAmounts(5, 0, 0, 0, 0, 2.5f), "{Food:5 Stone:2.5}"},
                           Amounts{cResourceAmounts(0, -1, 0, 0, 0, 0), "{}"}, Amounts{cResourceAmounts(), "{}"}}) {
    std::ostringstream text;
    EXPECT_EQ(&FormatResourceAmounts(text, c.amounts), &text);
    EXPECT_EQ(text.str(), c.text);
  }
  // These stats give an attack score of 5 + 4.5 + 4 = 13.5 and a defence score of 5 + 4 = 9, the
  // values the lines below must show. The share in brackets is whatever the caller passes in.
  SetStats(1, 5, 3, 4);
  const std::string name = Type(1)->m_name.GetText();
  // The lines are compared whole, so a change of wording or spacing fails here.
  EXPECT_EQ(SlotBuildingLine(AI_SLOT_ATTACK, 7, 1, 0.5f, 3),
            "DEBUG: AI base7 building " + name + " with value 13.5(0.5) (currently taskforce has 3 units)");
  EXPECT_EQ(
      SlotBuildingLine(AI_SLOT_DEFENCE, 7, 1, 0.25f, 0),
      "DEBUG: AI base7 building defense unit " + name + " with def value 9(0.25) (currently taskforce has 0 units)");
  // The diplomatic line shows the share as its value, while the defence line below shows the score
  // with the share in brackets.
  EXPECT_EQ(SlotWantedLine(AI_SLOT_DIPLOMATIC, 7, 1, 0.5f, 2, cResourceAmounts(10, 20, 0, 0, 0, 0)),
            "DEBUG: AI base7 wanted to build " + name +
                " with value 0.5 (currently taskforce has 2 units) but couldnt afford it (current taskforce money pool "
                "{Food:10 Gold:20})");
  EXPECT_EQ(SlotWantedLine(AI_SLOT_DEFENCE, 7, 1, 0.5f, 2, cResourceAmounts()),
            "DEBUG: AI base7 wanted to build def unit" + name +
                " with def value 9(0.5) (currently taskforce has 2 units) but couldnt afford it (current taskforce "
                "money pool {})");
}

TEST_F(AIBaseTest, TheSlotsPoolsFillByLevelAndBiasAndAVillageHalvesTheAttack) {
  struct Case {
    int32_t level;
    int32_t bias;
    float value;
    bool village;
    int32_t slot;
    cResourceAmounts rate;
  };
  // Each row gives the refill rate expected in one slot for a level, a bias and a kind of base.
  // The second row is the first with a village for a town, and each rate is halved: 8 becomes 4,
  // 20 becomes 10, 5.6 becomes 2.8. The third has a bias of 0.5 on the defence slot.
  const Case cases[] = {
      {0, ATTACK_BIAS, 1.0f, false, 0, cResourceAmounts(8, 20, 5.6f, 24, 8, 8)},
      {0, ATTACK_BIAS, 1.0f, true, 0, cResourceAmounts(4, 10, 2.8f, 12, 4, 4)},
      {3, DEFENSE_BIAS, 0.5f, false, 1, cResourceAmounts(7, 14, 4.9f, 17.5f, 7, 7)},
      {7, DEFENSE_BIAS, 1.0f, false, 2, cResourceAmounts(16, 32, 11.2f, 32, 16, 16)},  // a stored 7 is 4
      {2, ATTACK_BIAS, 1.0f, false, 3, cResourceAmounts(45, 10, 10, 10, 10, 10)},      // no bias
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "level " << c.level << " slot " << c.slot);
    Side()->m_aiLevel = c.level;
    // Level and bias must be in place before CreateAIBase, because the rates checked below are
    // those in the record it returns.
    player->SetBias(c.bias, c.value);
    cBuildingInstance* base = nullptr;
    if (c.village) {
      cVillageInstance* village = Table()->CreateVillage(kVillage, kSide, 1);
      ASSERT_TRUE(village && village->PlaceAt(30, 30));
      base = village;
    } else {
      base = PlacedTown();
    }
    const AIBase record = CreateAIBase(*player, base->m_id);
    // The size is asserted first, since the rows index the slots up to 3.
    ASSERT_EQ(record.slots.size(), 4);
    for (int r = 0; r < cResourceAmounts::COUNT; ++r)
      EXPECT_NEAR(record.slots[c.slot].pool.m_rate.m_amount[r], c.rate.m_amount[r], 1e-4) << r;
    // The next row places its base on the same cell, so this one has to leave the map first.
    base->RemoveFromMap();
  }
  Side()->m_aiLevel = 0;
  // A bias of 0 makes the attack pool's rate zero, so even a long accrual of 600000 leaves the
  // amounts exactly at their start.
  player->SetBias(ATTACK_BIAS, 0.0f);
  AIBase record = CreateAIBase(*player, PlacedTown()->m_id);
  const cResourceAmounts start = record.slots[0].pool.m_amount;
  record.slots[0].pool.Accrue(600000);
  EXPECT_TRUE(record.slots[0].pool.m_amount == start);
}

TEST_F(AIBaseTest, TheDrawWalksTheSharesAndTheAttackWalkPassesAnEqualShare) {
  // The shares end at 0.5, 0.8 and 1.0. A draw of 0.6 lies past the first and within the second,
  // so it gives index 1, and 0.95 gives index 2. A draw equal to a share stays on that entry
  // unless atLeast is set, and then it moves on to the next. A draw of 1.0 with atLeast would pass
  // the last entry too; the answer stays at the last index, so the caller has a valid entry.
  const UnitRanking ranking = {{0.5f, 10}, {0.3f, 11}, {0.2f, 12}};
  struct Case {
    float draw;
    bool atLeast;
    int32_t index;
  };
  for (const Case& c : {Case{0.6f, false, 1}, Case{0.95f, false, 2}, Case{0.5f, true, 1}, Case{0.5f, false, 0},
                        Case{0.0f, false, 0}, Case{1.0f, true, 2}})
    EXPECT_EQ(PickRankingEntry(ranking, c.draw, c.atLeast), c.index) << c.draw << " " << c.atLeast;
}

TEST_F(AIBaseTest, TheAttackSlotOrdersTheDrawnTypeFromItsPoolAndWaitsForIt) {
  cCityInstance* town = PlacedTown();
  const int16_t fighter = static_cast<int16_t>(OfferedTypes(town)[0]);
  // With a single type able to fight, the result does not depend on the random draw.
  OnlyFighter(town, fighter);
  for (ProductionOption& option : town->m_productionOptions[0][0])
    option.cost = cResourceAmounts(5, 10, 50, 0, 0, 0);  // reputation is free to the attack slot
  AIBase base = CreateAIBase(*player, town->m_id);
  AITaskforceSlot& slot = base.slots[AI_SLOT_ATTACK];
  player->m_bases[town->m_id] = base;
  // The steps work on the record inside the player, not on the local copy: ForgetSlotOrder gets no
  // slot from the caller and has to find it through the player.
  AITaskforceSlot& stored = player->m_bases[town->m_id].slots[AI_SLOT_ATTACK];
  // Taken before the step, as the charge is checked against it: the order costs 10 gold. The 50
  // reputation in the price does not hold the order back.
  const float gold = stored.pool.m_amount.m_amount[1];
  ThinkAttackTaskforce(*player, town->m_id, stored);
  EXPECT_EQ(stored.orderedType, fighter);
  EXPECT_FLOAT_EQ(stored.pool.m_amount.m_amount[1], gold - 10);
  // The step also gives the slot a taskforce tied to the town, so the awaited unit has a place to
  // go.
  ASSERT_NE(player->m_military.GetTaskforce(stored.taskforceId), nullptr);
  EXPECT_EQ(player->m_military.GetTaskforce(stored.taskforceId)->GetBase(), town->m_id);
  ASSERT_EQ(player->m_buildings.GetList(1).size(), 1);
  // The entry carries the building and the slot that asked. That requester is what lets the queue
  // tell the right slot when the entry is dropped.
  const AIQueueEntry& entry = player->m_buildings.GetList(1)[0];
  EXPECT_EQ(entry.typeId, fighter);
  EXPECT_EQ(entry.buildingId, town->m_id);
  EXPECT_EQ(entry.requester.slot, AI_SLOT_ATTACK);
  // While the unit is awaited, nothing more is ordered; the queue dropping the entry frees it.
  ThinkAttackTaskforce(*player, town->m_id, stored);
  EXPECT_EQ(player->m_buildings.GetList(1).size(), 1);
  // Without this call the slot would go on waiting for a unit that is not coming; -1 means that
  // nothing is awaited.
  player->ForgetSlotOrder(entry.requester, fighter);
  EXPECT_EQ(stored.orderedType, -1);
  (void)slot;
}

TEST_F(AIBaseTest, AnUnaffordableAttackTypeIsRememberedAndAFullQueueLeavesTheSlotUncharged) {
  cCityInstance* town = PlacedTown();
  const int16_t fighter = static_cast<int16_t>(OfferedTypes(town)[0]);
  OnlyFighter(town, fighter);
  for (ProductionOption& option : town->m_productionOptions[0][0]) option.cost = cResourceAmounts(5, 100, 0, 0, 0, 0);
  player->m_bases[town->m_id] = CreateAIBase(*player, town->m_id);
  AITaskforceSlot& slot = player->m_bases[town->m_id].slots[AI_SLOT_ATTACK];
  // The price of 100 gold is more than a new pool holds but within what it can grow to. The slot
  // therefore remembers the type and saves for it instead of ordering something cheaper.
  RunSlotBuildingStep(*player, town->m_id, slot);
  EXPECT_EQ(slot.rememberedType, fighter);
  EXPECT_EQ(slot.orderedType, -1);
  EXPECT_TRUE(player->m_buildings.GetList(1).empty());

  // Affordable now, but the list is full: the slot is neither charged nor waiting.
  slot.pool.m_amount.m_amount[1] = 500;
  // List 1 is filled to its limit, so the slot's own request cannot enter. The pool has the 100
  // gold by now, which leaves the full list as the one thing that stops the order.
  for (int i = 0; i < AIBuildingManager::kMaxEntries; ++i)
    player->m_buildings.InsertByTypeId(1, fighter, 0, 0, 1, cResourceAmounts(), -1, AIRequester());
  RunSlotBuildingStep(*player, town->m_id, slot);
  EXPECT_EQ(slot.orderedType, -1);
  // Charging before the request is accepted would lose the gold here, and marking the slot as
  // waiting would block it for good.
  EXPECT_FLOAT_EQ(slot.pool.m_amount.m_amount[1], 500);
}

// The pool never holds more than its cap: a type that costs more is passed over for the next
// entry, not remembered, so the slot goes on ordering.
TEST_F(AIBaseTest, AnAttackTypeDearerThanTheFullPoolIsPassedOverForTheNextEntry) {
  cCityInstance* town = PlacedTown();
  const std::vector<int32_t> offered = OfferedTypes(town);
  ASSERT_GE(offered.size(), 2u);
  const int16_t dear = static_cast<int16_t>(offered[0]), cheap = static_cast<int16_t>(offered[1]);
  OnlyFighter(town, dear);
  // This type scores 1 + 1.5 + 1 = 3.5 against 7, so the dear type is first in the ranking and the
  // cheap one is the next entry.
  SetStats(cheap, 1, 1, 1);  // ranked after the dear one
  for (ProductionOption& option : town->m_productionOptions[0][0])
    option.cost = cResourceAmounts(0, option.id == dear ? 301.0f : 10.0f, 0, 0, 0, 0);
  player->m_bases[town->m_id] = CreateAIBase(*player, town->m_id);
  AITaskforceSlot& slot = player->m_bases[town->m_id].slots[AI_SLOT_ATTACK];
  // The pool is filled to its cap, so waiting longer could not bring it to 301 gold.
  for (float& amount : slot.pool.m_amount.m_amount) amount = static_cast<float>(slot.pool.m_cap);
  // The dear type is remembered from the start, to show that the step also gives up a type chosen
  // earlier. Otherwise the slot would save for it without end.
  slot.rememberedType = dear;
  RunSlotBuildingStep(*player, town->m_id, slot);
  EXPECT_EQ(slot.orderedType, cheap);
  EXPECT_EQ(slot.rememberedType, -1);
}

TEST_F(AIBaseTest, HarderLevelsLeanTheDemonstoneDrawToTheFirstEntries) {
  cCityInstance* town = PlacedTown();
  std::vector<int32_t> offered = OfferedTypes(town);
  ASSERT_GE(offered.size(), 3u);
  // This resets each offered type to the same stats and no class, so the demonstone scorer gives 0
  // to the types that are not made drainers below.
  for (int32_t id : offered) SetStats(static_cast<int16_t>(id), 1, 1, 1);
  std::vector<int32_t> drainers(offered.begin(), offered.begin() + 3);
  for (int32_t id : drainers) Type(static_cast<int16_t>(id))->m_stats.m_class = 0x400;
  std::sort(drainers.rbegin(), drainers.rend());  // equal scores: the higher id first
  // At 1 gold each type is affordable, so the pick depends on the draw alone.
  for (ProductionOption& option : town->m_productionOptions[0][0]) option.cost = cResourceAmounts(0, 1, 0, 0, 0, 0);
  struct Case {
    int32_t level;
    int32_t picked;  // index among the drainers
  };
  // Three drainers with equal scores have a share of a third each. At level 1 the draw stays 0.5,
  // between 0.33 and 0.67, and takes the second entry. At level 4 it becomes 0.5 - 0.3 = 0.2,
  // below 0.33, and takes the first.
  for (const Case& c : {Case{1, 1}, Case{4, 0}}) {
    SCOPED_TRACE(c.level);
    Side()->m_aiLevel = c.level;
    // A new record for each level, so the second pass does not find the slot still waiting for the
    // first unit.
    AIBase base = CreateAIBase(*player, town->m_id);
    AITaskforceSlot& slot = base.slots[AI_SLOT_DEMONSTONE];
    slot.storedDraw = 0.5f;  // 0.5 - 0.3 at level 4
    RunSlotBuildingStep(*player, town->m_id, slot);
    EXPECT_EQ(slot.orderedType, drainers[static_cast<size_t>(c.picked)]);
  }
}

TEST_F(AIBaseTest, TheDiplomaticSlotTriesTheNextEntryItCanPayFor) {
  cCityInstance* town = PlacedTown();
  const std::vector<int32_t> offered = OfferedTypes(town);
  ASSERT_GE(offered.size(), 2u);
  for (int32_t id : offered) SetStats(static_cast<int16_t>(id), 1, 1, 1);
  // The scores of 100 and 80 give shares of about 0.56 and 0.44, so the small stored draw of 0.01
  // lands on the envoy. At 5000 gold it cannot be paid for, and the step goes on to the herald at
  // 10.
  const int16_t envoy = static_cast<int16_t>(offered[0]), herald = static_cast<int16_t>(offered[1]);
  Type(envoy)->m_stats.m_class = CLASS_DIPLOMATIC_UNIT;
  Type(envoy)->m_canThreatAssess = 1;  // 100: first
  Type(herald)->m_stats.m_class = CLASS_DIPLOMATIC_UNIT;
  Type(herald)->m_canThreatAssess = 0;  // 80
  for (ProductionOption& option : town->m_productionOptions[0][0])
    option.cost = cResourceAmounts(0, option.id == envoy ? 5000.0f : 10.0f, 0, 0, 0, 0);
  AIBase base = CreateAIBase(*player, town->m_id);
  AITaskforceSlot& slot = base.slots[AI_SLOT_DIPLOMATIC];
  slot.storedDraw = 0.01f;
  RunSlotBuildingStep(*player, town->m_id, slot);
  EXPECT_EQ(slot.orderedType, herald);
  ASSERT_EQ(player->m_buildings.GetList(1).size(), 1);
  EXPECT_FALSE(player->m_buildings.GetList(1)[0].requester.IsSet()) << "only the attack slot names itself";

  // Nothing affordable: nothing ordered.
  for (ProductionOption& option : town->m_productionOptions[0][0]) option.cost = cResourceAmounts(0, 5000, 0, 0, 0, 0);
  // The slot is set back to waiting for nothing; otherwise the awaited herald alone would stop a
  // new order and the price would not be tested.
  slot.orderedType = -1;
  RunSlotBuildingStep(*player, town->m_id, slot);
  EXPECT_EQ(slot.orderedType, -1);
  EXPECT_EQ(player->m_buildings.GetList(1).size(), 1);
}

TEST_F(AIBaseTest, ABaseStepsOnThePhaseOfItsIdsLastDigit) {
  AIBase base = CreateAIBase(*player, 12345);
  base.baseId = 12345;
  Clock(61000);
  // The step at 61000 sets the next one to 75000. The second call comes at 74999, one short of it,
  // and must leave the time as it is.
  player->StepBase(12345, base);
  EXPECT_EQ(base.nextStep, 75000u);
  Clock(74999);
  player->StepBase(12345, base);
  EXPECT_EQ(base.nextStep, 75000u);
}

TEST_F(AIBaseTest, NewArmiesJoinTheSlotThatOrderedThemOrTheAttackAndDiplomaticSlots) {
  cCityInstance* town = PlacedTown(20, 20);
  cCityInstance* far = PlacedTown(50, 50);
  // This makes the records of both towns, which the references into m_bases below rely on.
  player->RefreshBases();
  ASSERT_EQ(player->m_bases.size(), 2u);
  AIBase& base = player->m_bases[town->m_id];
  // The defence slot is made to wait for type 1, the type that PlacedArmy makes. The assertion on
  // the army's type guards that match.
  base.slots[AI_SLOT_DEFENCE].orderedType = 1;

  cArmyInstance* ordered = PlacedArmy(kSide, 22, 22);
  ASSERT_EQ(ordered->m_typeId, 1);
  // -1 stands for no taskforce. It is reset by hand so that AssignNewArmy has to place the army
  // itself, whatever happened when it was put on the map.
  ordered->m_taskforceId = -1;
  player->AssignNewArmy(ordered);
  // The arrival ends the wait, so the slot can order again; the army then stands in a defence
  // taskforce tied to that town.
  EXPECT_EQ(base.slots[AI_SLOT_DEFENCE].orderedType, -1);
  const cAITaskforce* defence = player->m_military.GetTaskforce(base.slots[AI_SLOT_DEFENCE].taskforceId);
  ASSERT_NE(defence, nullptr);
  EXPECT_EQ(defence->m_kind, AI_TASKFORCE_DEFENCE);
  EXPECT_EQ(ordered->GetTaskforceId(), defence->m_id);
  EXPECT_EQ(defence->GetBase(), town->m_id);

  cArmyInstance* diplomat = PlacedArmy(kSide, 22, 23);
  diplomat->m_taskforceId = -1;
  // The class is changed on the army's own stats, not on its type, so the other armies in the test
  // are not affected.
  diplomat->m_stats.m_class = CLASS_DIPLOMATIC_UNIT;
  player->AssignNewArmy(diplomat);
  EXPECT_EQ(diplomat->GetTaskforceId(), base.slots[AI_SLOT_DIPLOMATIC].taskforceId);
  EXPECT_NE(diplomat->GetTaskforceId(), -1);

  // No slot waits for this army and it is no diplomat, so it goes to the attack slot of the nearer
  // base: it is 2 cells from the far town on both axes and 28 from the first.
  cArmyInstance* other = PlacedArmy(kSide, 48, 48);
  other->m_taskforceId = -1;
  other->m_stats.m_class = 0;
  player->AssignNewArmy(other);
  EXPECT_EQ(other->GetTaskforceId(), player->m_bases[far->m_id].slots[AI_SLOT_ATTACK].taskforceId);

  // A deleted taskforce leaves its slot free for a new one.
  player->ForgetTaskforce(base.slots[AI_SLOT_DEFENCE].taskforceId);
  EXPECT_EQ(base.slots[AI_SLOT_DEFENCE].taskforceId, -1);

  // The first pass sets the mark that keeps an army from the computer player, the second a guard
  // radius. Either alone must leave the army without a taskforce.
  for (int kept = 0; kept < 2; ++kept) {
    cArmyInstance* excluded = PlacedArmy(kSide, 22, 24 + kept);
    excluded->m_taskforceId = -1;
    (kept ? excluded->m_guardRadius : excluded->m_keptFromAI) = 1;
    player->AssignNewArmy(excluded);
    EXPECT_EQ(excluded->GetTaskforceId(), -1);
  }
}

TEST_F(AIBaseTest, LosingTheLastBaseResignsOrSendsTheArmiesOnALastAttack) {
  struct Case {
    uint8_t rule;
    int armies;
    bool hero;
    bool resigns;
    bool attacks;
  };
  // Without the rule nothing happens. With it, 5 armies and no hero resign, while 10 armies, or 3
  // with a hero, go on the last attack. With no armies at all there is neither a resignation nor
  // an attack.
  const Case cases[] = {{0, 5, false, false, false},
                        {1, 5, false, true, false},
                        {1, 10, false, false, true},
                        {1, 3, true, false, true},
                        {1, 0, false, false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "rule " << int(c.rule) << " armies " << c.armies << " hero " << c.hero);
    // Each row needs a new game. The base fixture's steps are called directly, so MakePlayer must
    // follow to fetch the new player; the old pointer must not be used after the teardown.
    ArmyFixture::TearDown();
    ArmyFixture::SetUp();
    MakePlayer();
    cGameScenarioData::GetInstance()->m_aiResigns = c.rule;
    NoticeLog notices;
    std::vector<InstanceId> ids;
    for (int i = 0; i < c.armies; ++i) {
      // The armies stand in rows of five, so no two share a cell.
      cArmyInstance* army = PlacedArmy(kSide, 5 + i % 5, 5 + i / 5);
      army->m_taskforceId = -1;
      // The hero flag goes on the first army alone and on its own stats, since a change to the
      // type would make them all heroes.
      if (c.hero && i == 0) army->m_stats.m_flags |= UF_HERO;
      ids.push_back(army->m_id);
    }
    cCityInstance* town = PlacedTown(40, 40);
    // The player must have held a base before the loss counts, so the town is taken in by one
    // update before it changes sides.
    player->UpdateBases();
    ASSERT_EQ(player->m_bases.size(), 1u);
    town->ChangeSide(2, kSide, 0);
    player->UpdateBases();
    EXPECT_TRUE(player->m_bases.empty());
    const std::string resigned = NoticeTagText("[AIRESIGNED]");
    const auto resignations = [&] { return std::count(notices.texts.begin(), notices.texts.end(), resigned); };
    int dead = 0, inTaskforce = 0;
    for (InstanceId id : ids) {
      const cArmyInstance* army = dynamic_cast<const cArmyInstance*>(Table()->GetObject(id));
      // An army counts as dead if its object is gone, if it is marked as not alive or if it has no
      // life left, so the check holds whichever of these the resignation leaves behind.
      if (!army || !army->m_alive || army->m_stats.m_life <= 0)
        ++dead;
      else if (player->m_military.GetTaskforce(army->GetTaskforceId()))
        ++inTaskforce;
    }
    EXPECT_EQ(dead, c.resigns ? c.armies : 0);
    EXPECT_EQ(inTaskforce, c.attacks ? c.armies : 0);
    EXPECT_EQ(resignations(), c.resigns ? 1 : 0);
    // A later think without bases decides nothing again; a base gained and lost again does.
    if (c.resigns) {
      // A second update with no bases must not resign again, or the notice would repeat at each
      // think.
      player->UpdateBases();
      EXPECT_EQ(resignations(), 1);
      // The first armies died with the resignation, and a side without armies does not resign, as
      // the last row shows. Two new ones are needed to reach the decision again.
      for (int i = 0; i < 2; ++i) PlacedArmy(kSide, 10 + i, 10)->m_taskforceId = -1;
      // The town comes back and is lost once more; holding a base in between is what allows the
      // second notice.
      town->ChangeSide(kSide, 2, 0);
      player->UpdateBases();
      ASSERT_EQ(player->m_bases.size(), 1u);
      town->ChangeSide(2, kSide, 0);
      player->UpdateBases();
      EXPECT_EQ(resignations(), 2);
    }
  }
}

}  // namespace QM_FILE_LOCAL
