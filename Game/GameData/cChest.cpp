/*
 * Builds a chest type by marking the active base as a chest and keeping the opening effect.
 */
#include "Game/GameData/cChest.h"

cChest::cChest(int16_t id, const cObjectTypeStats& stats, const cMapObjectBase& base, const cPortraitRecord& portrait,
               const cTypeRequirements& requirements, const cChestOpenEffect& openEffect)
    : cMapObjectActive(id, stats, ACTIVE_KIND_CHEST, base, portrait, requirements), m_openEffect(openEffect) {}
