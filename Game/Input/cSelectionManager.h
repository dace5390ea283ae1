// The player's selection: its rings, drag box and outlines.
#pragma once

#include <cstdint>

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
};
