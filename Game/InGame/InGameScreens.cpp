#include "Game/InGame/InGameScreens.h"

#include "Game/InGame/cBottomPanel.h"
#include "Game/InGame/cCampaignDefeatClickMenu.h"
#include "Game/InGame/cObjectivesMenu.h"
#include "Game/InGame/cPauseMenu.h"
#include "Game/InGame/cPopupInfo.h"
#include "Game/InGame/cPromoteBoxMenu.h"
#include "Game/InGame/cQuickSpellMenu.h"
#include "Game/InGame/cRepInfoMenu.h"
#include "Game/InGame/cSaveGameMenu.h"
#include "Game/InGame/cVictoryConditionsMenu.h"
#include "Game/InGame/cVictoryDefeatClickMeMenu.h"
#include "Game/InGame/cVictoryDefeatMenu.h"
#include "Game/InGame/cVictoryDefeatMPMenu.h"
#include "Game/InGame/cVictorySceneManager.h"

void DestroyInGameScreens() {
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
}
