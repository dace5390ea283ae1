/*
 * Takes the player's choice of campaign or series, with a difficulty, and hands over to the screen
 * that plays it. OnOpen starts the intro scene and fills the difficulty list from cCampaignData's
 * progress; OnDropSel writes a changed choice back there. OnClick reads the list, closes this
 * screen, and only then loads and opens what was chosen.
 */
#include "Game/FrontEnd/cCampaignSelectMenu.h"

#include <cstdio>

#include "Framework/Widgets/cDropList.h"
#include "Game/FrontEnd/CampaignScreens.h"
#include "Game/FrontEnd/FrontEndWidgets.h"
#include "Game/FrontEnd/cCampaignData.h"
#include "Game/FrontEnd/cCampaignManager.h"
#include "Game/FrontEnd/cCampaignMenu.h"
#include "Game/FrontEnd/cIntroSceneManager.h"
#include "Game/FrontEnd/cMainMenu.h"
#include "Game/FrontEnd/cScenarioMenu.h"
#include "Game/Settings/cGameSettings.h"
#include "Game/VQRMain/ORVMain.h"

cCampaignSelectMenu::cCampaignSelectMenu() : cVorlMenu("Assets\\Screens\\CampaignSelectMenu.xml") {}

void cCampaignSelectMenu::OpenScreen() { GetInstance()->Open(-1, -1); }

int16_t cCampaignSelectMenu::OnOpen() {
  // Paired with Close, which disables the intro scenes again and stops the one playing.
  cIntroSceneManager::SetEnabled(true);
  cIntroSceneManager::Play("Video\\Campaign.xml");
  // The cast gives null when the widget is missing or of another type; the screen then opens
  // without the list.
  if (cDropList* drop = dynamic_cast<cDropList*>(FindWidget("drop_difficulty"))) {
    // OnOpen runs at each opening, so without this the entries would pile up.
    drop->Clear();
    for (int i = 0; i < cCampaignProgress::kDifficulties; ++i) {
      char tag[32];
      // The list position is the difficulty value itself, so selections are stored and restored
      // without any mapping.
      std::snprintf(tag, sizeof tag, "[CAMPAIGN_DIFFICULTY%d]", i);
      drop->AddItem(frontend::Text(tag));
    }
    drop->SetSelection(static_cast<int16_t>(cCampaignData::GetInstance()->m_progress.difficulty));
  }
  frontend::SetWidgetState(this, "butt_mainmenu", true, true, 0);
  return cVorlMenu::OnOpen();
}

int16_t cCampaignSelectMenu::Close() {
  const int16_t result = cVorlMenu::Close();
  cIntroSceneManager::SetEnabled(false);
  cIntroSceneManager::Stop();
  return result;
}

int16_t cCampaignSelectMenu::OnClick(int32_t source, int16_t, int16_t) {
  if (source == kHumanId || source == kDemonId) {
    const int32_t id = cCampaignManager::GetInstance()->FindCampaignId(source == kHumanId ? "ICHU" : "ICDE");
    cDropList* drop = dynamic_cast<cDropList*>(FindWidget("drop_difficulty"));
    // Read before the screen closes. Without a list it is -1, which the range check below rejects,
    // leaving the loaded progress at its own difficulty.
    const int16_t difficulty = drop ? drop->GetSelection() : -1;
    Close();
    cGameSettings* settings = cGameSettings::GetInstance();
    // The chosen campaign's id is kept in the settings and saved at once.
    settings->SetCampaign(id);
    settings->Save();
    cCampaignData* data = frontend::LoadCampaignById(id);
    // Written after the load, so that the choice made here replaces the difficulty in the loaded
    // progress, and before SaveProgress, so that it is stored.
    if (difficulty >= 0 && difficulty < cCampaignProgress::kDifficulties) data->m_progress.difficulty = difficulty;
    data->SaveProgress();
    // The opening cinematic plays on the first visit.
    const bool firstVisit = data->m_progress.done[0] == 0;
    // No episode has just ended, hence -1 for both; OnOpen then shows the current chapter.
    cCampaignMenu::OpenCampaign(id, firstVisit, -1, -1);
    return 0;
  }
  if (source == kSeriesId) {
    // The series closes this screen as it would the main menu, and keeps its own progress at the
    // difficulty chosen here.
    const cDropList* drop = dynamic_cast<cDropList*>(FindWidget("drop_difficulty"));
    const int32_t difficulty = drop ? drop->GetSelection() : -1;
    Close();
    cScenarioMenu::StartSeries(difficulty);
    return 0;
  }
  if (source == kBackId) {
    Close();
    // A main menu that is still open needs nothing more than this screen's closing; otherwise it
    // is opened here.
    if (!cMainMenu::HasInstance() || !cMainMenu::GetInstance()->m_Open) {
      cIntroSceneManager::Stop();
      if (ORVMain::HasInstance()) ORVMain::GetInstance()->OpenMainMenu();
    }
  }
  return 0;
}

// A zero value, or a source other than the three choices, leaves the text empty and so clears the
// previous description.
int16_t cCampaignSelectMenu::OnHover(int32_t source, int16_t, int16_t, int16_t value) {
  const char* text = "";
  if (value && source == kHumanId) text = frontend::Text("[HUMANCAMPAIGN]");
  if (value && source == kDemonId) text = frontend::Text("[DEMONCAMPAIGN]");
  if (value && source == kSeriesId) text = frontend::Text("[SERIES]");
  frontend::SetWidgetText(this, "str_selection", text);
  return 0;
}

int16_t cCampaignSelectMenu::OnDropSel(int32_t source, int32_t value) {
  // Selections outside the known difficulties, such as a negative one for no selection, are
  // dropped before they reach the progress.
  if (source != kDifficultyId || value < 0 || value >= cCampaignProgress::kDifficulties) return 0;
  cCampaignData* data = cCampaignData::GetInstance();
  data->m_progress.difficulty = value;
  // Without a loaded campaign there is no file to write.
  data->SaveProgress();
  return 0;
}
