// Combat: the arithmetic of a hit by its tables, the melee and missile resolutions between live
// armies and buildings, what follows a hit (friendly fire, a building's tally and attack
// notice, unmasking) and who decides: the host resolves and sends, a client only applies.
#include <algorithm>
#include <limits>
#include <string>
#include <vector>

#include "../Armies/ArmyFixture.h"
#include "../Objects/NoticeLog.h"
#include "Framework/Services/cDice.h"
#include "Framework/Text/cTextLibrary.h"
#include "Game/Armies/cMoraleManager.h"
#include "Game/GameData/cObjectTypeStats.h"
#include "Game/Multiplayer/DispatchNetMessage.h"
#include "Game/Multiplayer/NetMachines.h"
#include "Game/Objects/cDemonStoneInstance.h"
#include "Game/Objects/cObjectListener.h"
#include "Game/Rules/cCombat.h"
#include "Game/Rules/cCombatTables.h"

namespace QM_FILE_LOCAL {

// The slot of each stat array that these tests fill and the blows are resolved from; the other
// slots keep whatever the placed object came with.
constexpr int kFinal = cObjectStats::FINAL;
const int16_t kCity = 2020, kPortal = 2140, kChest = 2090, kStone = 2070;

TEST(CombatTables, EachStepOfAHitByItsNumbers) {
  // The argument is attack minus defence. The melee table drops below 100 for a weaker attacker
  // (-13 gives 48), while the missile table still gives 100 at -20, so a poor shot loses nothing
  // by it.
  EXPECT_EQ(cCombatTables::MeleePercent(-25), 35);
  EXPECT_EQ(cCombatTables::MeleePercent(25), 200);
  EXPECT_EQ(cCombatTables::MeleePercent(-13), 48);
  EXPECT_EQ(cCombatTables::MissilePercent(-20), 100);
  EXPECT_EQ(cCombatTables::MissilePercent(3), 128);
  EXPECT_EQ(cCombatTables::MissilePercent(99), 200);

  // The figures follow amount x 50 / (50 + armour) with the divisor held at 1 or more. 7 against
  // 50 is 350 / 100 = 3.5, cut to 3. Armour of -50 would make the divisor 0, so from there down
  // the result stays at 10 x 50 / 1 = 500.
  const struct {
    int32_t amount, armour, expected;
  } armour[] = {{7, 50, 3}, {10, 0, 10}, {10, 50, 5}, {10, -49, 500}, {10, -50, 500}, {10, -100000, 500}};
  for (const auto& c : armour)
    EXPECT_EQ(cCombatTables::ReduceByArmour(c.amount, c.armour), c.expected) << c.amount << " armour " << c.armour;

  // In these rows the bonus is four times x as far as 50 (10 gives 40, 50 gives 200), then falls
  // back to a flat 150. Zero and negative values give none.
  const struct { float x, bonus; } invisible[] = {{0, 0}, {-3, 0}, {10, 40}, {50, 200}, {51, 150}, {5000, 150}};
  for (const auto& c : invisible) EXPECT_EQ(cCombatTables::InvisibilityBonus(c.x), c.bonus) << c.x;

  EXPECT_EQ(cCombatTables::ApplyModifiers(10, 1.0f, 0.0f, 1.0f, -50), 1) << "a negative addend still deals 1";
  // A fraction is dropped before the doubling: 10 x 1.25 is 12.5, and 31 is (12 + 3) x 2 + 1,
  // where keeping the half would give 32.
  EXPECT_EQ(cCombatTables::ApplyModifiers(10, 1.25f, 3.0f, 2.0f, 1), 31);
  EXPECT_EQ(cCombatTables::ApplyModifiers(2000000000, 1.0f, 0.0f, 1e30f, 0), INT32_MAX) << "held within int32";

  // The loss is half the share of the upkeep that goes unpaid. 5 short of 10 is a half, so the
  // blow loses a quarter and 20 becomes 15. The share is capped, which is why -500 still leaves
  // 10, and a blow of 1 stays 1.
  EXPECT_EQ(cCombatTables::ApplyStarvation(20, 0.0f, -5, 10), 15);
  EXPECT_EQ(cCombatTables::ApplyStarvation(20, 0.0f, -500, 10), 10) << "never more than half";
  EXPECT_EQ(cCombatTables::ApplyStarvation(20, 1.0f, -5, 10), 20) << "a stock left feeds the army";
  EXPECT_EQ(cCombatTables::ApplyStarvation(20, 0.0f, -5, 0), 20) << "no upkeep, no hunger";
  EXPECT_EQ(cCombatTables::ApplyStarvation(1, 0.0f, -5, 10), 1);

  EXPECT_EQ(cCombatTables::ApplyLeadership(100, 9), 109);
  EXPECT_EQ(cCombatTables::ApplyLeadership(INT32_MAX, 300), INT32_MAX) << "computed wide";
  EXPECT_EQ(cCombatTables::Truncate(-2.9), -2);
  EXPECT_EQ(cCombatTables::Truncate(1e300), INT32_MAX);
}

class CombatTest : public ArmyFixture {
protected:
  // The combat, morale and dice instances are shared by the whole process, so they are destroyed
  // here to keep seeds and commander lists out of the next test.
  void TearDown() override {
    cCombat::DestroyInstance();
    cMoraleManager::DestroyInstance();
    cDice::DestroyInstance();
    ArmyFixture::TearDown();
  }
  // A fighter with these final values and 1000 life.
  static void Set(cMapObjectActiveInstance* o, int16_t combat, int16_t damage, int16_t armour) {
    // Leadership is zeroed so that a blow's figures come from these three values alone. Life is
    // put back to exactly 1000, so a second Set also heals a target between blows.
    o->m_stats.m_combat[kFinal] = combat;
    o->m_stats.m_damage[kFinal] = damage;
    o->m_stats.m_armor[kFinal] = armour;
    o->m_stats.m_life = 1000.0f;
    o->m_stats.m_leadership[kFinal] = 0;
  }
  // Right only for an object whose life was last set to 1000. An object healed above that gives a
  // negative number.
  static int32_t Lost(const cMapObjectActiveInstance* o) { return 1000 - static_cast<int32_t>(o->m_stats.m_life); }
  static cCombat* Combat() { return cCombat::GetInstance(); }
  // A missile's launch values: combat and damage.
  static cObjectStats Launch(int16_t combat, int16_t damage) {
    cObjectStats s;
    s.m_combat[kFinal] = combat;
    s.m_damage[kFinal] = damage;
    return s;
  }
};

TEST_F(CombatTest, AMeleeBlowGoesByTheTableAndTheArmour) {
  // The bonus joins the defender's armour and the addend joins the damage. Armour 0 with a bonus
  // of -50 brings the divisor 50 + armour to 0, which is held at 1, hence 10 x 50 = 500. In the
  // -25 row, 35% of 10 is 3.5 and lands as 3.
  const struct {
    int16_t attack, damage, defence, armour;
    int32_t bonus, addend;
    float factor;
    int32_t lost;
  } cases[] = {
      {30, 10, 5, 0, 0, 0, 1.0f, 20},      // +25: 200%
      {5, 10, 30, 0, 0, 0, 1.0f, 3},       // -25: 35%
      {10, 7, 10, 50, 0, 0, 1.0f, 3},      // 7 at 100% against armour 50
      {10, 10, 10, 0, 0, -40, 1.0f, 1},    // a negative addend still deals 1
      {10, 10, 10, 0, 0, 0, 2.5f, 25},     // the caller's factor
      {10, 10, 10, -60, 0, 0, 1.0f, 500},  // armour below -50 divides by 1
      {10, 10, 10, 0, -50, 0, 1.0f, 500},  // so does a bonus that takes it there
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.attack << " vs " << c.defence << " armour " << c.armour);
    // Each row gets a fresh pair and deletes it at the end, so no life or combat time carries over
    // and the two cells are free for the next row.
    cArmyInstance* a = PlacedArmy(1, 10, 10);
    cArmyInstance* d = PlacedArmy(2, 11, 10);
    Set(a, c.attack, c.damage, 0);
    Set(d, c.defence, 0, c.armour);
    Combat()->DoCombat(a->m_id, d->m_id, 0, 0, c.bonus, c.addend, c.factor);
    EXPECT_EQ(Lost(d), c.lost);
    Table()->DeleteObject(a->m_id);
    Table()->DeleteObject(d->m_id);
  }
}

// The pair is valid throughout and one condition is broken at a time, so each refusal has a single
// cause. The last blow, with nothing broken, lands for 10 and proves that the setup could hit.
TEST_F(CombatTest, ABlowLandsOnlyBetweenLivingFightersWithAFiniteFactor) {
  cArmyInstance* a = PlacedArmy(1, 10, 10);
  cArmyInstance* d = PlacedArmy(2, 11, 10);
  Set(a, 10, 10, 0);
  Set(d, 10, 0, 0);
  d->m_invincible = 1;
  Combat()->DoCombat(a->m_id, d->m_id, 0, 0, 0, 0, 1.0f);
  d->m_invincible = 0;
  a->m_remove = 1;
  Combat()->DoCombat(a->m_id, d->m_id, 0, 0, 0, 0, 1.0f);
  a->m_remove = 0;
  // NaN fails every ordered comparison, so a range check written the wrong way round would let it
  // through to the life. Such a blow is dropped whole, not dealt as the minimum of 1.
  Combat()->DoCombat(a->m_id, d->m_id, 0, 0, 0, 0, std::numeric_limits<float>::quiet_NaN());
  Combat()->DoCombat(a->m_id, d->m_id, 0, 0, 0, 0, std::numeric_limits<float>::infinity());
  Combat()->DoCombat(a->m_id, 99999, 0, 0, 0, 0, 1.0f);
  Combat()->DoCombat(-5, d->m_id, 0, 0, 0, 0, 1.0f);
  EXPECT_EQ(Lost(d), 0);
  // A refused blow leaves no trace of a fight either: the time keeps its starting -1.
  EXPECT_EQ(a->m_lastCombatTime, -1);
  Clock(4321);
  Combat()->DoCombat(a->m_id, d->m_id, 0, 0, 0, 0, 1.0f);
  EXPECT_EQ(Lost(d), 10);
  EXPECT_EQ(a->m_lastCombatTime, 4321);
  EXPECT_EQ(d->m_lastCombatTime, 4321);
}

TEST_F(CombatTest, AThrownDefenderIsHitOnRollsOneToFifty) {
  int hits = 0, misses = 0;
  for (uint32_t seed = 1; seed <= 12; ++seed) {
    cArmyInstance* a = PlacedArmy(1, 10, 10);
    cArmyInstance* d = PlacedArmy(2, 11, 10);
    Set(a, 10, 10, 0);
    Set(d, 10, 0, 0);
    d->m_animAction = seed % 2 ? ACTION_THROWN : ACTION_LANDING;
    // The die is rolled once to learn what the seed gives, then seeded again so that DoCombat
    // draws the same number. This works only while the hit roll is the first roll DoCombat takes.
    cDice::GetInstance()->Seed(seed);
    const int32_t roll = cDice::GetInstance()->RollDie(100);
    cDice::GetInstance()->Seed(seed);
    Combat()->DoCombat(a->m_id, d->m_id, 0, 0, 0, 0, 1.0f);
    EXPECT_EQ(Lost(d), roll <= 50 ? 10 : 0) << "roll " << roll;
    (roll <= 50 ? hits : misses) += 1;
    Table()->DeleteObject(a->m_id);
    Table()->DeleteObject(d->m_id);
  }
  // The twelve seeds must produce both outcomes; otherwise the loop could pass having seen only
  // one side of the limit of 50.
  EXPECT_GT(hits, 0);
  EXPECT_GT(misses, 0);
}

TEST_F(CombatTest, AMissileStrikesWithItsLaunchValuesAndIsHalvedOnlyAgainstHardTargets) {
  cArmyInstance* owner = PlacedArmy(1, 10, 10);
  // With the owner's own stats at zero, the damage below can come only from the Launch values.
  Set(owner, 0, 0, 0);
  cArmyInstance* soldier = PlacedArmy(2, 20, 20);
  cArmyInstance* machine = PlacedArmy(2, 30, 30);
  machine->m_stats.m_flags |= UF_MACHINE;
  cBuildingInstance* city = Table()->CreateCity(kCity, 2, 1);
  cChestInstance* chest = Table()->CreateChest(kChest, 8, 1);
  ASSERT_TRUE(city && chest);
  // Combat 0 passes by both the table and the armour, so 10 lands whole against armour 1000. From
  // combat 1 both count: 100% of 10 against armour 50 is 5, and 13 against 10 gives 12.8, cut to
  // 12. Machines and buildings take half unless the shot is a siege one; a chest takes it in full.
  const struct {
    const char* what;
    cMapObjectActiveInstance* target;
    int16_t combat, defence, armour;
    bool siege;
    int32_t lost;
  } cases[] = {
      {"combat 0 against heavy armour", soldier, 0, 30, 1000, false, 10},
      {"combat 1 against 30: 100% and the armour", soldier, 1, 30, 50, false, 5},
      {"+3: 128%", soldier, 13, 10, 0, false, 12},
      {"a machine", machine, 10, 10, 0, false, 5},
      {"a machine, by siege", machine, 10, 10, 0, true, 10},
      {"a building", city, 10, 10, 0, false, 5},
      {"a building, by siege", city, 10, 10, 0, true, 10},
      {"a chest", chest, 10, 10, 0, false, 10},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Several rows share a target, and Set restores its life so that their losses do not add up.
    Set(c.target, c.defence, 0, c.armour);
    Combat()->DoMissileCombat(owner->m_id, Launch(c.combat, 10), c.siege, c.target->m_id, 0, 0, 0, 0, 1.0f);
    EXPECT_EQ(Lost(c.target), c.lost);
  }

  Set(soldier, 10, 0, 0);
  Combat()->DoMissileCombat(owner->m_id, Launch(10, 10), false, soldier->m_id, 0, 0, 0, -100, 1.0f);
  EXPECT_EQ(Lost(soldier), 1) << "at least 1";
  Set(soldier, 10, 0, 0);
  Combat()->DoMissileCombat(kNoInstance, Launch(10, 10), false, soldier->m_id, 0, 0, 0, 0, 1.0f);
  EXPECT_EQ(Lost(soldier), 10) << "an owner gone before impact still hits";
  Set(soldier, 10, 0, 0);
  // A dead owner is not the same as a missing one. An id that finds nothing lets the missile land,
  // while an owner still on the table but no longer alive cancels it.
  owner->m_alive = 0;
  Combat()->DoMissileCombat(owner->m_id, Launch(10, 10), false, soldier->m_id, 0, 0, 0, 0, 1.0f);
  EXPECT_EQ(Lost(soldier), 0) << "an owner that died deals nothing";
}

TEST_F(CombatTest, HighGroundAndCoverChangeOnlyArmiesHitsAndOnlyShotsFromAbove) {
  cArmyInstance* a = PlacedArmy(1, 10, 10);
  cArmyInstance* d = PlacedArmy(2, 12, 10);
  cBuildingInstance* city = Table()->CreateCity(kCity, 2, 1);
  Cell(10, 10)->m_flags |= cMapGrid::FLAG_ELEVATED;
  // The gain for height needs a raised attacker, a target that is not raised and a true third
  // argument. Cover halves the damage whatever that argument is, and the two multiply: 1.25 x 0.5
  // = 0.625.
  EXPECT_EQ(Combat()->GetTerrainFactor(a, d, true), 1.25f);
  EXPECT_EQ(Combat()->GetTerrainFactor(a, d, false), 1.0f);
  Cell(12, 10)->m_flags |= cMapGrid::FLAG_COVER;
  EXPECT_EQ(Combat()->GetTerrainFactor(a, d, true), 0.625f);
  EXPECT_EQ(Combat()->GetTerrainFactor(a, d, false), 0.5f);
  Cell(12, 10)->m_flags |= cMapGrid::FLAG_ELEVATED;
  EXPECT_EQ(Combat()->GetTerrainFactor(a, d, true), 0.5f) << "no gain onto equal ground";
  EXPECT_EQ(Combat()->GetTerrainFactor(a, city, true), 1.0f);
  EXPECT_EQ(Combat()->GetTerrainFactor(nullptr, d, true), 1.0f);
}

TEST_F(CombatTest, AnInvisibleArmyStrikesHarderAtArmiesAndIsSeenOnceItStrikes) {
  cArmyInstance* a = PlacedArmy(1, 10, 10);
  cArmyInstance* d = PlacedArmy(2, 11, 10);
  cBuildingInstance* city = Table()->CreateCity(kCity, 2, 1);
  Set(a, 10, 10, 0);
  Set(d, 10, 0, 0);
  Set(city, 10, 0, 0);
  a->m_status.m_invisible = 1;
  EXPECT_EQ(Combat()->GetInvisibilityBonus(a, city, 10.0f), 0.0f);
  // The first blow is 10 + 40. Striking ends the invisibility, so the second adds a plain 10 and
  // the total is 60.
  Combat()->DoCombat(a->m_id, d->m_id, 0, 0, 0, 0, 1.0f);
  EXPECT_EQ(Lost(d), 50) << "10 and its bonus of 40";
  EXPECT_EQ(a->m_status.m_invisible, 0);
  EXPECT_EQ(a->m_status.m_invisibleTimeLeft, 0) << "a melee hit ends the leash as well";
  Combat()->DoCombat(a->m_id, d->m_id, 0, 0, 0, 0, 1.0f);
  EXPECT_EQ(Lost(d), 60);
}

TEST_F(CombatTest, LeadershipRaisesAndHungerLowersTheBlow) {
  cArmyInstance* a = PlacedArmy(1, 10, 10);
  cArmyInstance* d = PlacedArmy(2, 11, 10);
  cArmyInstance* general = PlacedArmy(1, 14, 10);
  Set(a, 10, 100, 0);
  Set(d, 10, 0, 0);
  // Set left the attacker's own leadership at 0, so the 9% can come only from this general, listed
  // as a commander of side 1, at 3% for each point.
  general->m_stats.m_flags |= UF_HERO;
  general->m_stats.m_leadership[kFinal] = 3;
  cCommanderList* list = cMoraleManager::GetList(1);
  list->m_limit = 1;
  ASSERT_TRUE(list->Add(general));
  Combat()->DoCombat(a->m_id, d->m_id, 0, 0, 0, 0, 1.0f);
  EXPECT_EQ(Lost(d), 109) << "3 leadership, 9%";

  cGameSide* side = cGameScenarioData::SideInGame(1);
  // The stock is empty, the income is 5 short and the upkeep is 10, so a quarter is lost: 109 x
  // 0.75 = 81.75, which lands as 81.
  side->m_resources.m_amount[cResourceAmounts::FOOD] = 0.0f;
  side->m_foodIncome.current = -5.0f;
  Table()->m_upkeepTotal[1] = 10;
  Set(d, 10, 0, 0);
  Combat()->DoCombat(a->m_id, d->m_id, 0, 0, 0, 0, 1.0f);
  EXPECT_EQ(Lost(d), 81) << "a quarter less: 5 short of an upkeep of 10";
  Set(d, 10, 0, 0);
  Combat()->DoMissileCombat(a->m_id, Launch(10, 100), false, d->m_id, 0, 0, 0, 0, 1.0f);
  EXPECT_EQ(Lost(d), 81) << "the missile's owner leads and hungers alike";
  // The food modifier counts as food: a side whose stock is empty but whose modifier is not
  // does not go hungry.
  side->m_foodModifier = 2.0f;
  Set(d, 10, 0, 0);
  Combat()->DoCombat(a->m_id, d->m_id, 0, 0, 0, 0, 1.0f);
  EXPECT_EQ(Lost(d), 109) << "fed by the modifier";
}

TEST_F(CombatTest, ReboundsTurnTheBlowBackUnclamped) {
  cArmyInstance* a = PlacedArmy(1, 10, 10);
  cArmyInstance* d = PlacedArmy(2, 11, 10);
  Set(a, 10, 10, 0);
  Set(d, 10, 0, 0);
  // The second object takes the hit times the factor plus the addend: 10 x 0.5 + 2 = 7.
  Combat()->Rebound(d->m_id, a->m_id, 10, 0.5f, 2.0f);
  EXPECT_EQ(Lost(a), 7);
  // 10 x -1 + 0 = -10 moves the loss from 7 to -3, which is a life of 1003. A rebound is not
  // raised to 1 as a blow is.
  Combat()->Rebound(d->m_id, a->m_id, 10, -1.0f, 0.0f);
  EXPECT_EQ(Lost(a), -3) << "a negative rebound heals";
  // A factor of 1 with an addend of 0 is the neutral pair. It means no rebound at all, not a full
  // one of 10.
  Combat()->Rebound(d->m_id, a->m_id, 10, 1.0f, 0.0f);
  EXPECT_EQ(Lost(a), -3) << "nothing reflected";
}

TEST_F(CombatTest, ASideSparesItsOwnStrongholdsAndAPortalItsOwnerProtects) {
  cArmyInstance* a = PlacedArmy(3, 10, 10);
  cBuildingInstance* city = Table()->CreateCity(kCity, 3, 1);
  cBuildingInstance* portal = Table()->CreatePortal(kPortal, 3, 1);
  ASSERT_TRUE(city && portal);
  Set(city, 0, 0, 0);
  Set(portal, 0, 0, 0);
  // ApplyDamage takes a finished amount, so the tables play no part and the figures show only who
  // may hurt what. The city is spared by its own side outright, the portal only once
  // m_destructibleByOwner is 0.
  Combat()->ApplyDamage(a->m_id, city->m_id, 10);
  Combat()->ApplyDamage(a->m_id, portal->m_id, 10);
  EXPECT_EQ(Lost(city), 0);
  EXPECT_EQ(Lost(portal), 10);
  portal->m_destructibleByOwner = 0;
  Combat()->ApplyDamage(a->m_id, portal->m_id, 10);
  EXPECT_EQ(Lost(portal), 10);
  cArmyInstance* enemy = PlacedArmy(2, 20, 20);
  Combat()->ApplyDamage(enemy->m_id, portal->m_id, 10);
  EXPECT_EQ(Lost(portal), 20) << "another side still may";
}

TEST_F(CombatTest, ASidesHitsOnABuildingAddUpWithinFiveSecondsAndAFreshAttackIsAnnounced) {
  cGameMode::SetLocalSide(2);
  cTextLibrary::GetInstance()->SetText("[UNDERATTACK_CITY]", "%s is under attack");
  NoticeLog notices;
  cArmyInstance* a = PlacedArmy(1, 10, 10);
  cBuildingInstance* city = Table()->CreateCity(kCity, 2, 1);
  Set(city, 0, 0, 0);
  // The hits below come to 20016, far beyond the 1000 life that Set gives, so the city needs more
  // to outlast them.
  city->m_stats.m_life = 30000.0f;
  Clock(100000);
  Combat()->ApplyDamage(a->m_id, city->m_id, 7);
  EXPECT_EQ(city->m_damageBySide[1], 7);
  EXPECT_EQ(notices.texts.size(), 1u);
  // The window runs from the side's last hit, not its first. 104999 is 4999 ms after the hit
  // before it, so 7 + 5 = 12. 109999 is exactly 5000 ms after that, so the tally starts over at 4
  // and a second notice appears.
  Clock(104999);
  Combat()->ApplyDamage(a->m_id, city->m_id, 5);
  EXPECT_EQ(city->m_damageBySide[1], 12);
  EXPECT_EQ(city->m_lastHitBySide[1], 104999);
  EXPECT_EQ(notices.texts.size(), 1u) << "the same attack";
  Clock(109999);
  Combat()->ApplyDamage(a->m_id, city->m_id, 4);
  EXPECT_EQ(city->m_damageBySide[1], 4) << "5000 ms on: a new attack";
  ASSERT_EQ(notices.texts.size(), 2u);
  EXPECT_NE(notices.texts[1].find("under attack"), std::string::npos);

  // 32000 + 20000 = 52000 is more than a signed 16-bit number holds, and a plain sum cut to 16
  // bits would turn negative.
  city->m_damageBySide[1] = 32000;
  Combat()->ApplyDamage(a->m_id, city->m_id, 20000);
  EXPECT_EQ(city->m_damageBySide[1], 32767) << "the tally saturates";
  cTextLibrary::DestroyInstance();
}

TEST_F(CombatTest, OnlyTheHostDrainsAStone) {
  cArmyInstance* a = PlacedArmy(1, 10, 10);
  cDemonStoneInstance* stone = Table()->CreateDemonStone(kStone, 8, 1);
  ASSERT_TRUE(stone);
  cGameMode::SetRole(cGameMode::ROLE_CLIENT);
  Combat()->DrainDemonstone(a->m_id, stone->m_id);
  EXPECT_TRUE(stone->m_drainers.empty());
  cGameMode::SetRole(cGameMode::ROLE_SINGLE);
  // An id that names an army and not a stone is ignored, so the one drainer counted below comes
  // from the next call.
  Combat()->DrainDemonstone(a->m_id, a->m_id);
  Combat()->DrainDemonstone(a->m_id, stone->m_id);
  EXPECT_EQ(stone->m_drainers.size(), 1u);
}

TEST_F(CombatTest, TheHostResolvesAndSendsAndAClientAppliesTheResultOnce) {
  NetMachine h, c;
  ASSERT_NO_FATAL_FAILURE(HostAndJoin(h, "Hal", c, "Cy"));
  cGameMode::SetSessionRunning(true);
  cArmyInstance* a = PlacedArmy(1, 10, 10);
  cArmyInstance* d = PlacedArmy(2, 11, 10);
  Set(a, 10, 10, 0);
  Set(d, 10, 0, 0);

  // Both machines work on the same objects here, so Lost(d) reads the same whichever is in use.
  // What tells them apart is the count of message 331, which carries the result of a hit.
  c.Use();
  PlayNetworkGame();
  Combat()->DoCombat(a->m_id, d->m_id, 0, 0, 0, 0, 1.0f);
  Combat()->DoMissileCombat(a->m_id, Launch(10, 10), false, d->m_id, 0, 0, 0, 0, 1.0f);
  ASSERT_TRUE(Flushed(c, h, {&h, &c}));
  EXPECT_EQ(h.Received(331), 0);
  EXPECT_EQ(Lost(d), 0) << "a client resolves nothing";

  h.Use();
  PlayNetworkGame();
  Combat()->DoCombat(a->m_id, d->m_id, 0, 0, 0, 0, 1.0f);
  EXPECT_EQ(Lost(d), 10) << "the host applies its own result once, through the handler";
  ASSERT_TRUE(Flushed(h, c, {&h, &c}));
  EXPECT_EQ(Lost(d), 10) << "and hears nothing more of it";
  ASSERT_EQ(c.Received(331), 1);
  // Delivery only records the message, as the unchanged loss shows. A copy is kept so that it can
  // be dispatched by hand once the client is in use.
  const NetMachine::Got got = c.got.back();

  // The client's copy, which shares the object here, has not been hit: the host's word makes it
  // fall on the life the host's did.
  c.Use();
  // Life goes from 990 back to 1000, and the message must bring it down to 990 again.
  d->m_stats.m_life += 10.0f;
  DispatchNetMessage(got.sender, got.bytes.data(), static_cast<uint16_t>(got.bytes.size()));
  EXPECT_EQ(Lost(d), 10) << "the client's copy takes the hit on the host's life";
  cGameMode::SetSessionRunning(false);
}

}  // namespace QM_FILE_LOCAL
