// The scripted events and zone triggers of a level.
#pragma once

#include <cstdint>

#include "Game/Map/GridPos.h"

class ScriptCall;

struct EventManager {
  static void Update();
  // A circular trigger calling its script calls as armies enter, stay and leave; the event id,
  // -1 when none was made (body with the zone flags').
  static int32_t CreateTriggerEvent(const ScriptCall& enter, const ScriptCall& leave, const ScriptCall& stay,
                                    GridPos centre, int32_t radius, int32_t flagId);
};
