// The timing overlay in the running program: its lines queued for the next frame's texts, the
// frame rate once a window of 100 frames has passed.
#include <gtest/gtest.h>

#include <string>

#include "Framework/Text/cFontSystem.h"
#include "Game/VQRMain/ORVMain.h"
#include "Game/WholeGame/GameDriver.h"

#ifdef QM_GAME_DIR

namespace QM_FILE_LOCAL {

// The queued text that starts so, with its place; empty when none does.
struct Queued {
  std::string text;
  int32_t x = -1, y = -1;
};
Queued FindQueued(const std::string& start) {
  const cFontSystem* fonts = cFontSystem::GetInstance();
  for (int i = 0; i < fonts->GetQueueCount(); ++i) {
    const TextDrawRequest* r = fonts->GetRequest(i);
    if (std::string(r->text).rfind(start, 0) == 0) return Queued{r->text, r->x, r->y};
  }
  return Queued{};
}

TEST(WholeGameOverlay, PassTimingsEveryFrameAndTheFrameRateAfterAHundred) {
  GameDriver game;
  ASSERT_TRUE(game.Start()) << game.Error();
  ASSERT_TRUE(game.RunFrames(1)) << game.Error();
  EXPECT_TRUE(FindQueued("Housekeep:").text.empty()) << "off until asked for";

  game.App()->m_debugOverlay = 1;
  ASSERT_TRUE(game.RunFrames(1));
  const struct {
    const char* start;
    int32_t x, y;
  } everyFrame[] = {{"Housekeep:", 10, 330},
                    {"Ardune process:", 10, 350},
                    {"Vorl+Present:", 10, 370},
                    {"AttitudeBehaviour:  0ms, max  0", 10, 390},
                    {"AI Tick:", 10, 410},
                    {"Misc Tick:", 10, 430},
                    {"Victory Conditions:", 10, 450},
                    {"Time: ", 10, 470}};
  for (const auto& line : everyFrame) {
    const Queued found = FindQueued(line.start);
    EXPECT_EQ(found.x, line.x) << line.start;
    EXPECT_EQ(found.y, line.y) << line.start;
  }
  EXPECT_TRUE(FindQueued("FPS:").text.empty()) << "not before a window of 100 frames";
  EXPECT_EQ(FindQueued("Time: ").text.find("Logical"), std::string::npos) << "no game clock at the menu";

  // The first overlay frame only took its time; 100 more at the driver's 20 ms step.
  ASSERT_TRUE(game.RunFrames(100));
  const Queued fps = FindQueued("FPS:");
  EXPECT_EQ(fps.text, "FPS: 50.00");
  EXPECT_EQ(fps.y, 250);
  EXPECT_EQ(FindQueued("TRI: ").y, 270);
  EXPECT_EQ(FindQueued("ANISO: ").y, 290);
  const Queued alpha = FindQueued("FORCE ALPHA TEST ONLY: ");
  EXPECT_EQ(alpha.text, "FORCE ALPHA TEST ONLY: false");
  EXPECT_EQ(alpha.y, 310);

  game.App()->m_debugOverlay = 0;
  ASSERT_TRUE(game.RunFrames(1));
  EXPECT_TRUE(FindQueued("FPS:").text.empty());
  EXPECT_TRUE(FindQueued("Housekeep:").text.empty());
}

}  // namespace QM_FILE_LOCAL

#endif
