// What one side sees: for every map cell the number of the side's vision discs (objects and
// script discs) that cover it. The counting operations list the cells that come into sight
// (count 0 -> 1) or go out of it (count reaches 0); ApplyChanges turns such a list into the
// side's fog-of-war bits, queues the sectors whose terrain must be shaded again, refreshes the
// objects standing on the changed cells and wakes the armies of other sides standing there.
#pragma once

#include <cstdint>
#include <vector>

#include "Game/Map/GridPos.h"

class cMapObjectInstance;
class cMapObjectActiveInstance;

// The cells one counting step changed, in the order found (row by row). The lists are fixed in
// size: a disc of radius 72 (16241 cells) is the largest that fits, and larger radii are
// clipped to it by the counting operations, so nothing is ever written beyond the end.
struct ChangedCellList {
  static constexpr int32_t kCapacity = 16384;
  GridPos cells[kCapacity];
  int32_t count = 0;

  void Append(GridPos cell) {
    if (count < kCapacity) cells[count++] = cell;
  }
};

// The two shared lists, emptied as they are handed out: every user takes its list just before
// it counts, so nothing carries over from one call to the next.
ChangedCellList* TakeChangedCellList();
ChangedCellList* TakeSecondChangedCellList();

class cVisionMap {
public:
  // The widest disc whose cells all fit in one changed-cell list.
  static constexpr int32_t kMaxRadius = 72;

  explicit cVisionMap(int32_t side);

  // Sized to the current map, every count 0. While the map has no cells yet (the map loader
  // resets the sides before it builds them) the fog grid's size is taken, which the loader has
  // already given the new map's size.
  void Reset();

  // Every cell of the disc gains a viewer; the cells whose count becomes 1 are listed.
  void AddViewer(ChangedCellList* list, GridPos centre, int32_t radius);
  // Every cell of the disc loses a viewer (never below 0); every cell then at 0 is listed, also
  // one that was at 0 already.
  void RemoveViewer(ChangedCellList* list, GridPos centre, int32_t radius);
  // One step of a viewer: only the two crescents change; cells in both discs are not touched.
  void MoveViewer(ChangedCellList* lost, ChangedCellList* gained, GridPos from, GridPos to, int32_t radius);
  // The fog of war, sectors, objects and armies' AI of the listed cells (see the file's head).
  void ApplyChanges(const ChangedCellList* list, GridPos centre, int32_t radius);

  // 0 for a cell off the map.
  uint16_t GetCount(GridPos cell) const;
  void SetCount(GridPos cell, uint16_t count);

  int32_t GetSide() const { return m_side; }
  int32_t GetColumns() const { return m_columns; }
  int32_t GetRows() const { return m_rows; }

  // The debug freeze of the fog (a cheat key toggles it): counts go on, no fog bit is written.
  static bool IsFrozen();
  static void SetFrozen(bool on);
  // Whether the running scenario has the hidden map or the fog of war on.
  static bool RulesOn();

  // An object's disc (at its cell, its final vision) taken to or from a side's map, with the
  // changes applied, for objects placed, removed or handed to another side in a game. Nothing
  // for sides outside 0..7 and while neither rule is on. The object remembers the radius, cell
  // and side it was counted with, and only a counted disc is taken away, from there.
  static void AddObjectViewer(cMapObjectActiveInstance* object, int32_t side);
  static void RemoveObjectViewer(cMapObjectActiveInstance* object);
  // One step of a counted disc to the cell: with the same radius only the two crescents change;
  // when the vision changed since it was counted, the old disc goes whole and the new one comes
  // whole. An object not counted yet is added at the cell.
  static void MoveObjectViewer(cMapObjectActiveInstance* object, GridPos to);

  // The scripts' discs: counted whatever the rules and the run mode (the fog bits only under a
  // rule); nothing for a side outside 0..7. A script pairs each add with a remove of the same
  // values; the counters do not know who added what.
  static void ScriptAddViewer(int32_t side, GridPos centre, int32_t radius);
  static void ScriptRemoveViewer(int32_t side, GridPos centre, int32_t radius);

private:
  // A new map size (a map loaded without a reset of the sides) starts the counts again.
  void FollowMapSize();
  int32_t Index(int32_t x, int32_t y) const { return y * m_columns + x; }
  void RefreshLater(cMapObjectInstance* object);
  // One viewer more or less on a cell; the cell joins the list when it comes into or goes out
  // of sight.
  void Raise(int32_t x, int32_t y, ChangedCellList* list);
  void Lower(int32_t x, int32_t y, ChangedCellList* list);

  int32_t m_side;
  int32_t m_columns = 0;
  int32_t m_rows = 0;
  std::vector<uint16_t> m_counts;
  // The objects to refresh after a list, kept between calls so that a steady game allocates
  // nothing once it has grown.
  std::vector<cMapObjectInstance*> m_refresh;
};
