/*
 * Keeps the registered object table as a plain pointer, null until Register.
 */
#include "Game/GameData/cLiveObjects.h"

namespace {
cLiveObjects* s_objects = nullptr;
}  // namespace

void cLiveObjects::Register(cLiveObjects* objects) { s_objects = objects; }

cLiveObjects* cLiveObjects::Get() { return s_objects; }
