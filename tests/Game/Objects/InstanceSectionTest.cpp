#include <cstring>

#include "ObjectsFixture.h"
#include "Platform/win32/LittleEndian.h"
#include "tests/Game/StoredRoundTrip.h"

namespace QM_FILE_LOCAL {

using Bytes = std::vector<unsigned char>;

class InstanceSectionTest : public ObjectsFixture {
protected:
  // One object of every saved kind, out of id order, and moved cursors.
  static void Populate() {
    cActiveObjectInstanceManager* table = Table();
    const struct {
      int32_t kind;
      InstanceId id;
    } objects[] = {{BK_CITY, 40},  {BK_LAIR, 12}, {BK_LAIR, 3},        {BK_VILLAGE, 7},
                   {BK_PORTAL, 9}, {BK_SITE, 21}, {BK_DEMONSTONE, 30}, {BK_STRATEGIC_POINT, 31}};
    for (const auto& o : objects) {
      cBuildingInstance* b = table->CreateBlankBuilding(o.kind, o.id);
      ASSERT_NE(b, nullptr);
      b->m_side = static_cast<int16_t>(o.id % 9);
      b->m_gridPos = GridPos(static_cast<int16_t>(o.id), 4);
      b->m_stats.m_life = 10.0f + o.id;
    }
    cChestInstance* chest = table->CreateBlankChest(55);
    ASSERT_NE(chest, nullptr);
    table->m_rollingCursor = 77;
    table->m_highestId = 60;
    for (int s = 0; s < 9; ++s) table->m_laneCursor[s] = s + 9 * (s + 2);
  }
  // The layout of the table's section with the buildings' records in their scenario form: these
  // buildings are blank, and an unbuilt building read from a saved game starts its construction
  // again with a quarter of its life.
  static Bytes Saved(int32_t version = 91) {
    cMemoryFile out;
    Empty(out);
    EXPECT_EQ(Table()->Save(out, ScenarioAt(version)), kStoredOk);
    return Contents(out);
  }
  static bool LoadBytes(const Bytes& bytes, int32_t version, int32_t* consumed = nullptr) {
    cMemoryFile in;
    Fill(in, bytes);
    const bool ok = Table()->Load(in, ScenarioAt(version)) == kStoredOk;
    if (consumed) *consumed = in.Seek(0, 1);
    return ok;
  }
  static int32_t ObjectCount() {
    int32_t n = 0;
    for (InstanceId id = 0; id < kMaxInstances; ++id) n += Table()->GetObject(id) != nullptr;
    return n;
  }
};

TEST_F(InstanceSectionTest, TheSectionRoundTripsAndRestoresTheCursors) {
  Populate();
  const Bytes first = Saved();
  cActiveObjectInstanceManager::DestroyInstance();
  ASSERT_TRUE(LoadBytes(first, 91));
  EXPECT_EQ(ObjectCount(), 9);
  EXPECT_EQ(Saved(), first);
  cActiveObjectInstanceManager* table = Table();
  EXPECT_EQ(table->m_rollingCursor, 77);
  EXPECT_EQ(table->m_highestId, 60);
  EXPECT_EQ(table->m_laneCursor[4], 58);
  EXPECT_EQ(table->m_lastIncomeStep, -1);
  auto* lair = dynamic_cast<cBuildingInstance*>(table->GetObject(12));
  ASSERT_NE(lair, nullptr);
  EXPECT_EQ(lair->m_kind, BK_LAIR);
  EXPECT_EQ(lair->m_side, 3);
  EXPECT_EQ(lair->m_stats.m_life, 22.0f);
  EXPECT_EQ(table->AllocateId(0), 77) << "allocation goes on where the saved game stopped";
}

// The cursors at the section's end, before and after the lanes were stored.
TEST_F(InstanceSectionTest, TheCursorsSaveAgainAsTheyWereRead) {
  StoredInstanceCursors cursors;
  cursors.rollingCursor = 77;
  cursors.highestId = 60;
  for (int s = 0; s < StoredInstanceCursors::kSideCount; ++s) cursors.laneCursor[s] = s + 9 * (s + 2);
  for (int32_t version : {88, 89, 91})
    EXPECT_TRUE(FieldsRoundTrip(cursors, StoredInstanceCursors(), SavedGameAt(version)));
}

TEST_F(InstanceSectionTest, AnEmptyTableWritesEveryGroupEnd) {
  Bytes expected;
  for (int group = 0; group < 8; ++group) append_le32(expected, -1);
  append_le32(expected, 0);
  append_le32(expected, 0);
  for (int s = 0; s < 9; ++s) append_le32(expected, s);
  EXPECT_EQ(Saved(), expected);
}

// The writer writes exactly what the reader of the same version reads: the section saved at any
// version the reader accepts loads whole and saves again to the same bytes.
TEST_F(InstanceSectionTest, EveryAcceptedVersionRoundTrips) {
  for (int32_t version = 0; version <= cActiveObjectInstanceManager::kSectionVersion; ++version) {
    SCOPED_TRACE(version);
    cActiveObjectInstanceManager::DestroyInstance();
    Populate();
    const Bytes first = Saved(version);
    cActiveObjectInstanceManager::DestroyInstance();
    Bytes followed = first;
    followed.push_back(0xAB);  // what follows the section
    int32_t consumed = 0;
    ASSERT_TRUE(LoadBytes(followed, version, &consumed));
    EXPECT_EQ(consumed, static_cast<int32_t>(first.size()));
    EXPECT_EQ(ObjectCount(), version >= 50 ? 9 : version >= 39 ? 8 : 7);
    EXPECT_EQ(Saved(version), first);
  }
}

// Older files lack the later groups and the lane cursors.
TEST_F(InstanceSectionTest, OlderVersionsReadTheirOwnLayout) {
  const struct {
    int32_t version;
    int groups;
    bool lanes;
  } cases[] = {{38, 6, false}, {49, 7, false}, {88, 8, false}, {89, 8, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.version);
    cActiveObjectInstanceManager::DestroyInstance();
    Bytes b;
    for (int g = 0; g < c.groups; ++g) append_le32(b, -1);
    append_le32(b, 5);
    append_le32(b, 6);
    if (c.lanes)
      for (int s = 0; s < 9; ++s) append_le32(b, s + 18);
    b.push_back(0xAB);  // what follows the section
    int32_t consumed = 0;
    ASSERT_TRUE(LoadBytes(b, c.version, &consumed));
    EXPECT_EQ(consumed, static_cast<int32_t>(b.size()) - 1);
    EXPECT_EQ(Table()->m_rollingCursor, 5);
    EXPECT_EQ(Table()->m_highestId, 6);
    EXPECT_EQ(Table()->m_laneCursor[2], c.lanes ? 20 : 2);
  }
}

// A damaged section is refused whole: nothing of it stays in the table, and objects loaded
// before it (the armies) stay as they were.
TEST_F(InstanceSectionTest, DamagedSectionsAreRefusedAndLeaveNothingBehind) {
  Populate();
  const Bytes good = Saved();
  struct Case {
    const char* what;
    Bytes bytes;
  };
  std::vector<Case> cases;
  for (size_t cut : {size_t(2), size_t(6), size_t(40), good.size() / 3, good.size() / 2, good.size() - 60,
                     good.size() - 41, good.size() - 20, good.size() - 1})
    cases.push_back({"cut", Bytes(good.begin(), good.begin() + static_cast<long>(cut))});
  const auto withId = [&](int32_t id) {
    Bytes b = good;
    put_le32(b.data(), static_cast<uint32_t>(id));  // the first lair record's id
    return b;
  };
  cases.push_back({"id 100000", withId(100000)});
  cases.push_back({"id -2", withId(-2)});
  cases.push_back({"the second lair's id again", withId(12)});
  cases.push_back({"the army's id", withId(2)});
  {
    Bytes b = good;
    put_le32(b.data() + b.size() - 36 + 4, 5);  // lane 1 cursor outside its lane
    cases.push_back({"lane cursor", b});
  }
  {
    Bytes b = good;
    put_le32(b.data() + b.size() - 40, 100000);  // highest id
    cases.push_back({"highest id", b});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.what << " (" << c.bytes.size() << " bytes)");
    cActiveObjectInstanceManager::DestroyInstance();
    cArmyInstance* army = Army(2, 1);
    ASSERT_NE(army, nullptr);
    EXPECT_FALSE(LoadBytes(c.bytes, 91));
    EXPECT_EQ(ObjectCount(), 1);
    EXPECT_EQ(Table()->GetObject(2), army);
    EXPECT_EQ(Table()->m_rollingCursor, 0);
  }
  // A newer version than this program writes is not guessed at.
  cActiveObjectInstanceManager::DestroyInstance();
  EXPECT_FALSE(LoadBytes(good, 92));
}

}  // namespace QM_FILE_LOCAL
