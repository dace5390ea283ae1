// The main menu's lobby start: a program launched by a lobby program hosts the lobby's game or
// joins it as soon as the main menu opens, then goes on to the side selection.
#include <cstring>
#include <string>

#include "Framework/Base/cDirectorySupport.h"
#include "Framework/Core/cVorl.h"
#include "Game/Scenario/cScenarioFiles.h"
#include "Game/FrontEnd/FrontEndWidgets.h"
#include "Game/FrontEnd/GameSetup.h"
#include "Game/FrontEnd/MultiplayerJoin.h"
#include "Game/FrontEnd/cMainMenu.h"
#include "Game/FrontEnd/cMessageBoxMenu.h"
#include "Game/GameData/cAgeManager.h"
#include "Game/Map/FileChecksum.h"
#include "Game/Multiplayer/DispatchNetMessage.h"
#include "Game/Session/cCommandLine.h"
#include "Game/Scenario/cEditorScenarioData.h"
#include "Platform/win32/LittleEndian.h"
#include "Platform/win32/Win32Time.h"
#include "Platform/win32/Win32Window.h"
#include "Game/FrontEnd/cSideSelection.h"
#include "Game/Multiplayer/cMultiplayerManager.h"
#include "Game/Settings/cGameSettings.h"
#include "Game/Session/cScenarioLoader.h"

namespace {

enum { kProtocolTcpIp = 3, kAddressLength = 256 };

// The game is named after its host.
const char kLobbyGameSuffix[] = "LobbyGame";

// What the search has found of the wanted game.
cString s_WantedGame;
uint8_t s_GameFound = 0;
GUID s_FoundGame = {};

const char* TextOrEmpty(const cString& text) { return text.GetText() ? text.GetText() : ""; }

void DrawOneFrame() {
  if (g_Vorl && g_Vorl->m_Opened) g_Vorl->xMain();
}

void ShowBox(const char* heading, const char* message, bool withOk) {
  if (cMessageBoxMenu* box = cMessageBoxMenu::GetInstance())
    box->Show(frontend::Text(heading), frontend::Text(message), withOk ? &LobbyErrorQuit : nullptr,
              withOk ? frontend::Text("[OK]") : nullptr, nullptr);
}

void CloseBox() {
  if (cMessageBoxMenu::HasInstance()) cMessageBoxMenu::GetInstance()->Close();
}

// The name from the lobby becomes the player's name, kept for the next run too.
void StorePlayerName(const cString& name) {
  cGameSettings* settings = cGameSettings::GetInstance();
  settings->SetPlayerName(name);
  settings->SetPreviousPlayerName(name);
  settings->Save();
}

void OnGameFound(const cFoundSessionRecord* record, int known) {
  // A game reported again tells nothing new.
  if (!record || known != 0) return;
  char name[sizeof(record->name) + 1] = {};
  std::memcpy(name, record->name, sizeof(record->name));
  if (s_WantedGame.Compare(name, false) != 0) return;
  s_FoundGame = record->instance;
  s_GameFound = 1;
}

}  // namespace

void LobbyErrorQuit(bool) {
  cMultiplayerManager::GetInstance()->RequestClose();
  cVorlMenu::CloseAll();
  if (g_Vorl) g_Vorl->m_Closing = true;
  PostQuitMessage(0);
}

void cMainMenu::HostLobbyGame() {
  cCommandLine* line = cCommandLine::GetInstance();
  const cString playerName = line->m_playerName;
  const cString gameName = playerName + cString(kLobbyGameSuffix);
  StorePlayerName(playerName);

  // The scenario is looked for in the game's folder first, then in the user's.
  const cString folder = cScenarioFiles::GetInstance()->GetPath(TextOrEmpty(line->m_level));
  const std::string file = std::string(TextOrEmpty(folder)) + "\\" + TextOrEmpty(folder) + ".qsc";
  std::string path = "Scenario\\" + file;
  cScenarioLoader* loader = cScenarioLoader::GetInstance();
  if (loader->ReadScenarioInfo(path.c_str()) != 0) {
    const cString* user = cDirectorySupport::GetInstance()->GetDirectory(cDirectorySupport::kScenario);
    path = std::string(user ? TextOrEmpty(*user) : "") + file;
    // Nothing to host: the menu stays as it is, without its buttons.
    if (loader->ReadScenarioInfo(path.c_str()) != 0) return;
  }

  const cEditorScenarioData* info = cEditorScenarioData::GetInstance();
  GameSetup setup;
  ClearGameSetup(&setup);
  std::strncpy(setup.mapName, TextOrEmpty(line->m_level), sizeof(setup.mapName) - 1);
  std::strncpy(setup.folderName, TextOrEmpty(folder), sizeof(setup.folderName) - 1);
  setup.mapHeight = static_cast<int16_t>(info->m_mapHeight);
  setup.mapWidth = static_cast<int16_t>(info->m_mapWidth);
  setup.maxPlayers = info->m_sideCount;
  setup.checksum = static_cast<uint32_t>(GetScenarioChecksum(path.c_str()));
  // The entry after the last age means all ages.
  setup.age = static_cast<int16_t>(cAgeManager::GetInstance()->GetAgeCount());
  setup.hiddenMap = line->m_hiddenMap == 1 || line->m_hiddenMap == 3;
  setup.fogOfWar = line->m_hiddenMap == 2 || line->m_hiddenMap == 3;
  setup.aiResigns = static_cast<uint8_t>(line->m_aiResigns);
  setup.victoryType = static_cast<int16_t>(line->m_victory);
  setup.neutralStrength = static_cast<int16_t>(line->m_neutrals);
  setup.resourceSetup = static_cast<int16_t>(line->m_resource);
  setup.ruleFlag1 = 1;
  setup.ruleFlag2 = 1;
  setup.shareVisibility = 1;
  setup.ruleValue = 5;
  setup.timeLimit = TimeLimitFromIndex(2);
  setup.pointTarget = PointsFromIndex(1);
  std::memset(setup.fixed, 1, sizeof(setup.fixed));

  ShowBox("[CREATINGGAME]", "[PLEASEWAIT]", false);
  DrawOneFrame();
  cMultiplayerManager* session = cMultiplayerManager::GetInstance();
  cConnectionSettings settings;
  settings.protocol = kProtocolTcpIp;
  session->Initialize(&settings, false);
  session->SetPlayerName(TextOrEmpty(playerName));
  session->SetPlayerLobbyId(line->m_lobbyId);
  session->SetLobbyGame(true);
  session->Host(TextOrEmpty(gameName), line->m_numPlayers);
  CloseBox();

  // The fixed flags stay with the set-up: the side selection reads them there.
  ApplyGameRules(setup);

  cSideSelection::OpenScreen(1, setup, 0);
}

void cMainMenu::JoinLobbyGame() {
  cCommandLine* line = cCommandLine::GetInstance();
  const cString playerName = line->m_playerName;
  s_WantedGame = line->m_hostName + cString(kLobbyGameSuffix);
  StorePlayerName(playerName);

  ShowBox("[JOININGGAME]", "[PLEASEWAIT]", false);
  DrawOneFrame();
  Sleep(kLobbyJoinDelay);

  cMultiplayerManager* session = cMultiplayerManager::GetInstance();
  cConnectionSettings settings;
  settings.protocol = kProtocolTcpIp;
  settings.addressLength = kAddressLength;
  // The address field is zero-filled beyond the typed address, which is far shorter.
  std::strncpy(settings.address, TextOrEmpty(line->m_ip), kAddressLength - 1);
  session->Initialize(&settings, false);
  s_GameFound = 0;
  const DWORD searchStart = timeGetTime();
  session->Enumerate(&OnGameFound);
  while (!s_GameFound) {
    if (timeGetTime() - searchStart > static_cast<DWORD>(kLobbyFindTimeout)) {
      ShowBox("[FAILEDTOJOINGAME]", "[GAMETIMEDOUT]", true);
      return;
    }
    DrawOneFrame();
  }

  cSideSelection::SetHostFlag(0);
  session->SetPlayerName(TextOrEmpty(playerName));
  session->SetPlayerLobbyId(line->m_lobbyId);
  switch (JoinFoundGame(s_FoundGame)) {
    case JoinResult::kAdmitted:
      // The host answers with the lobby's state, which opens the side selection here.
      break;
    case JoinResult::kVersionMismatch: ShowBox("[MISMATCH]", "[MISMATCH]", true); return;
    default: ShowBox("[FAILEDTOJOINGAME]", "[GAMEMAYBESTARTED]", true); return;
  }
  CloseBox();
}
