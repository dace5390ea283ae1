#include "Game/FrontEnd/cChooseTutorialMenu.h"

#include <string>

#include "Game/FrontEnd/BattleStart.h"
#include "Game/FrontEnd/FrontEndWidgets.h"
#include "Game/FrontEnd/cIntroSceneManager.h"
#include "Game/FrontEnd/cMainMenu.h"
#include "Game/FrontEnd/cMessageBoxMenu.h"
#include "Game/Multiplayer/cScenarioTransfer.h"
#include "Game/Scenario/cEditorScenarioData.h"
#include "Game/Scenario/cGameScenarioData.h"
#include "Game/Scenario/cGameSide.h"

namespace {
const char* const kButtons[] = {"butt_mortal", "butt_demon", "butt_cancel"};

// A start that failed has said why in a box; the main menu closes any box as it opens, so the
// box is shown again over it.
void BackToMainMenu() {
  cMessageBoxMenu* box = cMessageBoxMenu::HasInstance() ? cMessageBoxMenu::GetInstance() : nullptr;
  const std::string why = box && box->m_Open ? frontend::WidgetText(box, "str_message") : "";
  if (cMainMenu* main = cMainMenu::GetInstance()) main->OpenWithCallback(nullptr);
  if (box && !why.empty())
    box->Show(frontend::Text("[LEVELNOTLOADED]"), why.c_str(), nullptr, frontend::Text("[OKAY]"), nullptr);
}
}  // namespace

cChooseTutorialMenu::cChooseTutorialMenu() : cVorlMenu("Assets\\Screens\\ChooseTutorialMenu.xml") {}
cChooseTutorialMenu::~cChooseTutorialMenu() = default;

bool cChooseTutorialMenu::OpenDefault() {
  cChooseTutorialMenu* menu = GetInstance();
  if (!menu) return false;
  // The main menu stops the intro scene as it closes, so it goes before this screen starts its own.
  if (cMainMenu::HasInstance() && cMainMenu::GetInstance()->m_Open) cMainMenu::GetInstance()->Close();
  menu->Show();
  return menu->m_Open;
}

void cChooseTutorialMenu::Show() {
  if (!m_Open)
    Open(-1, -1);
  else
    cVorlMenu::Show();
}

int16_t cChooseTutorialMenu::OnOpen() {
  cIntroSceneManager::SetEnabled(true);
  cIntroSceneManager::Play("Video\\Campaign.xml");
  for (const char* name : kButtons) frontend::SetWidgetState(this, name, true, true, 0);
  return 0;
}

int16_t cChooseTutorialMenu::Close() {
  const int16_t result = cVorlMenu::Close();
  cIntroSceneManager::SetEnabled(false);
  cIntroSceneManager::Stop();
  if (cMainMenu* main = cMainMenu::GetInstance()) main->OpenWithCallback(nullptr);
  return result;
}

int16_t cChooseTutorialMenu::OnClick(int32_t source, int16_t, int16_t) {
  switch (source) {
    case kCancel: Close(); break;
    case kMortal:
    case kDemon:
      Close();
      if (cMainMenu::HasInstance()) cMainMenu::GetInstance()->Close();
      if (!StartTutorial(source == kMortal)) BackToMainMenu();
      break;
    default: break;
  }
  return 0;
}

bool cChooseTutorialMenu::StartTutorial(bool mortal) {
  const std::string path = mortal ? kMortalPath : kDemonPath;
  const std::string stem = mortal ? "MortalTutorial" : "DemonTutorial";
  frontend::SetWaitingCursor(true);
  if (!frontend::HostLocalBattle() || !frontend::ReadBattleInfo(path)) return false;
  const cEditorScenarioData& info = *cEditorScenarioData::GetInstance();
  frontend::CopyBattleRules(info);
  cGameScenarioData* game = cGameScenarioData::GetInstance();
  // A tutorial shows the whole land but hides what the player has not explored.
  game->m_fogOfWar = 0;
  game->m_hiddenMap = 1;
  frontend::BattleSides sides;
  sides.playerName = "Tutorial";
  frontend::WriteBattleSides(info, sides);
  for (int16_t slot = 0; slot < cScenarioData::kSideSlots; ++slot) {
    cGameSide* side = game->GetGameSide(slot);
    const cSide* from = info.GetSide(slot);
    if (!side || !from) continue;
    side->m_colour = static_cast<int16_t>(slot + 1);
    // Each computer plays at the level its side was made for.
    if (slot != sides.playerSide && from->m_aiLevel >= 0 && from->m_aiLevel <= 4) side->m_aiLevel = from->m_aiLevel;
  }
  return frontend::LaunchBattle(stem, cScenarioTransfer::KIND_TUTORIAL);
}
