#include "Game/VQRMain/SessionListener.h"

#include "Game/FrontEnd/FrontEndWidgets.h"
#include "Game/FrontEnd/cMessageBoxMenu.h"
#include "Game/Multiplayer/cMultiplayerManager.h"
#include "Game/Multiplayer/cSessionListener.h"
#include "Game/Scenario/GameMode.h"
#include "Game/VQRMain/ORVMain.h"

namespace {

// The application's own end of a game unloads the level and returns to the front end.
void EndRunningGame() {
  if (ORVMain::HasInstance() && cGameMode::Get().IsRunningGame()) ORVMain::GetInstance()->RequestEndGame(0, 1);
}

// The host-left box's button: the session ends and so does the game.
void HostLeftClose(bool) {
  cMultiplayerManager::GetInstance()->RequestClose();
  cGameMode::SetSessionRunning(false);
  EndRunningGame();
}

class cApplicationSessionListener final : public cSessionListener {
public:
  void HostLeft() override {
    if (cMessageBoxMenu* box = cMessageBoxMenu::GetInstance())
      box->Show(frontend::Text("[HOSTLEFT]"), frontend::Text("[NOBATTLE]"), &HostLeftClose, frontend::Text("[OK]"),
                nullptr);
  }
  void SessionClosed() override { EndRunningGame(); }
};

}  // namespace

cSessionListener* ApplicationSessionListener() {
  static cApplicationSessionListener listener;
  return &listener;
}
