// Every test starts with the messages that the screens take handed to the application's screens,
// and the registry's results shown in the HUD's balloon, as the running game has them from its
// start; a test that takes the game's static objects down puts back what it found.
#include <gtest/gtest.h>

#include "Game/Diplomacy/cDiplomaticActionManager.h"
#include "Game/InGame/DiplomaticResultPanel.h"
#include "Game/VQRMain/ScreenMessages.h"

namespace QM_FILE_LOCAL {

class ScreenHandlersRegistered : public ::testing::EmptyTestEventListener {
  void OnTestStart(const ::testing::TestInfo& /*test*/) override {
    cScreenMessageHandler::Register(ApplicationScreenMessages());
    cDiplomaticResultBar::Register(DiplomaticResultBar());
  }
};

[[maybe_unused]] const bool s_registered = [] {
  ::testing::UnitTest::GetInstance()->listeners().Append(new ScreenHandlersRegistered);
  return true;
}();

}  // namespace QM_FILE_LOCAL
