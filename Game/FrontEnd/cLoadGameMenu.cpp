/*
 * Shows the saved games in a list and loads the chosen one in place of whatever runs. Opening
 * refills m_entries and the list, then reads the header of the selected game, which decides
 * whether the load button can be used. Clicks arrive in Handle; while a game runs, a yes/no
 * question stands between the click and LoadSelected, and OnLoadAnswer carries on from it.
 * LoadSelected checks the file before it closes or ends anything, so a refused file costs the
 * player nothing.
 */
#include "Game/FrontEnd/cLoadGameMenu.h"

#include <cstring>

#include "Framework/Base/cDirectorySupport.h"
#include "Framework/Core/cWindow.h"
#include "Framework/Widgets/cListBox.h"
#include "Game/FrontEnd/BattleStart.h"
#include "Game/FrontEnd/FrontEndWidgets.h"
#include "Game/FrontEnd/cCampaignMenu.h"
#include "Game/FrontEnd/cMainMenu.h"
#include "Game/FrontEnd/cMessageBoxMenu.h"
#include "Game/FrontEnd/cYesNoMenu.h"
#include "Game/InGame/cPauseMenu.h"
#include "Game/InGame/cSaveGameMenu.h"
#include "Game/InGame/cVictorySceneManager.h"
#include "Game/Multiplayer/cMultiplayerManager.h"
#include "Game/Scenario/GameMode.h"
#include "Game/Scenario/SavedGameFile.h"
#include "Game/Session/cSaveGameFiles.h"
#include "Game/Session/cScenarioLoader.h"
#include "Game/VQRMain/ORVMain.h"

namespace {

const char* const kListName = "gamelist";

cListBox* List(cVorlMenu* menu) { return dynamic_cast<cListBox*>(menu->FindWidget(kListName)); }

// ShowSelected appends the file name directly to this text, so the folder has to end in its own
// separator. An unknown or empty folder gives an empty string, which makes the path relative to
// the working directory.
std::string SavedGamesFolder() {
  const cString* folder = cDirectorySupport::GetInstance()->GetDirectory(cDirectorySupport::kSavedGames);
  return folder && !folder->IsEmpty() ? folder->GetText() : "";
}

// A header text is only what stands before its NUL inside its field: a file that fills the
// field leaves no NUL, and nothing past the field is read.
std::string FieldText(const char* field, size_t size) { return std::string(field, strnlen(field, size)); }

bool SceneRunning() { return cVictorySceneManager::IsSceneRunning(); }

void StopScene() {
  if (!cVictorySceneManager::HasInstance()) return;
  cVictorySceneManager* scene = cVictorySceneManager::GetInstance();
  if (scene && scene->m_active) scene->Reset();
}

void ShowRefused(const std::string& name) {
  const std::string text = std::string(frontend::Text("[LEVELFILEBAD]")) + "\n" + name;
  if (cMessageBoxMenu* box = cMessageBoxMenu::GetInstance())
    box->Show(frontend::Text("[LEVELNOTLOADED]"), text.c_str(), nullptr, frontend::Text("[OKAY]"), nullptr);
}

}  // namespace

cLoadGameMenu::cLoadGameMenu() : cPausingMenu("Assets\\Screens\\LoadGameMenu.xml", &Handle, kLoad) {}
cLoadGameMenu::~cLoadGameMenu() = default;

bool cLoadGameMenu::OpenDefault() {
  cLoadGameMenu* menu = GetInstance();
  if (!menu) return false;
  menu->Open(-1, -1);
  return menu->m_Open;
}

// The base class opens first; the list is read from disk again at each opening, so games saved
// since then appear.
int16_t cLoadGameMenu::OnOpen() {
  cPausingMenu::OnOpen();
  Refresh();
  return 0;
}

// Rebuilds the entries even when the screen has no list widget; the list lines follow in the same
// order.
void cLoadGameMenu::Refresh() {
  m_entries.clear();
  cSaveGameFiles* files = cSaveGameFiles::GetInstance();
  cSaveGameFiles::IndexMap saves;
  files->GetIndexMap(&saves);
  // The catalogue lists the newest first; this screen shows the oldest first.
  for (auto it = saves.rbegin(); it != saves.rend(); ++it) m_entries.push_back({it->second.first, it->second.second});

  cListBox* list = List(this);
  if (!list) return;
  list->Clear();
  const char* last = files->GetLastName();
  int16_t selection = -1;
  for (const SaveGameEntry& entry : m_entries) {
    // The line count is taken before this entry's line is added, so it equals the index the line
    // will get: a match on the third entry gives 2. The first match wins, and without one the
    // selection stays -1.
    if (selection < 0 && last && *last && entry.fileName == last) selection = list->GetLineCount();
    list->AddLine(entry.displayName.c_str());
  }
  if (list->GetLineCount() > 0) list->SetSelection(selection, true, false);
  ShowSelected();
}

// This is the displayed line, not the entry's fileName, and both the header and the load path are
// built from it. The line therefore has to be the file's name without ".sav".
std::string cLoadGameMenu::SelectedName() {
  cListBox* list = List(this);
  if (!list || list->GetSelection() < 0) return "";
  const char* line = list->LineText(list->GetSelection());
  return line ? line : "";
}

// Without a selection no file is read. An invalid header empties both texts and disables the load
// button, so a damaged file can be listed but not loaded by the button.
void cLoadGameMenu::ShowSelected() {
  const std::string name = SelectedName();
  cScenarioLoader::SaveHeader header;
  if (!name.empty()) header = cScenarioLoader::ReadSaveHeader((SavedGamesFolder() + name + ".sav").c_str());
  const bool valid = header.valid != 0;
  frontend::SetWidgetText(this, "str_filename", valid ? name.c_str() : "");
  frontend::SetWidgetText(this, "str_date", valid ? FieldText(header.date, sizeof header.date).c_str() : "");
  frontend::SetWidgetState(this, "butt_load", true, valid, valid ? 0 : 3);
}

// The order matters: name and contents are checked first, then the menus close, then the running
// game and its session end, and last the new session is hosted and the file loaded. From the
// closing on, a false result no longer means that the screen is still there.
bool cLoadGameMenu::LoadSelected() {
  const std::string name = SelectedName();
  std::string path;
  if (name.empty()) return false;
  // A file name that would leave the folder, or a path longer than a save's, is not loaded.
  if (!cSaveGameMenu::PathOfName(name.c_str(), &path)) {
    ShowRefused(name);
    return false;
  }
  frontend::SetWaitingCursor(true);
  std::vector<uint8_t> rows;
  // The rows read here serve the check alone; Load is given the path and not these rows.
  if (savedgame::ReadChecked(path.c_str(), &rows) != 0) {
    // Checked before anything is left: the screen and its list stay as they are.
    frontend::SetWaitingCursor(false);
    ShowRefused(name);
    return false;
  }
  if (cMainMenu::HasInstance() && cMainMenu::GetInstance()->m_Open) cMainMenu::GetInstance()->Close();
  Close();
  // The running game and its session end before the saved one is hosted in their place; the
  // game data and the models both levels show stay.
  if (cGameMode::Get().IsGame() && ORVMain::HasInstance()) {
    ORVMain::GetInstance()->CloseMainGameForSavedGame();
    cMultiplayerManager::GetInstance()->Close();
  }
  if (!frontend::HostLocalBattle()) return false;
  return cSaveGameFiles::GetInstance()->Load(path.c_str());
}

// Each key is reported as handled and none reaches the base class; Escape closes the screen
// without the victory notice that the back button may reopen.
int16_t cLoadGameMenu::OnKey(int16_t code) {
  if (code == kEscapeKey) Close();
  return 1;
}

// The answer comes after Handle has returned, so the instance is looked up again. A victory scene
// is stopped before the load here, while the direct path in Handle stops it after a successful
// one.
void cLoadGameMenu::OnLoadAnswer(bool yes) {
  if (!yes || !HasInstance()) return;
  StopScene();
  GetInstance()->LoadSelected();
}

// Codes are ignored while the screen is closed or has no list, since each action below works on
// the selected line.
void cLoadGameMenu::Handle(int32_t code) {
  if (!HasInstance()) return;
  cLoadGameMenu* menu = GetInstance();
  if (!menu->m_Open || !List(menu)) return;
  switch (code) {
    case kList: menu->ShowSelected(); break;
    case kLoad:
      if (menu->SelectedName().empty()) break;
      if (cGameMode::Get().IsRunningGame()) {
        // Asking loads nothing yet: OnLoadAnswer does it on a yes, and a no leaves the game and
        // this screen as they are.
        if (cYesNoMenu* ask = cYesNoMenu::GetInstance())
          ask->Ask(frontend::Text("[LOADGAME]"),
                   frontend::Text(SceneRunning() ? "[LOAD_SAVED_GAME]" : "[QUIT_CURRENT_GAME]"), &OnLoadAnswer,
                   frontend::Text("[YES]"), frontend::Text("[NO]"), 0);
      } else if (menu->LoadSelected()) {
        StopScene();
      }
      break;
    case kBack:
      menu->Close();
      // In a campaign this screen may have been opened over an active victory scene, so going back
      // brings that scene's notice up again.
      if (cCampaignMenu::IsCampaignGame() && cVictorySceneManager::HasInstance()) {
        cVictorySceneManager* scene = cVictorySceneManager::GetInstance();
        if (scene && scene->m_active) scene->ReopenNotice();
      }
      break;
    default: break;
  }
}
