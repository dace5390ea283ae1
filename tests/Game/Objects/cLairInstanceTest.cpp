// The lair: its attitudes toward the sides (mortals always -20, demons a roll with a bonus for
// its own realm), and its lair modifications held once and changing none of its values.
#include <string>

#include "Game/GameData/cLair.h"
#include "Game/Objects/cLairInstance.h"
#include "ObjectsFixture.h"

namespace QM_FILE_LOCAL {

// The type must be a cLair, because the first test casts m_type to it and reads its realm without
// checking the result.
const int16_t kLair = 2000;

class LairTest : public ObjectsFixture {
protected:
  // The demo data gets one modification of the lair type, so the second test has one to bring to
  // life.
  void SetUp() override {
    ObjectsFixture::SetUp();
    LoadDemoWith(R"(<Mod type="lair"/>)");
  }
  void TearDown() override { ObjectsFixture::TearDown(); }
};

TEST_F(LairTest, MortalsAreAlwaysHostileAndDemonsOfItsRealmRollHigher) {
  cLairInstance* lair = Table()->CreateLair(kLair, 8, 1);
  ASSERT_TRUE(lair);
  const int16_t realm = dynamic_cast<const cLair*>(lair->m_type)->m_own.realm;
  ASSERT_NO_FATAL_FAILURE(CreateSides(3));
  MakeSide(0, cSide::kMortal);
  MakeSide(1, cSide::kDemon)->m_civilisation = realm;
  MakeSide(2, cSide::kDemon)->m_civilisation = static_cast<int16_t>(realm + 1);
  // Each pair is the lowest and highest roll for one side. Both demon ranges span 7, from -1 to 6
  // and from -3 to 4, so the lair's own realm shifts the roll by 2 without widening it.
  const std::vector<std::pair<int32_t, int32_t>> expected = {{-20, -20}, {-1, 6}, {-3, 4}};
  EXPECT_EQ(RolledAttitudeRanges(lair), expected);
}

TEST_F(LairTest, ALairModificationIsHeldOnceAndChangesNothing) {
  cLairInstance* lair = Table()->CreateLair(kLair, 1, 1);
  // Stats and values are copied before the record is added, to compare against afterwards.
  const cObjectStats stats = lair->m_stats;
  const cBuildingValueTriples values = lair->m_values;
  LiveModification* record =
      cModificationManager::GetInstance()->AddLiveModification(0, MOD_LAIR, lair->m_id, MOD_TARGET_OBJECT, 1);
  ASSERT_NE(record, nullptr);
  EXPECT_TRUE(lair->AddModification(record));
  // Adding a record already held answers true and leaves the count at 1. A single removal
  // therefore clears it, however often it was added.
  EXPECT_TRUE(lair->AddModification(record));
  EXPECT_EQ(lair->m_lairModCount, 1);
  EXPECT_EQ(lair->m_lairMods.size(), 1u);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(lair->m_values.maxBuildings[i], values.maxBuildings[i]);
    EXPECT_EQ(lair->m_values.prodFactor[i], values.prodFactor[i]);
  }
  EXPECT_EQ(lair->m_stats.m_maxLife[2], stats.m_maxLife[2]);
  lair->RemoveModification(record);
  EXPECT_EQ(lair->m_lairModCount, 0);
}

}  // namespace QM_FILE_LOCAL
