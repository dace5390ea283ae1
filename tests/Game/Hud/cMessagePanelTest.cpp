// The message panel: one message at a time, rising 50 pixels over its time and fading over its
// last 500 ms (over its second half when shorter), posted only while the game goes on.
#include <gtest/gtest.h>

#include <string>

#include "Game/Hud/cFloatingManager.h"
#include "Game/Hud/cFloatingText.h"
#include "Game/Hud/cMessagePanel.h"
#include "Game/Rules/cVictoryConditions.h"
#include "Game/Scenario/GameMode.h"

namespace QM_FILE_LOCAL {

class MessagePanelTest : public ::testing::Test {
protected:
  void SetUp() override {
    cGameMode::SetRunMode(cGameMode::MODE_GAME);
    cGameMode::SetLocalSide(0);
    panel_ = cMessagePanel::GetInstance();
    ASSERT_NE(panel_, nullptr);
    ASSERT_NE(panel_->Text(), nullptr);
  }
  void TearDown() override {
    cFloatingManager::DestroyInstance();
    EXPECT_FALSE(cMessagePanel::HasInstance()) << "the HUD's teardown takes it";
    cVictoryConditions::DestroyInstance();
    cGameMode::Reset();
  }
  // Where the line stands and how opaque it is after the update at that time.
  struct Seen {
    std::string text;
    int y, alpha;
  };
  Seen At(uint32_t now) {
    panel_->Update(now);
    const cFloatingText* text = panel_->Text();
    return {text->m_text.GetText() ? text->m_text.GetText() : "", text->Y(), text->m_alpha};
  }
  cMessagePanel* panel_ = nullptr;
};

TEST_F(MessagePanelTest, AMessageRisesFadesAndMakesWayForTheNext) {
  ASSERT_TRUE(panel_->PostMessage("first", 3000));
  ASSERT_TRUE(panel_->PostMessage("second", 400));
  const struct {
    uint32_t now;
    const char* text;
    int y, alpha;
  } frames[] = {
      {10000, "first", 300, 255},
      {11500, "first", 275, 255},
      {12500, "first", 259, 255},
      {12750, "first", 255, 128},
      {13000, "first", 250, 0},
      // Gone after its time; the second takes its place in the same update, never both at once.
      {13001, "second", 300, 255},
      {13201, "second", 275, 255},
      {13301, "second", 263, 128},
      {13402, "", 263, 128},
  };
  for (const auto& f : frames) {
    const Seen seen = At(f.now);
    EXPECT_EQ(seen.text, f.text) << f.now;
    if (f.text[0]) {
      EXPECT_EQ(seen.y, f.y) << f.now;
      EXPECT_EQ(seen.alpha, f.alpha) << f.now;
    }
  }
  EXPECT_FALSE(panel_->IsShowing());
  EXPECT_FALSE(panel_->OnMouse(PackPosition(512, 300), 1)) << "it never takes the mouse";
}

TEST_F(MessagePanelTest, NothingIsQueuedOutsideAGameThatGoesOnOrWithoutATime) {
  EXPECT_FALSE(panel_->PostMessage("none", 0));
  EXPECT_FALSE(panel_->PostMessage("none", -5));
  cVictoryConditions::GetInstance()->m_sideLost[0] = 1;
  EXPECT_FALSE(panel_->PostMessage("lost", 1000));
  cVictoryConditions::GetInstance()->m_sideLost[0] = 0;
  cVictoryConditions::GetInstance()->m_gameOver = 1;
  EXPECT_FALSE(panel_->PostMessage("over", 1000));
  cVictoryConditions::GetInstance()->m_gameOver = 0;
  EXPECT_EQ(panel_->QueuedCount(), 0u);
  EXPECT_TRUE(panel_->PostMessage("on", 1000));
  cGameMode::SetRunMode(cGameMode::MODE_FRONT_END);
  EXPECT_EQ(cMessagePanel::GetInstance(), nullptr);
  EXPECT_FALSE(panel_->PostMessage("menu", 1000));
  EXPECT_EQ(panel_->QueuedCount(), 1u);
}

}  // namespace QM_FILE_LOCAL
