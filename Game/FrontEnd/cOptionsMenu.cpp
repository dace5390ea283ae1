/*
 * Switches between the options screens: the static Handle takes a button's click code, looks up
 * the hub and its neighbours and opens the one chosen. The three option screens and the back
 * button close the hub first, while the credits and the movies leave it open. When the hub opens
 * over a level, OnOpen shuts off those last two buttons and pauses the game.
 */
#include "Game/FrontEnd/cOptionsMenu.h"

#include <initializer_list>
#include <new>

#include "Game/FrontEnd/FrontEndWidgets.h"
#include "Game/InGame/cPauseMenu.h"
#include "Game/Editor/cEditorPanel.h"
#include "Game/FrontEnd/OptionsWidgets.h"
#include "Game/FrontEnd/cCreditsMenu.h"
#include "Game/FrontEnd/cGameOptionsMenu.h"
#include "Game/FrontEnd/cGraphicsOptionsMenu.h"
#include "Game/FrontEnd/cMainMenu.h"
#include "Game/FrontEnd/cSoundOptionsMenu.h"
#include "Game/VQRMain/ORVMain.h"
#include "Game/FrontEnd/ShowNotAvailable.h"

cOptionsMenu::cOptionsMenu() : cOptionsScreen("Assets\\Screens\\OptionsMenu.xml", &cOptionsMenu::Handle) {}
cOptionsMenu::~cOptionsMenu() = default;

int16_t cOptionsMenu::OnOpen() {
  const bool overLevel = OptionsOverLevel();
  for (const char* name : {"butt_video", "butt_credits"})
    frontend::SetWidgetState(this, name, true, !overLevel, overLevel ? 3 : 0);
  if (overLevel) cPauseMenu::GetInstance()->PauseGame();
  return 0;
}

void cOptionsMenu::Handle(int code) {
  cMainMenu* mainMenu = cMainMenu::GetInstance();
  cOptionsMenu* hub = GetInstance();
  cGraphicsOptionsMenu* graphics = cGraphicsOptionsMenu::GetInstance();
  cSoundOptionsMenu* sound = cSoundOptionsMenu::GetInstance();
  cGameOptionsMenu* game = cGameOptionsMenu::GetInstance();
  // One missing screen makes every code do nothing, even back, so the cases use these pointers
  // unchecked.
  if (!mainMenu || !hub || !graphics || !sound || !game) return;
  switch (code) {
    case kGraphics:
      hub->Close();
      graphics->Open(-1, -1);
      break;
    case kSound:
      hub->Close();
      sound->Open(-1, -1);
      break;
    case kGame:
      hub->Close();
      game->Open(-1, -1);
      break;
    case kCredits:
      if (cCreditsMenu* credits = cCreditsMenu::GetInstance()) credits->Open(-1, -1);
      break;
    case kVideo:
      // Without a movie player nothing plays: the player is told rather than left wondering.
      if (!ORVMain::GetInstance()->PlayLogoMovies()) ShowNotAvailable();
      break;
    case kBack: {
      hub->Close();
      // Back leads to where the hub was opened from, judged by the run mode; a mode other than
      // these two opens nothing here.
      const int32_t mode = cGameMode::Get().GetRunMode();
      if (mode == ORVMain::MODE_FRONT_END)
        mainMenu->OpenWithCallback(nullptr);
      else if (mode == ORVMain::MODE_EDITOR)
        cEditorPanel::SelectPane(15);
      break;
    }
    default: break;
  }
}
