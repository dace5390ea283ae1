/*
 * Pins down the stored form of a game setup: the offset and width of its fields, the handling of
 * short or unterminated input, and the tables that turn a list entry into a time or point limit.
 * The record tests write one sample to bytes, then read it back or damage it first.
 */
#include "Game/FrontEnd/GameSetup.h"
#include "Platform/win32/LittleEndian.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace QM_FILE_LOCAL {

GameSetup Sample() {
  GameSetup s;
  // Cleared first so that the bytes after each name's terminator are known zeros.
  ClearGameSetup(&s);
  std::strcpy(s.mapName, "Misty Vale");
  std::strcpy(s.folderName, "MistyVale");
  s.hiddenMap = 1;
  s.fogOfWar = 0;
  s.aiResigns = 1;
  s.ruleFlag1 = 1;
  s.ruleFlag2 = 1;
  s.shareVisibility = 1;
  s.victoryType = 3;
  s.pointTarget = -1;
  s.timeLimit = 1800000;
  s.age = 4;
  s.ruleValue = 5;
  s.neutralStrength = 2;
  s.resourceSetup = 1;
  // Alternates 0, 1, 0, 1, so offset 284 holds 0, 285 holds 1 and 293, the flag at index 9, holds
  // 1.
  for (int i = 0; i < GameSetup::kFixedFlagCount; ++i) s.fixed[i] = uint8_t(i & 1);
  s.mapHeight = 128;
  s.mapWidth = 192;
  s.maxPlayers = 8;
  s.checksum = 0xA1B2C3D4u;
  return s;
}

TEST(GameSetupTest, StoredFieldByFieldAtItsOffsets) {
  // Filled with 0xEE while the second buffer below starts at zero, so a byte the writer skips
  // makes the final comparison fail.
  std::vector<uint8_t> bytes(GameSetup::kSize, 0xEE);
  WriteGameSetup(Sample(), bytes.data());
  EXPECT_STREQ(reinterpret_cast<const char*>(&bytes[0]), "Misty Vale");
  EXPECT_EQ(bytes[179], 0) << "the rest of the name field is zero";
  EXPECT_STREQ(reinterpret_cast<const char*>(&bytes[180]), "MistyVale");
  // Values are compared unsigned, so the point target of -1 appears as 0xFFFFFFFF.
  const struct {
    size_t offset;
    int size;
    uint32_t value;
  } fields[] = {{260, 1, 1},       {261, 1, 0}, {262, 1, 1},   {265, 1, 1},   {266, 2, 3}, {268, 4, 0xFFFFFFFFu},
                {272, 4, 1800000}, {276, 2, 4}, {278, 2, 5},   {280, 2, 2},   {282, 2, 1}, {284, 1, 0},
                {285, 1, 1},       {293, 1, 1}, {294, 2, 128}, {296, 2, 192}, {298, 2, 8}, {300, 4, 0xA1B2C3D4u}};
  for (const auto& f : fields) EXPECT_EQ(le_n(&bytes[f.offset], f.size), f.value) << f.offset;

  GameSetup back;
  ASSERT_TRUE(ReadGameSetup(bytes.data(), int(bytes.size()), &back));
  std::vector<uint8_t> again(GameSetup::kSize);
  WriteGameSetup(back, again.data());
  EXPECT_EQ(again, bytes);
}

TEST(GameSetupTest, AShortRecordIsRefusedAndOverlongNamesAreCut) {
  std::vector<uint8_t> bytes(GameSetup::kSize);
  WriteGameSetup(Sample(), bytes.data());
  GameSetup kept = Sample();
  // Differs from the 4 in the bytes, so even a partial copy would show.
  kept.age = 9;
  EXPECT_FALSE(ReadGameSetup(bytes.data(), GameSetup::kSize - 1, &kept));
  EXPECT_FALSE(ReadGameSetup(nullptr, GameSetup::kSize, &kept));
  EXPECT_EQ(kept.age, 9) << "a refused record changes nothing";

  // Names from a peer without terminators stay inside their fields.
  std::memset(bytes.data(), 'a', 260);
  GameSetup read;
  ASSERT_TRUE(ReadGameSetup(bytes.data(), int(bytes.size()), &read));
  EXPECT_EQ(std::strlen(read.mapName), size_t(GameSetup::kMapNameSize - 1));
  EXPECT_EQ(std::strlen(read.folderName), size_t(GameSetup::kFolderSize - 1));
  // The checksum sits at offset 300, past the 260 overwritten bytes, so it must survive.
  EXPECT_EQ(read.checksum, 0xA1B2C3D4u);
}

TEST(GameSetupTest, TimeAndPointEntries) {
  // Times grow by 600000 per entry up to 5, but points grow by 5000 only up to entry 3. Outside
  // its range each falls back to the value of entry 0, so entry 4 gives 3000000 and 5000.
  const struct {
    int entry;
    int32_t time, points;
  } cases[] = {{-1, 600000, 5000},  {0, 600000, 5000},  {1, 1200000, 10000}, {2, 1800000, 15000},
               {3, 2400000, 20000}, {4, 3000000, 5000}, {5, 3600000, 5000},  {6, 600000, 5000}};
  for (const auto& c : cases) {
    EXPECT_EQ(TimeLimitFromIndex(c.entry), c.time) << c.entry;
    EXPECT_EQ(PointsFromIndex(c.entry), c.points) << c.entry;
  }
}

}  // namespace QM_FILE_LOCAL
