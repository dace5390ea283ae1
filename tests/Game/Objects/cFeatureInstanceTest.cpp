// A feature's record reads back as written, and a short record is refused.
#include "Engine/ar3d/Actor.h"
#include "Framework/Base/cMemoryFile.h"
#include "Game/Objects/cFeatureInstance.h"
#include "ObjectsFixture.h"
#include "tests/Game/StoredRoundTrip.h"

namespace QM_FILE_LOCAL {

class FeatureTest : public ObjectsFixture {
protected:
  void SetUp() override {
    ObjectsFixture::SetUp();
    LoadDemo();
  }
  static std::vector<unsigned char> SaveOf(cFeatureInstance& f) {
    cMemoryFile out;
    Empty(out);
    f.Save(out, ScenarioAt(91));
    return Contents(out);
  }
};

TEST_F(FeatureTest, ARecordRoundTripsAndAShortOneIsRefused) {
  cFeatureInstance feature(4, 70);
  ASSERT_TRUE(feature.m_display);
  feature.m_gridPos = GridPos(-1, -1);
  feature.m_heading = 0.5f;
  feature.m_scale = 1.5f;
  // The position written is the actor's, where the editor may have moved it.
  ASSERT_NE(feature.m_actor, nullptr);
  feature.m_actor->set_position(123.0f, 4.5f, 678.0f);
  const std::vector<unsigned char> bytes = SaveOf(feature);

  cMemoryFile in;
  Fill(in, bytes);
  cFeatureInstance back;
  ASSERT_EQ(back.Load(in, ScenarioAt(91)), kStoredOk);
  EXPECT_EQ(in.Seek(0, 1), in.GetSize());
  EXPECT_EQ(back.m_id, 4);
  EXPECT_EQ(back.m_displayId, 70);
  EXPECT_FLOAT_EQ(back.m_scale, 1.5f);
  EXPECT_FLOAT_EQ(back.m_position[0], 123.0f);
  EXPECT_FLOAT_EQ(back.m_position[1], 4.5f);
  EXPECT_FLOAT_EQ(back.m_position[2], 678.0f);
  EXPECT_EQ(SaveOf(back), bytes) << "the record written again is the same";

  Fill(in, std::vector<unsigned char>(bytes.begin(), bytes.end() - 4));
  cFeatureInstance cut;
  EXPECT_EQ(cut.Load(in, ScenarioAt(91)), kStoredTruncated);
}

// Through its own Save and Load, in both kinds of file and across the scale's version gate.
TEST_F(FeatureTest, ARecordSavesAgainAsItWasRead) {
  for (int32_t version : {6, 7, 91}) {
    for (const StoredContext at : {ScenarioAt(version), SavedGameAt(version)}) {
      SCOPED_TRACE(testing::Message() << version << (at.SavedGame() ? " saved game" : " scenario"));
      cFeatureInstance feature(9, 71);
      feature.m_gridPos = GridPos(-1, -1);
      feature.m_heading = 1.25f;
      if (version >= 7) feature.SetScale(0.5f);
      feature.m_actor->set_position(40.0f, 50.0f, 6.0f);
      cFeatureInstance fresh;
      EXPECT_TRUE(SaveLoadRoundTrip(feature, fresh, at));
    }
  }
}

}  // namespace QM_FILE_LOCAL
