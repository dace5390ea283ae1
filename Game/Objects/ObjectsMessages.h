// The game messages the instance table and its objects send to the other players.
#pragma once

#include <cstdint>

#include "Game/Map/GridPos.h"
#include "Game/Objects/cMapObjectInstance.h"

struct ObjectsMessages {
  // Message 310 to all players, guaranteed.
  static void SendArmyCreated(InstanceId id, int16_t typeId, int16_t side, GridPos cell);
  // The sides' control-point scores, the sides' victory points (0 for a side without a record).
  static void GetControlPointScores(int32_t scores[8]);
  // Message 450 to all players, guaranteed.
  static void SendControlPointScores(const int32_t scores[8], uint8_t anyNonzero);
  // 330: one attack, to all players and delivered here.
  static void SendAttack(int32_t attackerId, int32_t targetId, uint8_t attackIndex, uint8_t isChest, uint8_t isClass3);
  // 336: (side, boss); 337: (side, boss, percent); 338: (side, boss, attacker).
  static void SendBossNotice(int16_t messageId, int32_t side, int32_t bossId, int32_t value);
};
