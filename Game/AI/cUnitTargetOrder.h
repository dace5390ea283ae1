// Which of two candidate targets an army of a computer player engages first: armed ones before
// harmless ones, those within its radius before those beyond (the nearer of two beyond), and
// among those within, the smaller remaining life plus squared distance: a weak enemy close by.
// The rules rank each candidate by one key, so the order is strict and weak and a sort over it
// is sound.
#pragma once

#include <cstdint>

#include "Engine/ilib/VectorDynArray.h"
#include "Game/Map/GridPos.h"
#include "Game/Map/InstanceId.h"

class cActiveObjectInstanceManager;
class cMapObjectActiveInstance;

// True when a comes before b, seen from the cell with the radius in cells.
bool CompareTargetPreference(const cMapObjectActiveInstance& a, const cMapObjectActiveInstance& b, GridPos cell,
                             int32_t radius);

struct cUnitTargetOrder {
  cUnitTargetOrder(InstanceId viewer, const cActiveObjectInstanceManager* table, GridPos cell, int32_t radius)
      : m_viewerId(viewer), m_table(table), m_cell(cell), m_radius(radius) {}
  // An id that names no object comes after every one that does.
  bool operator()(InstanceId a, InstanceId b) const;
  // Drops the ids that name no object, then sorts the rest.
  void Sort(VectorDynArray<int32_t>& ids) const;

  InstanceId m_viewerId;  // carried along; the order does not depend on it
  const cActiveObjectInstanceManager* m_table;
  GridPos m_cell;
  int32_t m_radius;
};
