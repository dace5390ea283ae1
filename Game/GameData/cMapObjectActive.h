// The type of every object that has a side, statistics and an instance id: armies, buildings
// and treasure chests.
#pragma once

#include <cstdint>

#include "Game/GameData/cAttackSet.h"
#include "Game/GameData/cMapObject.h"
#include "Game/GameData/cObjectTypeStats.h"
#include "Game/GameData/cResourceEvent.h"
#include "Game/GameData/cTypeRequirements.h"

// ActiveObjectKind of the objects of a type.
enum { ACTIVE_KIND_ARMY = 0, ACTIVE_KIND_BUILDING = 1, ACTIVE_KIND_CHEST = 2 };

// A portrait's HUD texture (-1 none) and its cell in that texture.
struct cPortraitRecord {
  int16_t portrait = -1;
  int16_t x = 0;
  int16_t y = 0;
};

class cMapObjectActive : public cMapObject {
public:
  enum { MODIFICATION_KINDS = 8 };

  cMapObjectActive(int16_t id, const cObjectTypeStats& stats, int32_t activeKind, const cMapObjectBase& base,
                   const cPortraitRecord& portrait, const cTypeRequirements& requirements);

  bool HasUnitFlag(uint32_t mask) const { return (m_stats.m_flags & mask) != 0; }

  cObjectTypeStats m_stats;
  cAttackSet m_attacks;
  cTypeRequirements m_requirements;
  int32_t m_activeKind;
  int16_t m_portrait;
  int16_t m_portraitX;
  int16_t m_portraitY;
  // Per modification kind, the modification definitions that name this type as their owner.
  VectorDynArray<int16_t> m_modifications[MODIFICATION_KINDS];
  int16_t m_modificationCount[MODIFICATION_KINDS];
  VectorDynArray<cResourceEvent> m_resourceEvents;
  int16_t m_resourceEventCount;
  int16_t m_selectionRadius;
  float m_selectionOffset[3];
};
