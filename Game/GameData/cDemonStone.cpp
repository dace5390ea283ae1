/*
 * Fills the bounded text fields of a demon stone's values and builds the type from them. Each
 * setter passes its array itself to CopyBounded, not a pointer to it.
 */
#include "Game/GameData/cDemonStone.h"

#include "Game/GameData/BoundedText.h"

void cDemonStoneValues::SetHuCallback(const char* text) { CopyBounded(huCallback, text); }
void cDemonStoneValues::SetDeCallback(const char* text) { CopyBounded(deCallback, text); }
void cDemonStoneValues::SetHuCanCast(const char* text) { CopyBounded(huCanCast, text); }
void cDemonStoneValues::SetDeCanCast(const char* text) { CopyBounded(deCanCast, text); }
void cDemonStoneValues::SetHuSpellName(const char* text) { CopyBounded(huSpellName, text); }
void cDemonStoneValues::SetDeSpellName(const char* text) { CopyBounded(deSpellName, text); }

// Uses the base constructor without AI ids, so GetAiBuildingId gives -1 for every index on a demon
// stone.
cDemonStone::cDemonStone(int16_t id, const cBuildingValues& values, const cDemonStoneValues& own,
                         const cObjectTypeStats& stats, const cMapObjectBase& base, const cPortraitRecord& portrait,
                         const cTypeRequirements& requirements)
    : cBuilding(id, values, BUILDING_KIND_DEMON_STONE, stats, base, portrait, requirements), m_own(own) {}
