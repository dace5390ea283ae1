/*
 * Forwards name lookups to the one registered table, answering -1 while none is.
 */
#include "Game/GameData/MissileTypeIds.h"

namespace {
const cMissileTypeIds* s_ids = nullptr;
}  // namespace

void cMissileTypeIds::Register(const cMissileTypeIds* ids) { s_ids = ids; }

int32_t cMissileTypeIds::Lookup(const char* name) { return s_ids ? s_ids->MissileIdOf(name) : -1; }
