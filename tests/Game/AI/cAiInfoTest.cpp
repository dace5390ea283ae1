// "Assets\AiInfo.xml" over the demo game data: the two races in either order and any case, the
// first two children only, army types only, and damaged files that leave the ids at -1.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "../Armies/ArmyFixture.h"
#include "Game/AI/cAiInfo.h"

namespace QM_FILE_LOCAL {

class AiInfoTest : public ArmyFixture {
protected:
  void TearDown() override {
    cAiInfo::DestroyInstance();
    ArmyFixture::TearDown();
  }
  // The info read afresh from the text, or from no file when it is null.
  static const cAiInfo* Read(const char* text) {
    std::remove("Assets/AiInfo.xml");
    if (text) std::ofstream("Assets/AiInfo.xml", std::ios::binary) << text;
    win32::ClearPathCache();
    cAiInfo::DestroyInstance();
    return cAiInfo::GetInstance();
  }
};

TEST_F(AiInfoTest, EachRaceTakesTheArmyTypeItsElementNames) {
  struct Case {
    const char* file;
    int16_t human, demon;
  };
  const Case cases[] = {
      {"<AiInfo><demon stone_drainer=\"tw_thornling\"/><human stone_drainer=\"fen_spearman\"/></AiInfo>", 1, 1001},
      {"<AiInfo><HUMAN stone_drainer=\"fen_bowman\"/><Demon stone_drainer=\"dr_moth\"/></AiInfo>", 2, 1102},
      {"<AiInfo><human stone_drainer=\"fen_spearman\"/></AiInfo>", 1, -1},
      {"<AiInfo><human stone_drainer=\"no_such_type\"/><demon stone_drainer=\"tw_thornling\"/></AiInfo>", -1, 1001},
      // A town is no stone drainer, and a third child is not read.
      {"<AiInfo><human stone_drainer=\"fen_town\"/><other/><demon stone_drainer=\"tw_thornling\"/></AiInfo>", -1, -1},
      {"<AiInfo><human/><demon stone_drainer=\"\"/></AiInfo>", -1, -1},
  };
  for (const Case& c : cases) {
    const cAiInfo* info = Read(c.file);
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->GetStoneDrainer(cAiInfo::kMortal), c.human) << c.file;
    EXPECT_EQ(info->GetStoneDrainer(cAiInfo::kDemon), c.demon) << c.file;
  }
  EXPECT_EQ(cAiInfo::GetInstance()->GetStoneDrainer(2), -1);
}

TEST_F(AiInfoTest, ADamagedFileLeavesBothRacesUnnamedAndSaysWhy) {
  struct Case {
    const char* file;
    cAiInfo::Status status;
  };
  const Case cases[] = {
      {nullptr, cAiInfo::kNoFile},
      {"", cAiInfo::kNoRoot},
      {"<AiInfo><human stone_drainer=\"fen_spearman\"", cAiInfo::kNoFile},
      {"<AiInfo><human stone_drainer='fen_spearman'/></Wrong>", cAiInfo::kNoFile},
      {"<Info><human stone_drainer=\"fen_spearman\"/></Info>", cAiInfo::kNoRoot},
      {"<AiInfo></AiInfo>", cAiInfo::kNoRaces},
      {"<AiInfo><elf stone_drainer=\"fen_spearman\"/></AiInfo>", cAiInfo::kNoRaces},
  };
  for (const Case& c : cases) {
    const cAiInfo* info = Read(c.file);
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->GetStatus(), c.status) << (c.file ? c.file : "no file");
    EXPECT_EQ(info->GetStoneDrainer(cAiInfo::kMortal), -1);
    EXPECT_EQ(info->GetStoneDrainer(cAiInfo::kDemon), -1);
  }
  EXPECT_EQ(Read("<AiInfo><human stone_drainer=\"fen_spearman\"/></AiInfo>")->GetStatus(), cAiInfo::kRead);
}

}  // namespace QM_FILE_LOCAL
