// A zone flag's record: the zone block and the two counted texts after the base fields, the
// layout before scale was stored, and lengths out of bounds refused.
#include "Framework/Base/cMemoryFile.h"
#include "Game/Objects/cFlagInstance.h"
#include "ObjectsFixture.h"
#include "tests/Game/StoredRoundTrip.h"

namespace QM_FILE_LOCAL {

using Bytes = std::vector<unsigned char>;

class FlagTest : public ObjectsFixture {
protected:
  void SetUp() override {
    ObjectsFixture::SetUp();
    LoadDemo();
  }
  static Bytes SaveOf(cFlagInstance& flag, int32_t version) {
    cMemoryFile out;
    Empty(out);
    flag.Save(out, ScenarioAt(version));
    return Contents(out);
  }
  static bool LoadOf(const Bytes& bytes, int32_t version, cFlagInstance* flag) {
    cMemoryFile in;
    Fill(in, bytes);
    const bool ok = flag->Load(in, ScenarioAt(version)) == kStoredOk && flag->HasDisplay();
    if (ok) {
      EXPECT_EQ(in.Seek(0, 1), in.GetSize()) << "the whole record is read";
    }
    return ok;
  }
};

TEST_F(FlagTest, EmptyTextsAreTwoInt16Zeros) {
  cFlagInstance flag(12);
  flag.m_gridPos = GridPos(-1, -1);
  const Bytes bytes = SaveOf(flag, 91);
  // Base fields (19), position (12), zone block (10), two lengths.
  ASSERT_EQ(bytes.size(), 19u + 12u + 10u + 4u);
  EXPECT_EQ(Bytes(bytes.end() - 4, bytes.end()), (Bytes{0, 0, 0, 0}));
  // The zone defaults: radius 5.0, owner 0, scope 2.
  EXPECT_EQ(Bytes(bytes.begin() + 31, bytes.begin() + 41), (Bytes{0, 0, 0xa0, 0x40, 0, 0, 2, 0, 0, 0}));
}

TEST_F(FlagTest, ARecordRoundTripsAndVersion6HasNoScale) {
  cFlagInstance flag(12);
  flag.m_gridPos = GridPos(3, 4);
  flag.m_scale = 2.0f;
  flag.m_position[0] = 11.0f;
  flag.m_radius = 15.0f;
  flag.m_owner = 3;
  flag.m_scope = cFlagInstance::SCOPE_TEAM;
  flag.m_flagName = "north_gate";
  flag.m_script = "OnNorthGate";
  for (int32_t version : {91, 6}) {
    SCOPED_TRACE(version);
    const Bytes bytes = SaveOf(flag, version);
    EXPECT_EQ(bytes.size(), (version >= 7 ? 19u : 15u) + 12u + 10u + 2u + 10u + 2u + 11u);
    cFlagInstance back;
    ASSERT_TRUE(LoadOf(bytes, version, &back));
    EXPECT_EQ(back.m_id, 12);
    EXPECT_EQ(back.m_gridPos, GridPos(3, 4));
    EXPECT_FLOAT_EQ(back.m_scale, version >= 7 ? 2.0f : 1.0f);
    EXPECT_FLOAT_EQ(back.m_position[0], 11.0f);
    EXPECT_FLOAT_EQ(back.m_radius, 15.0f);
    EXPECT_EQ(back.m_owner, 3);
    EXPECT_EQ(back.m_scope, cFlagInstance::SCOPE_TEAM);
    EXPECT_STREQ(back.m_flagName.GetText(), "north_gate");
    EXPECT_STREQ(back.m_script.GetText(), "OnNorthGate");
    EXPECT_TRUE(back.HasDisplay()) << "the zone-flag display";
  }
}

// A flag is read into a fresh object that the table drops when it is refused; the table's own
// test shows that a refused record adds nothing.
TEST_F(FlagTest, BadTextLengthsAndShortRecordsAreRefusedWithTheirReason) {
  cFlagInstance flag(12);
  flag.m_gridPos = GridPos(-1, -1);
  flag.m_flagName = "abc";
  const Bytes good = SaveOf(flag, 91);
  const size_t nameAt = 19 + 12 + 10;
  const struct {
    const char* what;
    Bytes bytes;
    int16_t status;
  } cases[] = {
      {"negative name length",
       [&] {
         Bytes b = good;
         b[nameAt] = 0xff;
         b[nameAt + 1] = 0xff;
         return b;
       }(),
       kStoredBadValue},
      {"name longer than allowed",
       [&] {
         Bytes b = good;
         b[nameAt] = 0x01;
         b[nameAt + 1] = 0x7f;
         return b;
       }(),
       kStoredBadValue},
      {"name past the end",
       [&] {
         Bytes b = good;
         b[nameAt] = 40;
         return b;
       }(),
       kStoredTruncated},
      {"script length missing", Bytes(good.begin(), good.end() - 1), kStoredTruncated},
  };
  for (const auto& c : cases) {
    cMemoryFile in;
    Fill(in, c.bytes);
    cFlagInstance back;
    EXPECT_EQ(back.Load(in, ScenarioAt(91)), c.status) << c.what;
  }
}

// Through its own Save and Load, in both kinds of file and across the scale's version gate; a
// text no reader would take is not written.
TEST_F(FlagTest, ARecordSavesAgainAsItWasReadAndATooLongTextIsNotWritten) {
  for (int32_t version : {6, 7, 91}) {
    for (const StoredContext at : {ScenarioAt(version), SavedGameAt(version)}) {
      SCOPED_TRACE(testing::Message() << version << (at.SavedGame() ? " saved game" : " scenario"));
      cFlagInstance flag(5);
      flag.m_gridPos = GridPos(2, 6);
      flag.m_heading = 0.5f;
      flag.m_scale = version >= 7 ? 3.0f : 1.0f;
      flag.m_position[2] = 9.0f;
      flag.m_radius = 7.5f;
      flag.m_owner = 4;
      flag.m_scope = cFlagInstance::SCOPE_ALL;
      flag.m_flagName = "ford";
      flag.m_script = "OnFord";
      cFlagInstance fresh;
      EXPECT_TRUE(SaveLoadRoundTrip(flag, fresh, at));
    }
  }
  cFlagInstance flag(6);
  flag.m_script = cString(cFlagInstance::kMaxStoredText + 1, 'x');
  cMemoryFile out;
  Empty(out);
  EXPECT_EQ(flag.Save(out, ScenarioAt(91)), kStoredBadValue);
  flag.m_script = cString(cFlagInstance::kMaxStoredText, 'x');
  Empty(out);
  EXPECT_EQ(flag.Save(out, ScenarioAt(91)), kStoredOk) << "the longest a reader takes";
}

}  // namespace QM_FILE_LOCAL
