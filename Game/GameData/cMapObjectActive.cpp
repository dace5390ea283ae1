/*
 * Copies the statistics, requirements and portrait into the type once cMapObject has taken the id
 * and base data. The modification and resource event counts and the selection values start at
 * zero.
 */
#include "Game/GameData/cMapObjectActive.h"

cMapObjectActive::cMapObjectActive(int16_t id, const cObjectTypeStats& stats, int32_t activeKind,
                                   const cMapObjectBase& base, const cPortraitRecord& portrait,
                                   const cTypeRequirements& requirements)
    : cMapObject(id, base),
      m_stats(stats),
      m_attacks(),
      m_requirements(requirements),
      m_activeKind(activeKind),
      m_portrait(portrait.portrait),
      m_portraitX(portrait.x),
      m_portraitY(portrait.y),
      m_modificationCount{},
      m_resourceEvents(30, 0),
      m_resourceEventCount(0),
      m_selectionRadius(0),
      m_selectionOffset{} {}
