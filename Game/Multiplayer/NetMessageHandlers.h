// The handlers of the game's messages, one overload per payload record. The dispatcher has
// checked each message's size and its sender's role and read it into its record before the
// handler runs; each family's handlers live with the subsystem whose state they change:
//   the lobby: the side-selection screen (Game/FrontEnd/SideSelectionLobby.cpp), reached through
//   the screens' handler that the application registers (cScreenMessageHandler.h);
//   armies and units: Game/Armies/ArmyMessages.cpp; combat: Game/Armies/CombatMessages.cpp;
//   buildings: Game/Objects/BuildingMessages.cpp, the repair, chests, captures, camps and
//   agents beside their objects in Game/Objects/; demonstones: Game/Objects/DemonStoneMessages.cpp;
//   diplomacy: Game/Diplomacy/DiplomacyMessages.cpp, and through the screens' handler the
//   messages a screen shows or asks about (Game/InGame/DiplomacyMessages.cpp); chat:
//   Game/Multiplayer/ChatMessage.cpp; spells, victory, time and points: Game/Rules/; the end
//   statistics: through the screens' handler, Game/InGame/.
#pragma once

#include <cstdint>

#include "Game/Multiplayer/NetMessages.h"

// The side-selection screen's lobby handlers (the version mismatch line, chat, join answer, lobby state, side changes,
// joined and joining notices, the game start and the game data lists).
void HandleNetMessage(int16_t id, uint32_t sender, const cVersionMismatchMessage& message);
void HandleNetMessage(int16_t id, uint32_t sender, const cLobbyChatMessage& message);
void HandleNetMessage(int16_t id, uint32_t sender, const cJoinRequestMessage& message);
void HandleNetMessage(int16_t id, uint32_t sender, const cLobbyStateMessage& message);
void HandleNetMessage(int16_t id, uint32_t sender, const cSideChangeMessage& message);
void HandleNetMessage(int16_t id, uint32_t sender, const cPlayerJoinedMessage& message);
void HandleNetMessage(int16_t id, uint32_t sender, const cEmptyMessage& message);
void HandleNetMessage(int16_t id, uint32_t sender, const cGameDataListsMessage& message);

// The armies' and units' handlers: paths, path steps, stops, garrisons, concealment, new armies, summons, life values,
// dismissal, deaths and promotions.
void HandleNetMessage(int16_t id, uint32_t sender, const cPathMessage& message);
void HandleNetMessage(int16_t id, uint32_t sender, const cPathTickMessage& message);
void HandleNetMessage(int16_t id, uint32_t sender, const cStopMessage& message);
void HandleNetMessage(int16_t id, uint32_t sender, const cGarrisonMessage& message);
void HandleNetMessage(int16_t id, uint32_t sender, const cUngarrisonMessage& message);
void HandleNetMessage(int16_t id, uint32_t sender, const cConcealMessage& message);
void HandleNetMessage(int16_t id, uint32_t sender, const cCreateArmyMessage& message);
void HandleNetMessage(int16_t id, uint32_t sender, const cSummonUnitMessage& message);
void HandleNetMessage(int16_t id, uint32_t sender, const cSetLifeMessage& message);
void HandleNetMessage(int16_t id, uint32_t sender, const cDismissUnitMessage& message);
void HandleNetMessage(int16_t id, uint32_t sender, const cArmyDieMessage& message);
void HandleNetMessage(int16_t id, uint32_t sender, const cPromoteMessage& message);

// The buildings' and chests' handlers.
void HandleNetMessage(int16_t id, uint32_t sender, const cCreateBuildingMessage& message);
void HandleNetMessage(int16_t id, uint32_t sender, const cPlaceBuildingMessage& message);
void HandleNetMessage(int16_t id, uint32_t sender, const cAddTechMessage& message);
void HandleNetMessage(int16_t id, uint32_t sender, const cRepairMessage& message);
void HandleNetMessage(int16_t id, uint32_t sender, const cDestroyBuildingMessage& message);
void HandleNetMessage(int16_t id, uint32_t sender, const cCreateChestMessage& message);
void HandleNetMessage(int16_t id, uint32_t sender, const cOpenChestMessage& message);
void HandleNetMessage(int16_t id, uint32_t sender, const cChestResourceMessage& message);
void HandleNetMessage(int16_t id, uint32_t sender, const cChestSkillMessage& message);

// The combat handlers: attacks, damage, captures, enlisting camps, knockdowns and the boss fight.
void HandleNetMessage(int16_t id, uint32_t sender, const cAttackMessage& message);
void HandleNetMessage(int16_t id, uint32_t sender, const cDamageMessage& message);
void HandleNetMessage(int16_t id, uint32_t sender, const cCaptureMessage& message);
void HandleNetMessage(int16_t id, uint32_t sender, const cEnlistCampRequestMessage& message);
void HandleNetMessage(int16_t id, uint32_t sender, const cEnlistCampMessage& message);
void HandleNetMessage(int16_t id, uint32_t sender, const cKnockdownMessage& message);
void HandleNetMessage(int16_t id, uint32_t sender, const cBossAttackedMessage& message);
void HandleNetMessage(int16_t id, uint32_t sender, const cBossHealthMessage& message);
void HandleNetMessage(int16_t id, uint32_t sender, const cBossKilledMessage& message);

// The demonstone, diplomacy, espionage and chat handlers.
void HandleNetMessage(int16_t id, uint32_t sender, const cTakeDemonStoneMessage& message);
void HandleNetMessage(int16_t id, uint32_t sender, const cActivateDemonStoneMessage& message);
void HandleNetMessage(int16_t id, uint32_t sender, const cUseDemonStoneMessage& message);
void HandleNetMessage(int16_t id, uint32_t sender, const cDiplomaticSettingsMessage& message);
void HandleNetMessage(int16_t id, uint32_t sender, const cSearchAgentsMessage& message);
void HandleNetMessage(int16_t id, uint32_t sender, const cSearchResultMessage& message);
void HandleNetMessage(int16_t id, uint32_t sender, const cDiplomaticOutcomeMessage& message);
void HandleNetMessage(int16_t id, uint32_t sender, const cChatMessage& message);
void HandleNetMessage(int16_t id, uint32_t sender, const cDiplomacyNoticeMessage& message);
void HandleNetMessage(int16_t id, uint32_t sender, const cAllianceRequestMessage& message);
void HandleNetMessage(int16_t id, uint32_t sender, const cAllianceBrokenMessage& message);
void HandleNetMessage(int16_t id, uint32_t sender, const cSiteAgentsMessage& message);
void HandleNetMessage(int16_t id, uint32_t sender, const cAddTraderMessage& message);
void HandleNetMessage(int16_t id, uint32_t sender, const cDrainStoneMessage& message);
void HandleNetMessage(int16_t id, uint32_t sender, const cDemonStoneDieMessage& message);

// The spell, upgrade, victory, defeat, time and points handlers, and the multiplayer result screen's statistics.
void HandleNetMessage(int16_t id, uint32_t sender, const cCastSpellMessage& message);
void HandleNetMessage(int16_t id, uint32_t sender, const cVictoryMessage& message);
void HandleNetMessage(int16_t id, uint32_t sender, const cDefeatMessage& message);
void HandleNetMessage(int16_t id, uint32_t sender, const cTimeExtendedMessage& message);
void HandleNetMessage(int16_t id, uint32_t sender, const cUpgradeMessage& message);
void HandleNetMessage(int16_t id, uint32_t sender, const cSidePointsMessage& message);
void HandleNetMessage(int16_t id, uint32_t sender, const cEndStatsMessage& message);

// A player has left the session: its former index in the player table, its name and its player
// id, which the sides keep; handed to the screens' handler (the side-selection screen's part in
// Game/FrontEnd/SideSelectionLobby.cpp, the running game's in Game/InGame/PlayerLeftGame.cpp).
void HandlePlayerLeft(int16_t index, const char* name, uint32_t id);
