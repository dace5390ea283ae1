// Screen points to map cells, terrain points and objects.
#include <cmath>

#include "Engine/ar3d/Actor.h"
#include "Engine/ar3d/ActorDef.h"
#include "Engine/ar3d/LineSegment.h"
#include "Engine/ar3d/Plane.h"
#include "Engine/ar3d/View.h"
#include "Engine/ar3d/DisplayMode.h"
#include "Engine/ilib/Util.h"
#include "Game/Input/cInputHandler.h"
#include "Game/MapDrawing/cMapSector.h"
#include "Game/Map/cMapSystem.h"
#include "Game/Map/cUtility.h"
#include "Game/Objects/cFeatureInstance.h"
#include "Game/Objects/cFeatureInstanceManager.h"
#include "Game/Objects/cFlagInstance.h"
#include "Game/Objects/cFlagInstanceManager.h"
#include "Game/Objects/cListManager.h"
#include "Game/Objects/cMapObjectActiveInstance.h"

namespace {

// While this is set, SegmentAt asks it for the segment instead of projecting through the camera.
// The map check and the scaling to the display mode still come first.
bool (*s_SegmentSource)(int x, int y, LineSegment* out) = nullptr;

// Gives the map only when it exists, has both sizes set and is initialised. SegmentAt tests this
// first, so code that runs after a successful SegmentAt uses cMapSystem::GetInstance() without
// checking again.
const cMapSystem* PickingMap() {
  if (!cMapSystem::HasInstance()) return nullptr;
  const cMapSystem* map = cMapSystem::GetInstance();
  if (map->m_width == -1 || map->m_height == -1 || !map->m_initialised) return nullptr;
  return map;
}

}  // namespace

// The pointer is shared by all input handlers; passing nullptr brings the camera projection back.
void cInputHandler::SetSegmentSourceForTesting(bool (*source)(int x, int y, LineSegment* out)) {
  s_SegmentSource = source;
}

// Turns a pointer position into a world segment that runs from the near point (parameter 0) to the
// far point (parameter 1). On false the callers return without writing their outputs, or return
// null.
bool cInputHandler::SegmentAt(int16_t x, int16_t y, LineSegment* out) const {
  if (!PickingMap()) return false;
  int sx = x, sy = y;
  const int w = current_display_mode.width, h = current_display_mode.height;
  // Pointer coordinates are scaled from a 1024 by 768 space to the display mode. In a 1280 by 960
  // mode, (512, 384) becomes (640, 480). Multiplying before dividing keeps the integer result from
  // collapsing to zero.
  if (w != 1024 && w > 0 && h > 0) {
    sx = x * w / 1024;
    sy = y * h / 768;
  }
  if (s_SegmentSource) return s_SegmentSource(sx, sy, out);
  float nearPoint[4], farPoint[4];
  if (!cUtility::ScreenToWorld(sx, sy, nearPoint, farPoint)) return false;
  out->start = {nearPoint[0], nearPoint[1], nearPoint[2]};
  out->end = {farPoint[0], farPoint[1], farPoint[2]};
  return true;
}

// Finds the point by linear interpolation in z. From z 1000 down to -1000 with height 300, t is
// -700 / -2000 = 0.35, so x going from 0 to 200 gives 70. As t is not limited to 0..1, the point
// may lie beyond either end of the segment.
bool cInputHandler::CrossHeight(const LineSegment& segment, float height, float out[3]) {
  const float dz = segment.end.z - segment.start.z;
  // A ray that runs level never meets the plane (or lies in it): no point to give.
  if (std::fabs(dz) < 1.0e-6f) return false;
  const float t = (height - segment.start.z) / dz;
  out[0] = segment.start.x + (segment.end.x - segment.start.x) * t;
  out[1] = segment.start.y + (segment.end.y - segment.start.y) * t;
  out[2] = height;
  // The array is already written here even when the result is false, so callers must test the
  // return value before using it.
  return std::isfinite(out[0]) && std::isfinite(out[1]);
}

// There are two kinds of failure: without a segment the outputs keep the caller's values, while a
// segment that meets no cell sets both to -1. Callers should therefore set the outputs beforehand.
void cInputHandler::ScreenToGrid(int16_t x, int16_t y, int16_t* cellX, int16_t* cellY) {
  LineSegment segment;
  if (!SegmentAt(x, y, &segment)) return;
  const cMapGrid* cell = cMapSystem::GetInstance()->PickCell(segment);
  *cellX = cell ? cell->m_position.x : -1;
  *cellY = cell ? cell->m_position.y : -1;
}

// Takes the cell from a flat plane at height 300 instead of the real terrain. Cells are 60 units
// wide, so x 1234 gives cell 20. The result is not checked against the map's size and may lie
// outside it.
void cInputHandler::ScreenToGridEstimate(int16_t x, int16_t y, int16_t* cellX, int16_t* cellY) {
  LineSegment segment;
  float p[3];
  if (!SegmentAt(x, y, &segment) || !CrossHeight(segment, 300.0f, p)) return;
  *cellX = Util::truncate16(p[0] / 60.0f);
  *cellY = Util::truncate16(p[1] / 60.0f);
}

// Works like ScreenToGridEstimate, but at the caller's height and in world units rather than
// cells.
void cInputHandler::ScreenToPlane(int16_t x, int16_t y, int16_t* outX, int16_t* outY, float height) {
  LineSegment segment;
  float p[3];
  if (!SegmentAt(x, y, &segment) || !CrossHeight(segment, height, p)) return;
  *outX = Util::truncate16(p[0]);
  *outY = Util::truncate16(p[1]);
}

// Refines the estimate at height 300 by testing the segment against the boxes of the cells around
// it, each reaching from z 0 up to the cell's grid height. The first box met in row order wins.
void cInputHandler::ScreenToGridFine(int16_t x, int16_t y, int16_t* cellX, int16_t* cellY) {
  LineSegment segment;
  float p[3];
  if (!SegmentAt(x, y, &segment) || !CrossHeight(segment, 300.0f, p)) return;
  const cMapSystem* map = cMapSystem::GetInstance();
  int32_t rx = Util::truncate16(p[0] / 60.0f), ry = Util::truncate16(p[1] / 60.0f);
  // The window is three cells to each side, cut at the map's edges: rx 1 gives 0 to 4, and rx 62
  // on a map 64 wide gives 59 to 63. An estimate far outside, such as rx -10, gives x1 -7, and the
  // loops do not run.
  const int32_t x0 = std::max(0, rx - 3), x1 = std::min<int32_t>(map->m_width - 1, rx + 3);
  const int32_t y0 = std::max(0, ry - 3), y1 = std::min<int32_t>(map->m_height - 1, ry + 3);
  bool found = false;
  for (int32_t cy = y0; cy <= y1 && !found; ++cy)
    for (int32_t cx = x0; cx <= x1 && !found; ++cx) {
      BoundingBox box = {};
      box.min = {cx * 60.0f, cy * 60.0f, 0.0f};
      box.max = {cx * 60.0f + 60.0f, cy * 60.0f + 60.0f,
                 static_cast<float>(map->GetGridHeight(static_cast<int16_t>(cx), static_cast<int16_t>(cy)))};
      if (segment_intersects_box(&segment, &box)) {
        rx = cx;
        ry = cy;
        found = true;
      }
    }
  // When no box was hit, rx and ry still hold the estimate, which stands if it is on the map.
  // Otherwise both become -1, even if just one is out of range.
  if (rx < 0 || rx >= map->m_width || ry < 0 || ry >= map->m_height) rx = ry = -1;
  *cellX = static_cast<int16_t>(rx);
  *cellY = static_cast<int16_t>(ry);
}

namespace {

// The nearest crossing of the segment with the terrain of every sector.
bool NearestTerrain(const LineSegment& segment, float out[3]) {
  const cMapSystem* map = cMapSystem::GetInstance();
  float best = 1.0f;
  bool found = false;
  // The count is also held below kMaxSectors so that the index never runs past the sector limit.
  for (int16_t i = 0; i < map->m_sectorCount && i < cMapSystem::kMaxSectors; ++i) {
    const cMapSector* sector = cMapSector::At(map, i);
    float t;
    D3DVECTOR p;
    // IntersectSegment must come before the comparison, because t has no value until it reports a
    // hit. With best starting at 1, a crossing exactly at the segment's end does not count, and
    // out stays untouched if nothing is found.
    if (sector && sector->IntersectSegment(&t, segment, &p) && t < best) {
      best = t;
      out[0] = p.x;
      out[1] = p.y;
      out[2] = p.z;
      found = true;
    }
  }
  return found;
}

}  // namespace

// A miss writes -1 to all three coordinates, but without a segment out keeps what the caller put
// there. RotateGhost relies on the second case.
void cInputHandler::ScreenToTerrain(int16_t x, int16_t y, float out[3]) {
  LineSegment segment;
  if (!SegmentAt(x, y, &segment)) return;
  if (!NearestTerrain(segment, out)) out[0] = out[1] = out[2] = -1.0f;
}

// Uses the real terrain crossing, so hills are taken into account. Unlike ScreenToGrid, it leaves
// the outputs alone on a miss as well.
void cInputHandler::ScreenToCell(int16_t x, int16_t y, int16_t* cellX, int16_t* cellY) {
  LineSegment segment;
  float p[3];
  if (!SegmentAt(x, y, &segment) || !NearestTerrain(segment, p)) return;
  *cellX = static_cast<int16_t>(p[0] / 60.0f);
  *cellY = static_cast<int16_t>(p[1] / 60.0f);
}

// Finds the terrain height under a world position by dropping a vertical segment through it. The
// position is first brought onto the map: with 100 cells across, x 6500 becomes 6000, and anything
// below 1 becomes 0. The corrected x and y are returned too, with z -1 where no terrain is met;
// without a usable map nothing is written.
void cInputHandler::GetGroundPoint(float worldX, float worldY, float out[3]) {
  const cMapSystem* map = PickingMap();
  if (!map) return;
  const float maxX = map->m_width * 60.0f, maxY = map->m_height * 60.0f;
  worldX = worldX < 1.0f ? 0.0f : std::min(worldX, maxX);
  worldY = worldY < 1.0f ? 0.0f : std::min(worldY, maxY);
  const LineSegment down = {{worldX, worldY, 10000.0f}, {worldX, worldY, -10000.0f}};
  float p[3];
  out[0] = worldX;
  out[1] = worldY;
  out[2] = NearestTerrain(down, p) ? p[2] : -1.0f;
}

namespace {

// The model of an actor at the main view's level of detail, hit by the segment (segment
// parameter in *t); false when it misses or has no model. With twoSided the backs of two-sided
// models count too.
bool HitsModel(Actor* actor, const LineSegment& segment, float* t, float tolerance, bool twoSided = true) {
  if (!actor) return false;
  const int sides = twoSided ? 1 : 0;
  // The actor's own copy of the model, posed as it was last drawn: the definition's plane is
  // shared by every actor of the model and stands wherever the last one posed it.
  if (Plane* drawn = actor->drawn_plane ? actor->drawn_plane : actor->plane)
    return drawn->intersect_segment(t, &segment, sides, tolerance) != 0;
  ActorDef* def = actor->get_def();
  Plane* plane = def && def->model ? def->model->plane : nullptr;
  if (!plane) return false;
  int level = plane->select_lod(&main_view);
  Plane* lod = plane->get_lod(&level, true);
  // If there is no plane for the chosen level, the definition's base plane is tested instead.
  if (!lod) lod = plane;
  // The plane carries its placement in its frames and meets the segment there.
  return lod->intersect_segment(t, &segment, sides, tolerance) != 0;
}

// The object of a manager's list nearest along the segment whose bounding sphere and model the
// segment meets exactly; scenery has no near misses, being still and mostly large.
template <class Instance>
Instance* NearestModelHit(Instance* head, const LineSegment& segment) {
  Instance* picked = nullptr;
  float best = 1.0f;
  for (Instance* o = head; o; o = o->m_next) {
    Actor* actor = o->m_actor;
    if (!actor || o->m_gridPos.IsNone()) continue;
    BoundingSphere sphere;
    // The sphere is the cheap test that spares most models the exact one.
    if (!actor->get_bounding_sphere(&sphere, 1) || !segment_intersects_sphere(&segment, &sphere)) continue;
    float t = 2.0f;
    // The first hit is taken whatever its t; after that a hit must be strictly nearer, so on a tie
    // the object earlier in the list stays picked.
    if (HitsModel(actor, segment, &t, 0.0f, false) && t >= 0.0f && (!picked || t < best)) {
      picked = o;
      best = t;
    }
  }
  return picked;
}

}  // namespace

// Tests each listed object's main actor and then its parts. An exact hit on any object beats every
// near miss, however much closer the near miss lies.
cMapObjectActiveInstance* cInputHandler::PickObject(int16_t x, int16_t y, int16_t filter) {
  LineSegment segment;
  if (!SegmentAt(x, y, &segment)) return nullptr;
  const float length = std::sqrt((segment.end.x - segment.start.x) * (segment.end.x - segment.start.x) +
                                 (segment.end.y - segment.start.y) * (segment.end.y - segment.start.y) +
                                 (segment.end.z - segment.start.z) * (segment.end.z - segment.start.z));
  cMapObjectActiveInstance* exact = nullptr;
  cMapObjectActiveInstance* near = nullptr;
  float best = length > 0.0f ? 1.0f : 0.0f;  // segment parameters: the end is 1
  cListIterator it;
  it.Init(cListManager::LIST_ALL, filter, -1);
  for (cMapObjectActiveInstance* o = it.First(); o; o = it.Next()) {
    if (!o->m_alive || o->m_gridPos.x < 0 || o->m_gridPos.y < 0) continue;
    const bool building = o->m_activeKind == KIND_BUILDING;
    // Returns true only when this actor made its object the current pick, which tells the loop
    // below to leave the object's remaining actors alone.
    auto test = [&](Actor* actor) -> bool {
      if (!actor || !actor->shown) return false;
      BoundingSphere sphere;
      if (!actor->get_bounding_sphere(&sphere, 1)) return false;
      // A second sphere, a quarter radius higher, lets through segments that pass just above the
      // first. With radius 40 it is raised by 10 and reaches 50 above the original centre.
      BoundingSphere raised = sphere;
      raised.center.z += sphere.radius / 4.0f;
      float tolerance = 0.0f;
      if (!building) {
        const float dx = sphere.center.x - segment.start.x, dy = sphere.center.y - segment.start.y,
                    dz = sphere.center.z - segment.start.z;
        const float distance = std::sqrt(dx * dx + dy * dy + dz * dz);
        // Far objects look small, so the allowed miss grows with distance: none up to 100 units,
        // 20 at 2000, and 40 from 4000 on. Buildings keep 0 and need an exact hit.
        if (distance > 100.0f) tolerance = std::min(distance * 0.01f, 40.0f);
        // A moving army is harder to hit.
        if (o->GetAction().action == ACTION_MOVE) tolerance += 10.0f;
      }
      BoundingSphere wide = sphere, wideRaised = raised;
      wide.radius += tolerance;
      wideRaised.radius += tolerance;
      if (!segment_intersects_sphere(&segment, &wide) && !segment_intersects_sphere(&segment, &wideRaised))
        return false;
      float t = 2.0f;
      if (HitsModel(actor, segment, &t, 0.0f)) {
        // Near misses and exact hits share best. That works because the first exact hit is taken
        // without looking at best and overwrites it, and near misses are no longer tried once
        // exact is set.
        if (t >= 0.0f && (!exact || t < best)) {
          exact = o;
          best = t;
          return true;
        }
        return false;
      }
      if (!building && !exact && tolerance > 0.0f) {
        t = 2.0f;
        if (HitsModel(actor, segment, &t, tolerance) && t >= 0.0f && (!near || t < best)) {
          near = o;
          best = t;
          return true;
        }
      }
      return false;
    };
    if (test(o->m_actor)) continue;
    for (int i = 0; i < o->m_actorList.size(); ++i)
      if (test(o->m_actorList[i].actor)) break;
  }
  return exact ? exact : near;
}

// The manager is checked before GetInstance is used; a missing manager, like a missing segment,
// simply means nothing was picked.
cFeatureInstance* cInputHandler::PickFeature(int16_t x, int16_t y) {
  LineSegment segment;
  if (!cFeatureInstanceManager::HasInstance() || !SegmentAt(x, y, &segment)) return nullptr;
  return NearestModelHit(cFeatureInstanceManager::GetInstance()->m_head, segment);
}

cFlagInstance* cInputHandler::PickFlag(int16_t x, int16_t y) {
  LineSegment segment;
  if (!cFlagInstanceManager::HasInstance() || !SegmentAt(x, y, &segment)) return nullptr;
  return NearestModelHit(cFlagInstanceManager::GetInstance()->m_head, segment);
}
