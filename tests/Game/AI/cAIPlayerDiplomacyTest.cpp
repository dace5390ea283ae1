// A computer player's own steps on the demo game data with a running script state: the
// fertility stone cast when short of gold, and diplomatic actions started through its agents.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "../InGame/DiplomacyFixture.h"
#include "Game/AI/SideManager.h"
#include "Game/AI/cAIPlayer.h"
#include "Game/GameData/cDemonStone.h"
#include "Game/Rules/cDemonstoneManager.h"
#include "Game/Rules/cStatisticsManager.h"
#include "Platform/win32/CRuntime.h"

namespace QM_FILE_LOCAL {

constexpr int16_t kComputer = 1;
constexpr int32_t kHeroType = 6;  // the demo's mortal hero casts stone powers

// Sides 0 to 3 each get their own index as team, so none of them are allied until a test copies
// one side's team to another. The player under test is built directly by NewPlayer, and the tests
// call its Think steps by hand, with the clock set before each step that has to be due.
class AIPlayerStepsTest : public DiplomacyFixture {
protected:
  void SetUp() override {
    DiplomacyFixture::SetUp();
    for (int16_t side = 0; side < 4; ++side) Side(side)->m_team = static_cast<uint8_t>(side);
    NewPlayer();
  }
  // The player is released first, while the side manager and the game data it works on still
  // exist.
  void TearDown() override {
    player.reset();
    SideManager::DestroyInstance();
    DiplomacyFixture::TearDown();
  }
  // The old player is destroyed before the new one is built. With a plain assignment both would be
  // alive for a moment, as the right side is evaluated first. A fresh player also has its check
  // timers unset again.
  void NewPlayer() {
    player.reset();
    player = std::make_unique<cAIPlayer>(kComputer);
  }
  // The step's first call only schedules; the clock is then moved to the scheduled check.
  template <class Step>
  static int32_t FirstCheck(Step step, int32_t* next, int32_t start, int32_t most) {
    // With start 1000 and most 100 the scheduled time must lie in 1001 to 1100. The clock is left
    // standing on that time, so the caller's next step is a real check. `next` points into the
    // player, so it has to be taken after NewPlayer.
    Clock(start);
    step();
    EXPECT_GE(*next, start + 1);
    EXPECT_LE(*next, start + most);
    Clock(*next);
    return *next;
  }
  std::unique_ptr<cAIPlayer> player;
};

// --- the fertility stone ------------------------------------------------------------------

class FertilityTest : public AIPlayerStepsTest {
protected:
  void SetUp() override {
    AIPlayerStepsTest::SetUp();
    *cDemonstoneManager::GetInstance() = cDemonstoneManager();
    // The singleton has just been overwritten by a default-built manager, so no stone taken or
    // activated by an earlier test remains when it is initialized.
    Stones()->Initialize();
    // The search ends at the first kind whose callback matches, because `fertility` then stops
    // being negative. Kinds without a record are passed over, and a value still at -1 fails the
    // assertion below.
    for (int16_t kind = 0; kind < cDemonstoneManager::kKinds && fertility < 0; ++kind)
      if (const cDemonStone* type = cDemonstoneManager::KindType(kind))
        if (std::strcmp(type->m_own.huCallback, "demonstone_cast_fertility") == 0) fertility = kind;
    ASSERT_GE(fertility, 0) << "the demo data has a fertility stone";
    ASSERT_TRUE(Script("Assets/Scripts/Test/Stones.lua", Logger("demonstone_cast_fertility") + Logger("DS_Heal")));
  }
  static cDemonstoneManager* Stones() { return cDemonstoneManager::GetInstance(); }
  // The one argument serves as column and row, and the cell is written straight into the army
  // without placing it. Caster(10) stands at (10, 10), while Caster(-1) has no cell on the map and
  // so plays a garrisoned army.
  cArmyInstance* Caster(int16_t x) {
    cArmyInstance* army = MakeArmy(kComputer, 0, kHeroType);
    EXPECT_TRUE(army && (army->m_stats.m_class & cDemonstoneManager::kCasterClassBit));
    if (army) army->m_gridPos = GridPos{x, x};
    return army;
  }
  void Think() { player->ThinkDemonstoneSpells(); }
  int16_t fertility = -1;
};

TEST_F(FertilityTest, AMortalSideShortOfGoldCastsOnceWithItsFirstCasterOnTheMap) {
  // The garrisoned caster is created before the one on the map, so simply taking the side's first
  // caster would pick the wrong army.
  cArmyInstance* garrisoned = Caster(-1);
  cArmyInstance* caster = Caster(10);
  ASSERT_TRUE(garrisoned && caster);
  Stones()->TakeDemonStone(kComputer, fertility, 100);
  ASSERT_TRUE(Stones()->ActivateDemonStone(kComputer, fertility));
  // 149 is one below the 150 gold at which the next test expects no cast.
  Side(kComputer)->m_resources.m_amount[cResourceAmounts::GOLD] = 149;

  const int32_t now = FirstCheck([&] { Think(); }, &player->m_nextDemonstoneCheck, 1000, 100);
  EXPECT_EQ(Log(), "") << "the first step only schedules";
  Think();
  // Reading the log also empties it, which is why the later check can expect an empty text
  // although a cast was logged here.
  EXPECT_EQ(Log(), "demonstone_cast_fertility(" + std::to_string(kComputer) + "," + std::to_string(caster->m_id) + ")")
      << "the garrisoned caster is passed over";
  EXPECT_EQ(player->m_nextDemonstoneCheck, now + 5000);
  // The clock is moved exactly to the next check, so the silence that follows comes from the
  // stone's cooldown and not from a step that was not yet due.
  Clock(now + 5000);
  Think();
  EXPECT_EQ(Log(), "") << "the stone is cooling down";
}

TEST_F(FertilityTest, NothingIsCastWhenRichDemonicCoolingDownOrShortOfEssence) {
  // Each row spoils one condition and leaves the others fit for a cast: gold below 150, a mortal
  // side, 100 essence and no cooldown. A row that casts therefore names the condition that was
  // ignored.
  struct Case {
    const char* what;
    float gold;
    bool demon;
    int16_t essence;
    int32_t cooldown;
  } const cases[] = {
      {"150 gold", 150, false, 100, 0},
      {"a demon side", 0, true, 100, 0},
      {"short of essence", 0, false, 10, 0},
      {"cooling down", 0, false, 100, 5000},
  };
  for (const Case& c : cases) {
    *cDemonstoneManager::GetInstance() = cDemonstoneManager();
    Stones()->Initialize();
    NewPlayer();
    Side(kComputer)->m_race = c.demon ? cSide::kDemon : cSide::kMortal;
    // The race is written directly into the side, so the flags derived from it have to be
    // refreshed before the player reads them.
    cStatisticsManager::RefreshRaceFlags();
    ASSERT_TRUE(Caster(10));
    Stones()->TakeDemonStone(kComputer, fertility, c.essence);
    ASSERT_TRUE(Stones()->ActivateDemonStone(kComputer, fertility));
    // A ready healing stone after it: no other stone is tried in the fertility stone's place.
    const int16_t heal = fertility == 1 ? 0 : 1;
    // `heal` is kind 0 when fertility is kind 1 and kind 1 otherwise, so the two stones always
    // differ. It is activated after the fertility stone, which keeps that one at index 0 of the
    // activated list.
    Stones()->TakeDemonStone(kComputer, heal, 0);
    ASSERT_TRUE(Stones()->ActivateDemonStone(kComputer, heal));
    // The list is handed out read-only, hence the cast. Index 0 is the fertility stone because the
    // manager was emptied at the start of the pass and this stone was activated first.
    const_cast<cActivatedStone&>(Stones()->GetActivatedStones(kComputer)[0]).cooldown = c.cooldown;
    Side(kComputer)->m_resources.m_amount[cResourceAmounts::GOLD] = c.gold;
    FirstCheck([&] { Think(); }, &player->m_nextDemonstoneCheck, 1000, 100);
    Think();
    EXPECT_EQ(Log(), "") << c.what;
  }
}

// --- diplomacy ----------------------------------------------------------------------------

class AIDiplomacyTest : public AIPlayerStepsTest {
protected:
  void SetUp() override {
    AIPlayerStepsTest::SetUp();
    ASSERT_TRUE(DefineCalls());
    Side(kComputer)->m_aiLevel = 4;
  }
  // The text ends in a comma so that a cost and the calls can be appended to it directly.
  static constexpr const char* kAnySite =
      "Flag_City = 1, Flag_Village = 1, Flag_Lair = 1, Flag_TargetMortal = 1, Flag_TargetDemon = 1, ";
  // A site of the owner holding agents of the computer side.
  static cBuildingInstance* SiteWith(int16_t type, int16_t owner, int traders, int spies) {
    cBuildingInstance* site = Site(type, owner);
    EXPECT_NE(site, nullptr);
    if (!site) return nullptr;
    site->m_ambassadorsInside[kComputer] = traders;
    site->m_spiesInside[kComputer] = spies;
    return site;
  }
  // The text the logged request must have: amount, site, acting side. For an amount of 7 it reads
  // Request(7,<site id>,1).
  static std::string Requested(int32_t amount, const cBuildingInstance* site) {
    return "Request(" + std::to_string(amount) + "," + std::to_string(site->m_id) + "," + std::to_string(kComputer) +
           ")";
  }
  void Think() { player->ThinkDiplomacy(); }
  // Runs checks every 2.5 s from `from` until a request is made or `until`; the time of the request.
  int32_t RunUntilRequest(int32_t from, int32_t until, std::string* calls) {
    // The step equals the 2500 ms the player itself puts between two checks. If no request comes
    // by `until`, the result is -1 and `calls` is left empty.
    for (int32_t now = from; now <= until; now += 2500) {
      Clock(now);
      Think();
      *calls = Calls();
      if (!calls->empty()) return now;
    }
    return -1;
  }
};

TEST_F(AIDiplomacyTest, TheLevelsIntervalSpacesTheActionsAndACostOfZeroAsksForTen) {
  for (int32_t level : {4, 0, 7}) {
    NewPlayer();
    Side(kComputer)->m_aiLevel = level;
    Registry()->LoadActions("Nowhere");
    ASSERT_TRUE(Register("Gift", std::string("Flag_Diplomacy = 1, ") + kAnySite + "Cost = 0, " + kCalls));
    cBuildingInstance* village = SiteWith(kVillage, 8, 1, 0);
    ASSERT_TRUE(village);
    // Level 0 waits 40000 ms between actions, levels 4 and 7 wait 10000 ms.
    const int32_t interval = level == 0 ? 40000 : 10000;
    const int32_t first = FirstCheck([&] { Think(); }, &player->m_nextDiplomacyCheck, 1000, 200);
    std::string calls;
    // The window of 60000 ms is longer than the slowest interval. The first real check merely
    // starts the interval, so at level 4 the request comes on the fourth step after it (4 x 2500)
    // and at level 0 on the sixteenth.
    const int32_t at = RunUntilRequest(first, first + 60000, &calls);
    EXPECT_EQ(at, first + interval) << "level " << level << ": one interval after the first real check";
    EXPECT_EQ(calls, Requested(10, village)) << "level " << level;
    EXPECT_EQ(player->m_lastDiplomaticAction, at);
    EXPECT_FALSE(village->IsCooldownOver(kComputer, true)) << "the trader's cooldown started";
    EXPECT_EQ(player->m_nextDiplomacyCheck, at + 2500);
    // The trader is withdrawn so that this pass's village is no target for the next pass's player.
    village->m_ambassadorsInside[kComputer] = 0;
  }
}

TEST_F(AIDiplomacyTest, TargetsFollowAgentsAlliancesAndWhoDecides) {
  ASSERT_TRUE(
      Register("Ask", std::string("Flag_Diplomacy = 1, Flag_HumanDecision = 1, ") + kAnySite + "Cost = 7, " + kCalls));
  // The two actions differ in cost, so the requested amount tells which one was chosen: 7 for
  // diplomacy, 3 for espionage.
  ASSERT_TRUE(Register("Peek", std::string("Flag_Espionage = 1, ") + kAnySite + "Cost = 3, " + kCalls));
  struct Case {
    const char* what;
    int16_t owner;
    int traders, spies;
    bool allied;
    int32_t amount;  // 0: nothing requested
  } const cases[] = {
      {"a person's town: the decision is not forced on them", 0, 1, 0, false, 0},
      {"a computer side's town", 2, 1, 0, false, 7},
      {"a neutral village", 8, 1, 0, false, 7},
      {"a trader and a spy: diplomacy only", 2, 1, 1, false, 7},
      {"a spy alone", 2, 0, 1, false, 3},
      {"no agent", 2, 0, 0, false, 0},
      {"an allied side's town", 2, 1, 1, true, 0},
  };
  for (const Case& c : cases) {
    NewPlayer();
    // Side 2 gets its own team back in the rows that are not allied, so the order of the rows does
    // not matter.
    Side(2)->m_team = c.allied ? Side(kComputer)->m_team : 2;
    cBuildingInstance* site = SiteWith(c.owner == 8 ? kVillage : kTown, c.owner, c.traders, c.spies);
    ASSERT_TRUE(site);
    const int32_t first = FirstCheck([&] { Think(); }, &player->m_nextDiplomacyCheck, 1000, 200);
    std::string calls;
    // 20000 ms is twice the interval of level 4. An empty result therefore means that nothing was
    // acceptable, not that the time was too short.
    RunUntilRequest(first, first + 20000, &calls);
    EXPECT_EQ(calls, c.amount ? Requested(c.amount, site) : "") << c.what;
    site->m_ambassadorsInside[kComputer] = site->m_spiesInside[kComputer] = 0;
  }
}

TEST_F(AIDiplomacyTest, EachOfferedActionIsTriedOnceSoTheOnlyAffordableOneIsAlwaysFound) {
  for (const char* id : {"Dear1", "Dear2", "Cheap", "Dear3", "Dear4"}) {
    // With 50 gold in stock the action costing 10 can be paid and the four costing 100000 cannot.
    // Its request amount of 5 tells it from the others' 6.
    const bool cheap = std::strcmp(id, "Cheap") == 0;
    ASSERT_TRUE(Register(id, std::string("Flag_Diplomacy = 1, ") + kAnySite + "Cost = " + (cheap ? "5" : "6") +
                                 ", Flag_CostsGold = " + (cheap ? "10" : "100000") + ", " + kCalls));
  }
  Side(kComputer)->m_resources.m_amount[cResourceAmounts::GOLD] = 50;
  // The seed changes the random draws. If a failed draw ended the step or could be repeated in
  // place of an untried action, some seeds would miss the affordable one.
  for (unsigned seed = 1; seed <= 12; ++seed) {
    crt::srand(seed);
    NewPlayer();
    cBuildingInstance* village = SiteWith(kVillage, 8, 1, 0);
    ASSERT_TRUE(village);
    const int32_t first = FirstCheck([&] { Think(); }, &player->m_nextDiplomacyCheck, 1000, 200);
    Think();  // the first real check starts the interval
    Clock(first + 10000);
    Think();
    EXPECT_EQ(Calls(), Requested(5, village)) << "seed " << seed;
    village->m_ambassadorsInside[kComputer] = 0;
  }
}

}  // namespace QM_FILE_LOCAL
