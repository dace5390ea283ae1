// What the player or the editor user is about to place, and its ghost: a translucent copy of
// the object's model under the cursor, green where the object may stand and red where not.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "Game/Objects/PlacementRules.h"

class Actor;
class TransformFrame;

class cBuildingPlacement {
public:
  // An actor attached to the ghost through a frame of its own.
  struct AttachedEntry {
    TransformFrame* frame = nullptr;  // not owned
    std::unique_ptr<Actor> actor;
  };

  cBuildingPlacement();
  ~cBuildingPlacement();
  cBuildingPlacement(const cBuildingPlacement&) = delete;
  cBuildingPlacement& operator=(const cBuildingPlacement&) = delete;

  // What the placement test needs of the record.
  PlacementSpec Spec() const;

  uint8_t m_active = 0;
  int16_t m_displayId = -1;
  int16_t m_cellX = -1, m_cellY = -1;
  std::unique_ptr<Actor> m_ghost;
  int32_t m_class = PLACEMENT_BUILDING;
  int16_t m_typeIndex = -1;
  int32_t m_buildingKind = 1;
  int32_t m_reference = -1;  // InstanceId a portal or site must stand near
  float m_heading = 0.0f;
  float m_position[3] = {0.0f, 0.0f, 0.0f};
  std::vector<AttachedEntry> m_attached;
  std::vector<std::unique_ptr<Actor>> m_parts;
  // The ghost's pitch and roll follow the ground.
  uint8_t m_ghostTilts = 0;
};
