// Commanders: the leadership their aura gives by distance, the limit the side's strongholds set
// and the periodic check that enforces it, the notices to the local player, and the saved block
// with its refusal of damage.
#include <string>
#include <vector>

#include "../StoredRoundTrip.h"
#include "../Objects/NoticeLog.h"
#include "ArmyFixture.h"
#include "Framework/Text/cTextLibrary.h"
#include "Game/Armies/cMoraleManager.h"
#include "Game/GameData/cObjectTypeStats.h"
#include "Game/Objects/cObjectListener.h"
#include "Game/Scenario/SavedGameFile.h"
#include "Platform/win32/Win32Time.h"

namespace QM_FILE_LOCAL {

constexpr int kFinal = cObjectStats::FINAL;
const int16_t kCity = 2020, kLair = 2000;

using Notices = NoticeLog;

// The manager's lists, the text library and the faked clock outlive a test, so TearDown resets
// them all before the army fixture goes; a clock left frozen or shifted would carry over into the
// next test.
class MoraleTest : public ArmyFixture {
protected:
  void SetUp() override {
    ArmyFixture::SetUp();
    cMoraleManager::Initialize();
  }
  void TearDown() override {
    cMoraleManager::DestroyInstance();
    cTextLibrary::DestroyInstance();
    win32::FreezeTimeGetTime(false);
    win32::SetTimeGetTimeOffset(0);
    ArmyFixture::TearDown();
  }
  static cCommanderList* List(int side) { return cMoraleManager::GetList(side); }
  // A hero of the side with that leadership, standing (as far as distances go) at the cell.
  static cArmyInstance* Hero(int16_t side, int16_t leadership, int16_t x, int16_t y) {
    cArmyInstance* army = MakeArmy(side);
    army->m_stats.m_flags |= UF_HERO;
    // Only the final value is written. A game tick recomputes final stats from the base ones, so
    // these tests call the manager and its lists directly instead of ticking the game.
    army->m_stats.m_leadership[kFinal] = leadership;
    army->m_gridPos = GridPos(x, y);
    return army;
  }
  static cArmyInstance* Appointed(int16_t side, int16_t leadership, int16_t x, int16_t y) {
    cArmyInstance* army = Hero(side, leadership, x, y);
    cCommanderList* list = List(side);
    // The limit becomes one more than the list holds, so Add finds room whatever the strongholds
    // allow. This overwrites a limit that RecountLimit has set, until the next recount.
    list->m_limit = static_cast<int32_t>(list->m_commanders.size()) + 1;
    EXPECT_TRUE(list->Add(army));
    return army;
  }
};

// Leadership holds in full through distance 14, loses 1 at 15 and 1 more every 5 cells after that,
// and stops at 0. For leadership 20 at distance 100 the loss is (100 - 10) / 5 = 18, which leaves
// 2.
TEST_F(MoraleTest, ACommandersAuraFallsOffWithDistance) {
  // The distances stand on both sides of each step for leadership 3: 14 and 15, 19 and 20, 24 and
  // 25.
  const struct {
    int32_t leadership, distance, given;
  } cases[] = {{3, 0, 3},  {3, 14, 3}, {3, 15, 2},   {3, 19, 2},   {3, 20, 1},
               {3, 24, 1}, {3, 25, 0}, {3, 1000, 0}, {20, 100, 2}, {0, 0, 0}};
  for (const auto& c : cases)
    EXPECT_EQ(cCommanderList::LeadershipAtDistance(c.leadership, c.distance), c.given)
        << "L " << c.leadership << " at " << c.distance;

  cArmyInstance* army = MakeArmy(1);
  army->m_gridPos = GridPos(0, 0);
  cArmyInstance* general = Appointed(1, 3, 14, 0);
  EXPECT_EQ(cMoraleManager::GetLeadershipBonus(army), 3);
  // The offsets 15 and 5 still give 2, as a distance from 15 to 19 does; added together they would
  // make 20 and give 1.
  general->m_gridPos = GridPos(15, 5);
  EXPECT_EQ(cMoraleManager::GetLeadershipBonus(army), 2);
  general->m_gridPos = GridPos(25, 0);
  EXPECT_EQ(cMoraleManager::GetLeadershipBonus(army), 0);
  EXPECT_EQ(cMoraleManager::GetLeadershipBonus(general), 0) << "a commander leads, it is not led";
  cArmyInstance* neutral = MakeArmy(8);
  EXPECT_EQ(cMoraleManager::GetLeadershipBonus(neutral), 0);
}

// The strongest living commander is chosen first and the distance is applied to that one alone.
// Here b, with 20, is 200 cells away and its aura has long run out, yet it hides a, whose 10 would
// reach the army in full from the next cell.
TEST_F(MoraleTest, TheStrongerCommandersAuraRulesEvenWhereItGivesNothing) {
  cArmyInstance* army = MakeArmy(1);
  army->m_gridPos = GridPos(10, 10);
  cArmyInstance* a = Appointed(1, 10, 11, 10);
  cArmyInstance* b = Appointed(1, 20, 210, 10);
  EXPECT_EQ(List(1)->GetLeadershipAt(army->m_gridPos), 0);
  EXPECT_EQ(List(1)->GetLeaderForCell(army->m_gridPos), b);
  EXPECT_EQ(List(1)->GetLeaderDistance(army->m_gridPos), 200);
  EXPECT_EQ(List(1)->GetStrongest(), b);
  // A dead commander is passed over at once, though its id is still in the list, so a takes over
  // without a check having run.
  b->m_alive = 0;
  EXPECT_EQ(List(1)->GetLeadershipAt(army->m_gridPos), 10);
  EXPECT_EQ(List(1)->GetLeaderForCell(army->m_gridPos), a);
  a->m_stats.m_leadership[kFinal] = 0;
  EXPECT_EQ(List(1)->GetStrongest(), nullptr) << "leadership 0 leads no one";
}

TEST_F(MoraleTest, StrongholdsSetTheLimitAndALostOneCostsTheWeakestCommanderEachCheck) {
  cGameMode::SetLocalSide(1);
  Notices notices;
  cBuildingInstance* city = Table()->CreateCity(kCity, 1, 1);
  cBuildingInstance* lair = Table()->CreateLair(kLair, 1, 1);
  ASSERT_TRUE(city && lair);
  // A living city and a living lair add one each, hence 2. Once both are dead the recount made by
  // Update finds 0.
  List(1)->RecountLimit();
  EXPECT_EQ(List(1)->m_limit, 2);
  // Three commanders are appointed where the strongholds allow two, because Appointed raises the
  // limit itself. The first Update replaces that limit with its own count.
  cArmyInstance* strong = Appointed(1, 5, 0, 0);
  cArmyInstance* first = Appointed(1, 2, 0, 0);
  cArmyInstance* second = Appointed(1, 2, 0, 0);
  city->m_alive = 0;
  lair->m_alive = 0;

  cMoraleManager::Update(5000);  // the first frame checks at once
  // The list is now three over its limit, but one check dismisses a single commander, so emptying
  // it takes the checks at 5000, 6001 and 7002.
  EXPECT_EQ(List(1)->m_limit, 0);
  EXPECT_EQ(List(1)->m_commanders, (std::vector<InstanceId>{strong->m_id, second->m_id}))
      << "the weakest, the earlier on equal leadership";
  // More than 1000 ms must have passed since the last check: 6000 - 5000 is exactly 1000 and does
  // nothing, while 6001 checks again.
  cMoraleManager::Update(6000);
  EXPECT_EQ(List(1)->m_commanders.size(), 2u) << "not within a second";
  cMoraleManager::Update(6001);
  EXPECT_EQ(List(1)->m_commanders, (std::vector<InstanceId>{strong->m_id}));
  cMoraleManager::Update(7002);
  EXPECT_TRUE(List(1)->m_commanders.empty());
  // One notice comes with each dismissal. No text was set for this tag, so the tag itself is
  // shown.
  EXPECT_EQ(notices.texts, std::vector<std::string>(3, "[FORCEDEMOTECOMMANDER]"));
  (void)first;
}

TEST_F(MoraleTest, ADeadCommanderTakesNoRoomFromANewOneButTheButtonWaitsForTheCheck) {
  cArmyInstance* old = Appointed(1, 5, 0, 0);
  List(1)->m_limit = 1;
  cArmyInstance* next = Hero(1, 4, 0, 0);
  EXPECT_FALSE(List(1)->CanAdd(next));
  old->m_alive = 0;
  // The two questions count differently. HasRoom compares the whole list, the dead included, with
  // the limit, so 1 of 1 is full; CanAdd leaves the dead commander out and finds a free place.
  EXPECT_FALSE(List(1)->HasRoom());
  EXPECT_TRUE(List(1)->CanAdd(next));
  cArmyInstance* plain = MakeArmy(1);
  EXPECT_FALSE(List(1)->CanAdd(plain)) << "not a hero";
  EXPECT_FALSE(List(2)->CanAdd(next)) << "another side's list";
  EXPECT_TRUE(List(1)->Add(next));
  EXPECT_FALSE(List(1)->Add(next)) << "listed once";
  cCommanderList sideless;
  sideless.Init(8);
  // A limit of 5 over an empty list would leave plenty of room, so the refusal comes from side 8
  // itself, which has no commanders.
  sideless.m_limit = 5;
  EXPECT_FALSE(sideless.CanAdd(next));
  EXPECT_FALSE(sideless.HasRoom());
}

TEST_F(MoraleTest, TheLocalPlayerHearsOfACommanderAttackedFallenOrGoneOver) {
  cGameMode::SetLocalSide(1);
  // With the clock frozen, the offset alone moves the time, which makes the exact edge at 50000 ms
  // testable.
  win32::FreezeTimeGetTime(true);
  Notices notices;
  cArmyInstance* general = Appointed(1, 5, 3, 3);
  cMoraleManager::NotifyCommanderAttacked(general);
  win32::SetTimeGetTimeOffset(50000);
  cMoraleManager::NotifyCommanderAttacked(general);
  EXPECT_EQ(notices.texts, std::vector<std::string>{"[UNDERATTACK_COMMANDER]"}) << "once within 50000 ms";
  // The interval has to be exceeded, not just reached: the call at 50000 was silent, and this one,
  // a millisecond later, is heard.
  win32::SetTimeGetTimeOffset(50001);
  cMoraleManager::NotifyCommanderAttacked(general);
  EXPECT_EQ(notices.texts.size(), 2u);
  cMoraleManager::NotifyCommanderAttacked(MakeArmy(1));
  EXPECT_EQ(notices.texts.size(), 2u) << "not a commander";

  cArmyInstance* turncoat = Appointed(1, 5, 3, 3);
  // Changing sides takes the army off its old side's list by itself, without waiting for the
  // periodic check.
  turncoat->ChangeSide(2, 1, 0);
  EXPECT_FALSE(List(1)->Contains(turncoat));
  EXPECT_EQ(notices.texts.back(), "[SIDECOMMANDER]");
  // The general is still marked alive here, so it is this call, not a check for dead commanders,
  // that removes it from the list and sends the notice.
  cMoraleManager::OnUnitDied(general, 1);
  EXPECT_FALSE(List(1)->Contains(general));
  EXPECT_EQ(notices.texts.back(), "[DEADCOMMANDER]");
}

TEST_F(MoraleTest, AFallenHerosNoticeFillsItsTextWithTheNameAndIsCut) {
  cGameMode::SetLocalSide(1);
  Notices notices;
  // The name is put in as plain text and is not read as a format again, so the %s and %n inside
  // "Orr %s%n" survive. The template's own %n and %d, which have no value to show, come out as
  // nothing.
  cTextLibrary::GetInstance()->SetText("[DEADHERO]", "%s has fallen %n%d");
  cTextLibrary::GetInstance()->SetText("[DEADGOD]", "The god %s is dead");
  // The flags and the class pick the text: a mortal hero, a god even without the hero flag, or a
  // demon hero. A hero who is none of these, or a plain unit, falls without a notice, which an
  // empty string stands for here.
  const struct {
    uint32_t flags;
    uint16_t cls;
    const char* name;
    std::string notice;
  } cases[] = {
      {UF_HERO | UF_MORTAL, 0, "Orr %s%n", "Orr %s%n has fallen "},
      {0, CLASS_GOD, "Vael", "The god Vael is dead"},
      {UF_HERO | UF_DEMON, 0, "Gor", "[DEADGENERAL]"},
      {UF_HERO, 0, "Nobody", ""},
      {0, 0, "Nobody", ""},
      {UF_HERO | UF_MORTAL, 0, nullptr, ""},
  };
  // A null name in the table stands for this one. Its 300 letters fill the whole notice, so the
  // words that should follow the name are cut off too.
  const std::string longName(300, 'x');
  for (const auto& c : cases) {
    notices.texts.clear();
    cArmyInstance* army = MakeArmy(1);
    army->m_stats.m_flags = c.flags;
    army->m_stats.m_class = c.cls;
    army->m_name = c.name ? c.name : longName.c_str();
    cMoraleManager::OnUnitDied(army, 1);
    if (!c.name) {
      ASSERT_EQ(notices.texts.size(), 1u);
      EXPECT_EQ(notices.texts[0], std::string(cMoraleManager::kNoticeMax, 'x')) << "cut at 160";
    } else if (c.notice.empty()) {
      EXPECT_TRUE(notices.texts.empty()) << c.name;
    } else {
      EXPECT_EQ(notices.texts, std::vector<std::string>{c.notice});
    }
  }
  // The fallen unit is a god, which gave a notice above; what silences it now is that the local
  // player is on side 2 and the loss is side 1's.
  cGameMode::SetLocalSide(2);
  cArmyInstance* foreign = MakeArmy(1);
  foreign->m_stats.m_class = CLASS_GOD;
  notices.texts.clear();
  cMoraleManager::OnUnitDied(foreign, 1);
  EXPECT_TRUE(notices.texts.empty()) << "another side's loss";
}

TEST_F(MoraleTest, TheSavedListsComeBackAndADamagedBlockChangesNothing) {
  // Side 0 gets exactly one commander so that the offsets damaged below are fixed: side at 0,
  // count at 4, id at 8, and side 1's record from 12.
  Appointed(0, 3, 0, 0);
  cArmyInstance* b = Appointed(3, 4, 0, 0);
  Appointed(3, 2, 0, 0);
  List(3)->m_commanders.push_back(77);  // a departed commander's id stays until the check
  const StoredContext at = SavedGameAt(92);
  int16_t status = kStoredOk;
  const StoredBytes good = BytesWrittenBy([&](cFile& f) { return cMoraleManager::Save(f, at); }, &status);
  ASSERT_EQ(status, kStoredOk);
  const std::vector<InstanceId> three = List(3)->m_commanders;

  cMoraleManager::Initialize();
  // Emptied by hand, so that the ids compared after loading can have come from the saved bytes
  // alone.
  List(3)->m_commanders.clear();
  ASSERT_EQ(ReadFromBytes(good, [&](cFile& f) { return cMoraleManager::Load(f, at); }), kStoredOk);
  EXPECT_EQ(List(3)->m_commanders, three);
  EXPECT_EQ(List(3)->m_limit, 0) << "counted again by the first check";
  EXPECT_TRUE(List(3)->Contains(b));
  // Saving again must give the same bytes, which also covers the order of the ids and the lists
  // not looked at one by one.
  EXPECT_EQ(BytesWrittenBy([&](cFile& f) { return cMoraleManager::Save(f, at); }, &status), good);

  // Side 0's list: side, count 1, one id; then side 1.
  std::vector<DamagedRecord> damaged = {
      {"a list under another side", WithValueAt(good, 0, 3), kStoredBadValue},
      {"a side beyond the eight", WithValueAt(good, 12, 8), kStoredBadValue},
      {"an id beyond the table", WithValueAt(good, 8, 100000), kStoredBadValue},
      {"a negative id", WithValueAt(good, 8, -1), kStoredBadValue},
      {"a count beyond the stream", WithValueAt(good, 4, 50000), kStoredBadValue},
      {"a count beyond any list", WithValueAt(good, 4, 100001), kStoredBadValue},
      {"a negative count", WithValueAt(good, 4, -1), kStoredBadValue},
  };
  // Taken before the cuts are appended: cases below this index have one exact status, while a cut
  // may be reported in either of two ways.
  const size_t named = damaged.size();
  // Saves written while the block stood empty hold the form of no commanders.
  ASSERT_EQ(ReadFromBytes(savedgame::EmptyForm(savedgame::kMoraleBlock),
                          [&](cFile& f) { return cMoraleManager::Load(f, at); }),
            kStoredOk);
  for (int side = 0; side < 8; ++side) EXPECT_TRUE(List(side)->m_commanders.empty()) << side;
  // The empty form has just cleared all eight lists, so the good block is loaded again to give the
  // refusals below something to preserve.
  ASSERT_EQ(ReadFromBytes(good, [&](cFile& f) { return cMoraleManager::Load(f, at); }), kStoredOk);

  AddEveryCut(&damaged, good);
  for (size_t i = 0; i < damaged.size(); ++i) {
    const DamagedRecord& d = damaged[i];
    SCOPED_TRACE(d.what);
    const int16_t read = ReadFromBytes(d.data, [&](cFile& f) { return cMoraleManager::Load(f, at); });
    // A cut inside the ids leaves a count the rest of the stream cannot hold: refused as such.
    if (i < named)
      EXPECT_EQ(read, d.status);
    else
      EXPECT_TRUE(read == kStoredTruncated || read == kStoredBadValue) << read;
    // Nothing is reloaded between cases, so a list changed by one refused block would also fail
    // the cases after it.
    EXPECT_EQ(List(3)->m_commanders, three);
  }
}

}  // namespace QM_FILE_LOCAL
