// The game mode as the application object and the level loader leave it, and as the
// simulation reads it. Every test of the game starts at the front end, as the program does.
#include <gtest/gtest.h>

#include "Game/Scenario/GameMode.h"

namespace QM_FILE_LOCAL {

// The mode is one value for the process: a test that set it leaves it to the next one
// otherwise.
class ResetGameModeAfterEachTest : public ::testing::EmptyTestEventListener {
  void OnTestEnd(const ::testing::TestInfo&) override { cGameMode::Reset(); }
};
const bool s_listening = [] {
  ::testing::UnitTest::GetInstance()->listeners().Append(new ResetGameModeAfterEachTest);
  return true;
}();

TEST(GameMode, TheRoleSaysWhoDecidesAndTheSessionWhetherTheMachinesStillAgree) {
  const struct {
    cGameMode::Role role;
    bool multiplayer, host;
  } cases[] = {
      {cGameMode::ROLE_SINGLE, false, true}, {cGameMode::ROLE_HOST, true, true}, {cGameMode::ROLE_CLIENT, true, false}};
  const cGameMode& mode = cGameMode::Get();
  for (const auto& c : cases) {
    cGameMode::SetRole(c.role);
    cGameMode::SetSessionRunning(c.multiplayer);
    EXPECT_EQ(mode.IsMultiplayer(), c.multiplayer) << c.role;
    EXPECT_EQ(mode.IsHost(), c.host) << c.role;
    EXPECT_FALSE(mode.IsSessionEnded()) << c.role;
    // The session ends for this machine: a network game then takes no more changes.
    cGameMode::SetSessionRunning(false);
    EXPECT_EQ(mode.IsSessionEnded(), c.multiplayer) << c.role;
  }
  cGameMode::Reset();
  EXPECT_TRUE(mode.IsFrontEnd());
  EXPECT_FALSE(mode.IsMultiplayer());
  EXPECT_EQ(mode.GetLocalSide(), -1);
}

}  // namespace QM_FILE_LOCAL
