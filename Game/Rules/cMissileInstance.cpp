/*
 * Flies one missile from its launch until its last light has faded. Fly works out the whole path
 * in advance as timestamped points; FlightStep then walks an index along them, testing the points
 * it passes for objects and ground. An impact that ends the flight calls a Lua function by name,
 * stops the fly particles, and may light and shake the scene. Update launches the missile when it
 * is due, and on later calls steps flight, trails, light and particles in that order, because the
 * later steps read the position the flight step has set.
 */
#include "Game/Rules/cMissileInstance.h"

#include "Game/Rules/ParticleRandom.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "Engine/ParticleEffect.h"
#include "Engine/ar3d/Actor.h"
#include "Engine/ar3d/BoundingBox.h"
#include "Engine/ar3d/Light.h"
#include "Engine/ar3d/RenderDevice.h"
#include "Engine/ar3d/SceneObject.h"
#include "Engine/ar3d/Sysar.h"
#include "Engine/ar3d/TransformFrame.h"
#include "Engine/ar3d/View.h"
#include "Game/Armies/cArmyInstance.h"
#include "Game/Map/GlobalVisibilityMap.h"
#include "Game/Map/cMapGrid.h"
#include "Game/Map/cMapSystem.h"
#include "Game/Objects/cActiveObjectInstanceManager.h"
#include "Game/Displays/cBuildingDisplay.h"
#include "Game/Objects/ObjectSounds.h"
#include "Game/Objects/cBuildingInstance.h"
#include "Game/Rules/CameraShaker.h"
#include "Game/Rules/ParticleSystemManager.h"
#include "Game/Rules/cTrail.h"
#include "Game/Scenario/GameMode.h"
#include "Game/Scenario/cGameScenarioData.h"
#include "Game/Scripting/ScriptingEngine.h"

namespace {

// World units along one side of a map cell. PredictTargetPosition writes the same 60 out in its
// integer arithmetic, so the two must change together.
constexpr float kCell = 60.0f;

// Null until the map system is initialised. Callers then act as if there were no map: no lights
// are placed, ordinary hit tests find nothing and IsAboveGround answers true.
const cMapSystem* Map() {
  const cMapSystem* map = cMapSystem::GetInstance();
  return map->m_initialised ? map : nullptr;
}

// The clamp comes before the cast because converting a float outside the range of int16_t is
// undefined. The cell may still lie off the map, so code that needs a real one checks it with
// GetGrid or uses ClampedCell.
GridPos CellOf(float x, float y) {
  return GridPos(static_cast<int16_t>(std::clamp(x / kCell, -32768.0f, 32767.0f)),
                 static_cast<int16_t>(std::clamp(y / kCell, -32768.0f, 32767.0f)));
}

// Pulls a point beyond the map back to the nearest edge cell: on a map 100 cells wide, x = 6100
// falls in cell 101 and becomes 99.
GridPos ClampedCell(float x, float y) {
  GridPos c = CellOf(x, y);
  if (const cMapSystem* map = Map()) {
    c.x = std::clamp<int16_t>(c.x, 0, static_cast<int16_t>(map->m_width - 1));
    c.y = std::clamp<int16_t>(c.y, 0, static_cast<int16_t>(map->m_height - 1));
  }
  return c;
}

// The actor's position and the radius a missile meets the object within: the body the rules give
// it, taken at its scale once more. Never the figure as drawn, which may be larger. False without
// an actor.
bool TargetBody(const cMapObjectActiveInstance* o, D3DVECTOR* at, float* radius) {
  if (!o || !o->m_actor) return false;
  o->m_actor->get_position(at);
  *radius = o->GetBodyRadius() * o->m_scale;
  return true;
}

bool IsArmy(const cMapObjectActiveInstance* o) { return o && o->m_activeKind == KIND_ARMY; }

float Squared(float x, float y, float z) { return x * x + y * y + z * z; }

}  // namespace

// Ends given in the wrong order are swapped first, so that the count handed to Below is not
// negative; for 1 and 100 it is 100.
int32_t MissileCosmeticRange(int32_t a, int32_t b) {
  if (a > b) std::swap(a, b);
  return a + particle_random::Below(b - a + 1);
}

cMissileInstance::cMissileInstance(uint32_t serial, cMissile* type) : m_serial(serial), m_type(type) {}

// Lights sit in the scene's sector objects and effects in the particle manager, so both must be
// withdrawn here or they would outlast the missile. The trails, built on the type's definitions,
// go before the missile leaves the type's list.
cMissileInstance::~cMissileInstance() {
  RemoveLights();
  StopFlyParticles();
  m_trails.clear();
  if (m_type) m_type->RemoveInstance(this);
}

bool cMissileInstance::FogOfWarOn() {
  if (!cGameMode::Get().IsGame()) return false;
  const cGameScenarioData* data = cGameScenarioData::InGame();
  return data && (data->m_fogOfWar || data->m_hiddenMap);
}

// A visibility value of 0 means the local side sees the cell. A point off the map is judged by the
// nearest edge cell.
bool cMissileInstance::CellInSight(const D3DVECTOR& p) {
  const uint32_t mask = GlobalVisibilityMap::GetVisionMask(cGameMode::Get().GetLocalSide());
  return GlobalVisibilityMap::GetVisibility(ClampedCell(p.x, p.y), mask) == 0;
}

// The up axis is the second row of the camera matrix; without a matrix it stays at the default,
// world z.
MissileCamera cMissileInstance::MainCamera() {
  MissileCamera camera;
  camera.target = main_view.camera.target;
  const D3DMATRIX* m = main_view.get_camera_matrix();
  if (m) camera.up = {m->_21, m->_22, m->_23};
  return camera;
}

// Leads a marching army: moves the aim along its heading by the cells it will cover during the
// flight. Anything that is not an army on the move, has no usable heading or has no positive march
// speed gets the aim back unchanged.
D3DVECTOR cMissileInstance::PredictTargetPosition(const cMapObjectActiveInstance& target, const D3DVECTOR& aim,
                                                  float flightTime) {
  if (!IsArmy(&target) || target.GetAction().action != ACTION_MOVE) return aim;
  const cArmyInstance& army = static_cast<const cArmyInstance&>(target);
  int32_t sx = 0, sy = 0;
  switch (army.m_targetHeading) {
    case 0: sx = 1; break;
    case 45: sx = 1, sy = 1; break;
    case 90: sy = 1; break;
    case 135: sx = -1, sy = 1; break;
    case 180: sx = -1; break;
    case 225: sx = -1, sy = -1; break;
    case 270: sy = -1; break;
    case 315: sx = 1, sy = -1; break;
    default: break;
  }
  const int32_t c = army.GetMsPerCell();
  if (c <= 0 || (sx == 0 && sy == 0)) return aim;
  // Whole milliseconds in 64 bits, because the product with 60 below can pass the 32-bit range.
  const int64_t f = static_cast<int64_t>(std::clamp(flightTime * 1000.0f, 0.0f, 1.0e9f));
  D3DVECTOR p = aim;
  // A flight of 1500 ms against an army taking 500 ms per cell gives 1500 * 60 / 500 = 180 units,
  // or three cells. On a diagonal heading both axes move by the full amount.
  p.x = aim.x + static_cast<float>(f * 60 * sx / c);
  p.y = aim.y + static_cast<float>(f * 60 * sy / c);
  p.z = 0.0f;
  // The height is that of the ground at the predicted cell, not the aim's own; off the map it
  // stays 0.
  if (const cMapSystem* map = Map()) {
    const GridPos cell = CellOf(p.x, p.y);
    if (map->GetGrid(cell)) p.z = map->GetGridHeight(cell.x, cell.y);
  }
  return p;
}

// A point exactly at ground height counts as above it, and so does one off the map, so a missile
// leaving the map does not strike ground there.
bool cMissileInstance::IsAboveGround(float x, float y, float z) {
  const cMapSystem* map = Map();
  if (!map) return true;
  const cMapGrid* cell = map->GetGrid(CellOf(x, y));
  return !cell || !(cell->m_height > z);
}

void cMissileInstance::Launch(int32_t now) { Fly(now, now, true); }

// The start time lies in the past, at most now, so the first FlightStep runs through the points
// already due: with began 1000 and now 1600 it catches up 600 ms. Passing false keeps the aim as
// stored and the launch silent.
void cMissileInstance::Resume(int32_t now, int32_t began) { Fly(now, std::min(began, now), false); }

void cMissileInstance::Fly(int32_t now, int32_t began, bool fresh) {
  m_launched = 1;
  m_launchTime = began;
  m_type->AddInstance(this);
  m_speed = m_type->m_speed;
  m_gravity = m_type->m_gravity;
  m_splashRadius = m_type->m_splashRadius;
  const float g = static_cast<float>(m_gravity);

  cMapObjectActiveInstance* target = cActiveObjectInstanceManager::Find(m_targetObject);
  D3DVECTOR at{};
  float radius = 0.0f;
  // Aims at the body of an army and not at its feet, by half its radius but at most 60 units. The
  // lift is written into m_target, so only a fresh launch may apply it; a resume would add it
  // again.
  if (fresh && IsArmy(target) && TargetBody(target, &at, &radius)) m_target.z += std::min(radius / 2.0f, 60.0f);

  const float dx = m_target.x - m_start.x, dy = m_target.y - m_start.y, dz = m_target.z - m_start.z;
  // The distance is cut to whole units, so a target less than one unit away counts as no distance
  // and takes the single-point path below.
  const float d = std::trunc(std::sqrt(dx * dx + dy * dy + dz * dz));
  float t = 0.0f;
  if (m_speed > 0.0f) {
    t = d / m_speed;
  } else {
    // A type without a speed flies for a fixed time instead, and its speed follows from the
    // distance.
    t = m_type->m_duration;
    m_speed = t > 0.0f ? d / t : 0.0f;
  }
  m_flightTime = t;
  m_passTarget = m_type->m_passTarget;
  // Must follow the flight time, which the prediction needs. The time is not worked out again, so
  // the missile covers the changed distance in the same t.
  if (fresh && IsArmy(target) && std::isfinite(t) && t > 0.0f) m_target = PredictTargetPosition(*target, m_target, t);

  m_path.clear();
  // A flight of no length or no time is one point at the target: there is nothing to divide by.
  if (!(t > 0.0f) || !std::isfinite(t) || !(m_speed > 0.0f)) {
    m_velocity = {0.0f, 0.0f, 0.0f};
    // With its only point already due, the next FlightStep goes straight to the final-step
    // callback without a hit test.
    m_path.push_back({m_target.x, m_target.y, m_target.z, 0.0f, 0.0f, 0.0f, began});
  } else {
    // Height follows z = start + vz * t - g * t * t, so vz is chosen to land on the target at t.
    // With level ends, g = 10 and t = 2, vz is 40 / 2 = 20: the missile is 10 up after 1 s and
    // back at 0 after 2 s.
    m_velocity = {(m_target.x - m_start.x) / t, (m_target.y - m_start.y) / t,
                  ((m_target.z - m_start.z) + g * t * t) / t};
    // A missile that passes its target keeps to the same curve for twice the time, and gets no
    // closing point at the target.
    const float end = m_passTarget ? 2.0f * t : t;
    // One point per 120 units of travel, at most 0.03 s apart; longer steps when the points
    // would not fit their 16-bit count.
    double dt = std::min(1.0 / (static_cast<double>(m_speed) / 2.0 / 60.0), 0.03);
    dt = std::max(dt, static_cast<double>(end) / (kMaxPoints - 2));
    // The step in whole ms; the small margin keeps 0.03 s from truncating to 29 ms.
    const int32_t m = static_cast<int32_t>(std::min(dt * 1000.0 + 1e-6, 1.0e9));
    m_path.reserve(static_cast<size_t>(end / dt) + 3);
    // Each point's time is its index times the step, not a running sum, so that rounding never
    // adds or drops a point at the end; a point less than a thousandth of a step short of the
    // end counts as the end.
    double tt = 0.0;
    // Speed 200 over 600 units takes 3 s in steps of 0.03 s: this loop makes points 0 to 99, and
    // the target point below is the 101st, stamped 3000 ms after the start. The size limit leaves
    // room for that last point.
    for (int32_t i = 0; tt < end - dt * 1e-3 && m_path.size() < kMaxPoints - 1; tt = ++i * dt) {
      const float t1 = static_cast<float>(tt);
      const float z = i > 0 ? m_start.z + m_velocity.z * t1 - g * t1 * t1 : m_start.z;
      const int64_t stamp = static_cast<int64_t>(began) + static_cast<int64_t>(i) * m;
      m_path.push_back({m_start.x + m_velocity.x * t1, m_start.y + m_velocity.y * t1, z, m_velocity.x, m_velocity.y,
                        m_velocity.z - 2.0f * g * t1, static_cast<int32_t>(std::min<int64_t>(stamp, INT32_MAX))});
    }
    const int64_t stamp = static_cast<int64_t>(began) + static_cast<int64_t>(m_path.size()) * m;
    if (!m_passTarget)
      m_path.push_back({m_target.x, m_target.y, m_target.z, m_velocity.x, m_velocity.y,
                        m_velocity.z - 2.0f * g * static_cast<float>(tt),
                        static_cast<int32_t>(std::min<int64_t>(stamp, INT32_MAX))});
  }
  m_pointCount = static_cast<int16_t>(m_path.size());

  // The index and flags are reset before the trails and the light start, because the trails take
  // the point count and the light reads the current position.
  m_pointIndex = 0;
  m_lastEmptyCell = GridPos();
  m_lastHit = -1;
  m_finished = m_trailsGone = m_impact = m_hitObject = 0;
  m_lightDone = 1;
  CreateTrails(now);
  if (m_type->m_hasFlyLight) StartLight(m_type->m_flyLight, false, now);
  // A resumed flight was heard when it was loosed.
  if (fresh && !m_type->GetInitSound().IsEmpty()) {
    const std::string sound = std::string("Assets/Sounds/Missiles/") + m_type->GetInitSound().GetText();
    const float at[3] = {m_start.x, m_start.y, m_start.z};
    PlayWorldSoundAt(sound.c_str(), at);
  }
}

// Once the flight has run out, the index equals the point count, so it is held to the last point
// and the missile stays where it ended. Before the launch there is no path and the start is
// returned.
D3DVECTOR cMissileInstance::GetPosition() const {
  if (m_path.empty()) return m_start;
  const size_t i = std::min(static_cast<size_t>(std::max<int16_t>(m_pointIndex, 0)), m_path.size() - 1);
  return {m_path[i].x, m_path[i].y, m_path[i].z};
}

D3DVECTOR cMissileInstance::GetDirection() const {
  if (m_path.empty()) return m_velocity;
  const size_t i = std::min(static_cast<size_t>(std::max<int16_t>(m_pointIndex, 0)), m_path.size() - 1);
  return {m_path[i].vx, m_path[i].vy, m_path[i].vz};
}

// Only records the request; the next FlightStep ends the flight and makes the callback. Repeated
// calls, and calls after the end, change nothing.
void cMissileInstance::Induce() {
  if (!m_type->m_inducible || m_finished || m_induced) return;
  m_induced = 1;
}

// False tells the caller that nothing is left to show: the flight is over, the trails have gone
// and the light is out. The call that launches returns at once, so the first flight step comes
// with the next call.
bool cMissileInstance::Update(int32_t now) {
  if (!m_launched) {
    if (now >= m_launchTime) Launch(now);
    return true;
  }
  FlightStep(now);
  UpdateTrails(now);
  UpdateLight(now);
  UpdateFlyParticles();
  return !(m_finished && m_trailsGone && m_lightDone);
}

// The Lua function receives the missile's handle and, for an object hit, the object's id as a
// second argument; the count given to BeginCall must match the values pushed. Without a name or a
// Lua state nothing is called.
void cMissileInstance::Callback(const cString& name, InstanceId object, bool withObject) {
  if (name.IsEmpty()) return;
  ScriptingEngine* scripts = ScriptingEngine::GetInstance();
  if (!scripts->GetState()) return;
  scripts->BeginCall(name.GetText(), withObject ? 2 : 1, 0);
  scripts->PushPointer(m_handle);
  if (withObject) scripts->PushNumber(static_cast<double>(object));
  scripts->EndCall();
}

void cMissileInstance::CloseFlight(int32_t now) {
  StopFlyParticles();
  if (IsInView() && m_type->m_hasExplodeLight) StartLight(m_type->m_explodeLight, true, now);
  Shake();
}

void cMissileInstance::FlightStep(int32_t now) {
  if (m_finished) return;
  if (m_induced) {
    m_finished = 1;
    Callback(m_type->GetInducedCallback(), -1, false);
    CloseFlight(now);
    return;
  }
  // Steps over every point already due, so a long frame still tests the points in between. The
  // missile ends up at the first point still to come: with points 30 ms apart from 0 and now at
  // 65, it stands on the one for 90.
  while (m_pointIndex >= 0 && m_pointIndex < m_pointCount && m_path[static_cast<size_t>(m_pointIndex)].time <= now) {
    ++m_pointIndex;
    if (m_pointIndex == m_pointCount) {
      Callback(m_type->GetFinalStepCallback(), -1, false);
      StopFlyParticles();
      m_finished = 1;
      if (IsInView() && m_type->m_hasExplodeLight) StartLight(m_type->m_explodeLight, true, now);
      Shake();
      break;
    }
    if (m_impact) break;
    const MissilePathPoint& current = m_path[static_cast<size_t>(m_pointIndex)];
    const D3DVECTOR p = {current.x, current.y, current.z};
    // The ground is tested at the first point at least this far ahead in time. From 90 ms with a
    // lead of 100, that is the point at 210 when points are 30 ms apart. If the path ends sooner,
    // look stays null and the ground is not tested.
    const int64_t ahead = static_cast<int64_t>(current.time) + m_type->m_hitGroundAheadTime;
    const MissilePathPoint* look = nullptr;
    for (int16_t i = m_pointIndex; i < m_pointCount; ++i)
      if (m_path[static_cast<size_t>(i)].time >= ahead) {
        look = &m_path[static_cast<size_t>(i)];
        break;
      }
    // HitTest has already called the target callback when it returns true. A piercing missile then
    // carries on to the ground test and the points after it.
    if (HitTest(p, now)) {
      m_hitObject = 1;
      if (!m_type->m_pierce) {
        StopFlyParticles();
        PlayImpactParticle();
        m_impact = m_finished = 1;
        if (IsInView() && m_type->m_hasExplodeLight) StartLight(m_type->m_explodeLight, true, now);
        Shake();
        break;
      }
    }
    if (look && !IsAboveGround(look->x, look->y, look->z)) {
      if (m_impact) break;
      Callback(m_type->GetGroundCallback(), -1, false);
      StopFlyParticles();
      m_impact = m_finished = 1;
      if (IsInView() && m_type->m_hasExplodeLight) StartLight(m_type->m_explodeLight, true, now);
      Shake();
      StopTrails(now);
      break;
    }
    FeedTrails(p, false, now);
  }
  // A flight stopped by an object or the ground gives its trails a closing point where it stopped.
  // One that ran out of points has its index at the count and is left out.
  if (m_finished && m_pointIndex < m_pointCount) FeedTrails(GetPosition(), true, now);
}

void cMissileInstance::Shake() {
  if (!m_type->m_shakeEnable) return;
  const int32_t roll = MissileCosmeticRange(1, 100);
  // With a chance of 0.25, rolls 1 to 25 shake the camera and 26 to 100 do not.
  if (static_cast<float>(roll) > m_type->m_shakeChance * 100.0f) return;
  cCameraShaker* input = cCameraShaker::Get();
  if (!input) return;
  const D3DVECTOR p = GetPosition();
  const GridPos cell = ClampedCell(p.x, p.y);
  const int32_t duration = m_type->m_shakeDuration == -1 ? 2000 : m_type->m_shakeDuration;
  input->AddCameraEpicenter(cell.x, cell.y, m_type->m_shakeMagnitude, static_cast<float>(duration));
}

// A directed missile looks only at its own target, and passes through everything else while that
// target lives.
bool cMissileInstance::HitTest(const D3DVECTOR& p, int32_t now) {
  if (!m_type->m_directed || m_directedLost) return OrdinaryHitTest(p, now);
  cMapObjectActiveInstance* target = cActiveObjectInstanceManager::Find(m_targetObject);
  if (!target || !target->m_alive) {
    // The target is gone: this missile tests objects as any other from now on; the shared type
    // stays directed for every other missile.
    m_directedLost = 1;
    return OrdinaryHitTest(p, now);
  }
  if (m_lastHit == m_targetObject || CellOf(p.x, p.y) == m_lastEmptyCell) return false;
  D3DVECTOR at{};
  float radius = 0.0f;
  if (!TargetBody(target, &at, &radius)) return false;
  // Compares squares, which spares a square root. Remembering the target in m_lastHit keeps a
  // piercing missile from striking it again at its next point inside the sphere.
  if (Squared(p.x - at.x, p.y - at.y, p.z - at.z) >= radius * radius) return false;
  m_lastHit = m_targetObject;
  HitObject(target, now);
  return true;
}

// Searches the point's cell and its eight neighbours, since a body can reach beyond the cell it
// stands in, and strikes the best candidate found.
bool cMissileInstance::OrdinaryHitTest(const D3DVECTOR& p, int32_t now) {
  const GridPos c = CellOf(p.x, p.y);
  if (c == m_lastEmptyCell) return false;
  const cMapSystem* map = Map();
  if (!map) return false;
  cMapObjectActiveInstance* candidates[9];
  int n = 0;
  bool anyAlive = false;
  for (int dy = -1; dy <= 1; ++dy)
    for (int dx = -1; dx <= 1; ++dx) {
      const GridPos cell(static_cast<int16_t>(c.x + dx), static_cast<int16_t>(c.y + dy));
      if (!map->GetGrid(cell)) continue;
      cMapObjectActiveInstance* o = PickObjectInCell(cell, p);
      if (!o || !o->m_alive) continue;
      // Set before the footprint is examined: a building missed at this point may be struck at the
      // next one, so its cell must not be remembered as empty.
      anyAlive = true;
      if (!IsArmy(o)) {
        // A building counts where its footprint stands and as high as it rises there, not across
        // its whole bounding sphere: a missile passes over its low walls and beside its towers.
        // The point is taken into the model's own frame, where the footprint was measured.
        const cBuildingDisplay* display = dynamic_cast<const cBuildingDisplay*>(o->m_display);
        if (display && o->m_actor) {
          D3DVECTOR at{};
          o->m_actor->get_position(&at);
          // Turning by the negative heading undoes the building's rotation. At a heading of 90
          // degrees, a point 30 units back in x and 150 forward in y becomes (150, 30), which is
          // footprint cell (2, 0) at scale 1 and (1, 0) at scale 2.
          const float h = -o->m_actor->get_heading();
          const float rx = p.x - at.x, ry = p.y - at.y;
          const float scale = o->m_scale > 0.0f ? o->m_scale : 1.0f;
          const float fx = (rx * std::cos(h) - ry * std::sin(h)) / scale;
          const float fy = (rx * std::sin(h) + ry * std::cos(h)) / scale;
          // Floor and not a plain cast, which would round -0.5 to 0 and fold the cells on both
          // sides of the origin into one.
          const GridPos foot(static_cast<int16_t>(std::floor(fx / kCell)),
                             static_cast<int16_t>(std::floor(fy / kCell)));
          const int16_t height = display->m_footprint.GetHeightAt(foot);
          // A height of 0 means nothing stands there. Otherwise the point must be no higher than
          // the part: a height of 100 at scale 2 stops missiles up to 200 above the actor.
          if (height == 0 || static_cast<float>(height) < (p.z - at.z) / scale) continue;
        }
      }
      // A building spread over several cells turns up more than once. Nine cells give at most nine
      // entries, so the array cannot overflow.
      if (std::find(candidates, candidates + n, o) == candidates + n) candidates[n++] = o;
    }
  // Later points in this cell then skip the search.
  if (!anyAlive) m_lastEmptyCell = c;
  cMapObjectActiveInstance* best = nullptr;
  for (int i = 0; i < n; ++i)
    if (!best || IsBetterHit(candidates[i], best, p)) best = candidates[i];
  // A piercing missile spends several points near one object; this lets it strike that object once
  // and not at each of them.
  if (!best || best->m_id == m_lastHit) return false;
  m_lastHit = best->m_id;
  HitObject(best, now);
  return true;
}

// An army that may be hit decides for its cell: if the missile misses it, the building there is
// not considered. Allied armies are skipped unless one is the target.
cMapObjectActiveInstance* cMissileInstance::PickObjectInCell(GridPos cellPos, const D3DVECTOR& p) const {
  const cMapSystem* map = Map();
  const cMapGrid* cell = map ? map->GetGrid(cellPos) : nullptr;
  if (!cell) return nullptr;
  cMapObjectActiveInstance* army = static_cast<cMapObjectActiveInstance*>(cell->m_army);
  if (army && army->m_actor && army->m_alive &&
      (army->m_id == m_targetObject || !cGameScenarioData::SidesAllied(army->m_side, m_side))) {
    D3DVECTOR at{};
    float radius = 0.0f;
    TargetBody(army, &at, &radius);
    const float hx = p.x - at.x, hy = p.y - at.y;
    // The body is a cylinder with no lower end: a flat circle of the radius, topped at 1.5 radii
    // above the actor. At z = 100 with radius 30, the missile must be below 145.
    if (hx * hx + hy * hy < radius * radius && p.z < at.z + 1.5f * radius) return army;
    return nullptr;
  }
  cMapObjectActiveInstance* building = static_cast<cMapObjectActiveInstance*>(cell->m_building);
  if (!building || !building->m_actor) return nullptr;
  // A missile aimed at an object passes over every building but its target; one aimed at a place
  // strikes the buildings of sides it is not allied with.
  if (building->m_id != m_targetObject &&
      (m_targetObject != -1 || cGameScenarioData::SidesAllied(building->m_side, m_side)))
    return nullptr;
  D3DVECTOR at{};
  float radius = 0.0f;
  TargetBody(building, &at, &radius);
  return p.z < static_cast<float>(cell->m_height) + radius ? building : nullptr;
}

bool cMissileInstance::IsBetterHit(const cMapObjectActiveInstance* a, const cMapObjectActiveInstance* b,
                                   const D3DVECTOR& p) const {
  if (a->m_id == m_targetObject) return true;
  if (b->m_id == m_targetObject) return false;
  if (IsArmy(a) && !IsArmy(b)) return true;
  // Distance along the longer axis less three quarters of the radius, so that a large body counts
  // as nearer. One 100 away with radius 80 gives 40 and beats one 60 away with radius 20, which
  // gives 45.
  const auto reach = [&](const cMapObjectActiveInstance* o) {
    D3DVECTOR at{};
    float radius = 0.0f;
    TargetBody(o, &at, &radius);
    return std::max(std::fabs(p.x - at.x), std::fabs(p.y - at.y)) - 0.75f * radius;
  };
  return reach(a) < reach(b);
}

// Stops the trails even when the missile pierces and flies on.
void cMissileInstance::HitObject(cMapObjectActiveInstance* o, int32_t now) {
  for (const std::unique_ptr<cTrail>& trail : m_trails) trail->Stop(now);
  Callback(m_type->GetTargetCallback(), o->m_id, true);
}

void cMissileInstance::CreateTrails(int32_t now) {
  m_trails.clear();
  if (m_type->m_trails.empty()) return;
  // Decided once per launch: if neither end of the flight is in view, the missile has no trails,
  // even if it crosses the view later.
  if (main_view.classify_sphere(&m_start, 0.0f) == 0 && main_view.classify_sphere(&m_target, 0.0f) == 0) return;
  m_trails.reserve(m_type->m_trails.size());
  for (const std::unique_ptr<TrailDefinition>& definition : m_type->m_trails)
    m_trails.emplace_back(new cTrail(definition.get(), now, m_pointCount));
  for (const std::unique_ptr<cTrail>& trail : m_trails) trail->AcquireTexture();
  m_trailTexturesReleased = 0;
}

void cMissileInstance::UpdateTrails(int32_t now) {
  // Erasing moves the next trail into this slot, so the index advances only past a trail that is
  // kept.
  for (size_t i = 0; i < m_trails.size();) {
    if (m_trails[i]->Update(now))
      ++i;
    else
      m_trails.erase(m_trails.begin() + static_cast<std::ptrdiff_t>(i));
  }
  m_trailsGone = m_trails.empty() ? 1 : 0;
}

void cMissileInstance::StopTrails(int32_t now) {
  for (const std::unique_ptr<cTrail>& trail : m_trails) trail->Stop(now);
}

void cMissileInstance::FeedTrails(const D3DVECTOR& p, bool final, int32_t now) {
  for (const std::unique_ptr<cTrail>& trail : m_trails) trail->AddPoint(p, final, now);
}

// Besides switching the fly effects on or off, this draws the trails. It does nothing before the
// launch, or between ReleaseTrailTextures and RestoreTrailTextures, when the trails have no
// texture to draw with.
void cMissileInstance::SetVisible(bool visible) {
  if (!m_launched || m_trailTexturesReleased) return;
  for (int32_t id : {m_flyEffect, m_flyEffect2})
    if (ParticleEffect* effect = id > 0 ? ParticleSystemManager::GetParticleEffect(id) : nullptr)
      if (effect->emitter.proxy) effect->emitter.proxy->shown = visible ? 1 : 0;
  if (visible)
    for (const std::unique_ptr<cTrail>& trail : m_trails) trail->Draw();
}

void cMissileInstance::ReleaseTrailTextures() {
  for (const std::unique_ptr<cTrail>& trail : m_trails) trail->ReleaseTexture();
  m_trailTexturesReleased = 1;
}

void cMissileInstance::RestoreTrailTextures() {
  for (const std::unique_ptr<cTrail>& trail : m_trails) trail->AcquireTexture();
  m_trailTexturesReleased = 0;
}

// The splash radius widens the test, so an impact just outside the view still counts when its
// splash reaches in.
bool cMissileInstance::IsInView() const {
  const D3DVECTOR p = GetPosition();
  const float radius = m_type ? static_cast<float>(m_type->m_splashRadius) : 10.0f;
  return main_view.classify_sphere(&p, radius) != 0;
}

// An effect id of -1 means not yet made, 0 means over for good, and a positive value is a live
// effect. Each effect is made when the unfinished missile is first in view, and from then on its
// proxy is moved along with the missile.
void cMissileInstance::UpdateFlyParticles() {
  const int16_t scripts[2] = {m_type->m_flyParticle, m_type->m_flyParticle2};
  const int16_t attach[2] = {m_type->m_flyParticleAttach, m_type->m_flyParticle2Attach};
  int32_t* effects[2] = {&m_flyEffect, &m_flyEffect2};
  const D3DVECTOR p = GetPosition();
  const D3DVECTOR v = GetDirection();
  const float heading = std::atan2(v.y, v.x);
  for (int i = 0; i < 2; ++i) {
    if (scripts[i] < 0) continue;
    int32_t& id = *effects[i];
    if (id == -1) {
      if (m_finished || !IsInView()) continue;
      cParticleSpawnInfo info;
      info.m_scriptId = scripts[i];
      info.m_position = p;
      info.m_heading = heading;
      info.m_mode = static_cast<uint8_t>(attach[i]);
      id = ParticleSystemManager::CreateParticleSystem(info);
      // A failed creation is stored as 0, so it is not tried again on each update.
      if (id <= 0) {
        id = 0;
        continue;
      }
      // Timed from the launch, so that an effect made when the missile comes into view late
      // plays as if it had flown from the start.
      ParticleEffect* effect = ParticleSystemManager::GetParticleEffect(id);
      if (effect && !m_path.empty()) effect->start_time = static_cast<uint32_t>(m_path.front().time);
      continue;
    }
    if (id == 0) continue;
    ParticleEffect* effect = ParticleSystemManager::GetParticleEffect(id);
    if (!effect) {
      id = 0;
      continue;
    }
    Actor* proxy = effect->emitter.proxy;
    if (!proxy) continue;
    proxy->set_position(p);
    // Only attachment mode 2 tilts with the flight. The sign of z is turned, so a dive gives a
    // positive pitch: a velocity of (10, 0, -10) gives 45 degrees.
    if (attach[i] == 2) proxy->set_pitch(std::atan2(-v.z, std::hypot(v.x, v.y)));
  }
}

void cMissileInstance::StopFlyParticles() {
  // The first effect stops emitting and ends 10 s on, so that its particles fade out in flight.
  if (m_flyEffect > 0)
    if (ParticleEffect* effect = ParticleSystemManager::GetParticleEffect(m_flyEffect)) {
      effect->stop_emission();
      effect->end_time = sys.game_time + 10000u;
    }
  if (m_flyEffect2 > 0) ParticleSystemManager::RemoveParticleSystem(m_flyEffect2);
  // An effect not yet made keeps its -1; UpdateFlyParticles makes none once the missile is
  // finished. Ids already at 0 stay there, so a second call does no harm.
  if (m_flyEffect != -1) m_flyEffect = 0;
  if (m_flyEffect2 != -1) m_flyEffect2 = 0;
}

void cMissileInstance::PlayImpactParticle() {
  if (m_type->m_impactParticle < 0 || !IsInView()) return;
  const D3DVECTOR v = GetDirection();
  cParticleSpawnInfo info;
  info.m_scriptId = m_type->m_impactParticle;
  info.m_position = GetPosition();
  info.m_heading = std::atan2(v.y, v.x);
  ParticleSystemManager::CreateParticleSystem(info);
}

// A missile has one light at a time: an explosion light replaces the flight light and its clock
// starts afresh. An impact light stays at the position taken here, while a flight light follows
// the missile.
void cMissileInstance::StartLight(const MissileLight& light, bool impact, int32_t now) {
  RemoveLights();
  m_lightStart = now;
  m_lightDone = 0;
  m_light = light;
  m_impactLight = impact ? 1 : 0;
  m_impactPosition = GetPosition();
  UpdateLight(now);
}

// Works in time since the light started. From t3 on the light is taken out of the scene and marked
// done, which Update waits for before it reports the end.
void cMissileInstance::UpdateLight(int32_t now) {
  if (m_lightDone) return;
  const int32_t e =
      static_cast<int32_t>(std::clamp<int64_t>(static_cast<int64_t>(now) - m_lightStart, INT32_MIN, INT32_MAX));
  if (e >= m_light.t3) {
    RemoveLights();
    m_lightDone = 1;
    m_lightLevel = 0.0f;
    return;
  }
  m_lightLevel = m_light.Level(e) * m_light.brightness;
  PlaceLights(m_lightLevel);
}

// The lights are taken off their holders before the list is cleared, because it is the only record
// of where they are. The sector marks are reset to two unequal values.
void cMissileInstance::RemoveLights() {
  if (Map())
    for (const SceneLight& placed : m_lights) placed.holder->remove_light(placed.light);
  m_lights.clear();
  m_lightSectors[0] = -1;
  m_lightSectors[1] = -2;
}

// Puts one copy of the light on each scene sector within its reach. While the corner sectors stay
// the same, the copies are only moved and dimmed; when they change, the copies are removed and
// made anew. Under fog, a light in a cell out of sight is removed.
void cMissileInstance::PlaceLights(float intensity) {
  const cMapSystem* map = Map();
  if (!map) return;
  const D3DVECTOR base = m_impactLight ? m_impactPosition : GetPosition();
  const D3DVECTOR at = {base.x + m_light.x, base.y + m_light.y, base.z + m_light.z};
  const bool shown = !FogOfWarOn() || CellInSight(at);
  const GridPos centre = ClampedCell(at.x, at.y);
  // A radius of 150 units gives 2 + 1 = 3 cells to each side; the extra cell covers the part cut
  // off by the cast.
  const int32_t reach = static_cast<int32_t>(std::clamp(m_light.radius / kCell, 0.0f, 1000.0f)) + 1;
  const auto clampX = [&](int32_t v) { return static_cast<int16_t>(std::clamp<int32_t>(v, 0, map->m_width - 1)); };
  const auto clampY = [&](int32_t v) { return static_cast<int16_t>(std::clamp<int32_t>(v, 0, map->m_height - 1)); };
  const GridPos low(clampX(centre.x - reach), clampY(centre.y - reach));
  const GridPos high(clampX(centre.x + reach), clampY(centre.y + reach));
  const int16_t lowSector = map->GetSectorIndex(low), highSector = map->GetSectorIndex(high);
  if (!shown || lowSector != m_lightSectors[0] || highSector != m_lightSectors[1]) RemoveLights();
  if (!shown) return;
  if (!m_lights.empty()) {
    for (const SceneLight& placed : m_lights) {
      placed.light->position = at;
      placed.light->brightness = intensity;
      // The translation row of the light's frame must agree with its position, and the frame has
      // to be told that its matrix changed.
      if (placed.light->frame) {
        placed.light->frame->local._41 = at.x;
        placed.light->frame->local._42 = at.y;
        placed.light->frame->local._43 = at.z;
        placed.light->frame->invalidate();
      }
      placed.light->set_dirty();
    }
    return;
  }
  // Cards with vertex shaders of 2.0 light four lights a sector, the others one.
  const bool shaders =
      RenderDevice::vertex_processing != 0 && RenderDevice::caps.VertexShaderVersion >= D3DVS_VERSION(2, 0);
  const int32_t limit = shaders ? 4 : 1;
  const int32_t step = cMapSystem::kSectorStep;
  SceneObject* holders[64];
  int holderCount = 0;
  // All the sectors are gathered and checked before any light is added, so a full sector leaves
  // the missile without a light, not partly lit. The next update tries again.
  for (int32_t y = low.y; y <= high.y; y += step)
    for (int32_t x = low.x; x <= high.x; x += step) {
      SceneObject* holder =
          map->GetSectorScene(map->GetSectorIndex(GridPos(static_cast<int16_t>(x), static_cast<int16_t>(y))));
      if (!holder || std::find(holders, holders + holderCount, holder) != holders + holderCount) continue;
      // A sector already lit to the limit takes no more this frame.
      if (holder->get_light(limit)) return;
      if (holderCount < 64) holders[holderCount++] = holder;
    }
  for (int i = 0; i < holderCount; ++i) {
    Light* light = holders[i]->add_light();
    if (!light) continue;
    light->init(m_light.type);
    light->range = m_light.radius;
    light->brightness = intensity;
    light->colour[0] = m_light.red;
    light->colour[1] = m_light.green;
    light->colour[2] = m_light.blue;
    light->colour[3] = m_light.alpha;
    light->attenuation[0] = m_light.attenuation0;
    light->attenuation[1] = m_light.attenuation1;
    light->attenuation[2] = m_light.attenuation2;
    light->set_cast_shadow(0);
    light->position = at;
    light->heading = m_light.hDir;
    light->pitch = m_light.vDir;
    if (light->frame) {
      light->frame->local._41 = at.x;
      light->frame->local._42 = at.y;
      light->frame->local._43 = at.z;
      light->frame->invalidate();
    }
    light->set_dirty();
    m_lights.push_back(SceneLight{holders[i], light});
  }
  // Recorded only after the lights are made, so that the next call can tell whether it may move
  // them.
  m_lightSectors[0] = lowSector;
  m_lightSectors[1] = highSector;
}
