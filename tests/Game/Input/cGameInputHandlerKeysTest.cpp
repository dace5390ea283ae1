// The game handler's own keys: game speed within its bounds and only in a one-machine game, the
// cheat toggle and cheat keys, which a multiplayer game never lets act, and the save screen,
// which a multiplayer game does not open.
#include "Game/InGame/cSaveGameMenu.h"
#include "Game/Objects/cListManager.h"
#include "Game/Rules/cDemonstoneManager.h"
#include "Game/Scenario/cGameTimer.h"
#include "InputFixture.h"

namespace QM_FILE_LOCAL {

// Sends keys straight to the game handler's OnKey, without the router, and checks what changes in
// the timer, the settings, the cheat flag, the list manager and the essence store. Much of what
// the keys do depends on the role in cGameMode, so the tests set the role first and press
// afterwards. The cheat flag and the selection switch are global state, which the teardown puts
// back so that one test's cheats do not reach the next.
class cGameInputHandlerKeysTest : public InputFixture {
protected:
  void SetUp() override {
    InputFixture::SetUp();
    GameHandler();
    handler_ = cGameInputHandler::GetInstance();
  }
  void TearDown() override {
    CheatLevel = 0;
    cListManager::SetAllowsSelectionChanges(1);
    cGameTimer::DestroyInstance();
    InputFixture::TearDown();
  }
  cGameInputHandler* handler_ = nullptr;
};

TEST_F(cGameInputHandlerKeysTest, SpeedKeysStayWithinOneToSixAndOnlyActInAOneMachineGame) {
  const struct {
    int32_t before;
    int16_t key;
    int32_t after;
    cGameMode::Role role;
  } cases[] = {
      {3, '+', 4, cGameMode::ROLE_SINGLE}, {6, '+', 6, cGameMode::ROLE_SINGLE}, {3, '-', 2, cGameMode::ROLE_SINGLE},
      {1, '-', 1, cGameMode::ROLE_SINGLE}, {3, '+', 3, cGameMode::ROLE_HOST},   {3, '-', 3, cGameMode::ROLE_CLIENT},
  };
  cGameTimer* timer = cGameTimer::GetInstance();
  cGameSettings* settings = cGameSettings::GetInstance();
  for (const auto& c : cases) {
    // A network game's clock keeps the speed it had before the game.
    cGameMode::SetRole(cGameMode::ROLE_SINGLE);
    timer->SetSpeed(c.before);
    cGameMode::SetRole(c.role);
    // -1 lies outside the speeds 1 to 6, so any write to the setting shows, even one of an
    // unchanged speed. With speed 6 and '+', the timer stays at 6 and the setting at -1.
    settings->SetGameSpeed(-1);
    handler_->OnKey(c.key);
    EXPECT_EQ(timer->m_speed, c.after) << c.before << " " << static_cast<char>(c.key) << " " << c.role;
    // The setting follows only a change.
    EXPECT_EQ(settings->GetGameSpeed(), c.after != c.before ? c.after : -1) << c.before << " " << c.key;
  }
}

TEST_F(cGameInputHandlerKeysTest, TheToggleCountsItsPressesInASinglePlayerGameOnly) {
  const int16_t toggle = cGameInputHandler::kCheatToggleKey;
  // Counting from 1 makes one press fewer than the toggle needs, and none of them may switch
  // cheats on.
  for (int i = 1; i < cGameInputHandler::kCheatTogglePresses; ++i) {
    handler_->OnKey(toggle);
    EXPECT_EQ(CheatLevel, 0) << i;
  }
  handler_->OnKey(toggle);
  EXPECT_EQ(CheatLevel, cGameInputHandler::kCheatsOn);
  handler_->OnKey(toggle);
  EXPECT_EQ(CheatLevel, 0) << "one press turns cheats off";

  cGameMode::SetRole(cGameMode::ROLE_HOST);
  for (int i = 0; i < 2 * cGameInputHandler::kCheatTogglePresses; ++i) handler_->OnKey(toggle);
  EXPECT_EQ(CheatLevel, 0);
  // A new game counts from nothing.
  cGameMode::SetRole(cGameMode::ROLE_SINGLE);
  handler_->OnKey(toggle);
  cGameInputHandler::DestroyInstance();
  handler_ = cGameInputHandler::GetInstance();
  // One press before the handler was destroyed and these, one short of the full number, would
  // together reach it. The flag staying 0 shows that the count went with the old handler.
  for (int i = 1; i < cGameInputHandler::kCheatTogglePresses; ++i) handler_->OnKey(toggle);
  EXPECT_EQ(CheatLevel, 0);
}

TEST_F(cGameInputHandlerKeysTest, ACheatKeyActsOnlyWithTheFlagSetAndNeverInAMultiplayerGame) {
  const int16_t unlock = KEY_ALT + 'U';
  const struct {
    int8_t flag;
    cGameMode::Role role;
    bool acts;
  } cases[] = {{0, cGameMode::ROLE_SINGLE, false},
               {cGameInputHandler::kCheatsOn, cGameMode::ROLE_CLIENT, false},
               {cGameInputHandler::kCheatsOn, cGameMode::ROLE_HOST, false},
               {cGameInputHandler::kCheatsOn, cGameMode::ROLE_SINGLE, true}};
  for (const auto& c : cases) {
    // Set before each case, because the unlock key acts by turning this off. A case that acts
    // therefore expects false, and the others expect the 1 to survive.
    cListManager::SetAllowsSelectionChanges(1);
    CheatLevel = c.flag;
    cGameMode::SetRole(c.role);
    handler_->OnKey(unlock);
    EXPECT_EQ(cListManager::AllowsSelectionChanges(), !c.acts) << int(c.flag) << " " << c.role;
  }
}

TEST_F(cGameInputHandlerKeysTest, EachEssenceKeyGivesTheLocalSideFiveHundredHeldWithinSixteenBits) {
  CheatLevel = cGameInputHandler::kCheatsOn;
  cDemonstoneManager* stones = cDemonstoneManager::GetInstance();
  const int16_t side = 2;
  cGameMode::SetLocalSide(side);
  handler_->OnKey(KEY_ALT + 'N');
  handler_->OnKey(KEY_ALT + 'D');
  // One press of each key: 500 + 500.
  EXPECT_EQ(stones->GetEssence(side), 1000);
  EXPECT_EQ(stones->GetEssence(static_cast<int16_t>(side + 1)), 0) << "only the local side's";
  // Seventy more presses would make 1000 + 35000 = 36000, past the largest 16-bit value. The 63rd
  // reaches 32500 and the next one is held at 32767 instead of wrapping to a negative amount.
  for (int i = 0; i < 70; ++i) handler_->OnKey(KEY_ALT + 'N');
  EXPECT_EQ(stones->GetEssence(side), 32767);
  cGameMode::SetLocalSide(-1);
}

TEST_F(cGameInputHandlerKeysTest, TheSaveScreenKeyOpensNothingInAMultiplayerGame) {
  for (cGameMode::Role role : {cGameMode::ROLE_HOST, cGameMode::ROLE_CLIENT}) {
    cGameMode::SetRole(role);
    handler_->OnKey(KEY_CTRL + 'S');
    // No menu may even have been made, which asks more than finding one closed.
    EXPECT_FALSE(cSaveGameMenu::HasInstance()) << role;
  }
}

}  // namespace QM_FILE_LOCAL
