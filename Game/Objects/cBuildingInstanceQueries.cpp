// The smaller services others ask of a building: the espionage cooldowns kept per building, the
// see-through test that fades a building standing in front of armies, and the queries whose
// answers depend on the kind.
#include <algorithm>
#include <cmath>

#include "Engine/ar3d/Actor.h"
#include "Engine/ar3d/Math3D.h"
#include "Engine/ar3d/View.h"
#include "Game/GameData/cActiveObjectManager.h"
#include "Game/GameData/cModificationManager.h"
#include "Game/GameData/cTechManager.h"
#include "Game/Map/cGridIterator.h"
#include "Game/Map/cMapGrid.h"
#include "Game/Map/cMapSystem.h"
#include "Game/Objects/BuildingLookup.h"
#include "Game/Armies/cArmyInstance.h"
#include "Game/Objects/cBuildingInstance.h"
#include "Game/Objects/cObjectSettings.h"
#include "Game/Objects/cVillageInstance.h"

namespace {

const cActiveObjectManager* Registry() { return cActiveObjectManager::GetInstance(); }
// The registry's cooldown lengths, whole milliseconds.
int32_t SearchSpiesLength() {
  // Without a registry the length is 0, so a cooldown started then is over at once.
  const cActiveObjectManager* r = Registry();
  return r ? static_cast<int32_t>(r->m_searchSpiesCooldown) : 0;
}
int32_t SideCooldownLength(bool diplomacy) {
  const cActiveObjectManager* r = Registry();
  if (!r) return 0;
  return static_cast<int32_t>(diplomacy ? r->m_diplomacyActionCooldown : r->m_espionageActionCooldown);
}

// The count-down by the game clock, whatever the rate of the calls.
void CountDown(int32_t& value, int32_t& last) {
  // Takes off the game time passed since the last call: 5000 left at time 1000, called at 1200,
  // gives 4800 and moves last to 1200. A finished count returns early and leaves last stale, so
  // whoever starts a cooldown must set the length and the tick together.
  if (value < 1) return;
  const int32_t now = building_lookup::GameNow();
  if (now == last) return;
  value = std::max<int32_t>(0, value + last - now);
  last = now;
}

// Gives the share still to wait, for example 15000 left of 60000 is 0.25. The length is read from
// the registry at the time of asking, not kept from the start, so the clamp holds the result at 1
// if the registry's value has become smaller than what is left.
float Fraction(int32_t left, int32_t length) {
  if (left < 1 || length < 1) return 0.0f;
  return std::min(1.0f, std::max(0.0f, static_cast<float>(left) / static_cast<float>(length)));
}

bool ValidSide(int16_t side) { return side >= 0 && side < 8; }

}  // namespace

void cBuildingInstance::StartSearchSpiesCooldown() {
  // The tick is set with the length, otherwise the next CountDown would also subtract the time
  // since the previous cooldown.
  m_actionCooldown = SearchSpiesLength();
  m_actionCooldownTick = building_lookup::GameNow();
}

void cBuildingInstance::TickSearchSpiesCooldown() { CountDown(m_actionCooldown, m_actionCooldownTick); }

float cBuildingInstance::GetSearchSpiesCooldownFraction() const {
  return Fraction(m_actionCooldown, SearchSpiesLength());
}

bool cBuildingInstance::IsCooldownOver(int16_t side, bool diplomacy) const {
  if (!ValidSide(side)) return false;
  // Each side has two separate counts: index 0 is diplomacy, index 1 espionage. The start, tick
  // and fraction methods must use the same order.
  return m_sideCooldowns[side][diplomacy ? 0 : 1] < 1;
}

void cBuildingInstance::StartSideCooldown(int16_t side, bool diplomacy) {
  if (!ValidSide(side)) return;
  const int k = diplomacy ? 0 : 1;
  m_sideCooldowns[side][k] = SideCooldownLength(diplomacy);
  m_sideCooldownTicks[side][k] = building_lookup::GameNow();
}

void cBuildingInstance::TickSideCooldown(int16_t side, bool diplomacy) {
  if (!ValidSide(side)) return;
  const int k = diplomacy ? 0 : 1;
  CountDown(m_sideCooldowns[side][k], m_sideCooldownTicks[side][k]);
}

// A side outside 0..7 has no cooldown to wait for.
float cBuildingInstance::GetSideCooldownFraction(int16_t side, bool diplomacy) const {
  if (!ValidSide(side) || IsCooldownOver(side, diplomacy)) return 0.0f;
  return Fraction(m_sideCooldowns[side][diplomacy ? 0 : 1], SideCooldownLength(diplomacy));
}

// Cities, villages and mercenary camps roll their own attitudes and ambassador prices; a lair
// rolls its own in its class.
void cBuildingInstance::RollAttitudes() {
  if (m_kind == BK_CITY || m_kind == BK_VILLAGE || m_kind == BK_MERCAMP)
    if (cVillageInstance* village = dynamic_cast<cVillageInstance*>(this)) village->RollAttitudes();
}
void cBuildingInstance::UpdateAmbassadorCosts() {
  if (m_kind == BK_CITY || m_kind == BK_VILLAGE || m_kind == BK_MERCAMP)
    if (cVillageInstance* village = dynamic_cast<cVillageInstance*>(this)) village->UpdateAmbassadorCosts();
}

// Walks the grid line from the cell towards the building's own position and counts the cells
// before the first one this building covers, so a large building is measured to its edge and not
// to its centre. If no cell on the line carries the building, the result is the length of the
// whole line.
int32_t cBuildingInstance::GetCellDistance(GridPos cell) {
  const cMapSystem* map = cMapSystem::GetInstance();
  cGridIterator line(cell, m_gridPos, cGridIterator::kLine);
  int32_t count = 0;
  for (const GridPos* p = line.Next(); p; p = line.Next()) {
    const cMapGrid* grid = map ? map->GetGrid(*p) : nullptr;
    if (grid && grid->m_building == this) return count;
    ++count;
  }
  return count;
}

namespace {
const float kMinPitch = 0.0872664625997165f;  // 5 degrees
const float kMaxPitch = 1.53588974175501f;    // 88 degrees
}  // namespace

// Treats the building as a disc of radius R and height H that casts a shadow away from the camera.
// Armies inside that shadow are then tested one by one by walking from the army towards the camera
// through the map cells.
void cBuildingInstance::UpdateOcclusion(bool force) {
  if (cObjectSettings::Get().GetBuildingVisibility() == 0) {
    if (m_occluded) SetOccluded(false);
    return;
  }
  cMapSystem* map = cMapSystem::GetInstance();
  if (!map || !map->GetGrid(m_gridPos)) return;
  // An unforced call for a building off screen or not shown leaves the last fade state as it was.
  if (!force && (!m_actor || !m_actor->shown || !IsOnScreen())) return;

  const cMapObjectActive* type = m_type;
  const float H = m_scale * (type ? type->m_stats.m_heightOffset : 0.0f);
  float R = (type ? type->m_selectionRadius : 0) * m_scale;
  // Types with no usable selection radius take the actor's bounding sphere, and that radius is not
  // multiplied by m_scale here.
  if (type && type->m_selectionRadius < 1 && m_actor) {
    BoundingSphere sphere;
    if (m_actor->get_bounding_sphere(&sphere, 0)) R = sphere.radius;
  }
  CameraParams camera;
  main_view.get_camera(&camera);
  D3DVECTOR C;
  const D3DMATRIX* cameraMatrix = main_view.get_camera_matrix();
  if (!cameraMatrix) return;
  matrix_get_translation(C, *cameraMatrix);
  const float x = m_position[0], y = m_position[1], z = m_position[2];
  const float d = std::hypot(x - C.x, y - C.y);
  // The distance must be at least 2 because everything below divides by d. Very flat or nearly
  // vertical views are not tested, and the building is then drawn unfaded.
  const bool testable = camera.pitch > kMinPitch && camera.pitch < kMaxPitch && z - H + 1.0f <= C.z && d >= 2.0f;
  if (!testable) {
    SetOccluded(false);
    return;
  }
  const float ux = (x - C.x) / d, uy = (y - C.y) / d;
  // Similar triangles give the shadow's length g behind the building. With H 100, the camera 500
  // above the roof and d 1000, g is 200. It is capped at twice R, which is also the value used
  // when the camera is not above the roof.
  const float below = C.z - z - H;
  float g = below > 0.0f ? H * d / below : 2.0f * R;
  g = std::min(g, 2.0f * R);
  // S is the far end of the shadow and m its radius there, since the shadow widens with distance:
  // R 150, d 1000 and g 200 give m 180. c is the cosine of the half angle under which the camera
  // sees the disc.
  const float Sx = x + ux * g, Sy = y + uy * g;
  const float m = R / d * (d + g);
  const float k = m / (d + g);
  const float c = std::sqrt(std::max(0.0f, 1.0f - k * k));
  // The search circle is centred on the middle of the span from R before the building to m beyond
  // S. With the numbers above the shift is 115, and the reach is 590 / 120, rounded up to 5.
  const float shift = (R + g + m) / 2.0f - R;
  const GridPos centre(static_cast<int16_t>((x + ux * shift) / kCellSize),
                       static_cast<int16_t>((y + uy * shift) / kCellSize));
  const int32_t reach = static_cast<int32_t>(std::ceil((R + g + m + 60.0f) / 120.0f));
  // Kept between calls, so the test allocates nothing once it has seen its largest crowd.
  static VectorDynArray<int32_t> candidates;
  // The list is shared by all buildings, so the ids of the previous call must go first.
  candidates.resize(0);
  map->GetObjectsWithinRange(centre, reach, candidates);

  bool occluded = false;
  for (int32_t i = 0; i < static_cast<int32_t>(candidates.size()) && !occluded; ++i) {
    cMapObjectActiveInstance* army = building_lookup::ObjectById(candidates[i]);
    if (!army || army->m_activeKind != KIND_ARMY || army->m_gridPos.x < 0 || !army->m_actor || !army->m_actor->shown ||
        !army->IsOnScreen())
      continue;
    const float Ax = army->m_position[0], Ay = army->m_position[1], Az = army->m_position[2];
    const float e = std::hypot(Ax - C.x, Ay - C.y);
    const float toS = (Ax - Sx) * (Ax - Sx) + (Ay - Sy) * (Ay - Sy);
    const float dot = (Ax - C.x) * (Sx - C.x) + (Ay - C.y) * (Sy - C.y);
    // An army counts if it stands in the end disc around S, or if its distance from the camera
    // lies between d and d + g and its direction is within the half angle. S is d + g from the
    // camera, so dot / (d + g) is e times the cosine of the army's angle.
    if (!(toS <= m * m || (d < e && e < d + g && e * c <= dot / (d + g)))) continue;
    float step[3] = {C.x - Ax, C.y - Ay, C.z - Az};
    // Shortens the walk so that it ends at the building's near side, d - R from the camera. An
    // army at e 1100 with d 1000 and R 150 walks 250 units instead of 1100.
    if (d > R && d - R < e && e > 0.0f)
      for (float& s : step) s *= (R + e - d) / e;
    int32_t n = 1;
    if (step[0] != 0.0f || step[1] != 0.0f) {
      // Splits the walk so that no step exceeds 60 units on either axis: 250 along x gives 5 steps
      // of 50. A walk with no horizontal part keeps n at 1 and tests just the army's own position.
      n = static_cast<int32_t>(std::max(std::fabs(step[0]), std::fabs(step[1])) / 60.0f) + 1;
      for (float& s : step) s /= static_cast<float>(n);
    }
    float p[3] = {Ax, Ay, Az};
    for (int32_t j = 0; j < n; ++j, p[0] += step[0], p[1] += step[1], p[2] += step[2]) {
      const cMapGrid* cell =
          map->GetGrid(static_cast<int16_t>(p[0] / kCellSize), static_cast<int16_t>(p[1] / kCellSize));
      // A line that does not descend cannot come back under the roof once it is more than 32 above
      // it, so the rest of the walk is skipped.
      if (!cell || (step[2] >= 0.0f && p[2] > z + H + 32.0f)) break;
      if (cell->m_building == this && p[2] <= static_cast<float>(cell->m_height + cell->m_buildingHeight)) {
        // One hidden army settles the answer and ends both loops.
        occluded = true;
        army->SetSideOutline(true, false);
        break;
      }
    }
  }
  SetOccluded(occluded);
}

// Looks for a free cell around the building, fewest steps from its edge first and then lowest
// score. If nothing fits, the default GridPos comes back, so callers must check for it.
GridPos cBuildingInstance::FindApproachCell(GridPos from, int16_t footprint, int32_t maxRing, int32_t,
                                            const cArmyInstance* ignored) {
  GridPos best;
  const cMapSystem* map = cMapSystem::GetInstance();
  if (!map) return best;
  int32_t bestSteps = maxRing + 10;
  uint32_t bestScore = static_cast<uint32_t>(maxRing) * static_cast<uint32_t>(maxRing) * 4u + 250000u;
  const int32_t r = GetRadius();
  const int32_t cx = m_gridPos.x, cy = m_gridPos.y;
  const auto consider = [&](int32_t x, int32_t y) {
    // Checked before the casts, as a wrapped coordinate would name a different cell.
    if (x < INT16_MIN || x > INT16_MAX || y < INT16_MIN || y > INT16_MAX) return;
    const GridPos cell(static_cast<int16_t>(x), static_cast<int16_t>(y));
    const cMapGrid* grid = map->GetGrid(cell);
    if (!grid || grid->m_army || grid->m_building || grid->m_chest) return;
    if (!map->IsCircleFree(cell.x, cell.y, footprint, ignored)) return;
    const int32_t steps = GetCellDistance(cell);
    const int64_t fx = from.x - x, fy = from.y - y;
    const int64_t dot = static_cast<int64_t>(x - cx) * (from.x - cx) + static_cast<int64_t>(y - cy) * (from.y - cy);
    // The score only breaks ties between cells with equal steps. With the building at (0,0), from
    // at (10,0) and one step each, cell (3,0) scores 49 + 8 + 30 = 87 and cell (0,3) scores 109 +
    // 8 + 0 = 117, so the first wins.
    const uint32_t score =
        static_cast<uint32_t>(fx * fx + fy * fy + static_cast<int64_t>(steps) * steps * 8 + (dot < 0 ? -dot : 0));
    if (steps < bestSteps || (steps == bestSteps && score < bestScore)) {
      best = cell;
      bestSteps = steps;
      bestScore = score;
    }
  };
  // bestSteps shrinks as consider finds cells, which ends the search early: with radius 2 and a
  // cell found at 1 step, ring 3 is the last one tried.
  for (int32_t i = 1; i <= maxRing && i <= r + bestSteps; ++i) ConsiderApproachRing(cx, cy, i, consider);
  return best;
}

void cBuildingInstance::AddLocalTech(int16_t techId) {
  // A repeated id gets a second record, as duplicates are not looked for.
  LocalTech tech;
  tech.techId = techId;
  m_localTechs.push_back(tech);
}

int32_t cBuildingInstance::SumIncomeBonus(int32_t resource) const {
  const cModificationManager* manager = cModificationManager::GetInstance();
  int32_t sum = 0;
  for (const LocalTech& tech : m_localTechs)
    for (const LiveModification* live : tech.mods) {
      if (!live || live->kind != MOD_RESOURCE) continue;
      const auto* def =
          dynamic_cast<const cResourceModification*>(manager->GetModification(live->kind, live->defIndex));
      if (!def) continue;
      switch (resource) {
        // Each bonus loses its fraction before it is added, so two of 2.5 make 4, not 5. A
        // resource outside these four sums to 0.
        case cResourceAmounts::FOOD: sum += static_cast<int32_t>(def->foodIncome.add); break;
        case cResourceAmounts::GOLD: sum += static_cast<int32_t>(def->goldIncome.add); break;
        case cResourceAmounts::BLOOD: sum += static_cast<int32_t>(def->bloodIncome.add); break;
        case cResourceAmounts::STONE: sum += static_cast<int32_t>(def->stoneIncome.add); break;
        default: break;
      }
    }
  return sum;
}

void cBuildingInstance::SetTypeScopedMods(bool on) {
  // A copy is walked so that the loop stays valid if a child's change alters m_attached. Only
  // directly attached buildings are reached.
  const std::vector<InstanceId> attached = m_attached;
  for (InstanceId id : attached) {
    cBuildingInstance* child = building_lookup::BuildingById(id);
    if (!child || child->m_typeId != kSwitchedType) continue;
    if (on)
      child->ApplyTypeModifications();
    else
      child->ClearModifications();
  }
}

// Appends to out without clearing it and returns just the number added by this call. Sides outside
// 0..7 get nothing.
int32_t cBuildingInstance::GetResearchableTechs(std::vector<std::pair<int32_t, int16_t>>* out) {
  if (!out || m_side < 0 || m_side > 7) return 0;
  const cTechManager* techs = cTechManager::GetInstance();
  const cActiveObjectManager* registry = cActiveObjectManager::GetInstance();
  const int race = GetRace() == 1 ? 1 : 0;
  int32_t added = 0;
  for (const ProductionOption& option : m_productionOptions[race][2]) {
    // The tech id sits in the low 16 bits of the option id.
    const cTech* tech = techs->GetTechById(option.id & 0xFFFF);
    if (!tech || option.limit < 1.0f) continue;
    if (!registry->IsProductionAvailable(m_side, 2, tech->m_name.GetText())) continue;
    if (tech->m_researched[m_side] || tech->m_researching[m_side]) continue;
    out->emplace_back(2, tech->m_id);
    ++added;
  }
  return added;
}
