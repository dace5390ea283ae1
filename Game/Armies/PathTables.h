// The tables the path searches run on, built once per level: a grid node per map cell, the map
// cut into areas of 25 x 25 cells, up to five beacons per area (one per region of like cells,
// land or water, found by a flood fill), and link widths that count the cell contacts between
// the regions of neighbouring beacons. The path cache file keeps them between loads.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "Game/Map/GridPos.h"

class cFile;
class cMapGrid;
class cMapSystem;

struct Beacon {
  enum { kGroups = 3, kSlots = 5, kMaxLinkWidth = 127 };
  // First, as a search node's rules read it.
  GridPos cell;
  // Group 0 the same area, 1 the area below, 2 the area to the right; by the other's slot.
  uint8_t linkWidth[kGroups][kSlots] = {};
  uint8_t slot = 0;
  // Its place in the beacon table.
  int32_t index = -1;
};

struct GridNode {
  // First, as a search node's rules read it.
  GridPos cell;
  int32_t reserved = 0;
  Beacon* beacon = nullptr;
  // The map cell it stands for, and its ground as the level was loaded: under water, blocked.
  // Both stay for the level (only the editor changes them, and a game's load makes new tables);
  // what stands on the cell is read from the map cell when it is asked.
  cMapGrid* mapCell = nullptr;
  uint8_t water = 0;
  uint8_t blocked = 0;
};

class PathTables {
public:
  enum { kAreaSize = 25, kBeaconsPerArea = 5, kFileVersion = 91 };
  // The version a path cache file names in its header: raised whenever the tables are built
  // differently, so that a file kept from before is built again.
  enum { kCacheVersion = 92 };

  // Builds every table from the map. The areas that hold more regions than beacons are
  // counted (and logged).
  void Build(const cMapSystem& map);
  // Reads the tables from a path cache file's stream (after its two header integers), checked
  // against this map: false, with the tables as they were, when anything in it does not fit.
  bool Read(cFile& stream, const cMapSystem& map);
  // Writes the body of the path cache file.
  bool Write(cFile& stream) const;

  int32_t Width() const { return m_width; }
  int32_t Height() const { return m_height; }
  bool OnMap(int32_t x, int32_t y) const { return x >= 0 && y >= 0 && x < m_width && y < m_height; }
  GridNode* Node(int32_t x, int32_t y) { return &m_nodes[static_cast<size_t>(y) * m_width + x]; }
  const GridNode* Node(int32_t x, int32_t y) const { return &m_nodes[static_cast<size_t>(y) * m_width + x]; }
  const GridNode* NodeAt(GridPos p) const { return OnMap(p.x, p.y) ? Node(p.x, p.y) : nullptr; }
  std::vector<GridNode>& Nodes() { return m_nodes; }
  const std::vector<GridNode>& Nodes() const { return m_nodes; }
  const std::vector<Beacon*>& BeaconTable() const { return m_table; }
  int32_t AreaColumns() const { return m_columns; }
  int32_t AreaRows() const { return m_rows; }
  // Table index of a beacon of the area that holds the cell.
  int32_t BeaconIndex(GridPos cell, int32_t slot) const {
    return ((cell.y / kAreaSize) * m_columns + cell.x / kAreaSize) * kBeaconsPerArea + slot;
  }
  // Contacts between two beacons' regions; 0 for beacons whose areas do not touch side by side.
  // For two beacons of one area only the lower slot's entry holds the count.
  uint8_t LinkWidth(const Beacon* a, const Beacon* b) const;
  int32_t OverfullAreas() const { return m_overfullAreas; }

private:
  uint8_t* LinkSlot(const Beacon* a, const Beacon* b) const;
  void MakeTable(int32_t width, int32_t height);
  Beacon* NewBeacon(int32_t index);
  void FillArea(const cMapSystem& map, int32_t ax0, int32_t ay0);
  void BindMap(const cMapSystem& map);

  int32_t m_width = 0, m_height = 0;
  int32_t m_columns = 0, m_rows = 0;
  std::vector<GridNode> m_nodes;
  // The beacons live in a store reserved to the table's size, so pointers to them hold.
  std::vector<Beacon> m_store;
  std::vector<Beacon*> m_table;
  int32_t m_overfullAreas = 0;
};
