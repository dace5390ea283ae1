// Where an object may be placed: one test for the player's ghost, the editor's tools and the
// host's check of a building another machine asks for, so that all three agree.
#pragma once

#include <cstdint>

#include "Game/Multiplayer/NetMessages.h"

enum PlacementClass : int32_t { PLACEMENT_ARMY = 0, PLACEMENT_BUILDING = 1, PLACEMENT_FEATURE = 2, PLACEMENT_FLAG = 3 };
enum : int16_t { kFlagDisplayId = 30000 };

// What is to be placed, as the test needs it.
struct PlacementSpec {
  int32_t m_class = PLACEMENT_BUILDING;
  int16_t m_typeIndex = -1;
  int16_t m_displayId = -1;
  int32_t m_buildingKind = 1;
  int32_t m_reference = -1;  // InstanceId a portal or site must stand near
  float m_heading = 0.0f;
};

class cMapObjectDisplay;

// The display the object is drawn with (the flags share one), null when there is none.
cMapObjectDisplay* PlacementDisplay(const PlacementSpec& spec);

// Whether the object may stand on the cell, in a game or, with editor set, in the editor (which
// lets the user put features and flags anywhere and keeps buildings clear of each other by kind).
bool CanPlaceObject(const PlacementSpec& spec, int16_t cellX, int16_t cellY, bool editor, float placementScale = 1.0f);

// Message 312 at the host: null when the sender may have that building placed there, else why
// not: the side must be the sender's, the type a building type of the kind named, the producing
// building alive and the sender side's, and the cell must pass the placement test.
const char* RefusePlaceBuilding(uint32_t sender, const cPlaceBuildingMessage& message);
