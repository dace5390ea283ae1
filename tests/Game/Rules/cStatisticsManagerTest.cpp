// The statistics block of a saved game: today's eight records round trip field by field, the
// shorter records of older files are passed over, and a short block changes nothing.
#include "Game/Rules/cStatisticsManager.h"

#include <gtest/gtest.h>

#include "tests/Game/StoredRoundTrip.h"

namespace QM_FILE_LOCAL {

// Checks the per-side counters through saving, loading and booking. Save, Load, AddStat and
// GetStat are static and work on one shared instance, so a test fills or resets that instance
// first, and TearDown destroys it to keep counts from leaking into the next test. The save tests
// turn the instance into bytes, reset it and load the bytes back under a chosen game version.
class cStatisticsManagerTest : public ::testing::Test {
protected:
  void TearDown() override { cStatisticsManager::DestroyInstance(); }

  // Most values depend on the side, so records swapped between sides would show up. Only side 2 is
  // a demon, and the kills are written at the mirrored index 7 - side.
  static cStatisticsManager Filled() {
    cStatisticsManager stats;
    for (int side = 0; side < SideStatistics::kSides; ++side) {
      SideStatistics& s = stats.m_sides[side];
      s.m_armiesKilled = 10 + side;
      s.m_killsBySide[7 - side] = -side;
      s.m_razedBySide[side] = 3;
      s.m_resourcesSpent[5] = 1000 * side;
      s.m_gameTime = 123456;
      s.m_isDemon = side == 2 ? 1 : 0;
      s.m_reserved = 9;
      s.m_realTime = 77 + side;
    }
    return stats;
  }

  // Writes the live instance, not an argument, so callers must fill that instance beforehand.
  static StoredBytes Saved(const StoredContext& at) {
    int16_t status = kStoredOk;
    StoredBytes bytes = BytesWrittenBy([&](cFile& f) { return cStatisticsManager::Save(f, at); }, &status);
    EXPECT_EQ(status, kStoredOk);
    return bytes;
  }
};

TEST_F(cStatisticsManagerTest, TheBlockOfEveryVersionRoundTripsAtItsStoredSize) {
  // The sizes are for eight sides. Version 81 already has today's record, version 80 still has 219
  // bytes a side, version 40 has 207, and version 13 stores no block.
  struct Case {
    int32_t version;
    size_t size;
  } cases[] = {{91, 8u * SideStatistics::kSavedSize},
               {81, 8u * SideStatistics::kSavedSize},
               {80, 8u * 219},
               {40, 8u * 207},
               {13, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.version);
    EXPECT_TRUE(FieldsRoundTrip(Filled(), cStatisticsManager(), SavedGameAt(c.version)));
    *cStatisticsManager::GetInstance() = Filled();
    EXPECT_EQ(Saved(SavedGameAt(c.version)).size(), c.size);
  }
}

TEST_F(cStatisticsManagerTest, TheLiveRecordsComeBackAndAnOldBlockLeavesThemReset) {
  *cStatisticsManager::GetInstance() = Filled();
  const StoredBytes today = Saved(SavedGameAt(91));
  cStatisticsManager::Reset();
  ASSERT_EQ(ReadFromBytes(today, [](cFile& f) { return cStatisticsManager::Load(f, SavedGameAt(91)); }), kStoredOk);
  EXPECT_TRUE(cStatisticsManager::IsDemonSide(2));
  // Filled gives side 5 a real time of 77 + 5 = 82.
  EXPECT_EQ(cStatisticsManager::GetStat(STAT_REAL_TIME, 5, 0), 82);

  cStatisticsManager::Reset();
  // The filler is non-zero, so any old byte that reached a counter would be noticed; the load must
  // succeed yet leave the reset values.
  const StoredBytes old(8u * 219, 0xAB);
  ASSERT_EQ(ReadFromBytes(old, [](cFile& f) { return cStatisticsManager::Load(f, SavedGameAt(70)); }), kStoredOk);
  EXPECT_FALSE(cStatisticsManager::IsDemonSide(2));
  EXPECT_EQ(cStatisticsManager::GetStat(STAT_ARMIES_KILLED, 0, 0), 0);
}

TEST_F(cStatisticsManagerTest, AShortBlockIsRefusedAndChangesNothing) {
  *cStatisticsManager::GetInstance() = Filled();
  const StoredBytes today = Saved(SavedGameAt(91));
  cStatisticsManager::Reset();
  // The 4 differs from both the 0 of a reset and the 10 in the saved block, so a partial load and
  // a cleared record would each be caught.
  cStatisticsManager::GetInstance()->m_sides[0].m_armiesKilled = 4;
  for (const StoredContext at : {SavedGameAt(91), SavedGameAt(60)}) {
    const StoredBytes cut(today.begin(), today.end() - 300);
    EXPECT_EQ(ReadFromBytes(cut, [&](cFile& f) { return cStatisticsManager::Load(f, at); }), kStoredTruncated);
    EXPECT_EQ(cStatisticsManager::GetStat(STAT_ARMIES_KILLED, 0, 0), 4);
  }
}

TEST_F(cStatisticsManagerTest, BookingsReachTheCountersTheirKindsName) {
  cStatisticsManager::Reset();
  // The other side, 5, does not receive this count; it goes to side 2. Only STAT_KILLS_BY_SIDE
  // uses 5 to pick a counter.
  cStatisticsManager::AddStat(STAT_ARMIES_KILLED, 2, 5, -1, -1, 1);
  cStatisticsManager::AddStat(STAT_BUILDINGS_BUILT, 2, -1, -1, -1, -1);
  cStatisticsManager::AddStat(STAT_KILLS_BY_SIDE, 2, 5, -1, -1, 1);
  // Side 8 lies past the last side, 7, and 19 on the next line is not a counted kind; both
  // bookings are dropped and read back as 0.
  cStatisticsManager::AddStat(STAT_SPELLS_CAST, 8, -1, -1, -1, 1);
  cStatisticsManager::AddStat(19, 2, -1, -1, -1, 1);
  // Each 4096 counts as half a unit. The first is held as a fraction, and the second completes 1
  // and leaves a fraction of exactly 0.
  for (int i = 0; i < 2; ++i) cStatisticsManager::AddStat(STAT_RESOURCES_GAINED, 2, 0, 0, 4096, 1);
  cStatisticsManager::AddStat(STAT_RESOURCES_SPENT, 2, 1, 3, 0, 1);
  cStatisticsManager::AddStat(STAT_RESOURCES_SPENT, 2, 6, 3, 0, 1);
  struct Case {
    int kind, side, other, expected;
  } cases[] = {
      {STAT_ARMIES_KILLED, 2, -1, 1},    {STAT_KILLS_BY_SIDE, 2, 5, 1},    {STAT_KILLS_BY_SIDE, 2, 8, 0},
      {STAT_BUILDINGS_BUILT, 2, -1, -1}, {STAT_RESOURCES_GAINED, 2, 0, 1}, {STAT_RESOURCES_SPENT, 2, 1, 3},
      {STAT_RESOURCES_GAINED, 2, 6, 0},  {STAT_SPELLS_CAST, 8, -1, 0},     {19, 2, -1, 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(cStatisticsManager::GetStat(c.kind, c.side, c.other), c.expected) << c.kind << " " << c.other;
  EXPECT_EQ(cStatisticsManager::GetInstance()->m_gainedFractions[2][0], 0.0f);
}

TEST_F(cStatisticsManagerTest, MouseTravelGoesToTheSideThatBookedItWhicheverSideIsAsked) {
  cStatisticsManager::Reset();
  // The pair is a position, not a step: from (0, 0) to (3000, 4000) is 5000, which is read back as
  // 5.
  cStatisticsManager::AddStat(STAT_MOUSE_TRAVEL, 1, -1, 3000, 4000, 1);
  // Asking about side 4 gives 0, and the pending travel still belongs to side 1, which booked it.
  EXPECT_EQ(cStatisticsManager::GetStat(STAT_MOUSE_TRAVEL, 4, -1), 0);
  EXPECT_EQ(cStatisticsManager::GetStat(STAT_MOUSE_TRAVEL, 1, -1), 5);
  // Moves booked for another side first close the travel pending for the one before.
  cStatisticsManager::AddStat(STAT_MOUSE_TRAVEL, 1, -1, 0, 0, 1);
  cStatisticsManager::AddStat(STAT_MOUSE_TRAVEL, 4, -1, 3000, 4000, 1);
  // Side 1 gets another 5 for moving back to (0, 0), 10 in all; side 4 is charged only from there
  // on.
  EXPECT_EQ(cStatisticsManager::GetStat(STAT_MOUSE_TRAVEL, 1, -1), 10);
  EXPECT_EQ(cStatisticsManager::GetStat(STAT_MOUSE_TRAVEL, 4, -1), 5);
}

}  // namespace QM_FILE_LOCAL
