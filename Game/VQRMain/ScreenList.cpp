/*
 * Takes down the game's screens through one function, in the fixed order in which the calls are
 * written. Most screens are destroyed by a static call on their own class, while the in-game and
 * editor groups go through a helper each. Nothing is returned, so the caller gets no word on any
 * single screen.
 */
#include "Game/VQRMain/ScreenList.h"

#include "Game/Editor/EditorScreens.h"
#include "Game/InGame/InGameScreens.h"
#include "Game/ScriptingApp/cScriptScreenMenu.h"
#include "Game/FrontEnd/cCreditsMenu.h"
#include "Game/FrontEnd/cGameOptionsMenu.h"
#include "Game/FrontEnd/cGraphicsOptionsMenu.h"
#include "Game/FrontEnd/cMainMenu.h"
#include "Game/FrontEnd/cMapSelection.h"
#include "Game/FrontEnd/cMessageBoxMenu.h"
#include "Game/FrontEnd/cMultiplayerEnumGames.h"
#include "Game/FrontEnd/cMultiplayerGameName.h"
#include "Game/FrontEnd/cMultiplayerIPAddress.h"
#include "Game/FrontEnd/cMultiplayerProtocol.h"
#include "Game/FrontEnd/cNotifyMenu.h"
#include "Game/FrontEnd/cOptionsMenu.h"
#include "Game/FrontEnd/cParchmentBackdrop.h"
#include "Game/FrontEnd/cPlayerName.h"
#include "Game/FrontEnd/cPopupMenu.h"
#include "Game/FrontEnd/cSideSelection.h"
#include "Game/FrontEnd/cSoundOptionsMenu.h"
#include "Game/FrontEnd/cTextEditMenu.h"
#include "Game/FrontEnd/cYesNoMenu.h"
#include "Game/InGame/cMultiplayerChat.h"
#include "Game/InGame/cStratMapMenu.h"
#include "Game/FrontEnd/cMoviePlayer.h"
#include "Game/FrontEnd/cCampaignMenu.h"
#include "Game/FrontEnd/cCampaignSelectMenu.h"
#include "Game/FrontEnd/cScenarioInfoMenu.h"
#include "Game/FrontEnd/cScenarioMenu.h"
#include "Game/FrontEnd/cChooseTutorialMenu.h"
#include "Game/FrontEnd/cLoadGameMenu.h"
#include "Game/FrontEnd/cRaceBookMenu.h"
#include "Game/FrontEnd/cProgressScreen.h"

// The preview callbacks in ORVMainVorlSystem.cpp ask for their screen anew at each draw and keep
// no pointer to it, so they hold nothing stale after this call. Other code that stores a screen
// pointer must drop it before then.
void DestroyAllScreens() {
  cMainMenu::DestroyInstance();
  cPlayerName::DestroyInstance();
  cMultiplayerProtocol::DestroyInstance();
  cMultiplayerGameName::DestroyInstance();
  cMultiplayerIPAddress::DestroyInstance();
  cMultiplayerEnumGames::DestroyInstance();
  cMultiplayerChat::DestroyInstance();
  cSideSelection::DestroyInstance();
  cMapSelection::DestroyInstance();
  cParchmentBackdrop::DestroyInstance();
  cMessageBoxMenu::DestroyInstance();
  cNotifyMenu::DestroyInstance();
  cYesNoMenu::DestroyInstance();
  cPopupMenu::DestroyInstance();
  cTextEditMenu::DestroyInstance();
  cGameOptionsMenu::DestroyInstance();
  cGraphicsOptionsMenu::DestroyInstance();
  cOptionsMenu::DestroyInstance();
  cSoundOptionsMenu::DestroyInstance();
  cCreditsMenu::DestroyInstance();
  // Covers a whole group with one call; cStratMapMenu and cMultiplayerChat are destroyed by name
  // in this function.
  DestroyInGameScreens();
  cStratMapMenu::DestroyInstance();
  cMoviePlayer::DestroyInstance();
  cScriptScreenMenu::DestroyInstance();
  // The editor's group goes the same way, after the script screen and before the campaign screens.
  DestroyEditorScreens();
  // The campaign screens, the series and its briefing.
  cCampaignSelectMenu::DestroyInstance();
  cCampaignMenu::DestroyInstance();
  cScenarioInfoMenu::DestroyInstance();
  cScenarioMenu::DestroyInstance();
  // The loading screen, the load game screen, the tutorial choice and the race book.
  cProgressScreen::DestroyInstance();
  cLoadGameMenu::DestroyInstance();
  cChooseTutorialMenu::DestroyInstance();
  cRaceBookMenu::DestroyInstance();
}
