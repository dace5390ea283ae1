/*
 * Carries a one-player battle from an episode's file name to a loaded level. The steps build on
 * one another: the name becomes a path, a local session is hosted, the scenario is read, its rules
 * and then its sides go into cGameScenarioData, and the battle is staged and loaded. Rules must
 * come before sides, because WriteBattleSides reads the resource setup and victory type that
 * CopyBattleRules stored. The steps share their state through singletons, so those that fail with
 * the session open call FailBattleStart to close it and reset the game mode.
 */
#include "Game/Scenario/GameRandom.h"
#include "Game/FrontEnd/BattleStart.h"

#include <strings.h>

#include "Framework/Core/cVorl.h"
#include "Game/FrontEnd/FrontEndWidgets.h"
#include "Game/FrontEnd/cMessageBoxMenu.h"
#include "Game/Multiplayer/cMultiplayerManager.h"
#include "Game/Multiplayer/cScenarioTransfer.h"
#include "Game/Rules/cVictoryConditions.h"
#include "Game/Scenario/GameMode.h"
#include "Game/Scenario/StartupLogLine.h"
#include "Game/Scenario/StoredFields.h"
#include "Game/Scenario/cEditorScenarioData.h"
#include "Game/Scenario/cGameScenarioData.h"
#include "Game/Scenario/cGameSide.h"
#include "Game/Session/cScenarioLoader.h"
#include "Game/VQRMain/ORVMain.h"
#include "Platform/win32/Win32Time.h"

namespace frontend {

namespace {
// Frames are drawn this often while the transfer runs, so the window stays alive.
const uint32_t kFrameStepMs = 100;
}  // namespace

// Both outputs are written only on success. The ending is matched in any letter case, so
// "Hill.QSC" gives the stem "Hill" and the path "Assets\Campaign\Hill\Hill.qsc".
bool EpisodeScenarioPath(const std::string& file, std::string* path, std::string* stem) {
  std::string name = file;
  // The size must exceed 4, so a file called just ".qsc" is not cut down to an empty name.
  if (name.size() > 4 && strcasecmp(name.c_str() + name.size() - 4, ".qsc") == 0) name.resize(name.size() - 4);
  const bool plain = !name.empty() && name.find_first_of("\\/:") == std::string::npos &&
                     name.find("..") == std::string::npos && cScenarioLoader::IsSafeScenarioStem(name.c_str());
  if (!plain) {
    StartupLogLine("ERROR: episode file \"%s\" is not a plain scenario name; it is not started\n", file.c_str());
    return false;
  }
  *stem = name;
  *path = "Assets\\Campaign\\" + name + "\\" + name + ".qsc";
  return true;
}

// The session, role and cursor are reset before the box is looked up, so without a message box
// only the message is lost.
void FailBattleStart(const char* why) {
  cMultiplayerManager::GetInstance()->Close();
  cGameMode::SetRole(cGameMode::ROLE_SINGLE);
  cGameMode::SetSessionRunning(false);
  SetWaitingCursor(false);
  if (cMessageBoxMenu* box = cMessageBoxMenu::GetInstance())
    box->Show(Text("[LEVELNOTLOADED]"), why, nullptr, Text("[OKAY]"), nullptr);
}

bool HostLocalBattle() {
  cMultiplayerManager* session = cMultiplayerManager::GetInstance();
  cConnectionSettings local;
  local.protocol = 2;
  // Initialize reports success as 0 while Host reports it as true; Host is not tried after a
  // failed Initialize.
  if (session->Initialize(&local, true) != 0 || !session->Host("Single", 8)) {
    StartupLogLine("ERROR: the one-player session could not be hosted\n");
    FailBattleStart(Text("[HOSTFAILED]"));
    return false;
  }
  // The battle is hosted through the multiplayer manager, yet the game mode's role stays single.
  cGameMode::SetRole(cGameMode::ROLE_SINGLE);
  return true;
}

bool ReadBattleInfo(const std::string& path) {
  // Zero means the scenario was read; any other result ends the session that HostLocalBattle
  // opened.
  if (cScenarioLoader::GetInstance()->ReadScenarioInfo(path.c_str()) != 0) {
    StartupLogLine("ERROR: battle scenario \"%s\" cannot be read\n", path.c_str());
    FailBattleStart(Text("[LEVELFILEBAD]"));
    return false;
  }
  return true;
}

// Both side counts are the header's own, taken before WriteBattleSides chooses which slots are
// filled.
void CopyBattleRules(const cEditorScenarioData& info) {
  cGameScenarioData* game = cGameScenarioData::GetInstance();
  game->m_age = info.m_age;
  game->m_aiResigns = info.m_aiResigns;
  game->m_reserved3 = info.m_reserved3;
  game->m_fogOfWar = info.m_fogOfWar;
  game->m_hiddenMap = info.m_hiddenMap;
  game->m_alliedVisionShared = info.m_alliedVisionShared;
  game->m_mapWidth = info.m_mapWidth;
  game->m_mapHeight = info.m_mapHeight;
  game->m_neutralStrength = info.m_neutralStrength;
  game->m_resourceSetup = info.m_resourceSetup;
  game->m_reserved2 = info.m_reserved2;
  game->m_reserved1 = info.m_reserved1;
  game->m_sideCount = info.m_sideCount;
  game->m_victoryType = info.m_victoryType;
  game->m_kingOfTheHillTime = info.m_kingOfTheHillTime;
  // The countdown starts at the full hill time, so it has no source field of its own.
  game->m_kingOfTheHillTimeLeft = info.m_kingOfTheHillTime;
  game->m_dominationPoints = info.m_dominationPoints;
  game->m_startSideCount = game->m_sideCount;
}

void WriteBattleSides(const cEditorScenarioData& info, const BattleSides& sides) {
  cMultiplayerManager* session = cMultiplayerManager::GetInstance();
  cGameScenarioData* game = cGameScenarioData::GetInstance();
  game->m_localSide = sides.playerSide;
  int16_t computers = 0;
  // With the player in slot 1, two opponents and sides in slots 0 to 3, slots 0 and 2 go to
  // computers, slot 1 to the player, and slot 3 stays empty.
  for (int16_t slot = 0; slot < cScenarioData::kSideSlots; ++slot) {
    const cSide* from = info.GetSide(slot);
    // Deleted before any test, so a side left from an earlier battle cannot stay in a slot this
    // one skips.
    game->DeleteSide(slot);
    if (from == nullptr) continue;
    const bool player = slot == sides.playerSide;
    if (!player) {
      // Tested before the count, so a closed side does not use up one of the opponents.
      if (sides.skipClosed && from->m_aiLevel == -2) continue;
      if (computers >= sides.opponents) continue;
      ++computers;
    }
    if (!game->CreateSide(slot)) continue;
    cGameSide* side = game->GetGameSide(slot);
    if (side == nullptr) continue;
    side->m_controller = player ? cSide::kHuman : cSide::kComputer;
    if (!player) side->m_aiLevel = sides.aiLevel;
    side->m_name = player ? sides.playerName : "AI";
    side->m_playerSlot = session->GetHostIndex();
    // Computer sides share the host's slot but have no player behind them, hence the id -1.
    side->m_playerId = player ? static_cast<int32_t>(session->GetLocalPlayerId()) : -1;
    side->m_civilisation = from->m_civilisation;
    side->m_race = from->m_race;
    // A stored level of 3 means the side follows the battle's own setup: with m_resourceSetup at 1
    // the side gets 1, while a stored 2 stays 2.
    side->m_resourceLevel = from->m_resourceLevel == 3 ? game->m_resourceSetup : from->m_resourceLevel;
    side->m_startingUnits = from->m_startingUnits;
    side->m_team = from->m_team;
    side->ClearOtherRaceResources();
    // Must follow the level's assignment above, since the preset is chosen by the resolved level
    // and not by the scenario's raw one.
    side->m_resources.SetPreset(side->m_resourceLevel);
  }
  // The victory type's objectives go to the sides the battle has: given before the sides are
  // made, they would go to none, and nothing would ever decide the battle by its type (a hill's
  // clock would run out with no end to the game).
  cVictoryConditions::SetVictoryType(game->m_victoryType);
}

// Blocks the caller until the transfer leaves RUNNING, drawing frames itself in the meantime. True
// tells that staging finished; the outcome of LoadMainGame is not looked at here.
bool LaunchBattle(const std::string& stem, int32_t kind) {
  cScenarioTransfer* transfer = cScenarioTransfer::GetInstance();
  transfer->SetScenario((stem + ".qsc").c_str(), kind);
  transfer->Start();
  // The transfer fails by itself when it stalls; frames go on meanwhile.
  uint32_t lastFrame = timeGetTime();
  int result;
  while ((result = transfer->Update()) == cScenarioTransfer::RUNNING) {
    const uint32_t now = timeGetTime();
    // The unsigned difference stays right when the millisecond clock wraps: from 0xFFFFFFF0 to
    // 0x60 it gives 112, so a frame is drawn.
    if (now - lastFrame >= kFrameStepMs && g_Vorl && g_Vorl->m_Opened) {
      lastFrame = now;
      g_Vorl->xMain();
    }
  }
  if (result != cScenarioTransfer::DONE) {
    StartupLogLine("ERROR: battle \"%s\" not staged: %s\n", stem.c_str(), transfer->GetError());
    FailBattleStart(transfer->GetError());
    return false;
  }
  // Seeded before the level is loaded, so any game dice thrown during loading already follow the
  // transfer's seed.
  SeedGameRandom(static_cast<uint32_t>(transfer->GetSeed()));
  if (ORVMain::HasInstance())
    ORVMain::GetInstance()->LoadMainGame(transfer->GetLevelPath().c_str(), StoredFile::kScenario);
  return true;
}

}  // namespace frontend
