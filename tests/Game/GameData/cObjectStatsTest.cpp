/*
 * Saves and loads the statistics block of a map object in the layouts that successive save
 * versions use. A sample with distinct values is written and compared by bytes, older blocks are
 * put together by hand, and shortened ones must be refused. The version handed to Load through the
 * scenario picks the layout, since the block carries no mark of its own. Fields that a layout
 * lacks keep what the object already had, apart from the range multiplier and addition, which are
 * reset.
 */
#include "Game/GameData/cObjectStats.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "GameDataFixture.h"
#include "Platform/win32/LittleEndian.h"
#include "tests/Game/StoredRoundTrip.h"

namespace QM_FILE_LOCAL {

using Bytes = std::vector<unsigned char>;

class ObjectStatsTest : public GameDataFixture {
protected:
  // Every field a different value.
  static cObjectStats Sample() {
    cObjectStats s;
    int16_t* shorts[] = {s.m_combat,      s.m_maxLife, s.m_armor, s.m_moveSpeed, s.m_leadership,
                         s.m_attackSpeed, s.m_damage,  s.m_range, s.m_vision,    s.m_maxPower};
    int16_t n = 1;
    // Numbers the ten triples from 1 to 30: m_combat gets 1, 2, 3 and m_maxPower 28, 29, 30. A
    // swapped pair of fields would therefore show.
    for (int16_t* triple : shorts)
      for (int i = 0; i < 3; ++i) triple[i] = n++;
    for (int i = 0; i < 3; ++i) {
      s.m_powerRegen[i] = 0.5f + i;
      s.m_healthRegen[i] = 0.25f + i;
      s.m_conferredLeadership[i] = 1.5f + i;
      s.m_rangeMultiplier[i] = 3.0f;
      s.m_rangeAddition[i] = 4.0f;
    }
    s.m_flags = 0x80100001u;
    s.m_class = 0x1206;
    s.m_level = 3;
    s.m_life = 77.75f;
    s.m_power = 12.5f;
    for (int i = 0; i < 8; ++i) {
      s.m_sideLife[i] = 100.0f - i;
      s.m_sideNoticeTime[i] = 1000 * i - 1;
    }
    return s;
  }
  static Bytes Saved(const cObjectStats& stats) {
    cMemoryFile stream;
    Empty(stream);
    // EXPECT rather than ASSERT, because ASSERT can only be used in functions that return void.
    EXPECT_EQ(stats.Save(stream, ScenarioAt(91)), kStoredOk);
    return Contents(stream);
  }
  // Compares the whole objects byte by byte, so a field added later is covered without being named
  // here.
  static bool SameBytes(const cObjectStats& a, const cObjectStats& b) { return std::memcmp(&a, &b, sizeof a) == 0; }
};

TEST_F(ObjectStatsTest, ABlockSavedAtTheCurrentVersionLoadsBackFieldForField) {
  const cObjectStats saved = Sample();
  const Bytes bytes = Saved(saved);
  // Ten 16-bit triples take 60 bytes and three float triples 36, so flags start at 96. Level (2),
  // life (4) and power (4) follow from 100, class from 110, and the eight side lives and notice
  // times add 64: 112 + 64 = 176.
  ASSERT_EQ(bytes.size(), 176u);             // range multiplier and addition are not stored
  EXPECT_EQ(le_i16(&bytes[0]), 1);           // combat base first
  EXPECT_EQ(le32(&bytes[96]), 0x80100001u);  // flags after the float triples
  EXPECT_EQ(le_i16(&bytes[110]), 0x1206);    // class after level, life and power

  cMemoryFile stream;
  Fill(stream, bytes);
  cObjectStats loaded;
  ASSERT_EQ(loaded.Load(stream, ScenarioAt(91)), kStoredOk);
  cObjectStats expected = saved;
  for (int i = 0; i < 3; ++i) {  // not stored: reset on loading
    expected.m_rangeMultiplier[i] = 1.0f;
    expected.m_rangeAddition[i] = 0.0f;
  }
  EXPECT_TRUE(SameBytes(loaded, expected));
}

TEST_F(ObjectStatsTest, TheBlockOfEveryLayoutRoundTripsFieldByField) {
  // Whole numbers survive the older layouts' 16-bit fields.
  cObjectStats whole = Sample();
  for (int i = 0; i < 3; ++i) whole.m_powerRegen[i] = whole.m_healthRegen[i] = static_cast<float>(i - 1);
  // -40000 is below the 16-bit minimum of -32768, so this also covers the clamping of a value that
  // does not fit.
  whole.m_life = -40000.0f;  // held to 16 bits before it is written
  whole.m_power = 12.0f;
  for (int32_t version : {91, 40, 39, 30, 29, 28, 27, 17, 16}) {
    SCOPED_TRACE(version);
    // From version 28 on regeneration, life and power are stored as floats, so the sample with its
    // fractions survives. Below that whole numbers are needed.
    EXPECT_TRUE(FieldsRoundTrip(version >= 28 ? Sample() : whole, cObjectStats(), ScenarioAt(version)));
  }
}

TEST_F(ObjectStatsTest, OlderBlocksReadWholeNumberRegenerationLifeAndPowerAndKeepWhatTheyLack) {
  // Version 27: 60 bytes of triples, regeneration as 16-bit triples, conferred leadership,
  // flags, level, life and power as 16-bit values; no class and no side pools.
  Bytes v27;
  for (int i = 0; i < 30; ++i) append_le16(v27, 100 + i);
  // The first three are power regeneration and the last three health regeneration, so
  // m_powerRegen[2] is 3 and m_healthRegen[0] is 4 below.
  for (int v : {1, 2, 3, 4, 5, 6}) append_le16(v27, v);
  for (float f : {1.0f, 2.0f, 3.0f}) {
    uint32_t bits;
    std::memcpy(&bits, &f, 4);
    append_le32(v27, bits);
  }
  append_le32(v27, 0x42);
  append_le16(v27, 2);
  append_le16(v27, static_cast<uint16_t>(-5));
  append_le16(v27, 9);
  ASSERT_EQ(v27.size(), 94u);

  const cObjectStats before = Sample();
  cObjectStats stats = before;
  cMemoryFile stream;
  Fill(stream, v27);
  ASSERT_EQ(stats.Load(stream, ScenarioAt(27)), kStoredOk);
  EXPECT_EQ(stream.Seek(0, 1), 94);
  EXPECT_EQ(stats.m_combat[0], 100);
  EXPECT_EQ(stats.m_maxPower[2], 129);
  EXPECT_FLOAT_EQ(stats.m_powerRegen[2], 3.0f);
  EXPECT_FLOAT_EQ(stats.m_healthRegen[0], 4.0f);
  EXPECT_FLOAT_EQ(stats.m_conferredLeadership[1], 2.0f);
  EXPECT_EQ(stats.m_flags, 0x42u);
  EXPECT_EQ(stats.m_level, 2);
  EXPECT_FLOAT_EQ(stats.m_life, -5.0f);
  EXPECT_FLOAT_EQ(stats.m_power, 9.0f);
  EXPECT_EQ(stats.m_class, before.m_class);
  EXPECT_EQ(std::memcmp(stats.m_sideLife, before.m_sideLife, sizeof stats.m_sideLife), 0);
  EXPECT_EQ(std::memcmp(stats.m_sideNoticeTime, before.m_sideNoticeTime, sizeof stats.m_sideNoticeTime), 0);

  // Version 16 has no flag word: the object keeps its own.
  Bytes v16 = v27;
  // The flag word starts at 60 + 12 + 12 = 84 and takes 4 bytes. Without it the block is 90 bytes
  // long.
  v16.erase(v16.begin() + 84, v16.begin() + 88);
  // Starts from the sample again. Otherwise the flags left by the version 27 load, 0x42, would be
  // the ones kept.
  stats = before;
  Fill(stream, v16);
  ASSERT_EQ(stats.Load(stream, ScenarioAt(16)), kStoredOk);
  EXPECT_EQ(stream.Seek(0, 1), 90);
  EXPECT_EQ(stats.m_flags, before.m_flags);
  EXPECT_EQ(stats.m_level, 2);
  EXPECT_FLOAT_EQ(stats.m_power, 9.0f);
}

TEST_F(ObjectStatsTest, ADamagedBlockIsRefusedAndChangesNothing) {
  struct Case {
    int32_t version;
    size_t full;
  };
  // Every cut of a block of each layout, and a version newer than this program's.
  for (const Case& c : {Case{91, 176}, Case{39, 112}, Case{29, 110}, Case{27, 94}, Case{16, 90}}) {
    Bytes bytes = Saved(Sample());
    // The bytes come from the current layout and are merely shortened to the older size. That is
    // enough here, because each cut ends before the layout is complete and the length alone must
    // lead to the refusal.
    bytes.resize(c.full);
    for (size_t cut = 0; cut < c.full; ++cut) {
      SCOPED_TRACE(testing::Message() << "version " << c.version << " cut at " << cut);
      cMemoryFile stream;
      Fill(stream, Bytes(bytes.begin(), bytes.begin() + static_cast<long>(cut)));
      cObjectStats stats;
      const cObjectStats before = stats;
      EXPECT_EQ(stats.Load(stream, ScenarioAt(c.version)), kStoredTruncated);
      EXPECT_TRUE(SameBytes(stats, before));
      EXPECT_LE(stream.Seek(0, 1), static_cast<int32_t>(cut));
    }
  }
  cMemoryFile stream;
  Fill(stream, Saved(Sample()));
  cObjectStats stats;
  const cObjectStats before = stats;
  // The block itself is whole, so the version is what gets it refused, with a bad value rather
  // than a truncation.
  EXPECT_EQ(stats.Load(stream, ScenarioAt(92)), kStoredBadValue);
  EXPECT_TRUE(SameBytes(stats, before));
}

}  // namespace QM_FILE_LOCAL
