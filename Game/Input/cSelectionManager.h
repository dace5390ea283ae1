// The local player's selection on the map, kept in order and in view: the drag box that selects
// the local side's armies, the markers of every selected and hovered object, and the move points
// of the single selected army or building with their flags. The selection itself lives in the
// instance lists and the map's selected building; the lock scripts set on it is the lists'.
#pragma once

#include <cstdint>

#include "Engine/ilib/VectorDynArray.h"
#include "Framework/Base/Singleton.h"
#include "Game/Map/GridPos.h"
#include "Game/Map/InstanceId.h"

class Actor;
class ActorDef;
class AnimDef;
class MovePointFlag;
class cMapObjectActiveInstance;

// A waypoint of the single selection, in route order. A point has at most one of its two
// flags; one without either has not been given its flag yet.
struct MovePoint {
  GridPos cell;
  MovePointFlag* flagPanel;  // owned
  Actor* flagActor;          // owned
};

// The marker that follows one selected or hovered object.
class cNameBar;

struct SelectionMarker {
  int16_t size;      // ring size in world units, before the ring kind's scale
  int16_t ringKind;  // 0..17
  uint8_t hover;     // 1 hover marker, 0 selection marker
  // 32 bits as every id: a 16-bit field would name another object above 32767.
  InstanceId object;
  float offset[3];
  // The side the kind was chosen for: a change of side rebuilds the marker.
  int16_t side;
  // The object's name box, kept with the marker and deleted with it (null none).
  cNameBar* nameBar;
};

// One vertex of a ring draped over the ground: position, colour, and the ring texture's place.
struct RingVertex {
  float x, y, z;
  uint32_t colour;  // ARGB
  float u, v;
};

// The room one ring kind's batch has left this frame, and where its next vertex and index go.
struct RingBatch {
  RingVertex* vertices;
  uint16_t* indices;
  int32_t vertexCount, indexCount;
  int32_t vertexRoom, indexRoom;
};

// The selection's device resources and ring kinds (the drawing's own file defines it).
struct SelectionDrawing;

class cSelectionManager : public SingletonBase<cSelectionManager> {
public:
  enum { kMaxSelectionWeight = 128, kLargeWeight = 4 };

  ~cSelectionManager();
  cSelectionManager(const cSelectionManager&) = delete;
  cSelectionManager& operator=(const cSelectionManager&) = delete;

  // --- The drag box: two points of the ground plane in world units, -1 when unset ---------------
  // True while a box of at least 5 world units in x and in y is set.
  static bool IsDragSelecting();
  // Both points; SetDragStart(-1, -1) ends a drag.
  static void SetDragStart(int16_t x, int16_t y);
  static void SetDragEnd(int16_t x, int16_t y);
  // The release of the button that drew the box: its end moves to the release point and the box
  // chooses once more. The frames choose while the button is held, but a slow machine may draw
  // none between the press and the release. True when a box was being drawn.
  static bool FinishDrag(int16_t x, int16_t y);
  // The box's corners for a camera heading in radians: axis-aligned within 2 degrees of a
  // right angle, else turned with the heading.
  void ComputeDragCorners(float heading);
  // Selects the local side's armies inside the box: large armies first, by weight (4 large,
  // 1 other) up to 128.
  void SelectInDragBox();
  // Where the line from the eye through a point meets the ground z = 0, in 16-bit world units
  // (clamped); false for a point at or above the eye, which no line from it reaches the ground
  // through.
  static bool ProjectToGround(const float eye[3], const float point[3], int16_t* x, int16_t* y);

  // --- The selection ---------------------------------------------------------------------------
  // Empties the selection, the map's selected building and the move points, unless scripts
  // locked the selection.
  static void ClearSelection();
  // True while the player may change the selection (scripts lock it).
  static bool AllowsChanges();
  // The map's selected building when one is set, else the army selected last; null when none.
  static cMapObjectActiveInstance* GetSelectedObject();
  // Objects carrying a marker after the last Update (selected or hovered).
  static int16_t GetMarkerCount();
  static const SelectionMarker* FindMarker(InstanceId object);

  // Once a level has loaded: the move-flag model for the local side.
  static void StartLevel();
  static void ReleaseDeviceResources();
  static void RestoreDeviceResources();
  // The per-frame step: the drag, the markers, the move points.
  static void Update();
  static void DrawOverlays();
  static void DrawOccludedOutlines();
  static void DrawDragBox();

  // --- The rings ---------------------------------------------------------------------------------
  enum { kRingKinds = 18, kRingColumnRows = 100 };
  // A ring of radius r around c laid over the map cells it touches, turned by direction x the
  // spin angle; false when the batch's room ran out (what was written stays uncounted by the
  // caller). A ring taller than the per-column tables can hold is left out whole.
  static bool AddRingGeometry(RingBatch& batch, uint32_t colour, float radius, const float centre[2], int direction,
                              float angle, float innerRatio);
  // The ring vertex at grid corner (i, j): on the ground + 10, or 20 above water that is higher.
  static RingVertex MakeRingVertex(int32_t i, int32_t j, const float centre[2], float radius, float sine, float cosine,
                                   uint32_t colour);
  // The ring kind's first and second scale (0 when it has one ring), and its inner ratio.
  static float RingScale(int16_t kind, int ring);
  // The side colour a hidden unit's outline is filled with.
  static uint32_t OutlineColour(int16_t side);
  // Whether drawing is on (the level's device resources exist).
  static bool DrawingOn();

  // --- Move points -----------------------------------------------------------------------------
  // Deletes every flag and empties the list (freeing its storage when destroying); the route is
  // open again.
  static void ClearMovePoints(bool destroying = false);
  static int16_t GetMovePointCount();
  static void SetFirstMovePoint(GridPos cell);
  static void AddMovePoint(GridPos cell);
  // (-1, -1) for an index outside the list.
  static GridPos GetMovePoint(int16_t index);
  static void RemoveMovePoint(int16_t index);
  static void CreateMovePointFlags();
  static void ReplayMovePointEffects();
  static void DeleteMovePointFlags();
  static void SetRouteClosed(uint8_t closed);
  // Whether the waypoints were closed into a loop: no point is added to a closed route.
  static bool IsRouteClosed();
  static void UpdateMovePoints();
  // A point's flag panel closing on its own (the HUD's teardown): the point forgets it.
  static void ForgetFlag(const MovePointFlag* flag);
  // A name bar the HUD closed is no longer the marker's to delete.
  static void ForgetNameBar(const cNameBar* bar);
  static const MovePoint* MovePointAt(int16_t index);
  // The loaded flag model, null when the level's folder has none (HUD flags are used then).
  static const ActorDef* FlagModel();

  int16_t m_dragStartX = -1, m_dragStartY = -1, m_dragEndX = -1, m_dragEndY = -1;
  // The sides of a turned box: y = m1 x + a1, a2 and y = m2 x + b1, b2.
  float m_m1 = 0.0f, m_m2 = 0.0f;
  float m_a1 = 0.0f, m_a2 = 0.0f, m_b1 = 0.0f, m_b2 = 0.0f;
  uint8_t m_boxTurned = 0;
  uint8_t m_boxChanged = 0;
  int16_t m_corners[4][2] = {};
  int16_t m_markerCount = 0;
  uint8_t m_routeClosed = 0;

private:
  cSelectionManager();
  friend class Singleton<cSelectionManager>;
  void UpdateDrag();
  void UpdateMarkers();
  void AddMarker(cMapObjectActiveInstance* object);
  void DeleteMarker(int index);
  static void DropNameBar(SelectionMarker* marker);
  void DeriveMovePoints();
  void DeletePointFlags(MovePoint& point);
  void LoadFlagModel();
  static void DestroyDrawing(SelectionDrawing* drawing);

  VectorDynArray<SelectionMarker*> m_markers{30};
  VectorDynArray<MovePoint> m_movePoints{30};
  AnimDef* m_flagAnimations = nullptr;
  ActorDef* m_flagModel = nullptr;
  SelectionDrawing* m_drawing = nullptr;  // owned
};
