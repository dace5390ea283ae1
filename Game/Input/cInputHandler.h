// The common base of the game's and the editor's input handlers: the mouse state, double
// clicks, the two camera drags, the debug and display keys that work in both, the cursor
// choice, the per-frame step, picking and the placement ghost, and the camera block saved with
// a game. The framework's routers reach the current handler through the interface it owns.
#pragma once

#include <cstdint>
#include <deque>

#include "Engine/ar3d/View.h"
#include "Framework/Core/CoreNeeds.h"
#include "Game/Input/KeyCode.h"
#include "Game/Input/cBuildingPlacement.h"
#include "Game/Rules/CameraShaker.h"
#include "Game/Scenario/StoredFields.h"
#include "Platform/win32/Win32Types.h"

class cFile;
class cFeatureInstance;
class cFlagInstance;
class cMapObjectActiveInstance;
class cMapObjectInstance;
struct LineSegment;

enum CameraMode : int32_t {
  CAMERA_STRATEGIC = 0,
  CAMERA_FIRST_PERSON = 1,
  CAMERA_INTO_FIRST_PERSON = 2,
  CAMERA_OUT_OF_FIRST_PERSON = 3,
  CAMERA_SLIDE_TO_FIRST_PERSON = 4,
  CAMERA_SLIDE_TO_STRATEGIC = 5,
};

struct CameraEpicenter {
  int16_t cellX, cellY;
  float magnitude;
  float remaining;  // ms
  float duration;   // ms
};

// The camera block of a saved game from version 14: 40 bytes, the projection and then the
// target, angles, distance, field of view and zoom as floats. The values are checked only once
// all of them are read, so a block no camera can have still leaves the stream past it.
struct CameraBlock {
  CameraParams camera{};

  template <class F>
  void Fields(F& f, const StoredContext& at) {
    if (at.version <= 13) return;
    f("projection", camera.projection);
    f("targetX", camera.target.x);
    f("targetY", camera.target.y);
    f("targetZ", camera.target.z);
    f("heading", camera.heading);
    f("pitch", camera.pitch);
    f("roll", camera.roll);
    f("distance", camera.distance);
    f("fovTangent", camera.fov_tangent);
    f("orthoScale", camera.ortho_scale);
    f.Check(Possible());
  }
  // Whether a camera can hold the values: a known projection, finite values within a map's
  // reach and a few turns, a positive field of view.
  bool Possible() const;
};

class cInputHandler : public cVorlInputHandler, public cCameraShaker {
public:
  enum { kDoubleClickMs = 250, kDoubleClickSlop = 5, kCursorCount = 24, kCameraBlockSize = 40, kMaxFrameDelta = 500 };
  enum { kButtonNone = 0, kButtonLeft = 1, kButtonRight = 2, kButtonMiddle = 3 };

  // The handler of the application's mode, made on first use; null outside the editor and a game.
  // While a game loads, only the loader of a saved game (`loading`) has a handler: it restores
  // the camera the game was saved with.
  static cInputHandler* GetCurrent(StoredFile loading = StoredFile::kScenario);
  // The game handler, then the editor handler.
  static void DestroyHandlers();
  // The framework's hook: the current handler as the routers see it.
  static cVorlInputHandler* CurrentForRouter();
  // The millisecond clock the handler reads; tests set their own, null restores timeGetTime.
  static void SetClockForTesting(DWORD (*clock)());
  // Where the view segment of a display point comes from; null restores the main view's.
  static void SetSegmentSourceForTesting(bool (*source)(int x, int y, LineSegment* out));

  cInputHandler();
  ~cInputHandler() override;
  cInputHandler(const cInputHandler&) = delete;
  cInputHandler& operator=(const cInputHandler&) = delete;

  int16_t OnKey(int16_t key) override;
  int16_t OnLeftDown(int16_t x, int16_t y) override;
  int16_t OnRightDown(int16_t x, int16_t y) override;
  int16_t OnLeftUp(int16_t x, int16_t y) override;
  int16_t OnRightUp(int16_t x, int16_t y) override;
  int16_t OnMiddleUp(int16_t x, int16_t y) override;
  int16_t OnMiddleDown(int16_t x, int16_t y) override;
  int16_t OnMouseMove(int16_t x, int16_t y) override;
  int16_t OnMouseWheel(int16_t x, int16_t y, int16_t delta) override;
  virtual void OnAfterMove() = 0;
  virtual void Update() = 0;
  // The camera block (CameraBlock). A block that is cut short or holds a value no camera can
  // have is refused and logged, and the camera stays as it was.
  virtual int16_t Save(cFile& stream, const StoredContext& at);
  virtual int16_t Load(cFile& stream, const StoredContext& at);
  // Whether a new ghost wears the colours of no side: an editor tool that places buildings or
  // armies does not yet know the side they will take.
  virtual bool GhostWearsNoSide() const { return false; }

  void ApplyLoadedCamera();
  void SetCursor(int32_t index);
  // The slot of the application's cursor table that an index 1..24 shows in an application
  // mode; -1 for an index outside them.
  static int16_t CursorSlot(int32_t index, int32_t mode);
  void UpdateHudHover();
  void SetRotating(bool on);
  void SetPanning(bool on);
  // A left or right press where the pointer is; with the other button held as well the camera
  // pans, except in an end scene or a conversation.
  void Press(int16_t x, int16_t y, int32_t button, bool otherHeld);
  // Each handler's Update runs it first.
  void UpdateFrame();

  // Camera steps and moves (the camera control's).
  void FetchCamera();
  void ApplyPendingMove();
  void Scroll();
  void Zoom(float amount, bool continuous);
  void Rotate(float amount, bool continuous);
  void Tilt(float amount, bool continuous);
  void UpdateTransition();
  void UpdateShake();
  void ClampCamera();
  void CommitCamera();
  void AddCameraEpicenter(int16_t cellX, int16_t cellY, float magnitude, float duration) override;
  void EnterFirstPerson();
  void LeaveFirstPerson();
  void ResetCamera();
  void LookAt(const float position[3]);
  void LookAtExact(const float position[3]);
  void LookAtWithAngles(const float position[3], float heading, float pitch, bool keepHeight);
  void SlideCamera(bool firstPerson, float x, float y, float z, float heading, float pitch, int32_t duration);
  void MoveCameraToObject(int32_t id, int32_t duration);
  void ResetHeading();
  // The camera goes to the local side's lairs, cities and villages in turn (the home building
  // first) and selects the one it reaches.
  void JumpToPrevious();
  void JumpToNext();
  void RotateBy(float angle);
  void ZoomMove(float step);
  void TiltBy(float angle);

  // Picking. Screen points are 1024x768 virtual-screen coordinates. Each gives no result
  // (outputs untouched, null) while the map has no cells.
  void ScreenToGrid(int16_t x, int16_t y, int16_t* cellX, int16_t* cellY);
  void ScreenToGridFine(int16_t x, int16_t y, int16_t* cellX, int16_t* cellY);
  void ScreenToGridEstimate(int16_t x, int16_t y, int16_t* cellX, int16_t* cellY);
  // The cell of the terrain point under a screen point (world x and y over 60, truncated);
  // nothing is written when the ray meets no terrain.
  void ScreenToCell(int16_t x, int16_t y, int16_t* cellX, int16_t* cellY);
  void ScreenToPlane(int16_t x, int16_t y, int16_t* outX, int16_t* outY, float height);
  void ScreenToTerrain(int16_t x, int16_t y, float out[3]);
  void GetGroundPoint(float worldX, float worldY, float out[3]);
  cMapObjectActiveInstance* PickObject(int16_t x, int16_t y, int16_t filter);
  // The feature or zone flag nearest along the view line whose bounding sphere and model the
  // line meets, or null. The fog of war is not asked: the editor shows everything.
  cFeatureInstance* PickFeature(int16_t x, int16_t y);
  cFlagInstance* PickFlag(int16_t x, int16_t y);

  // The placement ghost.
  void UpdatePlacement();
  bool CanPlaceAt(int16_t cellX, int16_t cellY);
  // The placement test of a record (the one CanPlaceAt gives for the handler's own), in a game
  // or, with editor set, in the editor.
  static bool CanPlace(const cBuildingPlacement& placement, int16_t cellX, int16_t cellY, bool editor,
                       float placementScale = 1.0f);
  void RemoveGhost();
  void CreateGhost(int16_t cellX, int16_t cellY, int16_t displayId);
  void MoveGhost(int16_t cellX, int16_t cellY);
  void RotateGhost();
  void ColourGhost(int16_t cellX, int16_t cellY);
  // The colour ColourGhost gave last (0xAARRGGBB), 0 before the first.
  uint32_t GetGhostColour() const { return m_ghostColour; }

  int32_t m_buttonState = kButtonNone;
  int16_t m_mouseX = 0, m_mouseY = 0;
  uint8_t m_rotating = 0;
  int16_t m_rotateAnchorX = -1, m_rotateAnchorY = -1;
  uint8_t m_panning = 0;
  int16_t m_panAnchorX = -1, m_panAnchorY = -1;
  DWORD m_lastClickTime = 0;
  // Where that press was: the mouse has always moved to the next press before it arrives.
  int16_t m_lastClickX = -1, m_lastClickY = -1;
  uint8_t m_doubleClick = 0;
  uint8_t m_overHud = 0;
  int32_t m_cursor = 1;
  int32_t m_openScreens = 0;
  cBuildingPlacement m_placement;
  int32_t m_hoveredObject = -1;
  int32_t m_panelHoveredObject = -1;
  int32_t m_cameraMode = CAMERA_STRATEGIC;
  CameraParams m_camera;
  int16_t m_centreCellX = -1, m_centreCellY = -1;
  float m_minimumHeight = -1000.0f;
  float m_zoomSpeed = 0.0f, m_tiltSpeed = 0.0f, m_turnSpeed = 0.0f;
  uint8_t m_cameraChanged = 0;
  uint8_t m_keepChanged = 0;
  uint8_t m_firstPersonAllowed = 0;
  uint8_t m_movePending = 0;
  float m_moveTarget[5] = {};
  float m_transitionStart[5] = {};
  int32_t m_transitionStartTime = 0;
  float m_transitionEnd[5] = {};
  int32_t m_transitionEndTime = 0;
  float m_zoomPush = 0.0f;
  std::deque<CameraEpicenter> m_epicentres;
  float m_shakeOffsets[4] = {};
  int32_t m_lastJump = -1;
  float m_placementScale = 1.0f;
  DWORD m_frameTime = 0;
  DWORD m_frameDelta = 0;

protected:
  static DWORD Now();

private:
  // The view segment through a virtual-screen point; false when there is no view or no map.
  bool SegmentAt(int16_t x, int16_t y, LineSegment* out) const;
  // Where the segment crosses z = height; false when it runs parallel to the plane.
  static bool CrossHeight(const LineSegment& segment, float height, float out[3]);
  // Where the view line through the screen centre meets z = 0; false when it never does.
  bool CentreOnPlane(float out[3]) const;
  void StartTransition(int32_t mode, int32_t duration);
  // Starts a rotating or panning drag (not while either runs): the cursor is held where the
  // drag began; ending it lets the cursor go back there.
  void SetDrag(bool on, uint8_t* flag, int16_t* anchorX, int16_t* anchorY);
  void JumpTo(bool forward);

  uint32_t m_ghostColour = 0;
};
