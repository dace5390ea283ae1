/*
 * Builds an army type from its already read parts and turns its walk speed step into a speed
 * factor and a time per cell.
 */
#include "Game/GameData/cArmy.h"

#include "Game/GameData/BoundedText.h"

// Step 5 is normal speed, 1.0; from step 14 on the factor stays at 2.0, so higher steps gain
// nothing.
const float cArmy::kWalkSpeedFactors[WALK_SPEED_STEPS] = {
    0.4f, 0.55f, 0.7f, 0.8f, 0.9f, 1.0f, 1.1f, 1.25f, 1.4f, 1.6f, 1.8f, 1.85f,
    1.9f, 1.95f, 2.0f, 2.0f, 2.0f, 2.0f, 2.0f, 2.0f,  2.0f, 2.0f, 2.0f,
};

// Sounds, upkeep, cloak and z offset start empty or zero and are filled in after construction.
cArmy::cArmy(int16_t id, const cObjectTypeStats& stats, const cMapObjectBase& base, const cPortraitRecord& portrait,
             int32_t large, const cTypeRequirements& requirements, const cAttackSet& attacks,
             const cLevelDisplayRecord& levelDisplays, int32_t namingSet)
    : cMapObjectActive(id, stats, ACTIVE_KIND_ARMY, base, portrait, requirements),
      m_large(large),
      m_levelDisplays(levelDisplays.list),
      m_levelDisplayCount(levelDisplays.count),
      m_promotionSet(levelDisplays.promotionSet),
      m_namingSet(namingSet),
      m_canPromote(0),
      m_canThreatAssess(1),
      m_soundFile{},
      m_deathSound{},
      m_moveSound{},
      m_zOffset(0),
      m_upkeepFood(0),
      m_upkeepBlood(0),
      m_cloak(0) {
  // Assigned in the body because m_attacks is inherited and cannot stand in this initialiser list.
  m_attacks = attacks;
}

float cArmy::GetWalkSpeedFactor(int walkspeed) {
  if (walkspeed < 0) walkspeed = 0;
  if (walkspeed >= WALK_SPEED_STEPS) walkspeed = WALK_SPEED_STEPS - 1;
  return kWalkSpeedFactors[walkspeed];
}

// Step 5 gives 800 ms and steps 14 to 22 give 400; the clamped factor keeps results within 400 to
// 1999, which fits 16 bits.
int16_t cArmy::GetCellMoveTime() const {
  // In double precision on the single-precision factor: 0.4f lies just above 0.4, so step 0
  // takes 1999 ms, not 2000.
  return static_cast<int16_t>(800.0 / static_cast<double>(GetWalkSpeedFactor(m_stats.m_walkspeed)));
}

void cArmy::SetSoundFile(const char* name) { CopyBounded(m_soundFile, name); }
void cArmy::SetDeathSound(const char* name) { CopyBounded(m_deathSound, name); }
void cArmy::SetMoveSound(const char* name) { CopyBounded(m_moveSound, name); }
