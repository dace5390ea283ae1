// The player's selection: its rings, drag box and outlines.
#pragma once

#include <cstdint>

#include "Game/Map/GridPos.h"

class cMapObjectActiveInstance;

struct cSelectionManager {
  // The drag box (bodies with the input handler's).
  static bool IsDragSelecting();
  static void SetDragStart(int16_t x, int16_t y);
  // Empties the selection unless scripts locked it (body in ClearSelection.cpp).
  static void ClearSelection();
  // True while the player may change the selection (scripts lock it).
  static bool AllowsChanges();
  // Once a level has loaded: the rings' device resources and the move-flag model for the
  // player's side.
  static void StartLevel();
  static void ReleaseDeviceResources();
  static void RestoreDeviceResources();
  // The map's per-frame step and overlay pass.
  static void Update();
  static void DrawOverlays();
  static void DrawOccludedOutlines();
  static void DrawDragBox();

  // ---- What the game's mouse orders need of the selection -------------------------------
  // The selected building, else the army selected last; null when nothing is selected.
  static cMapObjectActiveInstance* GetSelectedObject();
  // The objects that show a marker: the selected and the hovered ones.
  static int32_t GetMarkerCount();
  static void SetDragEnd(int16_t x, int16_t y);
  // The waypoints of the single selected army or building, in route order, and whether the
  // player closed them into a loop (cleared with the points).
  static void ClearMovePoints(bool destroy);
  static int32_t GetMovePointCount();
  static void SetFirstMovePoint(GridPos cell);
  static void AddMovePoint(GridPos cell);
  // (-1, -1) outside 0 .. count - 1.
  static GridPos GetMovePoint(int32_t index);
  static void CreateMovePointFlags();
  static void ReplayMovePointEffects();
  static void SetRouteClosed(bool closed);
  static bool IsRouteClosed();
};
