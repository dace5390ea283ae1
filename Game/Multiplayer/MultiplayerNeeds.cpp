#include "Game/Multiplayer/MultiplayerNeeds.h"

#include "Game/Multiplayer/cMultiplayerManager.h"
#include "Game/VQRMain/NeedsTrace.h"

namespace {
void Note(int16_t id, uint32_t sender) { needs_call("HandleNetMessage %d %u", id, static_cast<unsigned>(sender)); }
}  // namespace

// Until each family's subsystem exists, its messages change nothing on the receiver: the
// game state they would act on does not exist either.
// The lobby will show the version mismatch line; the other lobby messages' handlers are the
// side selection's (Game/FrontEnd/SideSelectionLobby.cpp).
void HandleNetMessage(int16_t id, uint32_t sender, const cVersionMismatchMessage&) { Note(id, sender); }

// The armies' and units' handlers will act on these.
void HandleNetMessage(int16_t id, uint32_t sender, const cPathMessage&) { Note(id, sender); }
void HandleNetMessage(int16_t id, uint32_t sender, const cPathTickMessage&) { Note(id, sender); }
void HandleNetMessage(int16_t id, uint32_t sender, const cStopMessage&) { Note(id, sender); }
void HandleNetMessage(int16_t id, uint32_t sender, const cGarrisonMessage&) { Note(id, sender); }
void HandleNetMessage(int16_t id, uint32_t sender, const cUngarrisonMessage&) { Note(id, sender); }
void HandleNetMessage(int16_t id, uint32_t sender, const cConcealMessage&) { Note(id, sender); }
void HandleNetMessage(int16_t id, uint32_t sender, const cCreateArmyMessage&) { Note(id, sender); }
void HandleNetMessage(int16_t id, uint32_t sender, const cSummonUnitMessage&) { Note(id, sender); }
void HandleNetMessage(int16_t id, uint32_t sender, const cSetLifeMessage&) { Note(id, sender); }
void HandleNetMessage(int16_t id, uint32_t sender, const cDismissUnitMessage&) { Note(id, sender); }
void HandleNetMessage(int16_t id, uint32_t sender, const cArmyDieMessage&) { Note(id, sender); }
void HandleNetMessage(int16_t id, uint32_t sender, const cPromoteMessage&) { Note(id, sender); }

// The buildings' and chests' handlers will act on these.
void HandleNetMessage(int16_t id, uint32_t sender, const cCreateBuildingMessage&) { Note(id, sender); }
void HandleNetMessage(int16_t id, uint32_t sender, const cPlaceBuildingMessage&) { Note(id, sender); }
void HandleNetMessage(int16_t id, uint32_t sender, const cAddTechMessage&) { Note(id, sender); }
void HandleNetMessage(int16_t id, uint32_t sender, const cDestroyBuildingMessage&) { Note(id, sender); }

// The combat handlers will act on these.
void HandleNetMessage(int16_t id, uint32_t sender, const cAttackMessage&) { Note(id, sender); }
void HandleNetMessage(int16_t id, uint32_t sender, const cDamageMessage&) { Note(id, sender); }
void HandleNetMessage(int16_t id, uint32_t sender, const cKnockdownMessage&) { Note(id, sender); }
void HandleNetMessage(int16_t id, uint32_t sender, const cBossAttackedMessage&) { Note(id, sender); }
void HandleNetMessage(int16_t id, uint32_t sender, const cBossHealthMessage&) { Note(id, sender); }
void HandleNetMessage(int16_t id, uint32_t sender, const cBossKilledMessage&) { Note(id, sender); }

// The demonstone, diplomacy, espionage and chat handlers will act on these.
void HandleNetMessage(int16_t id, uint32_t sender, const cTakeDemonStoneMessage&) { Note(id, sender); }
void HandleNetMessage(int16_t id, uint32_t sender, const cActivateDemonStoneMessage&) { Note(id, sender); }
void HandleNetMessage(int16_t id, uint32_t sender, const cUseDemonStoneMessage&) { Note(id, sender); }
void HandleNetMessage(int16_t id, uint32_t sender, const cDiplomaticSettingsMessage&) { Note(id, sender); }
void HandleNetMessage(int16_t id, uint32_t sender, const cSearchAgentsMessage&) { Note(id, sender); }
void HandleNetMessage(int16_t id, uint32_t sender, const cSearchResultMessage&) { Note(id, sender); }
void HandleNetMessage(int16_t id, uint32_t sender, const cDiplomaticOutcomeMessage&) { Note(id, sender); }
void HandleNetMessage(int16_t id, uint32_t sender, const cChatMessage&) { Note(id, sender); }
void HandleNetMessage(int16_t id, uint32_t sender, const cDiplomacyNoticeMessage&) { Note(id, sender); }
void HandleNetMessage(int16_t id, uint32_t sender, const cAllianceRequestMessage&) { Note(id, sender); }
void HandleNetMessage(int16_t id, uint32_t sender, const cAllianceBrokenMessage&) { Note(id, sender); }
void HandleNetMessage(int16_t id, uint32_t sender, const cAddTraderMessage&) { Note(id, sender); }
void HandleNetMessage(int16_t id, uint32_t sender, const cDrainStoneMessage&) { Note(id, sender); }
void HandleNetMessage(int16_t id, uint32_t sender, const cDemonStoneDieMessage&) { Note(id, sender); }

// The spell, upgrade, victory, defeat, time and points handlers will act on these, and the multiplayer result screen's
// statistics.
void HandleNetMessage(int16_t id, uint32_t sender, const cCastSpellMessage&) { Note(id, sender); }
void HandleNetMessage(int16_t id, uint32_t sender, const cVictoryMessage&) { Note(id, sender); }
void HandleNetMessage(int16_t id, uint32_t sender, const cDefeatMessage&) { Note(id, sender); }
void HandleNetMessage(int16_t id, uint32_t sender, const cTimeExtendedMessage&) { Note(id, sender); }
void HandleNetMessage(int16_t id, uint32_t sender, const cUpgradeMessage&) { Note(id, sender); }
void HandleNetMessage(int16_t id, uint32_t sender, const cSidePointsMessage&) { Note(id, sender); }
void HandleNetMessage(int16_t id, uint32_t sender, const cEndStatsMessage&) { Note(id, sender); }

// No lobby object can be registered: no lobby program exists here.
int cMultiplayerManager::InitLobbiedApplication() {
  needs_call("cMultiplayerManager::InitLobbiedApplication");
  return -1;
}
// Without a lobby object no lobby can have launched the program.
bool cMultiplayerManager::IsLobbyLaunched() { return false; }
// Nor are there lobby settings to give: empty ones and -1.
int cMultiplayerManager::GetLobbyConnectSettings(LobbyConnectSettings* out) {
  *out = LobbyConnectSettings();
  return -1;
}
