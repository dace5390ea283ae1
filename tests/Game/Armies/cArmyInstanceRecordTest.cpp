// The army's stored record: byte-for-byte round trips in saved games and scenario files, the
// fields each older version holds, timers that resume with the time they had left, damaged
// records refused whole, and a garrison in a building whose id the record cannot hold.
#include <memory>
#include <string>
#include <vector>

#include "../Scenario/EditorScenarioFixture.h"
#include "../StoredRoundTrip.h"
#include "ArmyFixture.h"
#include "Game/Armies/UnitGroup.h"
#include "Game/Armies/UnitGroupManager.h"
#include "Game/Armies/cAttackOrder.h"
#include "Game/Armies/cMoveOrder.h"
#include "Game/Objects/cBuildingInstance.h"

namespace QM_FILE_LOCAL {

// Writes an army to bytes in memory, deletes it, reads the bytes into a blank army under the same
// id and compares the two. Filled supplies an army with telling values, Saved makes the bytes, and
// Loaded gives back the army or null. The delete between save and load frees the id and the cell
// for the army read back. The StoredContext carries the version and whether the record is for a
// saved game or a scenario, and so decides which fields survive. Saving the loaded army again also
// catches differences in fields that no check names.
class ArmyRecordTest : public ArmyFixture {
protected:
  void TearDown() override { ArmyFixture::TearDown(); }
  // The write status is checked here, so a failed write is reported as such and not only as a
  // difference in bytes later.
  static StoredBytes Saved(cArmyInstance* army, const StoredContext& at) {
    int16_t status = kStoredOk;
    StoredBytes bytes = BytesWrittenBy([&](cFile& f) { return army->Save(f, at); }, &status);
    EXPECT_EQ(status, kStoredOk);
    return bytes;
  }
  // The bytes read into a blank army in the slot: null, the slot empty again, when refused.
  static cArmyInstance* Loaded(InstanceId id, const StoredBytes& bytes, const StoredContext& at,
                               int16_t* status = nullptr) {
    // Load fills an army that already has its slot in the table, so the blank one is made first.
    cArmyInstance* army = Table()->CreateBlankArmy(id);
    EXPECT_NE(army, nullptr);
    if (!army) return nullptr;
    const int16_t read = ReadFromBytes(bytes, [&](cFile& f) { return army->Load(f, at); });
    if (status) *status = read;
    if (read == kStoredOk) return army;
    // A refused army must not stay in the slot: the damage test loads case after case under the
    // same id.
    Table()->DeleteObject(id);
    return nullptr;
  }
  // An army on (10, 10) with every field of its record away from its default.
  static cArmyInstance* Filled() {
    cArmyInstance* army = PlacedArmy(2, 10, 10);
    army->m_eventScripts.m_slots[cArmyEventScripts::ON_CREATE].SetFunction("OnGuardCreated");
    army->m_eventScripts.m_slots[cArmyEventScripts::ON_TAKEDAMAGE].SetFunction("OnGuardHurt");
    army->m_orders.Append(std::make_unique<cMoveOrder>(GridPos(20, 10)));
    ArmyStatus& st = army->m_status;
    st.m_ordersLocked = 1;
    st.m_reserved = 77;
    st.m_concealDelay = 12;
    st.m_invisibleTimeLeft = 900;
    st.m_hasLifeSpan = 1;
    st.m_lifeSpanLeft = 60000;
    st.m_invisible = 1;
    // 300 does not fit in a byte and lies past the map's 60 rows, so this cell comes back only if
    // the coordinate is stored wider than a byte and not clipped to the map.
    st.m_invisibleCell = GridPos(7, 300);
    st.m_attackDisabled = 1;
    st.m_reservedByte = 5;
    st.m_lastSide = 3;
    army->m_unitAI.m_attitude = 2;
    army->m_noUpkeep = 1;
    army->m_guardRadius = 6;
    army->m_keptFromAI = 1;
    // The army holds its timers as absolute game times. They are set relative to Now() so that a
    // test can work out the time left, whatever the clock shows.
    army->m_customAnimationUntil = cArmyInstance::Now() + 2500;
    army->m_homeBuildingId = 444;
    army->m_knockedDownUntil = cArmyInstance::Now() + 1500;
    // One cool-down is still running and one ended 200 ms ago, so the record must also carry a
    // negative time left.
    army->m_spellCooldowns = {SpellCooldown{12, cArmyInstance::Now() + 3000},
                              SpellCooldown{13, cArmyInstance::Now() - 200}};
    army->m_removeWhenFaded = 1;
    army->m_guardedStoneId = 555;
    army->SetConcealment(1, 4000);
    return army;
  }
};

TEST_F(ArmyRecordTest, ARecordRoundTripsInSavedGamesAndScenarioFilesAndTimersKeepTheirTimeLeft) {
  for (const StoredContext at : {SavedGameAt(91), ScenarioAt(91)}) {
    SCOPED_TRACE(at.SavedGame() ? "saved game" : "scenario");
    Clock(1000);
    cArmyInstance* army = Filled();
    // A scenario's armies take their statistics, the concealed flag among them, from their type.
    if (!at.SavedGame()) army->EndConceal(0);
    const InstanceId id = army->m_id;
    // At clock 1000 the first cool-down is ready at 4000 and the second was ready at 800; the
    // record holds them as 3000 and -200 ms left.
    const StoredBytes first = Saved(army, at);
    Table()->DeleteObject(id);
    // Loaded at another game time: every timer keeps the time it had left.
    Clock(50000);
    cArmyInstance* loaded = Loaded(id, first, at);
    ASSERT_NE(loaded, nullptr);
    // The clock has moved on by 49 seconds, yet the bytes must match, which they can only do if
    // times are stored as time left and not as clock values.
    EXPECT_EQ(Saved(loaded, at), first) << FirstDifference(Saved(loaded, at), first);
    EXPECT_EQ(loaded->m_gridPos, GridPos(10, 10));
    // Loading also claims the cell again; restoring m_gridPos alone would leave the army missing
    // from the map.
    EXPECT_EQ(Cell(10, 10)->m_army, loaded);
    EXPECT_STREQ(loaded->m_eventScripts.m_slots[cArmyEventScripts::ON_TAKEDAMAGE].GetFunction().GetText(),
                 "OnGuardHurt");
    ASSERT_EQ(loaded->m_spellCooldowns.size(), 2u);
    // 50000 + 3000 gives 53000, and for the passed one 50000 - 200 gives 49800.
    EXPECT_EQ(loaded->m_spellCooldowns[0].readyTime, 53000) << "3 s left stays 3 s left";
    EXPECT_EQ(loaded->m_spellCooldowns[1].readyTime, 49800) << "a passed cool-down stays passed";
    EXPECT_EQ(loaded->m_knockedDownUntil, 51500);
    EXPECT_EQ(loaded->m_customAnimationUntil, 52500);
    EXPECT_EQ(loaded->m_guardedStoneId, 555);
    if (at.SavedGame()) {
      EXPECT_EQ(loaded->m_orders.GetCount(), 1);
      EXPECT_EQ(loaded->m_status.m_concealMode, 1) << "concealed again";
      EXPECT_EQ(loaded->m_status.m_concealTimeLeft, 4000);
      EXPECT_EQ(loaded->m_status.m_invisibleCell, GridPos(7, 300));
      EXPECT_EQ(loaded->m_status.m_lastSide, 3);
      EXPECT_EQ(loaded->m_unitAI.m_attitude, 2);
    } else {
      // A scenario carries no orders, status or stance, and its armies' statistics are their
      // type's.
      EXPECT_EQ(loaded->m_orders.GetCount(), 0);
      EXPECT_EQ(loaded->m_status.m_concealMode, 0);
      EXPECT_EQ(loaded->m_unitAI.m_attitude, 0);
    }
    Table()->DeleteObject(id);
  }
}

TEST_F(ArmyRecordTest, AScenarioArmyTakesFreshStatisticsFromItsType) {
  cArmyInstance* army = PlacedArmy(2, 10, 10);
  const InstanceId id = army->m_id;
  const int16_t typeArmor = army->m_stats.m_armor[0];
  // Moves the armour away from the type's value, so the check at the end can tell a fresh value
  // from a stored one.
  army->m_stats.m_armor[0] = static_cast<int16_t>(typeArmor + 9);
  const StoredBytes bytes = Saved(army, ScenarioAt(91));
  Table()->DeleteObject(id);
  cArmyInstance* loaded = Loaded(id, bytes, ScenarioAt(91));
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(loaded->m_stats.m_armor[0], typeArmor);
}

TEST_F(ArmyRecordTest, EachOlderVersionReadsOnlyTheFieldsItHolds) {
  // Each row switches on what its version adds to the row before. The last side is in none of
  // them, so even version 79 must leave it at its default of -1.
  const struct {
    int32_t version;
    bool status, stance, lifeSpan, invisibleCell, customAnimation, cooldowns, lastSide;
  } cases[] = {
      {25, false, false, false, false, false, false, false}, {40, true, false, false, false, false, false, false},
      {47, true, true, false, false, false, false, false},   {60, true, true, true, true, false, false, false},
      {79, true, true, true, true, true, true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("version " + std::to_string(c.version));
    cArmyInstance* army = Filled();
    const InstanceId id = army->m_id;
    const StoredBytes bytes = Saved(army, SavedGameAt(c.version));
    Table()->DeleteObject(id);
    cArmyInstance* loaded = Loaded(id, bytes, SavedGameAt(c.version));
    ASSERT_NE(loaded, nullptr);
    const ArmyStatus& st = loaded->m_status;
    // A field the version lacks must come back at its default, which is not zero for all: the
    // custom animation time and the last side fall back to -1.
    EXPECT_EQ(st.m_concealMode, c.status ? 1 : 0);
    EXPECT_EQ(st.m_invisibleTimeLeft, c.status ? 900 : 0) << "from version 36";
    EXPECT_EQ(loaded->m_unitAI.m_attitude, c.stance ? 2 : 0);
    EXPECT_EQ(st.m_lifeSpanLeft, c.lifeSpan ? 60000 : 0);
    EXPECT_EQ(st.m_invisibleCell, c.invisibleCell ? GridPos(7, 300) : GridPos(0, 0));
    // The clock stands still between save and load here, so the time left added to Now() gives the
    // original time again.
    EXPECT_EQ(loaded->m_customAnimationUntil, c.customAnimation ? cArmyInstance::Now() + 2500 : -1);
    EXPECT_EQ(loaded->m_spellCooldowns.size(), c.cooldowns ? 2u : 0u);
    EXPECT_EQ(st.m_lastSide, c.lastSide ? 3 : -1);
    // Among these versions 25 and 40 lack the guard radius, while 47, 60 and 79 hold it.
    EXPECT_EQ(loaded->m_guardRadius, c.version >= 43 ? 6 : 0);
    // Writing in the same old version must give the same bytes, so reader and writer agree on the
    // layout of that version.
    EXPECT_EQ(Saved(loaded, SavedGameAt(c.version)), bytes);
    Table()->DeleteObject(id);
  }
}

TEST_F(ArmyRecordTest, ADamagedRecordIsRefusedNamingTheArmyAndKeepsNothing) {
  StartupLogCapture log;
  cArmyInstance* army = Filled();
  army->EndConceal(0);
  const InstanceId id = army->m_id;
  const StoredContext at = SavedGameAt(91);
  int16_t status = kStoredOk;
  // The size of the base class's part is the offset where the army's own fields begin: first the
  // 16-bit garrison id, then at base + 2 the length of the first script name.
  const size_t base =
      BytesWrittenBy([&](cFile& f) { return army->cMapObjectActiveInstance::Save(f, at); }, &status).size();
  const StoredBytes good = Saved(army, at);
  Table()->DeleteObject(id);
  // The cool-down count stands before its two entries and the last two fields.
  const size_t cooldowns = good.size() - 5 - 2 * 6 - 4;
  // Counted from the end, the last two fields take 5 bytes, the two entries 6 each and the count
  // 4, which puts the count 21 bytes before the end. A count of 3 asks for 18 bytes where only 17
  // follow, so it is refused by the bytes left; 40000 is also over the fixed bound.
  std::vector<DamagedRecord> cases = {
      {"garrison id -5", With16At(good, base, -5), kStoredBadValue},
      {"a script name of length -1", WithValueAt(good, base + 2, -1), kStoredBadValue},
      {"a script name of length 1,000,000", WithValueAt(good, base + 2, 1000000), kStoredBadValue},
      {"a cool-down count past the stream", WithValueAt(good, cooldowns, 3), kStoredBadValue},
      {"a cool-down count past its bound", WithValueAt(good, cooldowns, 40000), kStoredBadValue},
  };
  AddEveryCut(&cases, good);
  // A cut inside the cool-down entries leaves fewer bytes than the count names.
  for (DamagedRecord& c : cases)
    if (c.status == kStoredTruncated && c.data.size() >= cooldowns + 4 && c.data.size() < cooldowns + 4 + 12)
      c.status = kStoredBadValue;
  // Those cuts are expected as a bad value because the count itself was read whole: it names 2
  // entries, 12 bytes, and fewer are left. A cut after both entries still counts as truncated.
  for (const DamagedRecord& c : cases) {
    int16_t read = kStoredOk;
    EXPECT_EQ(Loaded(id, c.data, at, &read), nullptr) << c.what;
    EXPECT_EQ(read, c.status) << c.what;
    EXPECT_FALSE(Exists(id)) << c.what;
    // The good record stands on (10, 10), so a load that claimed its cell before failing would
    // leave fewer than 3600 cells without an army.
    ASSERT_EQ(Claimed(nullptr), 60 * 60) << c.what << ": no cell names the refused army";
  }
  EXPECT_NE(log.Text().find("ERROR: army " + std::to_string(id) + "'s record is damaged at offset"), std::string::npos);
}

// Hiding drops the attacks against and of the army when it begins; one saved while hidden had
// its orders given since, and the load must not begin its concealment again.
TEST_F(ArmyRecordTest, AConcealedArmyAndItsFoesKeepTheirAttackOrdersThroughALoad) {
  cArmyInstance* spy = PlacedArmy(2, 10, 10);
  cArmyInstance* guard = PlacedArmy(3, 12, 10);
  // Concealment has to begin before the two orders are given, since its start would drop both.
  spy->SetConcealment(2, 0);
  spy->m_orders.Append(std::make_unique<cAttackOrder>(guard->m_id, guard->m_side));
  guard->m_orders.Append(std::make_unique<cAttackOrder>(spy->m_id, spy->m_side));
  const InstanceId id = spy->m_id;
  const StoredBytes bytes = Saved(spy, SavedGameAt(91));
  Table()->DeleteObject(id);
  // The spy returns under its old id, so the guard's order, which names its target by id, points
  // at it again.
  cArmyInstance* loaded = Loaded(id, bytes, SavedGameAt(91));
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(loaded->m_status.m_concealMode, 2);
  EXPECT_EQ(loaded->m_concealed, 1);
  // The concealed state shows in three places, the status mode, m_concealed and this flag in the
  // statistics, and the load has to bring back all of them.
  EXPECT_NE(loaded->m_stats.m_flags & cArmyInstance::kConcealedFlag, 0u);
  ASSERT_EQ(loaded->m_orders.GetCount(), 1) << "the spy's attack went in the load";
  EXPECT_EQ(loaded->m_orders.At(0)->GetTargetId(), guard->m_id);
  ASSERT_EQ(guard->m_orders.GetCount(), 1) << "the attack on the spy went in the load";
  EXPECT_EQ(guard->m_orders.At(0)->GetTargetId(), id);
}

TEST_F(ArmyRecordTest, AnArmyGarrisonedInBuilding40000IsInsideItAfterLoading) {
  StartupLogCapture log;
  // The record keeps the garrison id in a signed 16-bit field, which ends at 32767, so 40000
  // cannot be written there.
  cBuildingInstance* city = Table()->CreateCity(2020, 2, 1, 40000);
  ASSERT_NE(city, nullptr);
  ASSERT_EQ(city->m_id, 40000);
  cArmyInstance* army = PlacedArmy(2, 10, 10);
  const InstanceId id = army->m_id;
  city->m_garrisonBonus = 10;
  ASSERT_TRUE(city->CanGarrison(army));
  city->GarrisonUnit(id);
  ASSERT_EQ(army->m_garrisonBuildingId, 40000);
  const StoredBytes bytes = Saved(army, SavedGameAt(91));
  // The save still succeeds; the id that does not fit is reported in the log.
  EXPECT_NE(log.Text().find("army " + std::to_string(id) + " is garrisoned in building 40000"), std::string::npos);
  // Read back in a saved game's order: the armies, then the buildings with their groups.
  army->m_garrisonBuildingId = kNoInstance;
  // The city is not deleted and still lists the army's id, which is the only link left between the
  // two.
  Table()->DeleteObject(id);
  cArmyInstance* loaded = Loaded(id, bytes, SavedGameAt(91));
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(loaded->m_garrisonBuildingId, kNoInstance) << "the record could not hold the id";
  // Has to run once both armies and buildings are there: it finds the army in the city's group and
  // sets the id that the record lost.
  cArmyInstance::RestoreGarrisons();
  EXPECT_EQ(loaded->m_garrisonBuildingId, 40000);
  // The army is off the map just like the stray below; being held by a building is what keeps it
  // from being marked for removal.
  EXPECT_EQ(loaded->m_remove, 0);
  EXPECT_FALSE(loaded->IsOnMap());
  // An army off the map that no building holds goes.
  cArmyInstance* stray = MakeArmy(2);
  cArmyInstance::RestoreGarrisons();
  EXPECT_EQ(stray->m_remove, 1);
}

}  // namespace QM_FILE_LOCAL
