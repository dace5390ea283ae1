// The demonstones on the demo game data: taking, activating and using stones through their
// messages (a one-player game handles them at once), cooldowns, summons and the saved block.
#include <gtest/gtest.h>

#include "Framework/Base/cMemoryFile.h"
#include "Framework/Text/cTextLibrary.h"
#include "Game/GameData/cAgeManager.h"
#include "Game/GameData/cDemonStone.h"
#include "Game/GameData/cObjectTypeStats.h"
#include "Game/Multiplayer/NetMessageHandlers.h"
#include "Game/Rules/cDemonstoneManager.h"
#include "ParticleScriptFolder.h"
#include "RulesFixture.h"

namespace QM_FILE_LOCAL {

class DemonstoneTest : public RulesFixture {
protected:
  void SetUp() override {
    RulesFixture::SetUp();
    // Runs after the base fixture is up, so each test begins with an initialised manager on the
    // loaded game data.
    Stones()->Initialize();
  }
  void TearDown() override { RulesFixture::TearDown(); }
  static cDemonstoneManager* Stones() { return cDemonstoneManager::GetInstance(); }
  // An army of a type that casts demonstone powers (the demo's mortal hero).
  cArmyInstance* Caster(int16_t side) {
    cArmyInstance* army = MakeArmy(side, 0, kHeroType);
    // An ASSERT cannot be used in a function that returns a value, so this only records the
    // failure. Callers check the pointer themselves before using it.
    EXPECT_TRUE(army && (army->m_stats.m_class & cDemonstoneManager::kCasterClassBit) != 0);
    return army;
  }
  // The side's activated stone of the kind (the first one).
  static const cActivatedStone* StoneOf(int16_t side, int16_t kind) {
    // The pointer leads into the manager's own list, so it is good only until that list changes.
    // It is null when the side has no such stone.
    for (const cActivatedStone& stone : Stones()->GetActivatedStones(side))
      if (stone.kind == kind) return &stone;
    return nullptr;
  }
  // Side 2 of the Copper League and side 3 of the Dreamrot realm.
  void LeagueAndDreamrot(cGameSide** mortal, cGameSide** demon) {
    *mortal = MakeSide(2, cSide::kMortal);
    *demon = MakeSide(3, cSide::kDemon);
    // A failed ASSERT leaves only this helper, not the test that called it. That is why callers
    // wrap the call in ASSERT_NO_FATAL_FAILURE.
    ASSERT_TRUE(*mortal && *demon);
    (*mortal)->m_civilisation = cCivManager::GetInstance()->GetIndex("Copper League");
    (*demon)->m_civilisation = cRealmManager::GetInstance()->GetIndex("Dreamrot");
  }
  // The army type ids of the names, in their order.
  static std::vector<int32_t> Ids(std::initializer_list<const char*> names) {
    std::vector<int32_t> out;
    for (const char* name : names) out.push_back(cActiveObjectManager::GetInstance()->GetTypeId(name));
    return out;
  }
  // kHeroType is an army type id, while kCurse and kHeal are stone kinds, counted from 0.
  enum { kHeroType = 6, kCurse = 0, kHeal = 1 };
};

TEST_F(DemonstoneTest, TakenStonesGiveEssenceAndActivationDrawsOnThem) {
  Stones()->TakeDemonStone(1, 2, 40);
  Stones()->TakeDemonStone(1, 2, 40);
  Stones()->TakeDemonStone(1, 5, 30);
  // These three calls must leave no trace: the essence below is 40 + 40 + 30 = 110, without any of
  // the 99s.
  Stones()->TakeDemonStone(8, 0, 99);   // no such side
  Stones()->TakeDemonStone(1, 8, 99);   // no such kind
  Stones()->TakeDemonStone(-1, 0, 99);  // no such side
  EXPECT_EQ(Stones()->GetTakenCount(1, 2), 2);
  EXPECT_EQ(Stones()->GetTakenTotal(1), 3);
  EXPECT_EQ(Stones()->GetEssence(1), 110);
  EXPECT_EQ(cStatisticsManager::GetStat(STAT_ESSENCE_GAINED, 1, -1), 110);

  // Every side ends up with one activated stone of each kind, in the order of the kinds, whether
  // or not it had taken any. So an activated stone's place in the list equals its kind after this
  // call, which the tests that use stones by kind rely on.
  Stones()->ActivateAllStones();
  for (int16_t side = 0; side < cDemonstoneManager::kSides; ++side) {
    const std::vector<cActivatedStone>& stones = Stones()->GetActivatedStones(side);
    ASSERT_EQ(stones.size(), 8u) << "side " << side;
    for (int16_t kind = 0; kind < 8; ++kind) {
      EXPECT_EQ(stones[kind].kind, kind);
      EXPECT_EQ(stones[kind].side, side);
      EXPECT_EQ(stones[kind].activated, 1);
      EXPECT_EQ(stones[kind].cooldown, 0);
    }
  }
  EXPECT_EQ(Stones()->GetTakenCount(1, 2), 1) << "each non-empty taken list gave up one stone";
  EXPECT_EQ(Stones()->GetTakenCount(1, 5), 0);
}

TEST_F(DemonstoneTest, EssenceSaturatesBothWays) {
  // Each step is held to 16 bits as it is added: 20000, then 40000 and 60000, both kept at 32767.
  for (int i = 0; i < 3; ++i) Stones()->TakeDemonStone(0, 0, 20000);
  EXPECT_EQ(Stones()->GetEssence(0), 32767);
  // The cost is charged even without an army. From 32767 the essence goes to 2767 and -27233, and
  // the third charge would reach -57233, so it stops at -32768 and the fourth changes nothing.
  for (int i = 0; i < 4; ++i) Stones()->OnUnitSummoned(nullptr, 0, 30000);
  EXPECT_EQ(Stones()->GetEssence(0), -32768);
}

TEST_F(DemonstoneTest, ActivationIsRefusedAtEightAndSentAtSeven) {
  // Nothing has been taken for side 2, so activating a stone does not depend on having one.
  for (int16_t kind = 0; kind < 7; ++kind) ASSERT_TRUE(Stones()->SendActivateDemonStone(2, kind));
  EXPECT_EQ(Stones()->GetActivatedCount(2), 7);
  EXPECT_TRUE(Stones()->SendActivateDemonStone(2, 7)) << "sent at seven";
  EXPECT_EQ(Stones()->GetActivatedCount(2), 8);
  EXPECT_FALSE(Stones()->SendActivateDemonStone(2, 0)) << "refused at eight";
  // A message naming a ninth stone, a side or a kind out of range changes nothing.
  cActivateDemonStoneMessage message;
  // These messages go straight to the handler and so pass by the count that SendActivateDemonStone
  // makes; the handler has to hold the limit of eight and the ranges itself. 70000 does not fit 16
  // bits, and cut to them it would be 4464, which is no side either.
  for (const auto& [side, kind] : {std::pair<int32_t, int32_t>{2, 0}, {8, 0}, {3, 8}, {3, -1}, {70000, 0}}) {
    message.side = side;
    message.kind = kind;
    HandleNetMessage(343, 0, message);
  }
  EXPECT_EQ(Stones()->GetActivatedCount(2), 8);
  EXPECT_EQ(Stones()->GetActivatedCount(3), 0);
}

TEST_F(DemonstoneTest, CooldownsCountDownFromTheSecondUpdateAndStopAtZero) {
  Stones()->ActivateDemonStone(0, 3);
  Stones()->ActivateDemonStone(0, 4);
  // The references point into the side's list, so no further stone may be activated for side 0
  // while they are in use.
  cActivatedStone& a = const_cast<cActivatedStone&>(Stones()->GetActivatedStones(0)[0]);
  cActivatedStone& b = const_cast<cActivatedStone&>(Stones()->GetActivatedStones(0)[1]);
  a.cooldown = 300;
  b.cooldown = 2000;
  // With no earlier time to compare with, the first update takes nothing off. Counting from zero
  // would have taken 10000 ms and ended both cooldowns at once.
  Stones()->Update(10000);
  EXPECT_EQ(a.cooldown, 300) << "the first update only notes the time";
  Stones()->Update(10500);
  EXPECT_EQ(a.cooldown, 0) << "300 ms left and 500 gone end at 0";
  EXPECT_EQ(b.cooldown, 1500);
}

// A side calls up the groups of its own civilisation (a mortal side) or realm (a demon side),
// each group's types as army type ids in the game data's order, and after them the heroes,
// greater beings and gods (demons, generals and lords) of its age or realm.
TEST_F(DemonstoneTest, UnitGroupsComeFromTheSidesCivilisationOrRealmThenItsSummonableTypes) {
  cGameSide *mortal = nullptr, *demon = nullptr;
  ASSERT_NO_FATAL_FAILURE(LeagueAndDreamrot(&mortal, &demon));
  const std::vector<cDemonstoneUnitGroup> league = Stones()->GetUnitGroups(2);
  // Two groups belong to the civilisation itself, and the summonable types follow as the third.
  ASSERT_EQ(league.size(), 3u);
  EXPECT_STREQ(league[0].heading, "[DS_GROUP_LEAGUE_LINE]");
  EXPECT_EQ(league[0].types, Ids({"cl_pikeman", "cl_crossbowman", "cl_lancer"}));
  EXPECT_STREQ(league[1].heading, "[DS_GROUP_GUILD_ENGINES]");
  EXPECT_STREQ(league[2].heading, cTextLibrary::Text("[AGE_SECOND]"));
  EXPECT_EQ(league[2].types, Ids({"cl_guildmaster", "cl_colossus", "cl_founder"}));
  const std::vector<cDemonstoneUnitGroup> dreamrot = Stones()->GetUnitGroups(3);
  ASSERT_EQ(dreamrot.size(), 3u);
  EXPECT_EQ(dreamrot[1].types, Ids({"dr_dreamweaver"}));
  // dr_dreamweaver stands in the realm's own group above and here as well: a type in both lists is
  // not filtered out.
  EXPECT_EQ(dreamrot[2].types, Ids({"dr_dreamweaver", "dr_rotmaw", "dr_somnarch"}));

  // Game data that gives the civilisation more groups than the screen has places for: the
  // summonable types keep the last place (the list is shared by the tests, so it is put back).
  CivDefinition* civ = const_cast<CivDefinition*>(cCivManager::GetInstance()->Get(mortal->m_civilisation));
  // The copy serves twice. It restores the shared entry afterwards, and it is the source of the
  // inserts, since a vector must not be given a range of its own elements to insert.
  const CivDefinition kept = *civ;
  civ->unitGroups.insert(civ->unitGroups.end(), kept.unitGroups.begin(), kept.unitGroups.end());
  civ->unitGroups.insert(civ->unitGroups.end(), kept.unitGroups.begin(), kept.unitGroups.end());
  // The civilisation now has 2 x 3 = 6 groups of its own. Only the first three are shown, so place
  // 2 holds the first group again and place 3 the summonable types.
  const std::vector<cDemonstoneUnitGroup> crowded = Stones()->GetUnitGroups(2);
  *civ = kept;
  // The shared entry has been put back before the first check, because a failing ASSERT leaves the
  // test at once and would skip a later restore.
  ASSERT_EQ(crowded.size(), size_t(cDemonstoneManager::kShownGroups));
  EXPECT_STREQ(crowded[2].heading, "[DS_GROUP_LEAGUE_LINE]");
  EXPECT_EQ(crowded[3].types, league[2].types);
  // A side the game does not have, or one out of range, has none.
  for (int16_t none : {int16_t(5), int16_t(-1), int16_t(8)}) EXPECT_TRUE(Stones()->GetUnitGroups(none).empty()) << none;
}

// The summonable types of a side's age or realm: its hero, greater and god (demon, general and
// lord) types under one heading; the demonstone screen offers them alone when the game data
// gives the civilisation or realm no groups of its own.
TEST_F(DemonstoneTest, SummonableTypesAreTheHeroesGreaterBeingsAndGodsOfTheSidesAgeOrRealm) {
  cGameSide *mortal = nullptr, *demon = nullptr;
  ASSERT_NO_FATAL_FAILURE(LeagueAndDreamrot(&mortal, &demon));
  const int16_t league = mortal->m_civilisation;
  const std::vector<cDemonstoneUnitGroup> age = Stones()->GetSummonableTypes(2);
  ASSERT_EQ(age.size(), 1u);
  EXPECT_STREQ(age[0].heading, cTextLibrary::Text("[AGE_SECOND]"));
  EXPECT_EQ(age[0].types, Ids({"cl_guildmaster", "cl_colossus", "cl_founder"})) << "a god is no greater being";
  const std::vector<cDemonstoneUnitGroup> realm = Stones()->GetSummonableTypes(3);
  ASSERT_EQ(realm.size(), 1u);
  EXPECT_STREQ(realm[0].heading, cTextLibrary::Text("[REALM_DREAMROT]"));
  EXPECT_EQ(realm[0].types, Ids({"dr_dreamweaver", "dr_rotmaw", "dr_somnarch"}));

  // Game data that gives the civilisation no groups of its own (the list is shared by the tests,
  // so it is put back), and one whose age the registry files nothing under.
  CivDefinition* civ = const_cast<CivDefinition*>(cCivManager::GetInstance()->Get(league));
  const CivDefinition kept = *civ;
  civ->unitGroups.clear();
  const std::vector<cDemonstoneUnitGroup> shown = Stones()->GetUnitGroups(2);
  // Both results are gathered while the entry is altered and checked only after it is restored. An
  // age with no types gives an empty list, not a heading with nothing under it.
  civ->age = 6;
  const bool emptyAge = Stones()->GetSummonableTypes(2).empty();
  *civ = kept;
  ASSERT_EQ(shown.size(), 1u) << "the screen shows the summonable types";
  EXPECT_EQ(shown[0].types, age[0].types);
  EXPECT_TRUE(emptyAge);

  // No side, or no civilisation or realm: none.
  demon->m_civilisation = 99;
  for (int16_t none : {int16_t(3), int16_t(5), int16_t(-1), int16_t(8)})
    EXPECT_TRUE(Stones()->GetSummonableTypes(none).empty()) << none;
}

TEST_F(DemonstoneTest, AUseRunsThePowerStartsItsCooldownAndPays) {
  // The script only logs its calls, so the log shows whether the power ran and with which
  // arguments. With a target of -1 the callback gets just the side and the caster.
  ASSERT_TRUE(Script("Assets/Scripts/Test/Heal.lua", Logger("DS_Heal")));
  cArmyInstance* caster = Caster(0);
  ASSERT_TRUE(caster);
  Stones()->TakeDemonStone(0, kHeal, 80);
  Stones()->ActivateAllStones();
  const float reputation = cGameScenarioData::GetInstance()->GetGameSide(0)->m_resources.m_amount[2];
  ASSERT_TRUE(Stones()->CanUseDemonStone(0, caster->m_id, kHeal, -1));
  Stones()->UseDemonStone(0, caster->m_id, kHeal, -1);
  EXPECT_EQ(Log(), "DS_Heal(0," + std::to_string(caster->m_id) + ")");
  EXPECT_EQ(StoneOf(0, kHeal)->cooldown, 30 * 1000);
  // The use costs 50 of the 80 essence. It is paid by the use and not by the activation before it.
  EXPECT_EQ(Stones()->GetEssence(0), 30);
  EXPECT_FLOAT_EQ(cGameScenarioData::GetInstance()->GetGameSide(0)->m_resources.m_amount[2], reputation + 2.0f);
  EXPECT_FALSE(Stones()->CanUseDemonStone(0, caster->m_id, kHeal, -1)) << "cooling down";
}

TEST_F(DemonstoneTest, CanUseRefusesEveryFailedTest) {
  // Without a target (-1) the first function is asked, with one the second. The answer is cut to a
  // whole number, so 0.9 counts as a refusal.
  ASSERT_TRUE(Script("Assets/Scripts/Test/Curse.lua",
                     "function DS_CanCurse(side, caster) return 1 end\n"
                     "function DS_CanCurseOnTarget(side, caster, target) if target == 77 then return 1 end "
                     "return 0.9 end\n"));
  cArmyInstance* caster = Caster(0);
  cArmyInstance* plain = MakeArmy(0, 0, 1);
  ASSERT_TRUE(caster && plain);
  // Cleared by hand, so that this army differs from the caster in the tested bit whatever its type
  // brings.
  plain->m_stats.m_class &= ~cDemonstoneManager::kCasterClassBit;
  Stones()->TakeDemonStone(0, kCurse, 100);
  Stones()->ActivateDemonStone(0, kCurse);
  // Both forms succeed first, so each refusal below is down to the one thing its row changes.
  EXPECT_TRUE(Stones()->CanUseDemonStone(0, caster->m_id, kCurse, -1));
  EXPECT_TRUE(Stones()->CanUseDemonStone(0, caster->m_id, kCurse, 77));
  struct Case {
    const char* what;
    int16_t side;
    int32_t caster;
    int16_t kind;
    int32_t target;
  } const cases[] = {
      {"an unknown caster", 0, 99999, kCurse, -1},
      {"a caster id out of range", 0, 100000, kCurse, -1},
      {"a caster without the caster bit", 0, plain->m_id, kCurse, -1},
      {"a kind not activated", 0, caster->m_id, kHeal, -1},
      {"another side's stone", 1, caster->m_id, kCurse, -1},
      {"a target the script refuses (0.9 truncates to 0)", 0, caster->m_id, kCurse, 5},
  };
  for (const Case& c : cases) EXPECT_FALSE(Stones()->CanUseDemonStone(c.side, c.caster, c.kind, c.target)) << c.what;
  // 100 - 60 leaves 40, which is below the price of this power.
  Stones()->OnUnitSummoned(nullptr, 0, 60);
  EXPECT_FALSE(Stones()->CanUseDemonStone(0, caster->m_id, kCurse, -1)) << "too little essence";
}

TEST_F(DemonstoneTest, APowerWithoutCallbackCostsNothingAndAnIndexPastTheListChangesNothing) {
  cArmyInstance* caster = Caster(0);
  ASSERT_TRUE(caster);
  cDemonStone* heal = const_cast<cDemonStone*>(cDemonstoneManager::KindType(kHeal));
  ASSERT_TRUE(heal);
  // With the callback's name blank there is no power to run, and the use then takes no essence,
  // adds no reputation and starts no cooldown.
  heal->m_own.huCallback[0] = '\0';
  Stones()->TakeDemonStone(0, kHeal, 100);
  Stones()->ActivateAllStones();
  const float reputation = cGameScenarioData::GetInstance()->GetGameSide(0)->m_resources.m_amount[2];
  EXPECT_TRUE(Stones()->CanUseDemonStone(0, caster->m_id, kHeal, -1)) << "no can-cast test either";
  Stones()->UseDemonStone(0, caster->m_id, kHeal, -1);
  cUseDemonStoneMessage message;
  message.side = 0;
  // The field named stone carries the caster's id; the stone itself is named by its place in the
  // side's activated list.
  message.stone = caster->m_id;
  // The list holds eight stones, so 8 is the first place past its end. 40000 cut to 16 bits would
  // be -25536, so it must be refused too.
  for (int32_t place : {8, -1, 40000}) {
    message.place = place;
    HandleNetMessage(344, 0, message);
  }
  EXPECT_EQ(StoneOf(0, kHeal)->cooldown, 0);
  EXPECT_EQ(Stones()->GetEssence(0), 100);
  EXPECT_FLOAT_EQ(cGameScenarioData::GetInstance()->GetGameSide(0)->m_resources.m_amount[2], reputation);
  for (const cActivatedStone& stone : Stones()->GetActivatedStones(0)) EXPECT_EQ(stone.cooldown, 0);
}

TEST_F(DemonstoneTest, ASummonedArmyIsAnnouncedSlowedAndPaidFor) {
  ParticleScriptFolder scripts;
  // LevelUp is put second so that its system index is 1. An effect that merely fell back on the
  // first script would have index 0 and fail the check below.
  scripts.WriteNames({"Spark", "LevelUp"});
  scripts.Load();
  Stones()->TakeDemonStone(0, 0, 100);
  cArmyInstance* army = MakeArmy(0);
  ASSERT_TRUE(army && army->m_type && army->m_actor);
  army->m_stats.m_moveSpeed[0] = 7;
  Stones()->OnUnitSummoned(army, 0, 40);
  EXPECT_EQ(Stones()->GetEssence(0), 60);
  EXPECT_EQ(army->m_stats.m_moveSpeed[0], 5) << "7 x 75 / 100, truncated";
  const ParticleEffect* levelUp = ParticleSystemManager::GetParticleEffect(1);
  ASSERT_NE(levelUp, nullptr) << "the LevelUp effect plays";
  EXPECT_EQ(ParticleSystemManager::GetParticleEffectSystem(1), 1);
  EXPECT_EQ(levelUp->attached_actor, army->m_actor);
  // The slowing is applied on each call, not once per army: 5 x 75 / 100 = 3.75, cut to 3. Only
  // the payment depends on a valid side.
  Stones()->OnUnitSummoned(army, 8, 40);
  EXPECT_EQ(Stones()->GetEssence(0), 60) << "side 8 pays nothing";
  EXPECT_EQ(army->m_stats.m_moveSpeed[0], 3) << "but its army is summoned all the same";
}

TEST_F(DemonstoneTest, StoneBonusesAddTheActivatedKindsStats) {
  cArmyInstance* army = MakeArmy(0);
  ASSERT_TRUE(army);
  EXPECT_FALSE(Stones()->ApplyStoneBonuses(army, 1)) << "no activated stone";
  Stones()->ActivateDemonStone(0, 1);  // ward: armour 5
  Stones()->ActivateDemonStone(0, 3);  // vigour: life 5
  // Copied before the refused calls, so the sums below also show that those calls added nothing.
  const cObjectStats before = army->m_stats;
  EXPECT_FALSE(Stones()->ApplyStoneBonuses(army, 3));
  EXPECT_FALSE(Stones()->ApplyStoneBonuses(army, 0));
  EXPECT_FALSE(Stones()->ApplyStoneBonuses(nullptr, 1));
  // Life is set to half of the maximum to show that it keeps its share: when the maximum rises by
  // 5, the life becomes half of the new one and not the old life plus 5.
  army->m_stats.m_life = before.m_maxLife[0] / 2.0f;
  ASSERT_TRUE(Stones()->ApplyStoneBonuses(army, 2));
  EXPECT_EQ(army->m_stats.m_armor[0], before.m_armor[0] + 5);
  EXPECT_EQ(army->m_stats.m_leadership[0], before.m_leadership[0] + 5);
  EXPECT_EQ(army->m_stats.m_maxLife[0], before.m_maxLife[0] + 5);
  EXPECT_FLOAT_EQ(army->m_stats.m_life, (before.m_maxLife[0] + 5) / 2.0f);
  EXPECT_EQ(army->m_statsDirty, 1);
}

// The notice each summoned type gives: the first row that matches wins.
TEST(DemonstoneNotice, FirstMatchingRowWins) {
  // Rows that fit more than one notice settle the order. For race 0, class 1 beats the greater
  // flag, and the greater flag beats the hero flag. The same class means different things by race:
  // class 1 gives a god for race 0 and a general for race 1.
  struct Case {
    int32_t race;
    uint16_t unitClass;
    uint32_t flags;
    const char* notice;
  } const cases[] = {
      {0, 1, UF_GREATER, "[GOD_SUMMONED]"},
      {0, 0, UF_GREATER | UF_HERO, "[GREATER_SUMMONED]"},
      {0, 0, UF_HERO, "[HERO_SUMMONED]"},
      {1, 2, UF_GREATER, "[LORD_SUMMONED]"},
      {1, 1, UF_GREATER, "[GENERAL_SUMMONED]"},
      {1, 0, UF_HERO, "[DEMON_SUMMONED]"},
      {0, 2, 0, nullptr},
      {1, 0, 0, nullptr},
  };
  for (const Case& c : cases) {
    cObjectTypeStats stats;
    stats.m_race = c.race;
    stats.m_class = c.unitClass;
    stats.m_flags = c.flags;
    const char* notice = cDemonstoneManager::SummonNotice(stats);
    // A type without a notice returns null, which is shown as (none) to keep a failure readable.
    EXPECT_STREQ(notice ? notice : "(none)", c.notice ? c.notice : "(none)") << c.race << " " << c.unitClass;
  }
}

// ---- The saved block ----

StoredBytes Saved(const cDemonstoneManager& stones, int32_t version) {
  // Writes the block as a game of the given version would. A failed write is recorded but does not
  // stop the caller, which still gets whatever bytes there are.
  int16_t status = kStoredOk;
  StoredBytes bytes = BytesWrittenBy([&](cFile& f) { return stones.Save(f, SavedGameAt(version)); }, &status);
  EXPECT_EQ(status, kStoredOk);
  return bytes;
}

TEST_F(DemonstoneTest, TheBlockRoundTripsAndOldVersionsLeaveOutStonesOrEssence) {
  Stones()->TakeDemonStone(3, 6, 70);
  Stones()->TakeDemonStone(3, 6, 10);
  // Activation moves one of the two taken stones to the activated list, so one stays taken. The
  // essence stays at 70 + 10 = 80.
  Stones()->ActivateDemonStone(3, 6);
  Stones()->ActivateDemonStone(7, 0);
  const_cast<cActivatedStone&>(Stones()->GetActivatedStones(7)[0]).cooldown = 1234;
  cDemonstoneManager fresh;
  EXPECT_TRUE(FieldsRoundTrip(*Stones(), fresh, SavedGameAt(91)));
  EXPECT_TRUE(SaveLoadRoundTrip(*Stones(), fresh, SavedGameAt(91)));
  EXPECT_EQ(fresh.GetTakenCount(3, 6), 1);
  EXPECT_EQ(fresh.GetActivatedStones(7)[0].cooldown, 1234);
  EXPECT_EQ(fresh.GetEssence(3), 80);
  // A count of 4 bytes, then 9 for each stone and 2 for each side's essence. The three stones are
  // the one still taken and the two activated, which makes 4 + 27 + 16 = 47.
  EXPECT_EQ(Saved(*Stones(), 91).size(), 4u + 3 * 9 + 8 * 2);

  struct Case {
    // The versions on either side of each change: stones are in the block from 14 on, essence from
    // 23 on. What an older block lacks is left at 0.
    int32_t version;
    int32_t taken, essence;
  } const cases[] = {{13, 0, 0}, {14, 1, 0}, {22, 1, 0}, {23, 1, 80}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.version);
    cDemonstoneManager loaded;
    const StoredBytes bytes = Saved(*Stones(), c.version);
    ASSERT_EQ(ReadFromBytes(bytes, [&](cFile& f) { return loaded.Load(f, SavedGameAt(c.version)); }), kStoredOk);
    EXPECT_EQ(loaded.GetTakenCount(3, 6), c.taken);
    EXPECT_EQ(loaded.GetEssence(3), c.essence);
  }
}

TEST_F(DemonstoneTest, ABadBlockIsRefusedAndChangesNothing) {
  Stones()->TakeDemonStone(3, 6, 70);
  // One stone makes 4 + 9 + 16 = 29 bytes: the count at 0, the stone from 4 to 12 and the essence
  // from 13. A cut in the count or the essence is a truncated stream. A cut from 4 to 12 leaves a
  // count of 1 with too few bytes behind it, which is a bad value.
  const StoredBytes good = Saved(*Stones(), 91);
  // Within the first stone the side is at offset 4 and the kind at 6, each 16 bits. A count of 3
  // needs 27 bytes where only 25 follow, so it is refused before any stone is taken in.
  std::vector<DamagedRecord> cases = {
      {"a side of 8", With16At(good, 4, 8), kStoredBadValue},
      {"a side of -1", With16At(good, 4, -1), kStoredBadValue},
      {"a kind of 8", With16At(good, 6, 8), kStoredBadValue},
      {"a count past the stream", WithValueAt(good, 0, 3), kStoredBadValue},
      {"a negative count", WithValueAt(good, 0, -1), kStoredBadValue},
  };
  // A cut inside the stones leaves a count the stream does not hold.
  for (size_t cut = 0; cut < good.size(); ++cut)
    cases.push_back({"cut at " + std::to_string(cut), StoredBytes(good.begin(), good.begin() + cut),
                     cut >= 4 && cut < 13 ? kStoredBadValue : kStoredTruncated});
  for (const DamagedRecord& c : cases) {
    cDemonstoneManager loaded;
    // The manager is given something to lose. A refused block must leave this stone and its
    // essence as they were, so Load may change nothing until the whole block has proved good.
    loaded.TakeDemonStone(1, 1, 5);
    EXPECT_EQ(ReadFromBytes(c.data, [&](cFile& f) { return loaded.Load(f, SavedGameAt(91)); }), c.status) << c.what;
    EXPECT_EQ(loaded.GetTakenTotal(1), 1) << c.what;
    EXPECT_EQ(loaded.GetTakenTotal(3), 0) << c.what;
    EXPECT_EQ(loaded.GetEssence(1), 5) << c.what;
  }
}

// On a client the host's word decides which stones are taken: the client sends nothing itself.
TEST_F(DemonstoneTest, AClientSendsNoTakeButRecordsTheHostsMessage) {
  cGameMode::SetRole(cGameMode::ROLE_CLIENT);
  const cDemonStone* first = cDemonstoneManager::KindType(0);
  ASSERT_TRUE(first);
  // SendTakeDemonStone takes the stone's type id, not its kind. The kinds' ids follow one another,
  // so the first id + 4 is kind 4, the number the message below carries.
  Stones()->SendTakeDemonStone(2, static_cast<int16_t>(first->m_id + 4), 50);
  EXPECT_EQ(Stones()->GetTakenTotal(2), 0);
  cTakeDemonStoneMessage message;
  message.side = 2;
  message.kind = 4;
  message.essence = 50;
  // The handler records the stone in the client role as well; only the sending is held back there.
  HandleNetMessage(342, 0, message);
  EXPECT_EQ(Stones()->GetTakenCount(2, 4), 1);
  EXPECT_EQ(Stones()->GetEssence(2), 50);
  cGameMode::SetRole(cGameMode::ROLE_SINGLE);
  Stones()->SendTakeDemonStone(2, static_cast<int16_t>(first->m_id + 4), 50);
  EXPECT_EQ(Stones()->GetTakenCount(2, 4), 2) << "a one-player game is its own host";
}

}  // namespace QM_FILE_LOCAL
