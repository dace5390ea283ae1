// The camera of the 3D view: scrolling, zoom between the floor and the ceiling, turning,
// tilting, the first-person camera, timed transitions, look-at moves, camera shake and the jumps
// between the local side's settlements.
#include <algorithm>
#include <cmath>

#include "Engine/ar3d/LineSegment.h"
#include "Engine/ar3d/Math3D.h"
#include "Engine/ar3d/View.h"
#include "Framework/Core/RootWindow.h"
#include "Game/Input/cInputHandler.h"
#include "Game/Map/GlobalVisibilityMap.h"
#include "Game/Map/cMapSystem.h"
#include "Game/Objects/cActiveObjectInstanceManager.h"
#include "Game/Objects/cBuildingInstance.h"
#include "Game/Objects/cListManager.h"
#include "Game/Objects/cMapObjectActiveInstance.h"
#include "Game/Scenario/cGameScenarioData.h"
#include "Game/Settings/cGameSettings.h"
#include "Game/Scenario/cGameTimer.h"
#include "Game/Scenario/GameMode.h"
#include "Game/Input/cSelectionManager.h"
#include "Game/Rules/cVictoryConditions.h"
#include "Game/Rules/ParticleRandom.h"

namespace {

constexpr float kPi = 3.1415927f;
// World height limits for the strategic camera. ClampCamera puts kFloorAbove on top of the ground
// under the camera, while the two ceilings are absolute z values.
constexpr float kCeiling = 2000.0f;
constexpr float kCeilingGameOver = 1700.0f;
constexpr float kFloorAbove = 300.0f;
constexpr float kEyeAbove = 200.0f;
constexpr float kMargin = 500.0f;
constexpr float kCell = 60.0f;
// Pitch limits in radians: 40 to 50 degrees in a game, and 20 to 60 degrees elsewhere on the next
// line.
constexpr float kGamePitchLow = 0.6981317f, kGamePitchHigh = 0.8726646f;
constexpr float kPitchLow = 0.3490658f, kPitchHigh = 1.0471976f;
// Caps one frame's zoom step before ZoomMove divides it by four, so a long frame moves the camera
// at most 187.5 units along its view line.
constexpr float kMaxZoomStep = 750.0f;
constexpr float kMaxTurnStep = 0.21f;
constexpr float kMaxShakeAngle = 0.012f, kMaxShakeDistance = 12.0f;

float Degrees(float d) { return d * 0.017453292f; }

// Gives null unless the map exists, is initialised and has a positive size. The clamps to m_width
// - 1 and m_height - 1 rely on this, since an empty map would give std::clamp an upper bound below
// its lower one.
const cMapSystem* MapWithCells() {
  if (!cMapSystem::HasInstance()) return nullptr;
  const cMapSystem* map = cMapSystem::GetInstance();
  if (map->m_width <= 0 || map->m_height <= 0 || !map->m_initialised) return nullptr;
  return map;
}

// A cell clamped into the map; false (and the cell untouched) when the map has no cells.
bool ClampCell(int32_t* x, int32_t* y) {
  const cMapSystem* map = MapWithCells();
  if (!map) return false;
  *x = std::clamp<int32_t>(*x, 0, map->m_width - 1);
  *y = std::clamp<int32_t>(*y, 0, map->m_height - 1);
  return true;
}

// A cell outside the map, or no map at all, counts as ground at height 0, so callers may pass
// cells they have not clamped.
float CellHeight(int32_t x, int32_t y) {
  const cMapSystem* map = MapWithCells();
  if (!map || x < 0 || y < 0 || x >= map->m_width || y >= map->m_height) return 0.0f;
  return static_cast<float>(map->GetGridHeight(static_cast<int16_t>(x), static_cast<int16_t>(y)));
}

// World coordinate to cell, rounded toward zero: 1500 gives 25, and -30 gives 0 rather than -1.
int32_t TruncCell(float world) {
  const float c = world / kCell;
  // Casting a float that does not fit an int32_t is undefined, so huge values become plus or minus
  // 1000000, which ClampCell then brings to a map edge. NaN fails both comparisons and ends up as
  // -1000000.
  if (!(c > -1.0e6f && c < 1.0e6f)) return c > 0 ? 1000000 : -1000000;
  return static_cast<int32_t>(std::trunc(c));
}

cGameSettings* Settings() { return cGameSettings::GetInstance(); }
bool NoLimit() { return Settings()->m_no_camera_limit != 0; }

// A letter held together with Shift, Alt or Ctrl does not count, so key combinations do not also
// move the camera.
bool PlainKeyDown(int code) {
  if (InputState::IsShiftDown() || InputState::IsAltDown() || InputState::IsCtrlDown()) return false;
  return InputState::IsKeyDown(code);
}

// The horizontal run of a view line that drops by `drop`; false when the line does not slope
// downward, so that the camera keeps its place rather than being sent to infinity.
bool RunForDrop(float pitch, float drop, float* run) {
  // The sign of the drop gives the direction: at a pitch of 45 degrees a drop of -100 gives a run
  // of 100 forward, and a drop of 10 gives a run of -10, which is backward.
  const float t = std::tan(pitch);
  if (!(t > 1.0e-4f) || !std::isfinite(t)) return false;
  *run = -drop / t;
  return std::isfinite(*run);
}

}  // namespace

// (512, 384) is the middle of the 1024x768 virtual screen, whatever the real resolution is.
bool cInputHandler::CentreOnPlane(float out[3]) const {
  LineSegment segment;
  return SegmentAt(512, 384, &segment) && CrossHeight(segment, 0.0f, out);
}

// ---- Frame start and end ----

void cInputHandler::FetchCamera() {
  // The view holds the camera as it was last committed, shake included. The offsets UpdateShake
  // added are taken off again here, so shaking does not make the camera drift. UpdateShake
  // therefore needs a fetch between two of its runs.
  main_view.get_camera(&m_camera);
  m_keepChanged = 0;
  if (m_shakeOffsets[0] != 0.0f || m_shakeOffsets[1] != 0.0f || m_shakeOffsets[2] != 0.0f ||
      m_shakeOffsets[3] != 0.0f) {
    m_camera.heading -= m_shakeOffsets[0];
    m_camera.pitch -= m_shakeOffsets[1];
    m_camera.roll -= m_shakeOffsets[2];
    m_camera.distance -= m_shakeOffsets[3];
    // Marks the camera changed so that the steady position reaches the view even when nothing else
    // moves it this frame.
    m_cameraChanged = 1;
    for (float& o : m_shakeOffsets) o = 0.0f;
  }
}

// Puts a move requested by LookAt or LookAtWithAngles into the camera. The flag stays set until
// CommitCamera clears it, so this must run before the commit or the request is lost.
void cInputHandler::ApplyPendingMove() {
  if (!m_movePending) return;
  m_camera.target.x = m_moveTarget[0];
  m_camera.target.y = m_moveTarget[1];
  m_camera.target.z = m_moveTarget[2];
  m_camera.pitch = m_moveTarget[3];
  m_camera.heading = m_moveTarget[4];
  m_cameraChanged = 1;
}

void cInputHandler::CommitCamera() {
  if (m_cameraChanged) {
    main_view.set_camera(&m_camera);
    // When ClampCamera had to lift the camera to its floor, the flag survives the commit, and
    // ClampCamera checks the height again on the next frame instead of returning at once.
    if (!m_keepChanged) m_cameraChanged = 0;
  }
  m_movePending = 0;
}

// Places the camera over cell (25, 25), which is 1500 / 60, heading along +y and looking down at
// 45 degrees. Roll, distance and field of view stay as the view has them. It writes to the view
// directly and does not wait for CommitCamera.
void cInputHandler::ResetCamera() {
  main_view.get_camera(&m_camera);
  m_camera.target = {1500.0f, 1500.0f, 1450.0f};
  m_camera.heading = 1.5707964f;
  m_camera.pitch = 0.7853982f;
  main_view.set_camera(&m_camera);
  m_centreCellX = 25;
  m_centreCellY = 25;
}

// ---- Scrolling ----

void cInputHandler::Scroll() {
  const float dt = static_cast<float>(m_frameDelta) / 1000.0f;
  // Scrolling speeds up with height and with frame time. At z = 2000, a 20 ms frame and a speed
  // setting of 1, base is 0.68, so a key moves 30.6 units and a screen edge 20.4; at z = 1000 both
  // are halved.
  const float base = m_camera.target.z / 2000.0f * dt * Settings()->GetScrollSpeed() * 34.0f;
  const float keyStep = base * 45.0f, edgeStep = base * 30.0f;
  const float s = std::sin(m_camera.heading), c = std::cos(m_camera.heading);
  // Moves the target across and ahead along the heading; true when it moved at all.
  const auto slide = [&](float across, float ahead) {
    bool moved = false;
    if (std::fabs(across) > 0.0001f) {
      // Across runs along (-sin, cos), to the left of the heading. With a heading of 90 degrees a
      // positive value lowers x, which is what the A key asks for.
      m_camera.target.x -= across * s;
      m_camera.target.y += across * c;
      moved = true;
    }
    if (std::fabs(ahead) > 0.0001f) {
      m_camera.target.x += ahead * c;
      m_camera.target.y += ahead * s;
      moved = true;
    }
    return moved;
  };

  const int32_t mode = cGameMode::Get().GetRunMode();
  if (m_panning && (mode == cGameMode::MODE_EDITOR || mode == cGameMode::MODE_GAME)) {
    // The drag works as a speed: the further the pointer is from the anchor, the more the camera
    // moves in each frame. A pointer to the right of the anchor gives a negative value and so a
    // move to the right.
    const float ax = static_cast<float>(m_panAnchorX - m_mouseX) * base * 0.1f;
    const float ay = static_cast<float>(m_panAnchorY - m_mouseY) * base * 0.1f;
    if (slide(ax, ay)) m_cameraChanged = 1;
    // A pan replaces key and edge scrolling for the frame and does not call OnAfterMove.
    return;
  }

  // Each way moves by its key, or else by the pointer at that screen edge.
  const bool edges = !m_rotating && !m_panning;
  // The key wins over the edge, so holding W with the pointer at the top edge gives the key step
  // alone, not the sum. The edges are off during either drag, while the keys still work during a
  // rotation.
  const auto step = [&](char key, bool atEdge) {
    return PlainKeyDown(key) ? keyStep : edges && atEdge ? edgeStep : 0.0f;
  };
  // Opposite directions are subtracted, so W and S held together cancel out.
  const float forward = step('W', m_mouseY < 4) - step('S', m_mouseY > 763);
  const float side = step('A', m_mouseX < 5) - step('D', m_mouseX > 1018);
  if (slide(side, forward)) {
    m_cameraChanged = 1;
    OnAfterMove();
  }
}

// ---- Zoom ----

void cInputHandler::Zoom(float impulse, bool apply) {
  // Keeps a zoom speed between frames: an impulse sets it, the arrow keys hold it at a fixed
  // value, and otherwise it runs down. With apply false only the speed is updated and the camera
  // stays put.
  const float zoomSpeed = Settings()->GetZoomSpeed();
  if (impulse != 0.0f) {
    m_zoomSpeed = impulse * zoomSpeed;
  } else if (InputState::IsKeyDown(KEY_UP)) {
    m_zoomSpeed = zoomSpeed * 3600.0f;
  } else if (InputState::IsKeyDown(KEY_DOWN)) {
    m_zoomSpeed = -zoomSpeed * 3600.0f;
  } else {
    // The decay is taken per call and is not scaled by frame time. With a setting of 1, a released
    // key runs 3600, 2100, 600, 0, and the max and min keep the speed from passing zero and
    // reversing.
    const float decay = zoomSpeed * 1500.0f;
    if (m_zoomSpeed > 0.0f)
      m_zoomSpeed = std::max(0.0f, m_zoomSpeed - decay);
    else if (m_zoomSpeed < 0.0f)
      m_zoomSpeed = std::min(0.0f, m_zoomSpeed + decay);
  }
  if (m_zoomSpeed != 0.0f && apply) {
    const float dt = static_cast<float>(m_frameDelta) / 1000.0f;
    ZoomMove(std::clamp(dt * m_zoomSpeed, -kMaxZoomStep, kMaxZoomStep));
  }
}

void cInputHandler::ZoomMove(float step) {
  if (m_cameraMode == CAMERA_FIRST_PERSON) {
    // In first person, zooming does not move the camera. Outward speed adds up in m_zoomPush, and
    // more than 25 of it leaves the mode; a speed of zero or inward clears the sum. The direction
    // is read from m_zoomSpeed, not from step.
    if (m_zoomSpeed >= 0.0f) {
      m_zoomPush = 0.0f;
    } else {
      m_zoomPush += -m_zoomSpeed;
      if (m_zoomPush > 25.0f) LeaveFirstPerson();
    }
    // The speed has been counted into the push, so it is cleared here to keep the same impulse
    // from being counted again on the next call.
    m_zoomSpeed = 0.0f;
    return;
  }
  // A timed transition owns the camera while it runs, so zoom steps are ignored.
  if (m_cameraMode != CAMERA_STRATEGIC) return;

  const bool noLimit = NoLimit();
  const float h = m_camera.heading, v = m_camera.pitch;
  bool allowed = false;
  if (step > 0.0f) {
    // The floor is measured at the centre cell, so the height at which zooming in stops follows
    // the terrain.
    allowed = noLimit || m_camera.target.z > CellHeight(m_centreCellX, m_centreCellY) + kFloorAbove;
  } else if (step < 0.0f) {
    const bool over = cGameMode::Get().GetRunMode() == cGameMode::MODE_GAME && cVictoryConditions::IsGameOver();
    allowed = noLimit || m_camera.target.z < (over ? kCeilingGameOver : kCeiling);
  }
  if (allowed) {
    // Moves a quarter of the step along the view line. A positive pitch looks down, so zooming in
    // goes forward and lowers z, and zooming out does the reverse.
    const float q = step / 4.0f;
    m_camera.target.x += q * std::cos(h) * std::cos(v);
    m_camera.target.y += q * std::sin(h) * std::cos(v);
    m_camera.target.z += q * -std::sin(v);
    m_cameraChanged = 1;
  }

  if (m_camera.target.z >= m_minimumHeight) {
    // Being more than one unit clear of the minimum height ends a push against the floor, so the
    // next push starts from zero.
    if (m_camera.target.z > m_minimumHeight + 1.0f) m_zoomPush = 0.0f;
    if (m_camera.target.z > kCeiling && !noLimit) {
      // Slides an overshoot back along the view line, so the picture keeps its centre. At z = 2100
      // and a pitch of 45 degrees, d is -100 and the camera goes 100 forward and 100 down. If the
      // line does not slope down, the height is left to ClampCamera.
      const float d = kCeiling - m_camera.target.z;
      float run;
      if (RunForDrop(v, d, &run)) {
        m_camera.target.x += std::cos(h) * run;
        m_camera.target.y += std::sin(h) * run;
        m_camera.target.z += d;
      }
    }
    return;
  }
  // From here the camera is below the minimum height that ClampCamera last worked out. In the
  // editor, or where first person is allowed, this is how zooming in enters that mode.
  m_zoomSpeed = 0.0f;
  if (cGameMode::Get().GetRunMode() == cGameMode::MODE_EDITOR || m_firstPersonAllowed) {
    EnterFirstPerson();
  } else if (!noLimit) {
    // The shortfall is added to the push, and the camera backs up along its view line by the
    // total. With a minimum of 600 and z = 590, a first push of 10 at 45 degrees moves it 10 back
    // and 10 up, to 600.
    m_zoomPush += m_minimumHeight - m_camera.target.z;
    float run;
    if (RunForDrop(v, m_zoomPush, &run)) {
      m_camera.target.x += std::cos(h) * run;
      m_camera.target.y += std::sin(h) * run;
      m_camera.target.z += m_zoomPush;
    }
  }
}

// ---- Turning ----

void cInputHandler::Rotate(float impulse, bool apply) {
  if (m_cameraMode != CAMERA_STRATEGIC && m_cameraMode != CAMERA_FIRST_PERSON) return;
  const float rotateSpeed = Settings()->GetRotateSpeed();
  const float dt = static_cast<float>(m_frameDelta) / 1000.0f;
  if (impulse == 0.0f) {
    // A held key gives an angle for this frame, with frame time already in it, so it goes to
    // RotateBy without another factor of dt. The speed an impulse leaves is per second and is
    // multiplied by dt at the end of the method.
    float keySpeed = 0.0f;
    if (InputState::IsKeyDown(KEY_LEFT) || PlainKeyDown('Q'))
      keySpeed = 1.2f * rotateSpeed * dt;
    else if (InputState::IsKeyDown(KEY_RIGHT) || PlainKeyDown('E'))
      keySpeed = -1.2f * rotateSpeed * dt;
    if (keySpeed != 0.0f) {
      m_turnSpeed = keySpeed;
      // A long frame with a fast setting would otherwise turn far past the per-frame limit.
      if (apply) RotateBy(std::clamp(m_turnSpeed, -kMaxTurnStep, kMaxTurnStep));
      return;
    }
    // Without input the turn loses four fifths of its speed on each call, and the cut at 0.01 ends
    // it, since multiplying alone would leave a tiny remainder for a long time.
    m_turnSpeed *= 0.2f;
    if (std::fabs(m_turnSpeed) < 0.01f) m_turnSpeed = 0.0f;
  } else if (m_turnSpeed == 0.0f || (impulse > 0.0f) == (m_turnSpeed > 0.0f)) {
    // Impulses in the same direction build up.
    m_turnSpeed += impulse * rotateSpeed;
  } else {
    // An impulse against the current turn replaces it: at a speed of 5, an impulse of -1 with a
    // setting of 1 gives -1 at once, not 4.
    m_turnSpeed = impulse * rotateSpeed;
  }
  if (m_turnSpeed != 0.0f && apply) RotateBy(std::clamp(dt * m_turnSpeed, -kMaxTurnStep, kMaxTurnStep));
}

void cInputHandler::RotateBy(float angle) {
  if (m_cameraMode != CAMERA_STRATEGIC && m_cameraMode != CAMERA_FIRST_PERSON) return;
  float p[3];
  // Without a ground point to orbit (no map, or a view line above the horizon) only the
  // heading turns.
  if (m_cameraMode == CAMERA_STRATEGIC && CentreOnPlane(p)) {
    // Swings the camera around the ground point at the screen centre, at the same distance r. The
    // heading then turns by the same angle, so that point stays in the middle of the screen.
    const float dx = m_camera.target.x - p[0], dy = m_camera.target.y - p[1];
    const float r = std::sqrt(dx * dx + dy * dy);
    const float a = std::atan2(dy, dx) + angle;
    m_camera.target.x = p[0] + std::cos(a) * r;
    m_camera.target.y = p[1] + std::sin(a) * r;
  }
  m_camera.heading += angle;
  // One correction is enough as long as the heading starts within a full turn and the angle is no
  // larger than one.
  if (m_camera.heading > kTwoPi)
    m_camera.heading -= kTwoPi;
  else if (m_camera.heading < 0.0f)
    m_camera.heading += kTwoPi;
  m_cameraChanged = 1;
}

void cInputHandler::ResetHeading() {
  if (m_cameraMode == CAMERA_STRATEGIC) {
    float p[3];
    if (CentreOnPlane(p)) {
      const float dx = m_camera.target.x - p[0], dy = m_camera.target.y - p[1];
      const float r = std::sqrt(dx * dx + dy * dy);
      // Puts the camera at distance r on the low-y side of the ground point. The heading set below
      // looks along +y, so the same point stays at the screen centre.
      m_camera.target.x = p[0];
      m_camera.target.y = p[1] - r;
    }
  } else if (m_cameraMode != CAMERA_FIRST_PERSON) {
    return;
  }
  m_camera.heading = 1.5707964f;
  // Writes the view directly and leaves m_cameraChanged alone, so the new heading does not depend
  // on a later commit.
  main_view.set_camera(&m_camera);
}

// ---- Tilting ----

void cInputHandler::Tilt(float impulse, bool apply) {
  if (m_cameraMode != CAMERA_STRATEGIC) return;
  const float s = Settings()->GetScrollSpeed();
  const float dt = static_cast<float>(m_frameDelta) / 1000.0f;
  // The tilt speed is an angle per call, which is why TiltBy gets it without dt. Only its gain and
  // loss are scaled by time: a held key needs 1.6 seconds to reach the top speed, and after
  // release the decay stops it within half a second.
  const float accel = dt * 0.05f * s, top = 0.08f * s;
  if (impulse != 0.0f) m_tiltSpeed = std::clamp(m_tiltSpeed + dt * impulse, -top, top);
  if (InputState::IsKeyDown(KEY_PAGEUP)) {
    m_tiltSpeed = std::min(m_tiltSpeed + accel, top);
  } else if (InputState::IsKeyDown(KEY_PAGEDOWN)) {
    m_tiltSpeed = std::max(m_tiltSpeed - accel, -top);
  } else {
    const float decay = 2.0f * top * dt;
    if (m_tiltSpeed > 0.0f)
      m_tiltSpeed = std::max(0.0f, m_tiltSpeed - decay);
    else if (m_tiltSpeed < 0.0f)
      m_tiltSpeed = std::min(0.0f, m_tiltSpeed + decay);
  }
  if (m_tiltSpeed != 0.0f && apply) TiltBy(m_tiltSpeed);
}

void cInputHandler::TiltBy(float angle) {
  m_camera.pitch += angle;
  if (!NoLimit()) {
    const bool game = cGameMode::Get().GetRunMode() == cGameMode::MODE_GAME;
    const float low = game ? kGamePitchLow : kPitchLow, high = game ? kGamePitchHigh : kPitchHigh;
    if (m_camera.pitch < low) {
      m_camera.pitch = low;
      // Dropping the speed at the limit lets a tilt the other way start at once, instead of first
      // having to use up the old speed.
      m_tiltSpeed = 0.0f;
    } else if (m_camera.pitch > high) {
      m_camera.pitch = high;
      m_tiltSpeed = 0.0f;
    }
  }
  m_cameraChanged = 1;
}

// ---- Limits ----

void cInputHandler::ClampCamera() {
  // An unchanged camera is not checked again, so code that moves m_camera has to set
  // m_cameraChanged for the limits to apply.
  if (!m_cameraChanged) return;
  const cMapSystem* map = MapWithCells();
  if (m_cameraMode == CAMERA_STRATEGIC) {
    float h0 = 0.0f;
    if (map) {
      const float w = map->m_width * kCell, h = map->m_height * kCell;
      // The strategic camera may go 500 units beyond the map on each side, so that edge cells can
      // still be brought to the screen centre.
      m_camera.target.x = std::clamp(m_camera.target.x, -kMargin, w + kMargin);
      m_camera.target.y = std::clamp(m_camera.target.y, -kMargin, h + kMargin);
      // The cell below the camera, not the one it looks at. As the camera can be outside the map,
      // the cell is clamped, and the edge cell's height serves as the ground out there.
      int32_t cx = TruncCell(m_camera.target.x), cy = TruncCell(m_camera.target.y);
      ClampCell(&cx, &cy);
      m_centreCellX = static_cast<int16_t>(cx);
      m_centreCellY = static_cast<int16_t>(cy);
      h0 = CellHeight(cx, cy);
    }
    if (!NoLimit()) {
      if (m_camera.target.z < h0) {
        m_camera.target.z = h0;
        m_zoomSpeed = 0.0f;
      }
      if (m_camera.target.z < h0 + kFloorAbove) {
        m_camera.target.z = h0 + kFloorAbove;
        // Asks CommitCamera to keep the change flag, so the height is checked again on the next
        // frame.
        m_keepChanged = 1;
        m_zoomSpeed = 0.0f;
      }
      if (m_camera.target.z > kCeiling) {
        m_camera.target.z = kCeiling;
        m_zoomSpeed = 0.0f;
      }
    }
    // ZoomMove compares the height with this value on its next step, so it follows the ground
    // below the camera as that scrolls.
    m_minimumHeight = h0 + kFloorAbove;
  } else if (m_cameraMode == CAMERA_FIRST_PERSON && map) {
    // In first person the margin counts inward: the eye stays at least 500 units from each edge. A
    // map 10 cells wide measures 600, too little for two margins, so x is held at 300.
    const float w = map->m_width * kCell, h = map->m_height * kCell;
    // A map narrower than the margins keeps the camera on its middle line.
    m_camera.target.x = w > 2 * kMargin ? std::clamp(m_camera.target.x, kMargin, w - kMargin) : w / 2;
    m_camera.target.y = h > 2 * kMargin ? std::clamp(m_camera.target.y, kMargin, h - kMargin) : h / 2;
    float ground[3] = {0.0f, 0.0f, -1.0f};
    GetGroundPoint(std::trunc(m_camera.target.x), std::trunc(m_camera.target.y), ground);
    // A vertical ray that misses every sector gives -1; the cell's own height is the ground.
    if (ground[2] == -1.0f) ground[2] = CellHeight(TruncCell(m_camera.target.x), TruncCell(m_camera.target.y));
    // The eye rides 200 units above the ground, so its height follows the terrain as it moves and
    // whatever z it had is replaced.
    m_camera.target.z = ground[2] + kEyeAbove;
  }
}

// ---- Transitions ----

void cInputHandler::StartTransition(int32_t mode, int32_t duration) {
  // Freezes the present camera as the start of the move. The caller fills in m_transitionEnd
  // afterwards, in the same order: x, y, z, pitch, heading. The new mode blocks zoom, turn and
  // tilt until UpdateTransition ends it.
  m_cameraMode = mode;
  m_zoomPush = 0.0f;
  m_transitionStartTime = static_cast<int32_t>(Now());
  m_transitionEndTime = m_transitionStartTime + duration;
  m_transitionStart[0] = m_camera.target.x;
  m_transitionStart[1] = m_camera.target.y;
  m_transitionStart[2] = m_camera.target.z;
  m_transitionStart[3] = m_camera.pitch;
  m_transitionStart[4] = m_camera.heading;
}

void cInputHandler::EnterFirstPerson() {
  SetRotating(false);
  SetPanning(false);
  StartTransition(CAMERA_INTO_FIRST_PERSON, 500);

  // The move aims at the ground point in the screen centre; the camera's own x and y stand in when
  // the view line gives none.
  float p[3] = {m_camera.target.x, m_camera.target.y, 0.0f};
  CentreOnPlane(p);
  int32_t cx = TruncCell(p[0]), cy = TruncCell(p[1]);
  float heading = m_camera.heading;
  if (ClampCell(&cx, &cy)) {
    const cMapSystem* map = cMapSystem::GetInstance();
    const int column = cx < 3 ? 0 : cx >= map->m_width - 3 ? 2 : 1;
    const int row = cy < 3 ? 0 : cy >= map->m_height - 3 ? 2 : 1;
    // Near an edge the eye looks into the map.
    static const float kEdgeHeadings[3][3] = {{45.0f, 90.0f, 135.0f}, {0.0f, -1.0f, 180.0f}, {315.0f, 270.0f, 225.0f}};
    const float degrees = kEdgeHeadings[column][row];
    // The -1 in the middle of the table means that the present heading is kept.
    if (degrees >= 0.0f) heading = Degrees(degrees);
  }
  m_transitionEnd[0] = static_cast<float>(cx) * kCell;
  m_transitionEnd[1] = static_cast<float>(cy) * kCell;
  m_transitionEnd[2] = CellHeight(cx, cy) + kEyeAbove;
  // 10 degrees, an almost level view.
  m_transitionEnd[3] = 0.17453292f;
  m_transitionEnd[4] = heading;
  // Leftover speeds are dropped so that no earlier zoom, tilt or turn carries on once the
  // transition is over.
  m_zoomSpeed = m_tiltSpeed = m_turnSpeed = 0.0f;
  m_cameraChanged = 1;
}

void cInputHandler::LeaveFirstPerson() {
  SetRotating(false);
  SetPanning(false);
  StartTransition(CAMERA_OUT_OF_FIRST_PERSON, 1000);
  // Backs the camera 707 units away from where it looks and, below, raises it to 500 above the
  // ground at 45 degrees. That height is over the strategic floor of 300, so the limits do not
  // lift it again on arrival.
  const float x = m_camera.target.x - std::cos(m_camera.heading) * 707.0f;
  const float y = m_camera.target.y - std::sin(m_camera.heading) * 707.0f;
  int32_t cx = TruncCell(x), cy = TruncCell(y);
  ClampCell(&cx, &cy);
  m_transitionEnd[0] = x;
  m_transitionEnd[1] = y;
  m_transitionEnd[2] = CellHeight(cx, cy) + 500.0f;
  m_transitionEnd[3] = 0.7853982f;
  m_transitionEnd[4] = m_camera.heading;
}

void cInputHandler::SlideCamera(bool firstPerson, float x, float y, float z, float heading, float pitch,
                                int32_t duration) {
  // A negative duration becomes zero, and the next UpdateTransition then goes straight to the end
  // values.
  StartTransition(firstPerson ? CAMERA_SLIDE_TO_FIRST_PERSON : CAMERA_SLIDE_TO_STRATEGIC, std::max(0, duration));
  m_transitionEnd[0] = x;
  m_transitionEnd[1] = y;
  m_transitionEnd[2] = z;
  m_transitionEnd[3] = pitch;
  m_transitionEnd[4] = heading;
  // Every turn takes the short way round.
  for (int i = 3; i < 5; ++i) {
    // An infinite angle would keep the loops below running for ever, because subtracting a turn
    // does not change it. For finite ones the start is shifted by whole turns: from 350 to 10
    // degrees the start becomes -10, and the camera turns 20 degrees instead of 340.
    if (!std::isfinite(m_transitionStart[i]) || !std::isfinite(m_transitionEnd[i])) continue;
    while (m_transitionStart[i] - m_transitionEnd[i] > kPi) m_transitionStart[i] -= kTwoPi;
    while (m_transitionStart[i] - m_transitionEnd[i] < -kPi) m_transitionStart[i] += kTwoPi;
  }
}

void cInputHandler::UpdateTransition() {
  // Relies on the order of the CameraMode values: the four timed modes lie between these two.
  if (m_cameraMode < CAMERA_INTO_FIRST_PERSON || m_cameraMode > CAMERA_SLIDE_TO_STRATEGIC) return;
  const int32_t now = static_cast<int32_t>(Now());
  float v[5];
  if (now < m_transitionEndTime) {
    // The fraction of the time gone by: with a start of 1000, an end of 1500 and now 1250, it is
    // 0.5 and each value is halfway. The divisor cannot be zero here, as the end is still ahead.
    const float f = static_cast<float>(now - m_transitionStartTime) /
                    static_cast<float>(m_transitionEndTime - m_transitionStartTime);
    for (int i = 0; i < 5; ++i) v[i] = m_transitionStart[i] + (m_transitionEnd[i] - m_transitionStart[i]) * f;
  } else {
    // Takes the end values themselves, so no rounding remains, and settles into the mode the
    // transition was leading to.
    for (int i = 0; i < 5; ++i) v[i] = m_transitionEnd[i];
    m_cameraMode = m_cameraMode == CAMERA_INTO_FIRST_PERSON || m_cameraMode == CAMERA_SLIDE_TO_FIRST_PERSON
                       ? CAMERA_FIRST_PERSON
                       : CAMERA_STRATEGIC;
  }
  m_camera.target = {v[0], v[1], v[2]};
  m_camera.pitch = v[3];
  m_camera.heading = v[4];
  m_cameraChanged = 1;
  // Zoom gathered during the move is thrown away, so it cannot push the camera straight out of the
  // mode it has just reached.
  m_zoomSpeed = 0.0f;
  m_zoomPush = 0.0f;
}

// ---- Look-at moves ----

void cInputHandler::LookAt(const float p[3]) {
  // Both at -1 means that no centre cell has been worked out yet, so there is nothing to estimate
  // from and the terrain point is used instead.
  if (m_centreCellX == -1 && m_centreCellY == -1) {
    LookAtExact(p);
    return;
  }
  int16_t ex = m_centreCellX, ey = m_centreCellY;
  ScreenToGridEstimate(512, 384, &ex, &ey);
  int32_t cx = ex, cy = ey;
  ClampCell(&cx, &cy);
  m_centreCellX = static_cast<int16_t>(cx);
  m_centreCellY = static_cast<int16_t>(cy);
  const float g[3] = {cx * kCell, cy * kCell, CellHeight(cx, cy)};
  m_movePending = 1;
  // Keeps the camera's offset from the ground point it looks at. With the camera at (1500, 1500)
  // over a centre point of (1500, 2400), looking at (3000, 3000) puts it at (3000, 2100). Height
  // and angles stay the same.
  m_moveTarget[0] = p[0] + (m_camera.target.x - g[0]);
  m_moveTarget[1] = p[1] + (m_camera.target.y - g[1]);
  m_moveTarget[2] = m_camera.target.z;
  m_moveTarget[3] = m_camera.pitch;
  m_moveTarget[4] = m_camera.heading;
}

namespace {

// ScreenToTerrain leaves (-1, -1, -1) when the line misses.
bool Missed(const float g[3]) { return g[0] == -1.0f && g[1] == -1.0f && g[2] == -1.0f; }

}  // namespace

void cInputHandler::LookAtExact(const float p[3]) { LookAtWithAngles(p, m_camera.heading, m_camera.pitch, true); }

void cInputHandler::LookAtWithAngles(const float p[3], float heading, float pitch, bool keepHeight) {
  ScreenToGridFine(512, 384, &m_centreCellX, &m_centreCellY);
  float g[3] = {-1.0f, -1.0f, -1.0f};
  ScreenToTerrain(512, 384, g);
  // Without a terrain point in the screen centre there is no offset to carry over, so the request
  // is dropped and no move is left pending.
  if (Missed(g)) return;
  // Turns the camera first, since that swings its position round the view centre, and the offset
  // below has to be taken from the turned position.
  if (heading != m_camera.heading) RotateBy(heading - m_camera.heading);
  m_movePending = 1;
  m_moveTarget[0] = p[0] + (m_camera.target.x - g[0]);
  m_moveTarget[1] = p[1] + (m_camera.target.y - g[1]);
  m_moveTarget[2] = keepHeight ? m_camera.target.z : p[2];
  m_moveTarget[3] = pitch;
  m_moveTarget[4] = heading;
}

void cInputHandler::MoveCameraToObject(int32_t id, int32_t duration) {
  ScreenToGridFine(512, 384, &m_centreCellX, &m_centreCellY);
  float g[3] = {-1.0f, -1.0f, -1.0f};
  ScreenToTerrain(512, 384, g);
  // The id range is checked before the lookup, so ids outside 0 to 99999 do not reach the object
  // table.
  if (Missed(g) || id < 0 || id > 99999) return;
  const cMapObjectActiveInstance* o = cActiveObjectInstanceManager::GetInstance()->GetObject(id);
  if (!o) return;
  // Ends in the strategic mode even when it starts in first person, keeping the present height and
  // angles and the offset from the ground point in view.
  SlideCamera(false, o->m_position[0] + m_camera.target.x - g[0], o->m_position[1] + m_camera.target.y - g[1],
              m_camera.target.z, m_camera.heading, m_camera.pitch, duration);
}

// ---- Jumps between the local side's settlements ----

namespace {

// The buildings the jumps visit: lairs, cities and villages.
bool IsSettlement(const cMapObjectActiveInstance* object) {
  // The cast gives null for objects that are not buildings, and for a null pointer too, so both
  // count as no settlement.
  const cBuildingInstance* building = dynamic_cast<const cBuildingInstance*>(object);
  if (!building) return false;
  const int32_t kind = building->m_kind;
  return kind == BK_LAIR || kind == BK_CITY || kind == BK_VILLAGE;
}

}  // namespace

void cInputHandler::JumpToPrevious() { JumpTo(false); }
void cInputHandler::JumpToNext() { JumpTo(true); }

void cInputHandler::JumpTo(bool forward) {
  // The editor has no game sides to jump between.
  const cGameScenarioData* scenario = cGameScenarioData::InGame();
  if (!scenario) return;
  const int16_t side = cGameMode::Get().GetLocalSide();
  const cGameSide* own = scenario->GetGameSide(side);
  if (!own) return;
  cActiveObjectInstanceManager* table = cActiveObjectInstanceManager::GetInstance();

  // One walk of the side's list finds the first and last candidates and the neighbours of the
  // one jumped to last.
  InstanceId first = kNoInstance, last = kNoInstance, before = kNoInstance, after = kNoInstance;
  bool found = false;
  cListIterator it;
  it.Init(cListManager::LIST_SIDE, 2, side);
  for (cMapObjectActiveInstance* o = it.First(); o; o = it.Next()) {
    if (!IsSettlement(o)) continue;
    if (first == kNoInstance) first = o->m_id;
    // Tested before the match below, so that the object jumped to last does not become its own
    // successor.
    if (found && after == kNoInstance) after = o->m_id;
    if (!found && o->m_id == m_lastJump) {
      found = true;
      // At this point last still holds the settlement before the match, as it is updated at the
      // end of each pass. With A, B, C in the list and B visited last, before is A and after is C.
      before = last;
    }
    last = o->m_id;
  }

  // With the home building gone the first jump takes the list instead, so the keys keep working
  // after the side has lost it.
  InstanceId target;
  if (m_lastJump == -1 && table->GetObject(own->m_startCity)) {
    target = own->m_startCity;
  } else if (forward) {
    // Wraps round at the end of the list: after C comes A. A last target that is no longer in the
    // list also leads to the first one, or to the last one when going back.
    target = found && after != kNoInstance ? after : first;
  } else {
    target = found && before != kNoInstance ? before : last;
  }
  cMapObjectActiveInstance* object = table->GetObject(target);
  // A side without settlements leaves the target at kNoInstance. Returning here keeps the
  // selection and the remembered jump as they were.
  if (!object) return;
  // The current handler moves the camera, while the jump is remembered in this one.
  cInputHandler* current = GetCurrent();
  (current ? current : this)->LookAt(object->m_position);
  m_lastJump = target;
  cSelectionManager::ClearSelection();
  object->Select();
}

// ---- Shake ----

void cInputHandler::AddCameraEpicenter(int16_t cellX, int16_t cellY, float magnitude, float duration) {
  // Written as negated comparisons so that NaN is refused too. The positive duration matters
  // because UpdateShake divides by it.
  if (!(magnitude > 0.0f) || !(duration > 0.0f)) return;
  m_epicentres.push_back({cellX, cellY, magnitude, duration, duration});
}

void cInputHandler::UpdateShake() {
  // At game speed 0 the epicentres do not age, and the shake goes on from the same point when the
  // game resumes.
  if (m_epicentres.empty() || !cGameTimer::HasInstance() || cGameTimer::GetInstance()->m_speed == 0) return;
  ScreenToGridFine(512, 384, &m_centreCellX, &m_centreCellY);
  // Outside a game the side is -1, which skips the fog test. The mask in that test picks the
  // side's two bits: for side 2 it is 3 << 4, or 0x30.
  const int16_t side = cGameScenarioData::InGame() ? cGameMode::Get().GetLocalSide() : -1;
  for (CameraEpicenter& e : m_epicentres) {
    e.remaining -= static_cast<float>(m_frameDelta);
    // Finished entries are removed from the front of the queue only, so one that runs out behind a
    // longer one stays in the list and is passed over here. Hidden epicentres have already aged by
    // this point.
    if (!(e.remaining > 0.0f) || !(e.magnitude > 0.0f)) continue;
    // Without a side of this computer there is no fog to hide the shake.
    if (side >= 0 && side < 8 && GlobalVisibilityMap::GetVisibility(GridPos(e.cellX, e.cellY), 3u << (2 * side)) != 0)
      continue;
    const float h = CellHeight(e.cellX, e.cellY);
    const float span = kCeiling - h;
    // The shake weakens with the camera's height over the epicentre: over ground at 0, a camera at
    // 1000 gets 0.5, and one at 1800 would get 0.1 but is held at 0.3. Ground exactly at the
    // ceiling would divide by zero and takes 0.3 directly.
    float f = span != 0.0f ? 1.0f - std::fabs((m_camera.target.z - h) / span) : 0.3f;
    f = std::clamp(f, 0.3f, 1.0f);
    const float t = std::min(e.remaining / e.duration, 1.0f);
    const int32_t dx = m_centreCellX - e.cellX, dy = m_centreCellY - e.cellY;
    const int32_t d2 = dx * dx + dy * dy;
    // Beyond 20 cells there is no shake. Comparing squares avoids the root for distant epicentres.
    if (d2 > 400) continue;
    // Falls off evenly with distance: 10 cells away gives 1 - sqrt(100 / 400), which is 0.5.
    const float fall = std::max(0.0f, 1.0f - std::sqrt(static_cast<float>(d2) / 400.0f));
    // The sine takes t from 1 down to 0, so the shake begins at full strength, is still at about
    // 0.71 halfway through and then fades out faster.
    const float s = std::sin(t * kPi / 2.0f) * fall * f * e.magnitude;
    if (std::fabs(s) <= 0.0001f) continue;
    const float amounts[4] = {s * 0.005f, s * 0.005f, s * 0.005f, s * 5.0f};
    // Each of the four parts gets its own random sign, so the camera jitters instead of leaning
    // one way. Several epicentres add up in the same offsets.
    for (int i = 0; i < 4; ++i) m_shakeOffsets[i] += particle_random::Next() % 10 < 5 ? -amounts[i] : amounts[i];
  }
  while (!m_epicentres.empty() && m_epicentres.front().remaining <= 0.0f) m_epicentres.pop_front();

  if (m_shakeOffsets[0] == 0.0f && m_shakeOffsets[1] == 0.0f && m_shakeOffsets[2] == 0.0f && m_shakeOffsets[3] == 0.0f)
    return;
  // Limits the sum, so that many epicentres together cannot throw the view about. It has to come
  // before the offsets are added, because FetchCamera takes off exactly what is stored here.
  for (int i = 0; i < 3; ++i) m_shakeOffsets[i] = std::clamp(m_shakeOffsets[i], -kMaxShakeAngle, kMaxShakeAngle);
  m_shakeOffsets[3] = std::clamp(m_shakeOffsets[3], -kMaxShakeDistance, kMaxShakeDistance);
  m_camera.heading += m_shakeOffsets[0];
  m_camera.pitch += m_shakeOffsets[1];
  m_camera.roll += m_shakeOffsets[2];
  m_camera.distance += m_shakeOffsets[3];
  m_cameraChanged = 1;
}
