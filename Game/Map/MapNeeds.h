// What the map takes from subsystems that are not built yet. Each declaration uses its owner's
// own names; the bodies in MapNeeds.cpp are minimal stand-ins that note their call
// (needs_call), do no work they cannot do and report failure where a result is asked. Each
// owner replaces its part:
//   the actors' positions and angles (actor_get_position and its neighbours);
//   the missiles (cMissileInstanceManager);
//   the editor's new-map screen (cNewMapMenu).
// The editor's blocked-cell display is declared with its owner's other stand-ins
// (VQRMainNeeds.h); its body is here. The selection manager already has stand-ins of its own
// names (VQRMainNeeds.h); the map's calls to it are declared there.
#pragma once

#include <cstdint>

#include "Engine/ilib/VectorDynArray.h"
#include "Game/GameData/GameDataNeeds.h"
#include "Game/Map/GridPos.h"
#include "Game/Map/cMapSector.h"
#include "Game/VQRMain/VQRMainNeeds.h"
#include "Platform/d3d9/D3D9Types.h"

class Actor;
class cFile;
struct LineSegment;

// --- The editor's blocked-cell display ------------------------------------------------------
// Until the editor's blocking tool exists the display is off; a test that needs it on sets
// this double.
struct BlockedDisplayNeeds {
  bool shown = false;
};
BlockedDisplayNeeds& blocked_display_needs();

// --- Actors ---------------------------------------------------------------------------------
// What a sector's rebuild asks of the actors standing on it, to put them on the new ground:
// whether the actor is an army's unit (those keep their place), whether it tilts with the
// ground, and its position and angles. Until the actors exist none has a position to move.
bool actor_is_army_unit(Actor* actor);
bool actor_follows_ground_tilt(Actor* actor);
// False while the actor has no position.
bool actor_get_position(Actor* actor, D3DVECTOR* out);
void actor_set_position(Actor* actor, float x, float y, float z);
float actor_get_heading(Actor* actor);
void actor_set_pitch(Actor* actor, float pitch);
void actor_set_roll(Actor* actor, float roll);

// --- The editor's new-map screen -----------------------------------------------------------
// While open it holds the size chosen for a new map.
struct cNewMapMenu {
  // Null while the screen is not open.
  static cNewMapMenu* GetInstance();
  int16_t m_width = 0;
  int16_t m_height = 0;
};

// --- Missiles -------------------------------------------------------------------------------
struct cMissileInstanceManager {
  static void Update(int32_t gameTime);
  static void DestroyInstance();
  // The missiles in flight in a saved game (bodies in Game/Session/SaveGameNeeds.cpp).
  static bool Save(cFile& stream, int32_t version);
  static bool Load(cFile& stream, int32_t version);
};
