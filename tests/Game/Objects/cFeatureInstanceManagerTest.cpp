/*
 * Checks the manager's linked list of features: its section in a file, creation by display name,
 * and finding and destroying by circle. Section builds the bytes, LoadBytes feeds them to the
 * single manager, and Ids walks the list from m_head so that a test can compare its order. Loading
 * adds to the list as it stands, so a case that needs a fresh one calls DestroyInstance first and
 * then fetches the manager again. Tests that place features initialize the map before, because a
 * feature needs a cell to stand on.
 */
#include "Game/Objects/cFeatureInstanceManager.h"

#include "Game/Objects/cFeatureInstance.h"
#include "ObjectsFixture.h"
#include "Platform/win32/LittleEndian.h"

namespace QM_FILE_LOCAL {

using Bytes = std::vector<unsigned char>;

class FeatureTableTest : public ObjectsFixture {
protected:
  void SetUp() override {
    ObjectsFixture::SetUp();
    LoadDemo();
  }
  // A feature section: the count, then one record per (id, display id).
  static Bytes Section(int32_t count, const std::vector<std::pair<int32_t, int16_t>>& features) {
    // The count is written apart from the records, so a section can announce more or fewer than it
    // holds.
    cMemoryFile out;
    Empty(out);
    unsigned char raw[4];
    put_le32(raw, static_cast<uint32_t>(count));
    out.Write(raw, 4);
    for (const auto& f : features) {
      cFeatureInstance feature(f.first, f.second);
      // This position is off the map, so the records load without any map being set up.
      feature.m_gridPos = GridPos(-1, -1);
      feature.Save(out, ScenarioAt(91));
    }
    return Contents(out);
  }
  static bool LoadBytes(const Bytes& bytes) {
    cMemoryFile in;
    Fill(in, bytes);
    return cFeatureInstanceManager::GetInstance()->Load(in, ScenarioAt(91)) == kStoredOk;
  }
  static std::vector<int32_t> Ids() {
    std::vector<int32_t> ids;
    for (cFeatureInstance* f = cFeatureInstanceManager::GetInstance()->m_head; f; f = f->m_next) ids.push_back(f->m_id);
    return ids;
  }
};

TEST_F(FeatureTableTest, LoadingKeepsFileOrderDropsUnknownDisplaysAndRenumbersRepeats) {
  // The second 3 becomes 8, one above the highest id in the file, and not 4, although 7 stands
  // after it. It keeps its place in the order, and the next free id is then 9.
  ASSERT_TRUE(LoadBytes(Section(3, {{3, 70}, {3, 71}, {7, 72}})));
  cFeatureInstanceManager* features = cFeatureInstanceManager::GetInstance();
  EXPECT_EQ(Ids(), (std::vector<int32_t>{3, 8, 7}));
  EXPECT_EQ(features->m_nextId, 9);
  EXPECT_EQ(features->m_count, 3);

  cFeatureInstanceManager::DestroyInstance();
  // No display has the id 9999, so that record is dropped and the others keep their ids, with a
  // gap at 2.
  ASSERT_TRUE(LoadBytes(Section(5, {{0, 70}, {1, 71}, {2, 9999}, {3, 72}, {4, 70}})));
  EXPECT_EQ(Ids(), (std::vector<int32_t>{0, 1, 3, 4}));
  EXPECT_EQ(cFeatureInstanceManager::GetInstance()->m_count, 4);
}

TEST_F(FeatureTableTest, DamagedSectionsAreRefusedWithNothingAdded) {
  // Without its last 3 bytes this still holds one whole record, which must not be added either.
  const Bytes two = Section(2, {{0, 70}, {1, 71}});
  const struct {
    const char* what;
    Bytes bytes;
  } cases[] = {
      {"huge count", Section(0x7FFFFFFF, {{0, 70}})},
      {"negative count", Section(-1, {})},
      {"more records announced than written", Section(5, {{0, 70}, {1, 71}})},
      {"record cut short", Bytes(two.begin(), two.end() - 3)},
      {"no count", Bytes{1, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    cFeatureInstanceManager::DestroyInstance();
    // A feature already in the list shows that a refused section leaves earlier features alone as
    // well.
    cFeatureInstanceManager::GetInstance()->AddFeature(70);
    EXPECT_FALSE(LoadBytes(c.bytes));
    EXPECT_EQ(Ids(), std::vector<int32_t>{0});
    EXPECT_EQ(cFeatureInstanceManager::GetInstance()->m_count, 1);
  }
}

TEST_F(FeatureTableTest, SavingWritesTheFeaturesWalked) {
  cFeatureInstanceManager* features = cFeatureInstanceManager::GetInstance();
  cMemoryFile out;
  Empty(out);
  ASSERT_EQ(features->Save(out, ScenarioAt(91)), kStoredOk);
  EXPECT_EQ(Contents(out), (Bytes{0, 0, 0, 0}));

  features->AddFeature(70);
  features->AddFeature(71);
  features->m_count = 7;  // a stale count
  Empty(out);
  ASSERT_EQ(features->Save(out, ScenarioAt(91)), kStoredOk);
  const Bytes saved = Contents(out);
  // The number written comes from walking the list, 2 here, and not from m_count, which says 7.
  EXPECT_EQ(le_i32(saved.data()), 2);
  cFeatureInstanceManager::DestroyInstance();
  ASSERT_TRUE(LoadBytes(saved));
  // AddFeature puts a new feature at the head, so 1 comes before 0. Load appends in file order,
  // which is why saving again gives the same bytes.
  EXPECT_EQ(Ids(), (std::vector<int32_t>{1, 0}));
  Empty(out);
  ASSERT_EQ(cFeatureInstanceManager::GetInstance()->Save(out, ScenarioAt(91)), kStoredOk);
  EXPECT_EQ(Contents(out), saved) << "saved again as read";

  // Destroying by an id no feature has changes nothing.
  cFeatureInstanceManager::GetInstance()->DestroyFeature(42);
  EXPECT_EQ(Ids(), (std::vector<int32_t>{1, 0}));
  cFeatureInstanceManager::GetInstance()->DestroyFeature(1);
  EXPECT_EQ(Ids(), std::vector<int32_t>{0});
  // Destroying feature 1 does not free its id for reuse.
  EXPECT_EQ(cFeatureInstanceManager::GetInstance()->m_nextId, 2);
}

// A feature that cannot stand on its cell is not kept unplaced; unknown names and cells give -1.
TEST_F(FeatureTableTest, CreateByNameRemovesAFeatureThatCannotBePlaced) {
  cFeatureInstanceManager* features = cFeatureInstanceManager::GetInstance();
  EXPECT_EQ(features->CreateFeatureByName("fen_willow", 2, 2, 1.0f, 0.0f), -1) << "no map";
  ASSERT_TRUE(cMapSystem::GetInstance()->Initialize(10, 10));
  EXPECT_EQ(features->CreateFeatureByName("no_such_display", 2, 2, 1.0f, 0.0f), -1);
  EXPECT_EQ(features->CreateFeatureByName("fen_willow", 20, 2, 1.0f, 0.0f), -1);
  cArmyInstance army;
  // The army is a local, so the cell must let go of it before the test ends.
  cMapSystem::GetInstance()->GetGrid(2, 2)->m_army = &army;
  EXPECT_EQ(features->CreateFeatureByName("fen_willow", 2, 2, 1.0f, 0.0f), -1);
  cMapSystem::GetInstance()->GetGrid(2, 2)->m_army = nullptr;
  // A result of -1 alone could hide a feature left in the list without a cell.
  EXPECT_TRUE(Ids().empty());
  EXPECT_EQ(features->m_count, 0);

  std::vector<int32_t> ids;
  features->GetFeaturesInCircle(2, 2, 0, ids);
  EXPECT_TRUE(ids.empty());
}

// Placed features stand in their cell; circles find and destroy them, and a destroyed feature
// leaves its cell.
TEST_F(FeatureTableTest, PlacedFeaturesAreFoundAndDestroyedByCircle) {
  cMapSystem* map = cMapSystem::GetInstance();
  ASSERT_TRUE(map->Initialize(10, 10));
  map->SetupMapSectors();
  cFeatureInstanceManager* features = cFeatureInstanceManager::GetInstance();
  const int32_t willow = features->CreateFeatureByName("fen_willow", 2, 2, 1.5f, 0.5f);
  const int32_t pine = features->CreateFeatureByName("marsh_pine", 3, 2, 1.0f, 0.0f);
  ASSERT_EQ(willow, 0);
  ASSERT_EQ(pine, 1);
  EXPECT_EQ(map->GetGrid(2, 2)->m_featureCount, 1);

  // The distance must be less than the radius: 0 finds nothing, 1 finds the willow in the centre
  // cell, and the pine one cell away needs 2.
  const struct {
    int16_t r;
    std::vector<int32_t> ids;
  } circles[] = {{0, {}}, {1, {0}}, {2, {0, 1}}};
  for (const auto& c : circles) {
    std::vector<int32_t> ids;
    features->GetFeaturesInCircle(2, 2, c.r, ids);
    EXPECT_EQ(ids, c.ids) << "r " << c.r;
  }

  features->DestroyFeaturesInCircle(2, 2, 1);
  EXPECT_EQ(map->GetGrid(2, 2)->m_featureCount, 0);
  EXPECT_EQ(Ids(), std::vector<int32_t>{1});
  features->DestroyFeature(1);
  EXPECT_EQ(map->GetGrid(3, 2)->m_featureCount, 0);
  EXPECT_EQ(features->m_count, 0);
}

}  // namespace QM_FILE_LOCAL
