// The checks of the game messages whose names and sender the receiver must trust before it
// changes anything: each answers null when the message (of that id, from that true sender) may
// run, else why not. The dispatcher runs the check of a message's row between reading its
// record and its handler, and drops a refused message with one line. Each family's checks live
// beside its handlers.
#pragma once

#include <cstdint>

#include "Game/Multiplayer/NetMessages.h"

// Armies, orders and units (Game/Armies/ArmyMessages.cpp).
const char* RefuseNetMessage(int16_t id, uint32_t sender, const cPathMessage& m);
const char* RefuseNetMessage(int16_t id, uint32_t sender, const cPathTickMessage& m);
const char* RefuseNetMessage(int16_t id, uint32_t sender, const cStopMessage& m);
const char* RefuseNetMessage(int16_t id, uint32_t sender, const cGarrisonMessage& m);
const char* RefuseNetMessage(int16_t id, uint32_t sender, const cUngarrisonMessage& m);
const char* RefuseNetMessage(int16_t id, uint32_t sender, const cConcealMessage& m);
const char* RefuseNetMessage(int16_t id, uint32_t sender, const cCreateArmyMessage& m);
const char* RefuseNetMessage(int16_t id, uint32_t sender, const cSummonUnitMessage& m);
const char* RefuseNetMessage(int16_t id, uint32_t sender, const cSetLifeMessage& m);
const char* RefuseNetMessage(int16_t id, uint32_t sender, const cDismissUnitMessage& m);
const char* RefuseNetMessage(int16_t id, uint32_t sender, const cArmyDieMessage& m);
const char* RefuseNetMessage(int16_t id, uint32_t sender, const cPromoteMessage& m);

// Combat (Game/Armies/CombatMessages.cpp), the captures and camps too.
const char* RefuseNetMessage(int16_t id, uint32_t sender, const cAttackMessage& m);
const char* RefuseNetMessage(int16_t id, uint32_t sender, const cDamageMessage& m);
const char* RefuseNetMessage(int16_t id, uint32_t sender, const cCaptureMessage& m);
const char* RefuseNetMessage(int16_t id, uint32_t sender, const cEnlistCampRequestMessage& m);
const char* RefuseNetMessage(int16_t id, uint32_t sender, const cEnlistCampMessage& m);
const char* RefuseNetMessage(int16_t id, uint32_t sender, const cKnockdownMessage& m);
const char* RefuseNetMessage(int16_t id, uint32_t sender, const cBossAttackedMessage& m);
const char* RefuseNetMessage(int16_t id, uint32_t sender, const cBossHealthMessage& m);
const char* RefuseNetMessage(int16_t id, uint32_t sender, const cBossKilledMessage& m);

// Buildings (Game/Objects/BuildingMessages.cpp).
const char* RefuseNetMessage(int16_t id, uint32_t sender, const cCreateBuildingMessage& m);
const char* RefuseNetMessage(int16_t id, uint32_t sender, const cAddTechMessage& m);
const char* RefuseNetMessage(int16_t id, uint32_t sender, const cDestroyBuildingMessage& m);
const char* RefuseNetMessage(int16_t id, uint32_t sender, const cCreateChestMessage& m);
const char* RefuseNetMessage(int16_t id, uint32_t sender, const cUpgradeMessage& m);

// Spells, the end of a game, time and points (Game/Objects/ObjectsMessages.cpp).
const char* RefuseNetMessage(int16_t id, uint32_t sender, const cCastSpellMessage& m);
const char* RefuseNetMessage(int16_t id, uint32_t sender, const cVictoryMessage& m);
const char* RefuseNetMessage(int16_t id, uint32_t sender, const cDefeatMessage& m);
const char* RefuseNetMessage(int16_t id, uint32_t sender, const cTimeExtendedMessage& m);
const char* RefuseNetMessage(int16_t id, uint32_t sender, const cSidePointsMessage& m);
