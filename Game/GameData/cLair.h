// Lairs: the demon realm a lair belongs to and the souls it holds.
#pragma once

#include <cstdint>

#include "Game/GameData/cBuilding.h"

struct cLairValues {
  int16_t realm = -1;
  int16_t demonSouls = 0;
};

class cLair : public cBuilding {
public:
  cLair(int16_t id, const cBuildingValues& values, const cLairValues& own, const cObjectTypeStats& stats,
        const cMapObjectBase& base, const cPortraitRecord& portrait, const cTypeRequirements& requirements,
        const cBuildingAiIds& aiIds);

  int32_t DemonSouls() const override { return m_own.demonSouls; }

  cLairValues m_own;
};
