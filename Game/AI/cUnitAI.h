// The per-army AI: stances, threat and friend lists, and when it thinks next. Its owner tells
// it when the army is placed on the map, moves from cell to cell and leaves the map.
#pragma once

#include <cstdint>

#include "Game/Map/GridPos.h"

class cArmyInstance;

class cUnitAI {
public:
  explicit cUnitAI(cArmyInstance* owner = nullptr) : m_owner(owner) {}

  // The army's AI thinks again within 16 ms: a cell it stands on came into or went out of
  // another side's sight.
  static void WakeUp(cArmyInstance* army);

  // The army's sight on its side's vision map and its entry in its map sector's object list.
  void OnUnitCreated();
  void OnUnitMove(GridPos from, GridPos to);
  void OnUnitDestroyed();
  void Update();
  // Whether the army turned on the attacker.
  bool RespondToAttack(int32_t attackerId, int32_t flag);

  cArmyInstance* m_owner;  // not owned
  // How the army behaves on its own: 0 normal, 1 aggressive, 2 retreating, 3 manual.
  int32_t m_attitude = 0;
};
