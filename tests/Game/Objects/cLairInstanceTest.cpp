// The lair: its attitudes toward the sides (mortals always -20, demons a roll with a bonus for
// its own realm), and its lair modifications held once and changing none of its values.
#include <algorithm>
#include <string>

#include "Game/GameData/cLair.h"
#include "Game/Objects/cLairInstance.h"
#include "ObjectsFixture.h"

namespace QM_FILE_LOCAL {

const int16_t kLair = 2000;

class LairTest : public ObjectsFixture {
protected:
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
  cGameScenarioData* scenario = cGameScenarioData::GetInstance();
  ASSERT_NO_FATAL_FAILURE(CreateSides(3));
  scenario->GetGameSide(0)->m_race = 0;
  scenario->GetGameSide(1)->m_race = 1;
  scenario->GetGameSide(1)->m_civilisation = realm;
  scenario->GetGameSide(2)->m_race = 1;
  scenario->GetGameSide(2)->m_civilisation = static_cast<int16_t>(realm + 1);
  int32_t low[3] = {100, 100, 100}, high[3] = {-100, -100, -100};
  for (int roll = 0; roll < 200; ++roll) {
    lair->m_disposition[3] = 9;
    lair->RollAttitudes();
    EXPECT_EQ(lair->m_disposition[3], 0) << "a side that does not exist";
    for (int s = 0; s < 3; ++s) {
      low[s] = std::min(low[s], lair->m_disposition[s]);
      high[s] = std::max(high[s], lair->m_disposition[s]);
    }
  }
  EXPECT_EQ(low[0], -20);
  EXPECT_EQ(high[0], -20);
  EXPECT_EQ(low[1], -1);
  EXPECT_EQ(high[1], 6);
  EXPECT_EQ(low[2], -3);
  EXPECT_EQ(high[2], 4);
}

TEST_F(LairTest, ALairModificationIsHeldOnceAndChangesNothing) {
  cLairInstance* lair = Table()->CreateLair(kLair, 1, 1);
  const cObjectStats stats = lair->m_stats;
  const cBuildingValueTriples values = lair->m_values;
  LiveModification* record =
      cModificationManager::GetInstance()->AddLiveModification(0, MOD_LAIR, lair->m_id, MOD_TARGET_OBJECT, 1);
  ASSERT_NE(record, nullptr);
  EXPECT_TRUE(lair->AddModification(record));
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
