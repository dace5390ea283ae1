/*
 * Ends things at three scales: the in-game screens one by one, an end-of-game screen over two
 * frames, and the whole program. StepLeaveCountdown keeps no state of its own; its progress lives
 * in the caller's counter and in the one popup menu its two steps share. QuitForLobby tells its
 * caller by the result whether the program is now ending.
 */
#include "Game/InGame/InGameScreens.h"

#include "Framework/Core/cVorl.h"
#include "Game/FrontEnd/FrontEndWidgets.h"
#include "Game/FrontEnd/cPopupMenu.h"
#include "Game/Hud/cInGameMenu.h"

#include "Game/InGame/cBottomPanel.h"
#include "Game/InGame/cCampaignDefeatClickMenu.h"
#include "Game/InGame/cAnimMenu.h"
#include "Game/InGame/cConversationMenu.h"
#include "Game/InGame/cCutsceneBandsMenu.h"
#include "Game/InGame/cDemonStoneMenu.h"
#include "Game/InGame/cDiplomacyActionNotify.h"
#include "Game/InGame/cDiplomacyInfo.h"
#include "Game/InGame/cDiplomacyMenu.h"
#include "Game/InGame/cDiplomaticSettingsMenu.h"
#include "Game/InGame/cObjectivesMenu.h"
#include "Game/InGame/cPauseMenu.h"
#include "Game/InGame/cPopupInfo.h"
#include "Game/InGame/cPromoteBoxMenu.h"
#include "Game/InGame/cQuickSpellMenu.h"
#include "Game/InGame/cRepInfoMenu.h"
#include "Game/InGame/cSaveGameMenu.h"
#include "Game/InGame/cTutorialMenu.h"
#include "Game/InGame/cVictoryConditionsMenu.h"
#include "Game/InGame/cVictoryDefeatClickMeMenu.h"
#include "Game/InGame/cVictoryDefeatMenu.h"
#include "Game/InGame/cVictoryDefeatMPMenu.h"
#include "Game/InGame/cVictorySceneManager.h"
#include "Game/Multiplayer/cMultiplayerManager.h"
#include "Game/Session/cCommandLine.h"
#include "Platform/win32/Win32Window.h"

void DestroyInGameScreens() {
  // The in-game menu first: it gives back a pause it holds to the pause box's timer.
  cInGameMenu::DestroyInstance();
  cPauseMenu::DestroyInstance();
  cPromoteBoxMenu::DestroyInstance();
  cQuickSpellMenu::DestroyInstance();
  cRepInfoMenu::DestroyInstance();
  cBottomPanel::DestroyInstance();
  cVictoryDefeatClickMeMenu::DestroyInstance();
  cCampaignDefeatClickMenu::DestroyInstance();
  cVictoryDefeatMenu::DestroyInstance();
  cVictoryDefeatMPMenu::DestroyInstance();
  cVictoryConditionsMenu::DestroyInstance();
  cObjectivesMenu::DestroyInstance();
  cSaveGameMenu::DestroyInstance();
  cPopupInfo::DestroyInstance();
  cVictorySceneManager::DestroyInstance();
  cDiplomacyMenu::DestroyInstance();
  cDiplomaticSettingsMenu::DestroyInstance();
  cDiplomacyInfo::DestroyInstance();
  cDiplomacyActionNotify::DestroyInstance();
  cCutsceneBandsMenu::DestroyInstance();
  cTutorialMenu::DestroyInstance();
  cAnimMenu::DestroyInstance();
  cConversationMenu::DestroyInstance();
  cDemonStoneMenu::DestroyInstance();
  cDemonStoneHelpMenu::DestroyInstance();
}

// The caller starts the countdown by setting it to 1 and then calls once a frame. The first call
// turns 1 into 2 and returns false, the second turns 2 into 0 and returns true, and later calls
// find 0 and return false, so the leave is reported once.
bool StepLeaveCountdown(int16_t& countdown, bool showQuitting) {
  if (countdown == 1) {
    if (showQuitting)
      if (cPopupMenu* popup = cPopupMenu::GetInstance()) {
        popup->SetButtonVisible(false);
        popup->Show(frontend::Text("[QUITING_GAME]"));
      }
    countdown = 2;
    return false;
  }
  if (countdown != 2) return false;
  countdown = 0;
  if (cPopupMenu* popup = cPopupMenu::GetInstance()) {
    // The button hidden in the first step is given back before closing, or the next user of the
    // shared popup would get it without one. This runs even when showQuitting was false.
    popup->SetButtonVisible(true);
    popup->Close();
  }
  return true;
}

// Either sign of a lobby is enough; without one nothing is touched and the caller goes on as
// usual.
bool QuitForLobby() {
  if (!cMultiplayerManager::IsLobbyLaunched() && !cCommandLine::GetInstance()->m_lobby) return false;
  cVorlMenu::CloseAll();
  if (g_Vorl) g_Vorl->m_Closing = true;
  // This only posts the quit message, so the function still returns and the caller's code runs on
  // until the message loop takes it.
  PostQuitMessage(0);
  return true;
}
