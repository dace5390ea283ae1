// The visible-units pool on real instances standing on a flat map.
#include <algorithm>
#include <vector>

#include "../Scripting/HostAPIFixture.h"
#include "Game/GameData/cObjectTypeStats.h"

namespace QM_FILE_LOCAL {

class VisibleUnitsPoolTest : public HostAPIFixture {
protected:
  // Copies a list into a standard vector, which the checks can compare and print and which
  // outlives the record.
  static std::vector<int32_t> Of(const VectorDynArray<int32_t>& list) {
    std::vector<int32_t> out;
    for (int i = 0; i < list.size(); ++i) out.push_back(list[i]);
    return out;
  }
  // Stands at (20, 20) with sight 6; the other objects in these tests are placed relative to that.
  static cMapObjectActiveInstance* Viewer(InstanceId id, int16_t side, uint16_t classWord) {
    cMapObjectActiveInstance* viewer = Army(id, side, 20, 20);
    viewer->m_stats.m_vision[cObjectStats::FINAL] = 6;
    viewer->m_stats.m_class = classWord;
    return viewer;
  }
  static cVisibleUnitsPool* Pool() { return cVisibleUnitsPool::GetInstance(); }
  struct Seen {
    std::vector<int32_t> enemies, friends, armies;
  };
  // The return value is built before the lease leaves scope, so the lists are copied while the
  // record is still held and the caller keeps no pointer into the pool.
  static Seen Look(InstanceId viewer, bool exclude) {
    cVisibleUnitsPool::Lease record;
    Pool()->FindVisibleUnits(viewer, record.Get(), exclude);
    return {Of(record->m_enemies), Of(record->m_friends), Of(record->m_friendlyArmies)};
  }
};

// The viewer counts among its own friends and friendly armies, so every friend count below
// includes it. An unknown id yields empty lists, not a failure.
TEST_F(VisibleUnitsPoolTest, AViewerAloneIsItsOnlyFriend) {
  Viewer(1, 0, 0);
  const Seen seen = Look(1, false);
  EXPECT_TRUE(seen.enemies.empty());
  EXPECT_EQ(seen.friends, std::vector<int32_t>{1});
  EXPECT_EQ(seen.armies, std::vector<int32_t>{1});
  EXPECT_TRUE(Look(2, false).friends.empty()) << "no such viewer";
}

// The pool has four records of its own; a fifth comes from the heap and is tallied until it is
// released. A release succeeds only for a record that is out at the moment.
TEST_F(VisibleUnitsPoolTest, AFifthRecordComesFromTheHeapAndReleasesAreChecked) {
  cVisibleUnits* held[4];
  for (cVisibleUnits*& r : held) {
    r = Pool()->Acquire();
    EXPECT_TRUE(Pool()->IsPreallocated(r));
  }
  cVisibleUnits* fifth = Pool()->Acquire();
  EXPECT_FALSE(Pool()->IsPreallocated(fifth));
  EXPECT_EQ(Pool()->HeapRecordsOut(), 1);
  EXPECT_TRUE(Pool()->Release(fifth));
  EXPECT_EQ(Pool()->HeapRecordsOut(), 0);
  EXPECT_FALSE(Pool()->Release(fifth)) << "a second release is refused";
  cVisibleUnits foreign;
  EXPECT_FALSE(Pool()->Release(&foreign));
  EXPECT_TRUE(Pool()->Release(held[2]));
  EXPECT_FALSE(Pool()->Release(held[2]));
  // With the other three still held, this is the one free record of the pool. Taking it again also
  // makes the four in the array valid for the final releases.
  EXPECT_EQ(Pool()->Acquire(), held[2]) << "the freed record is handed out again";
  for (cVisibleUnits* r : held) EXPECT_TRUE(Pool()->Release(r));
}

TEST_F(VisibleUnitsPoolTest, EnemiesByTheirFlagsAndDemonstonesLast) {
  constexpr uint16_t kSeeker = 0x400;
  // The stone carries the same flag that keeps army 5 off the list, to show that the flag does not
  // hide a stone from a seeker.
  Building(Table()->CreateBlankDemonStone(2), 3, 21, 20)->m_stats.m_flags = UF_NO_THREAT_ASSESS;
  Army(3, 2, 22, 20);
  // Invulnerable: listed as an enemy normally, left out when the caller asks for exclusion.
  Army(4, 2, 20, 22)->m_invincible = 1;
  Army(5, 2, 19, 20)->m_stats.m_flags = UF_NO_THREAT_ASSESS;
  Army(6, 2, 18, 20)->m_alive = 0;
  Army(7, 2, 40, 40);  // beyond sight
  struct Case {
    int16_t side;
    uint16_t classWord;
    bool exclude;
    std::vector<int32_t> enemies;
  } cases[] = {
      // A computer-controlled seeker lists the stone after every other enemy, whatever its flags.
      {8, kSeeker, false, {3, 4, 2}},
      {8, kSeeker, true, {3, 2}},
      // Without the bit, or for a human side, the stone never shows.
      {8, 0, false, {3, 4}},
      {0, kSeeker, false, {3, 4}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "side " << c.side << " class " << c.classWord << " exclude " << c.exclude);
    // The viewer is made anew under the same id for each case; in the first round there is no such
    // object yet.
    Table()->DeleteObject(1);
    Viewer(1, c.side, c.classWord);
    const Seen seen = Look(1, c.exclude);
    std::vector<int32_t> enemies = seen.enemies;
    // The area search's order among the armies is the sector list's; the stone's place is fixed.
    if (enemies.size() > 1) std::sort(enemies.begin(), enemies.end() - (enemies.back() == 2 ? 1 : 0));
    EXPECT_EQ(enemies, c.enemies);
  }
  // Asked of the viewer left by the last case, a human side. Of what it can see, army 3 alone
  // counts.
  EXPECT_EQ(Pool()->CountCombatThreats(1), 1) << "armies count, invulnerable ones not";
}

// A neutral building's attitude is looked up at the top of its parent chain. A hate of 0 or 5
// toward the viewer's side makes it a friend, -1 an enemy.
TEST_F(VisibleUnitsPoolTest, NeutralBuildingsFriendByTheirRootsHate) {
  Viewer(1, 0, 0);
  cBuildingInstance* root = Building(Table()->CreateBlankLair(2), 8, 22, 20);
  cBuildingInstance* child = Building(Table()->CreateBlankLair(3), 8, 23, 20);
  // The child's own disposition is not set, so its answer must come from building 2.
  child->m_parent = 2;
  root->m_disposition[0] = 0;
  Seen seen = Look(1, false);
  EXPECT_EQ(seen.friends.size(), 3u) << "hate 0 is friendly, through the root";
  root->m_disposition[0] = -1;
  seen = Look(1, false);
  EXPECT_EQ(seen.friends, std::vector<int32_t>{1});
  EXPECT_EQ(seen.enemies.size(), 2u);
  // A loop from a damaged save has no root: not friendly, and the walk ends.
  root->m_disposition[0] = 5;
  // Now 2 has parent 3 and 3 has parent 2. The buildings drop out of the friends although the hate
  // of 5 would be friendly.
  root->m_parent = 3;
  seen = Look(1, false);
  EXPECT_EQ(seen.friends, std::vector<int32_t>{1});
  root->m_parent = kNoInstance;
  child->m_stats.m_vision[cObjectStats::FINAL] = 5;
  // A neutral building looking out: its own root's hate toward each side.
  seen = Look(3, false);
  // The child itself, its root and the army of side 0, three cells away and within sight 5.
  EXPECT_EQ(seen.friends.size(), 3u);
}

// The lair counts itself as a friend but not as an army, so with army 3 that makes two friends and
// one army; army 4 belongs to another side.
TEST_F(VisibleUnitsPoolTest, BuildingsCountWhatTheySee) {
  cBuildingInstance* lair = Building(Table()->CreateBlankLair(2), 0, 22, 20);
  lair->m_stats.m_vision[cObjectStats::FINAL] = 5;
  Army(3, 0, 23, 20);
  Army(4, 1, 21, 20);
  // Starting at -1 shows that both results were really written.
  int32_t friends = -1, armies = -1;
  EXPECT_TRUE(cVisibleUnitsPool::CountVisibleAllies(lair, &friends, &armies));
  EXPECT_EQ(friends, 2);
  EXPECT_EQ(armies, 1);
  EXPECT_FALSE(cVisibleUnitsPool::CountVisibleAllies(nullptr, &friends, &armies));
}

}  // namespace QM_FILE_LOCAL
