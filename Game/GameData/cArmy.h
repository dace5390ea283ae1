// Army types: the statistics, attacks and spells of a kind of army, the displays of its levels,
// its promotions, sounds and upkeep, and the Lua functions its armies call.
#pragma once

#include <cstdint>

#include "Game/GameData/cArmyEventScripts.h"
#include "Game/GameData/cMapObjectActive.h"

// The displays of an army type's levels: the display id in the high 16 bits and the level in
// the low 16 bits of each entry, with the promotion set they belong to.
struct cLevelDisplayRecord {
  VectorDynArray<int32_t> list;
  int16_t count = 0;
  int16_t promotionSet = 0;
};

class cArmy : public cMapObjectActive {
public:
  enum { WALK_SPEED_STEPS = 23, SOUND_NAME_SIZE = 50 };
  // Movement speed factors by walk speed step; movement animations play at the same rate.
  static const float kWalkSpeedFactors[WALK_SPEED_STEPS];

  cArmy(int16_t id, const cObjectTypeStats& stats, const cMapObjectBase& base, const cPortraitRecord& portrait,
        int32_t large, const cTypeRequirements& requirements, const cAttackSet& attacks,
        const cLevelDisplayRecord& levelDisplays, int32_t namingSet);

  // The factor of a walk speed step; a step outside the table counts as its nearest end.
  static float GetWalkSpeedFactor(int walkspeed);
  // Milliseconds an army of the type needs for one cell at its base walk speed.
  int16_t GetCellMoveTime() const;

  // The sound names are cut to their fields.
  void SetSoundFile(const char* name);
  void SetDeathSound(const char* name);
  void SetMoveSound(const char* name);

  cArmyEventScripts m_scripts;
  int32_t m_large;
  VectorDynArray<int32_t> m_levelDisplays;
  int16_t m_levelDisplayCount;
  int16_t m_promotionSet;
  int32_t m_namingSet;  // 0 none
  uint8_t m_canPromote;
  uint8_t m_canThreatAssess;
  char m_soundFile[SOUND_NAME_SIZE];
  char m_deathSound[SOUND_NAME_SIZE];
  char m_moveSound[SOUND_NAME_SIZE];
  float m_zOffset;
  float m_upkeepFood;
  float m_upkeepBlood;
  uint8_t m_cloak;  // 2 for a spy's cloak
};
