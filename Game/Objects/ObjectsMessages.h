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
  static void SendAttack(int32_t attackerId, int32_t targetId, uint8_t attackIndex, uint8_t isChest, uint8_t isClass3,
                         int32_t began);
  // 336: (side, boss); 337: (side, boss, percent); 338: (side, boss, attacker).
  static void SendBossNotice(int16_t messageId, int32_t side, int32_t bossId, int32_t value);
  // 326 from the host to all players, with the game time of the death; 327, the request, from a
  // client to the host (its time -1). True when this machine decided the death, false when it
  // asked the host.
  static bool SendArmyDie(int32_t armyId, int16_t side, int32_t killerId, int16_t killerSide, int32_t time);
  // 335: (victim, source, hit level, velocity), the host's decision, thrown on every machine
  // through its handler; nothing on a client.
  static void SendKnockdown(int32_t victimId, int32_t sourceId, int32_t level, const float velocity[3]);
  // 306: (army, concealed, cell), a concealment this machine has set or ended already, told from
  // the host to the others.
  static void SendConceal(int32_t armyId, uint8_t concealed, GridPos cell);
  // 306 ending the army's concealment: the host's decision, carried out on every machine through
  // its handler; nothing on a client.
  static void DecideConcealEnd(int32_t armyId);
  // 304 and 305, an army going into a building and coming out. The player's machine of an army
  // carries either out at once and asks the host (no time); the host, wherever it carries one out,
  // tells every machine the building or the cell and its time, which the others take at that time.
  // Each machine finding the cell by the door from its own map put the army on other cells where
  // the host had stepped another army beside the door; one machine deciding puts it on one.
  // The asks send nothing on the host; the tells nothing on a client.
  static void AskToEnter(int32_t armyId, int32_t buildingId);
  static void AskToLeave(int32_t armyId);
  static void TellEntered(int32_t armyId, int32_t buildingId, int32_t time);
  static void TellLeft(int32_t armyId, GridPos cell, int32_t time);
};
