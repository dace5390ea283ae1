// The orders in which the unit and building AI sort the objects they see. Each compares two
// InstanceIds through the instance table and is a strict weak ordering: a rule decides only
// where the two differ, a full tie puts neither first, and an id that names no object comes
// after every one that does.
#pragma once

#include <cstdint>

#include "Game/Map/GridPos.h"
#include "Game/Map/InstanceId.h"

class cActiveObjectInstanceManager;
class cMapObjectActiveInstance;

// What an ordering seen from one object knows of it.
struct ViewerOrder {
  explicit ViewerOrder(const cMapObjectActiveInstance& viewer);

  const cActiveObjectInstanceManager* m_table;
  InstanceId m_viewerId;
  GridPos m_viewerCell;
};

// Demonstones first for a viewer that seeks them, then those that fight back, the nearer, the
// weaker.
struct ThreatOrder : ViewerOrder {
  explicit ThreatOrder(const cMapObjectActiveInstance& viewer);
  bool operator()(InstanceId a, InstanceId b) const;

  bool m_stonesFirst;
};

// Those that fight, the nearer, the stronger.
struct FriendOrder : ViewerOrder {
  explicit FriendOrder(const cMapObjectActiveInstance& viewer) : ViewerOrder(viewer) {}
  bool operator()(InstanceId a, InstanceId b) const;
};

// Those attacking the guarded object first, nearest to it; the others nearest to the guard.
struct GuardThreatOrder {
  GuardThreatOrder(const cMapObjectActiveInstance& unit, InstanceId guarded);
  bool operator()(InstanceId a, InstanceId b) const;

  const cActiveObjectInstanceManager* m_table;
  GridPos m_unitCell;
  InstanceId m_guardedId;
  GridPos m_guardedCell;
};
