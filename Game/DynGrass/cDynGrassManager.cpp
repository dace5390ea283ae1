/*
 * Keeps grass growing on the map in square patches around the camera's focus, the copies of each
 * patch merged into one world-space mesh. Update finds the focus, walks the wanted patches
 * alongside the current ones, moves over what stays, builds what is new and drops the rest, then
 * steps one shared wind and shades the patches. Building picks a patch's dominant terrain and
 * bakes that terrain's grass set into vertices. The patch list must stay sorted by x, then y: the
 * walk and the removal by cell both rely on it. Init must run before Update, as it reserves the
 * room that limits the patch count.
 */
#include "Game/DynGrass/cDynGrassManager.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Engine/ar3d/Actor.h"
#include "Engine/ar3d/ActorDef.h"
#include "Engine/ar3d/Math3D.h"
#include "Engine/ar3d/Model.h"
#include "Engine/ar3d/Plane.h"
#include "Engine/ar3d/PlaneMaterial.h"
#include "Engine/ar3d/SceneObject.h"
#include "Engine/ar3d/Sysar.h"
#include "Engine/ar3d/TransformFrame.h"
#include "Engine/ar3d/VertexType.h"
#include "Engine/ar3d/View.h"
#include "Framework/Base/Singleton.h"
#include "Game/Map/GlobalVisibilityMap.h"
#include "Game/MapDrawing/cMapSector.h"
#include "Game/Map/cMapSystem.h"
#include "Game/Rules/ParticleRandom.h"
#include "Game/Map/cTerrainSystem.h"
#include "Game/Scenario/cGameScenarioData.h"
#include "Game/Settings/cVideoSettings.h"
#include "Game/Scenario/GameMode.h"

namespace {

constexpr float kPiF = 3.14159265358979f;
constexpr float kRadiansPerDegreeF = kPiF / 180.0f;
// Half the diagonal of a patch of 5 by 5 cells of 60 units, so a circle of this radius round the
// patch's centre reaches its corners.
constexpr float kPatchRadius = 212.13203f;  // 300 / sqrt(2)
constexpr float kFadeBand = 200.0f;
constexpr float kSteepHeight = 350.0f;
// Indexed by visibility value. ShadePatch takes 0 for values of 2 and more, so the index never
// leaves the table.
constexpr uint8_t kFogShade[2] = {255, 100};
// The grass's material settings and the blended variant's flag word.
constexpr int32_t kGrassRenderMode = 45;
constexpr uint32_t kGrassFlags = 0x100;
// The raster bits Update clears before it sets kGrassFlags; the bits outside the mask stay as they
// were.
constexpr uint32_t kFlagsMask = 0xF00;

// The vertex layout of the patch mesh (vertex type 8).
struct GrassVertex {
  float x, y, z;
  float weight;
  float nx, ny, nz;
  D3DCOLOR colour;
  float u, v;
};
// AddInstance copies whole structs into the mesh's vertex buffer, so the struct must match that
// layout byte for byte.
static_assert(sizeof(GrassVertex) == 40, "the patch mesh is of vertex type 8");

// Upright headings in equal steps round the full circle, filled once by the first patch that gets
// as far as planting and then shared by all patches.
D3DMATRIX g_rotations[cDynGrassManager::kRotations];
bool g_rotationsFilled = false;

void FillRotations() {
  if (g_rotationsFilled) return;
  for (int i = 0; i < cDynGrassManager::kRotations; ++i)
    matrix_rotation_z(g_rotations[i], static_cast<float>(i) * 2.0f * kPiF / cDynGrassManager::kRotations);
  g_rotationsFilled = true;
}

// Row vector times matrix, so the translation sits in the fourth row. AddInstance relies on this
// when it writes the world position to _41 to _43.
D3DVECTOR Transform(const D3DMATRIX& m, float x, float y, float z) {
  return {x * m._11 + y * m._21 + z * m._31 + m._41, x * m._12 + y * m._22 + z * m._32 + m._42,
          x * m._13 + y * m._23 + z * m._33 + m._43};
}
// Leaves the translation out, because a normal is a direction. The result is not normalised again,
// which is enough for placements that only rotate and move.
D3DVECTOR TransformNormal(const D3DMATRIX& m, float x, float y, float z) {
  return {x * m._11 + y * m._21 + z * m._31, x * m._12 + y * m._22 + z * m._32, x * m._13 + y * m._23 + z * m._33};
}

bool SameCell(const GrassPatch& p, int16_t x, int16_t y) { return p.x == x && p.y == y; }
// The order of the patch list: x first, then y. It must match the nesting of the loops in Update,
// or the walk there would miss patches it could keep.
bool Before(const GrassPatch& p, int16_t x, int16_t y) { return p.x < x || (p.x == x && p.y < y); }

// The offsets of position, normal, colour and texture coordinates in a model's layout; false
// for a layout grass cannot take.
struct SourceLayout {
  int32_t stride, normal, colour, uv;
};
// The four numbers are in bytes. The position is taken to be at offset 0 in both layouts, so
// AddInstance reads a vertex's height at offset 8.
bool LayoutOf(int type, SourceLayout* out) {
  if (type == 1)
    *out = {36, 12, 24, 28};
  else if (type == 2)
    *out = {64, 12, 24, 32};
  else
    return false;
  return true;
}

}  // namespace

// The destructor clears as well; by then there are no patches or models left, so the second pass
// does nothing.
void cDynGrassManager::DestroyInstance() {
  if (HasInstance()) GetInstance()->Clear();
  Singleton<cDynGrassManager>::Destroy();
}

cDynGrassManager::cDynGrassManager() {
  for (Model& m : m_models) m.name[0] = '\0';
}
cDynGrassManager::~cDynGrassManager() { Clear(); }

// A radius below 100 is raised to 100. The room reserved is generous: radius 1000 gives a side of
// 35.3 and 1248 entries, while even the doubled radius of a flat view needs at most 14 by 14
// patches. The wind starts at its full displacement of 10 along x with no speed, so the grass
// swings from the first step.
void cDynGrassManager::Init(int radius, bool enabled) {
  m_radius = static_cast<float>(radius > 100 ? radius : 100);
  m_enabled = enabled;
  const float side = m_radius / 60.0f * 2.0f + 2.0f;
  const size_t room = static_cast<size_t>(side * side);
  m_patches.reserve(room);
  m_wanted.reserve(room);
  m_displacement[0] = 10.0f;
  m_displacement[1] = m_displacement[2] = 0.0f;
  for (int i = 0; i < 3; ++i) m_velocity[i] = m_gust[i] = 0.0f;
  m_gustTimer = 0.0f;
}

void cDynGrassManager::DropActor(GrassPatch& patch) {
  // The actor leaves its scene object and takes its definition with it.
  patch.actor.reset();
}

// Switching off drops every patch but keeps the loaded models. Switching on only sets the flag;
// the next Update plants the grass.
void cDynGrassManager::SetEnabled(bool on) {
  m_enabled = on;
  if (on) return;
  for (GrassPatch& p : m_patches) DropActor(p);
  for (GrassPatch& p : m_wanted) DropActor(p);
  m_patches.clear();
  m_wanted.clear();
}

// Leaves the manager disabled as well as empty, so Init or SetEnabled(true) must follow before
// grass grows again.
void cDynGrassManager::Clear() {
  SetEnabled(false);
  for (int i = 0; i < m_modelCount; ++i) {
    m_models[i].definition.reset();
    m_models[i].name[0] = '\0';
  }
  m_modelCount = 0;
}

// Without erase the entries stay in the list with no actor, and Update carries them over as they
// are, so the ground stays bare until the patch goes out of range and comes back. With erase the
// next Update builds the patches anew if they are in range. remove_if keeps the order of the rest,
// so the list stays sorted.
void cDynGrassManager::RemoveSectorPatches(cMapSector* sector, bool erase) {
  for (GrassPatch& p : m_patches)
    if (p.sector == sector) DropActor(p);
  if (erase)
    m_patches.erase(std::remove_if(m_patches.begin(), m_patches.end(),
                                   [sector](const GrassPatch& p) { return p.sector == sector; }),
                    m_patches.end());
}

void cDynGrassManager::RemovePatchAt(int16_t x, int16_t y, bool erase) {
  // Division rounds towards zero, so without this test cell -3 would be taken for a cell of patch
  // 0.
  if (x < 0 || y < 0) return;
  // Rounds down to the patch's first cell: with patches of 5 cells, cell 17 belongs to the patch
  // at 15.
  const int16_t px = static_cast<int16_t>(x / kPatchSize * kPatchSize);
  const int16_t py = static_cast<int16_t>(y / kPatchSize * kPatchSize);
  // The 0 is only a placeholder for the searched value; the comparison takes the real key from the
  // captured px and py.
  auto it = std::lower_bound(m_patches.begin(), m_patches.end(), 0,
                             [px, py](const GrassPatch& p, int) { return Before(p, px, py); });
  if (it == m_patches.end() || !SameCell(*it, px, py)) return;
  DropActor(*it);
  if (erase) m_patches.erase(it);
}

// Slots count from 1, so 0 can mean "not found"; a null name gives 0 too.
int16_t cDynGrassManager::FindModel(const char* name) const {
  if (!name) return 0;
  for (int i = 0; i < m_modelCount; ++i)
    if (std::strcmp(m_models[i].name, name) == 0) return static_cast<int16_t>(i + 1);
  return 0;
}

// Takes ownership of the definition. The new count is also the new slot, since slots count from 1;
// a full table gives 0.
int16_t cDynGrassManager::AddModel(const char* name, std::unique_ptr<ActorDef> definition) {
  if (m_modelCount >= kMaxModels) return 0;  // the definition goes with the unique_ptr
  Model& m = m_models[m_modelCount];
  std::snprintf(m.name, sizeof m.name, "%s", name ? name : "");
  m.definition = std::move(definition);
  return ++m_modelCount;
}

// Slot 0 and slots past the count give null, so a caller can pass on the result of a failed
// AddModel and test only here.
ActorDef* cDynGrassManager::GetModel(int16_t slot) const {
  return slot >= 1 && slot <= m_modelCount ? m_models[slot - 1].definition.get() : nullptr;
}

void cDynGrassManager::Update() {
  if (!m_enabled || !cMapSystem::HasInstance()) return;
  cMapSystem* map = cMapSystem::GetInstance();
  if (!map->m_initialised) return;

  // 1. Where the grass grows: around the ground point the camera looks at, or around the
  // camera itself, twice as wide, when the view is flat.
  CameraParams camera;
  main_view.get_camera(&camera);
  D3DVECTOR p = camera.target;
  D3DVECTOR dir;
  matrix_get_axis_z(dir, *main_view.get_camera_matrix());
  float radius = m_radius;
  // Only a view with a clear slope is followed to the ground: below 0.5 the divisions by dir.z
  // would throw the point far away, and at 0 they would fail.
  if (dir.z <= -0.5f || dir.z >= 0.5f) {
    float h = kSteepHeight;
    D3DVECTOR step;
    // Slides the point along the view line to height 350. With dir.z -0.8 and p.z 100 the step is
    // 250 / -0.8 = -312.5, back towards the camera, which raises z by 250.
    vector_add_in_place(p, vector_scale(step, dir, (kSteepHeight - p.z) / dir.z));
    // Two rounds of refinement: take the height of the cell under the point and slide along the
    // view line to it. The second round corrects for the first having landed on a cell of another
    // height. Off the map the point stays where it is.
    for (int i = 0; i < 2; ++i) {
      const cMapGrid* cell = map->GetGrid(static_cast<int16_t>(static_cast<int32_t>(p.x) / kCellSize),
                                          static_cast<int16_t>(static_cast<int32_t>(p.y) / kCellSize));
      if (!cell) break;
      const float t = cell->m_height;
      vector_add_in_place(p, vector_scale(step, dir, (t - h) / dir.z));
      h = t;
    }
  } else {
    D3DVECTOR back;
    vector_subtract_in_place(p, vector_scale(back, dir, camera.distance));
    radius *= 2.0f;
  }
  const float fadeStart = radius - kFadeBand;
  m_focus = p;
  m_focusRadius = radius;

  // 2. The wanted patches in ascending (x, y).
  auto low = [](float v) { return 5 * static_cast<int32_t>(std::ceil(std::floor(v / 60.0f) / 5.0f)); };
  auto high = [](float v) { return 5 * static_cast<int32_t>(std::floor(std::floor(v / 60.0f) / 5.0f)); };
  const int32_t x0 = std::max(0, low(p.x - radius)), x1 = std::min<int32_t>(map->m_width - 3, high(p.x + radius));
  const int32_t y0 = std::max(0, low(p.y - radius)), y1 = std::min<int32_t>(map->m_height - 3, high(p.y + radius));

  // 3. Keep the patches still in range, build the new ones.
  m_wanted.clear();
  // Both sequences ascend in the same order, so one index that only moves forward finds every
  // match. Entries it passes over are no longer wanted.
  size_t at = 0;
  for (int32_t x = x0; x <= x1; x += kPatchSize)
    for (int32_t y = y0; y <= y1; y += kPatchSize) {
      const int16_t px = static_cast<int16_t>(x), py = static_cast<int16_t>(y);
      while (at < m_patches.size() && Before(m_patches[at], px, py)) ++at;
      if (m_wanted.size() == m_wanted.capacity()) break;  // never grows in the frame loop
      m_wanted.emplace_back();
      GrassPatch& w = m_wanted.back();
      w.x = px;
      w.y = py;
      if (at < m_patches.size() && SameCell(m_patches[at], px, py)) {
        GrassPatch& kept = m_patches[at];
        // The move leaves the old entry without an actor, so dropping the old list in step 4 does
        // not touch the grass that was kept.
        w.actor = std::move(kept.actor);
        w.sector = kept.sector;
        w.sceneObject = kept.sceneObject;
        continue;
      }
      w.sector = cMapSector::At(map, map->GetSectorIndex(GridPos(px, py)));
      w.sceneObject = w.sector ? w.sector->m_sceneObject : nullptr;
      // May leave the patch without an actor, on water or mixed ground for instance. The entry is
      // kept all the same, so a bare patch is not examined again every frame.
      BuildPatch(w);
      if (w.actor && w.actor->plane) {
        Plane* mesh = w.actor->plane;
        for (int32_t i = 0; i < mesh->material_count; ++i)
          mesh->materials[i].raster_state = (mesh->materials[i].raster_state & ~kFlagsMask) | kGrassFlags;
      }
    }

  // 4. What is left behind went out of range.
  for (GrassPatch& old : m_patches) DropActor(old);
  // Swapping also exchanges the two reserved buffers, so neither list allocates in later frames.
  m_patches.swap(m_wanted);
  m_wanted.clear();

  // 5. The wind.
  if (sys.frame_time != 0) StepWind(std::min(static_cast<float>(sys.frame_time) / 1000.0f, 0.05f));

  // 6. and 7. Fading, fog and the wind's frame.
  bool fog = false;
  uint32_t mask = 0;
  if (cGameMode::Get().IsGame() && cGameScenarioData::HasInstance()) {
    const cGameScenarioData* scenario = cGameScenarioData::GetInstance();
    if (scenario->m_fogOfWar || scenario->m_hiddenMap) {
      fog = true;
      mask = GlobalVisibilityMap::GetVisionMask(cGameMode::Get().GetLocalSide());
    }
  }
  for (GrassPatch& patch : m_patches)
    if (patch.actor) ShadePatch(patch, p, radius, fadeStart, fog, mask);
}

// A lightly damped spring shared by all patches: the pull of 4.38 back to rest gives a swing of
// about 3 s, and the drag of 0.15 lets it die down slowly. A positive gust timer is the time a
// gust still blows, a negative one counts the lull. A steady gust of 20 would hold the grass about
// 20 / 4.38 = 4.6 units off.
void cDynGrassManager::StepWind(float dt) {
  for (int i = 0; i < 3; ++i) m_displacement[i] += m_velocity[i] * dt;
  const float squared = m_displacement[0] * m_displacement[0] + m_displacement[1] * m_displacement[1] +
                        m_displacement[2] * m_displacement[2];
  // Limits the displacement to a length of 10 and keeps its direction; the velocity is left alone.
  if (squared > 100.0f) {
    const float scale = 10.0f / std::sqrt(squared);
    for (float& d : m_displacement) d *= scale;
  }
  float acceleration[3];
  for (int i = 0; i < 3; ++i) acceleration[i] = m_velocity[i] * -0.15f + m_displacement[i] * -4.38f;
  if (m_gustTimer > 0.0f) {
    float s;
    if (m_gustTimer > dt) {
      s = dt;
      m_gustTimer -= dt;
    } else {
      s = m_gustTimer;
      m_gustTimer = 0.0f;
    }
    // The last step of a gust counts only for the time left: with 0.01 s left and a step of 0.04 s
    // a quarter of the force is applied.
    for (int i = 0; i < 3; ++i) acceleration[i] += m_gust[i] * (s / dt);
  } else if (m_gustTimer < -10.0f) {
    const bool strong = particle_random::Below(10) < 3;
    const float m = strong ? particle_random::Range(20.0f, 30.0f) : particle_random::Range(15.0f, 25.0f);
    const float a = particle_random::Range(0.0f, 2.0f * kPiF);
    m_gust[0] = m * std::cos(a);
    m_gust[1] = m * std::sin(a);
    m_gust[2] = 0.0f;
    m_gustTimer = strong ? particle_random::Range(5.0f, 10.0f) : particle_random::Range(10.0f, 15.0f);
  } else {
    // The lull runs down by a random amount of up to about five times the step, so gusts do not
    // come at a fixed beat.
    m_gustTimer -= 5.0f * particle_random::Range(0.0f, dt + 0.001f);
  }
  for (int i = 0; i < 3; ++i) m_velocity[i] += acceleration[i] * dt;
}

void cDynGrassManager::ShadePatch(GrassPatch& patch, const D3DVECTOR& focus, float radius, float fadeStart, bool fog,
                                  uint32_t mask) {
  Actor* actor = patch.actor.get();
  Plane* mesh = actor->plane;
  if (!mesh) return;
  // Measured on the ground plane only, from the middle of the patch's first cell; heights do not
  // count.
  const float dx = patch.x * 60.0f + 30.0f - focus.x, dy = patch.y * 60.0f + 30.0f - focus.y;
  const float d = std::sqrt(dx * dx + dy * dy);
  // Only the translation is written, so the rest of the frame keeps the identity set by
  // AddInstance. How far a vertex follows it depends on the vertex's weight.
  if (TransformFrame* wind = mesh->get_frame(1)) {
    wind->local._41 = m_displacement[0];
    wind->local._42 = m_displacement[1];
    wind->local._43 = m_displacement[2];
    wind->invalidate();
  }
  int32_t alpha = 0, shade = 0;
  if (d <= radius) {
    // Falls from 255 at the start of the band to 1 at the radius: with radius 1000 and the band
    // from 800, a distance of 900 gives 128. With a radius under 200 the band begins below 0, so
    // even the nearest patch is partly transparent.
    alpha = d <= fadeStart ? 255 : static_cast<int32_t>((d - fadeStart) / (radius - fadeStart) * -254.0f + 255.0f);
    shade = 255;
    if (fog) {
      const cMapSystem* map = cMapSystem::GetInstance();
      // Four cells on is the patch's last cell; near the map's edge it is pulled back to the last
      // origin Update allows.
      const int16_t x2 = static_cast<int16_t>(std::min(patch.x + 4, map->m_width - 3));
      const int16_t y2 = static_cast<int16_t>(std::min(patch.y + 4, map->m_height - 3));
      const GridPos corners[4] = {GridPos(patch.x, patch.y), GridPos(x2, patch.y), GridPos(patch.x, y2),
                                  GridPos(x2, y2)};
      int v = 0;
      // The highest value of the four corners decides, so one corner in the dark darkens or hides
      // the whole patch.
      for (const GridPos& c : corners) v = std::max(v, GlobalVisibilityMap::GetVisibility(c, mask));
      shade = v < 2 ? kFogShade[v] : 0;
      // Fog lowers the opacity as well as the light: a patch with shade 100 is drawn with alpha
      // 100 at most.
      alpha = std::min(alpha, shade);
    }
  }
  actor->shown = alpha > 0 ? 1 : 0;
  // The tint is needed only for partly transparent patches; fully opaque ones do without it, and
  // at alpha 0 the actor is hidden.
  mesh->set_texture_factor_tint(alpha > 0 && alpha < 255 ? 1 : 0);
  mesh->set_color(D3DCOLOR_ARGB(static_cast<uint32_t>(alpha) & 0xFF, 255, 255, 255));
  if (fog) {
    const D3DCOLOR ambient = D3DCOLOR_ARGB(255, shade, shade, shade);
    for (int32_t i = 0; i < mesh->material_count; ++i) mesh->materials[i].set_ambient(&ambient);
    mesh->mark_dirty(PLANE_CHANGED_MATERIALS);
  }
}

// Leaves the patch without an actor whenever a condition fails. The actor is made by the first
// AddInstance that succeeds in setting it up, so a patch whose copies are all rejected has none.
void cDynGrassManager::BuildPatch(GrassPatch& patch) {
  if (!patch.sector) return;
  const int32_t density = cVideoSettings::GetInstance()->GetDynamicGrassDensity();
  if (density <= 0) return;
  cMapSystem* map = cMapSystem::GetInstance();
  const int16_t x = patch.x, y = patch.y;

  // The dominant terrain: more than half of the patch's cells, counting only dry ones.
  int16_t counts[256] = {};
  int32_t total = 0;
  const cMapGrid* first = map->GetGrid(x, y);
  if (!first) return;
  // Starts from the first cell's terrain even if that cell is wet; its count is then still 0, and
  // the first dry cell of another terrain replaces it.
  int16_t dominant = first->m_terrain.m_baseTerrain;
  for (int i = 0; i < kPatchSize; ++i)
    for (int j = 0; j < kPatchSize; ++j) {
      if (x + i >= map->m_width - 1 || y + j >= map->m_height - 1) continue;
      const cMapGrid* cell = map->GetGrid(static_cast<int16_t>(x + i), static_cast<int16_t>(y + j));
      // Counted before the water test, so wet cells weigh against grass: a full patch of 25 cells
      // needs 13 dry cells of one terrain, however many are under water.
      ++total;
      const int16_t terrain = cell->m_terrain.m_baseTerrain;
      if (cell->IsUnderWater() || terrain < 0 || terrain > 255) continue;
      ++counts[terrain];
      if (dominant < 0 || dominant > 255 || counts[terrain] > counts[dominant]) dominant = terrain;
    }
  if (dominant < 0 || dominant > 255 || counts[dominant] <= total / 2) return;

  cTerrainSystem* terrains = cTerrainSystem::GetInstance();
  TerrainType* terrain = terrains->GetTerrain(terrains->GetTerrainIndex(static_cast<uint8_t>(dominant)));
  if (!terrain) return;
  const int16_t setIndex = terrain->GetGrassSet();
  if (setIndex < 0 || setIndex >= terrains->m_grassSetCount) return;
  DynamicGrassSet* set = terrains->m_grassSets[setIndex];
  if (!set || set->elementCount <= 0) return;
  FillRotations();

  // The grass is what this machine shows: its draws come from the cosmetic stream, never from the
  // game's, whose draws must be the same on every machine and after a load.
  const float bounds[4] = {x * 60.0f + 150.0f, y * 60.0f + 150.0f, static_cast<float>(first->m_height), kPatchRadius};
  for (int e = 0; e < set->elementCount; ++e) {
    GrassElement& element = set->elements[e];
    if (element.model[0] == '\0' || particle_random::Below(100) >= element.probability) continue;
    // -1 means the model was not looked up yet. The slot is then kept in the element, a 0 from a
    // full table included, so that the load is not tried again for each patch.
    if (element.modelSlot == -1) {
      int16_t slot = FindModel(element.model);
      if (slot == 0) {
        std::unique_ptr<ActorDef> def(new ActorDef());
        def->load_from_files(kModelFolder, element.model, 0, 0, nullptr);
        slot = AddModel(element.model, std::move(def));
      }
      element.modelSlot = slot;
    }
    ActorDef* definition = GetModel(element.modelSlot);
    if (!definition) continue;
    // Density is a percentage: count 3 at 50 gives 1 copy. The minimum of 1 keeps sparse elements
    // present at low density.
    int32_t copies = element.count * density / 100;
    if (copies < 1) copies = 1;
    for (int32_t c = 0; c < copies; ++c) {
      D3DMATRIX placement;
      // A negative heading asks for a random one. Without a tilt the ready table serves, which
      // saves building a matrix for each copy.
      if (element.heading < 0.0f) {
        if (element.tilt == 0.0f) {
          placement = g_rotations[particle_random::Below(kRotations)];
        } else {
          const float heading = static_cast<float>(particle_random::Below(360)) * kRadiansPerDegreeF;
          const float tilt = element.tilt + static_cast<float>(particle_random::Below(5) - 10) * kRadiansPerDegreeF;
          matrix_from_euler(placement, heading, tilt, 0.0f);
        }
      } else {
        const float heading =
            element.heading + static_cast<float>(particle_random::Below(10) - 20) * kRadiansPerDegreeF;
        const float tilt = element.tilt == 0.0f
                               ? 0.0f
                               : element.tilt + static_cast<float>(particle_random::Below(5) - 10) * kRadiansPerDegreeF;
        matrix_from_euler(placement, heading, tilt, 0.0f);
      }
      int32_t r = particle_random::Below(212);
      // Thins out the middle by pushing close copies outwards: a draw of 40 may end anywhere from
      // 40 to 114. No copy lies further out than 211, inside kPatchRadius, though it may stand
      // beyond the patch's square and mingle with its neighbours.
      if (r < 75) r += particle_random::Below(75);
      const float b = static_cast<float>(particle_random::Below(360)) * kRadiansPerDegreeF;
      const float px = x * 60.0f + 150.0f + r * std::cos(b);
      const float py = y * 60.0f + 150.0f + r * std::sin(b);
      const int32_t cx = static_cast<int32_t>(px / 60.0f), cy = static_cast<int32_t>(py / 60.0f);
      if (cx < 0 || cy < 0 || cx > map->m_width - 2 || cy > map->m_height - 2) continue;
      const cMapGrid* cell = map->GetGrid(static_cast<int16_t>(cx), static_cast<int16_t>(cy));
      // A copy that lands on other terrain is left out, not drawn again, so grass thins along
      // borders and does not spill over them.
      if (!cell || cell->m_terrain.m_baseTerrain != dominant) continue;
      float z = map->GetGroundHeight(px, py);
      // The height difference across 120 units. From 24, a slope of 1 in 5, nothing grows; from 18
      // the copy is sunk by 10 units.
      const float sx = map->GetGroundHeight(px + 60.0f, py) - map->GetGroundHeight(px - 60.0f, py);
      const float sy = map->GetGroundHeight(px, py + 60.0f) - map->GetGroundHeight(px, py - 60.0f);
      if (std::fabs(sx) >= 24.0f || std::fabs(sy) >= 24.0f) continue;
      if (std::fabs(sx) >= 18.0f || std::fabs(sy) >= 18.0f) z -= 10.0f;
      placement._41 = px;
      placement._42 = py;
      placement._43 = z;
      placement._44 = 1.0f;
      // The alpha is the strength of the shadow, 0 leaving the model's colours as they are. The
      // shade is baked into the vertices, so a shadow that changes later shows only once the patch
      // is erased and built again, as the map listener does.
      const D3DCOLOR shade = cell->m_shadowCount > 0 ? D3DCOLOR_ARGB(128, 0, 0, 0) : D3DCOLOR_ARGB(0, 255, 255, 255);
      AddInstance(definition, patch, placement, bounds, element.maxBlend, shade);
    }
  }
  // Attached once all copies are in. The scene object needs no test, because AddInstance makes no
  // actor without one.
  if (patch.actor && patch.actor->plane) {
    patch.actor->plane->group_by_material(false);
    patch.sceneObject->attach_actor(patch.actor.get());
  }
}

// Appends one copy of the model to the patch's mesh, creating actor and mesh on the first call.
// The size test comes before that, so a copy that is too large does not leave an empty actor
// behind.
bool cDynGrassManager::AddInstance(ActorDef* definition, GrassPatch& patch, const D3DMATRIX& placement,
                                   const float* bounds, float maxBlend, D3DCOLOR shade) {
  if (!patch.sceneObject || !definition || !definition->model || !definition->model->plane) return false;
  Plane* source = definition->model->plane;
  SourceLayout layout;
  if (!LayoutOf(source->vertex_type, &layout) || !source->vertices) return false;
  // A patch mesh holds what 16-bit indices reach: an instance that would pass it is left out
  // whole, so no index wraps onto another instance's vertices.
  const int32_t existing = patch.actor && patch.actor->plane ? patch.actor->plane->vertex_count : 0;
  if (existing + source->vertex_count > PLANE_MAX_VERTICES) return false;

  if (!patch.actor) {
    Plane* mesh = new Plane();
    mesh->init(8, 0);
    mesh->setup(0, 0, 0, 2);
    mesh->world_space = 1;
    ActorDef* def = new ActorDef();
    // The bounds are set once, by the first copy, and must hold all later ones too; that is why
    // they describe the whole patch.
    def->init_from_plane(mesh, bounds);
    std::unique_ptr<Actor> actor(new Actor());
    actor->def = def;
    actor->owner_type = ACTOR_OWNER_DEF;
    actor->kind = kGrassActorKind;
    actor->init();
    // The vertices are already in world coordinates, so the actor stays at the origin.
    actor->set_position(0.0f, 0.0f, 0.0f);
    if (!actor->plane) return false;
    actor->plane->make_unique();
    patch.actor = std::move(actor);
  }
  Plane* mesh = patch.actor->plane;

  // Materials: the grass's settings on the model's own, each matched once in the patch mesh.
  int32_t mapped[64];
  const int32_t materials = std::min<int32_t>(source->material_count, 64);
  for (int32_t j = 0; j < materials; ++j) {
    // A reference into the shared model: mode, diffuse and raster state stay changed there. Only
    // the render layer is put back, after it served for the comparison and the copy.
    PlaneMaterial& m = source->materials[j];
    m.render_mode = kGrassRenderMode;
    m.diffuse = PLANE_DEFAULT_COLOR;
    m.raster_state = kGrassFlags;
    const int32_t layer = m.render_layer;
    m.render_layer = 2;
    int32_t found = -1;
    for (int32_t k = 0; k < mesh->material_count && found < 0; ++k)
      if (mesh->materials[k].equals(m)) found = k;
    if (found < 0) {
      found = mesh->add_materials(1);
      if (found >= 0) mesh->materials[found].copy(m);
    }
    m.render_layer = layer;
    // If no material could be added, triangles fall back to the patch's material 0, as do those of
    // model materials past the 64th.
    mapped[j] = found < 0 ? 0 : found;
  }

  // Vertices: placed in the world; the higher a vertex, the more it follows the wind.
  float maxZ = 1.0f;
  for (int32_t i = 0; i < source->vertex_count; ++i) {
    float z;
    std::memcpy(&z, source->vertices + static_cast<size_t>(i) * layout.stride + 8, 4);
    maxZ = std::max(maxZ, z);
  }
  const int32_t base = mesh->add_vertices(source->vertex_count);
  if (base < 0) return false;
  int stride = 0;
  // Fetched after add_vertices, so that it points into the buffer with room for the new vertices.
  uint8_t* out = static_cast<uint8_t*>(mesh->get_vertices(&stride));
  const uint32_t shadeAlpha = shade >> 24;
  for (int32_t i = 0; i < source->vertex_count; ++i) {
    const uint8_t* in = source->vertices + static_cast<size_t>(i) * layout.stride;
    float position[3], normal[3], uv[2];
    D3DCOLOR colour;
    std::memcpy(position, in, 12);
    std::memcpy(normal, in + layout.normal, 12);
    std::memcpy(&colour, in + layout.colour, 4);
    std::memcpy(uv, in + layout.uv, 8);
    GrassVertex v;
    const D3DVECTOR p = Transform(placement, position[0], position[1], position[2]);
    const D3DVECTOR n = TransformNormal(placement, normal[0], normal[1], normal[2]);
    v.x = p.x;
    v.y = p.y;
    v.z = p.z;
    const float h = position[2] / maxZ;
    // The share held by the still frame, the rest following the wind. With maxBlend 0.8 a vertex
    // at half height gets 1 - 0.8 * 0.25 = 0.8 and one at the top 0.2, so the blades bend and
    // their roots stay put.
    v.weight = 1.0f - maxBlend * h * h;
    v.nx = n.x;
    v.ny = n.y;
    v.nz = n.z;
    if (shadeAlpha > 0) {
      uint32_t channels[3];
      for (int c = 0; c < 3; ++c) {
        const uint32_t own = (colour >> (16 - 8 * c)) & 0xFF;
        const uint32_t k = (shade >> (16 - 8 * c)) & 0xFF;
        // Mixes towards the shade by its alpha: a channel of 200 under black at 128 becomes 200 *
        // 127 / 255 = 99. The vertex's own alpha is kept.
        channels[c] = (own * (255 - shadeAlpha) + k * shadeAlpha) / 255;
      }
      colour = (colour & 0xFF000000u) | (channels[0] << 16) | (channels[1] << 8) | channels[2];
    }
    v.colour = colour;
    v.u = uv[0];
    v.v = uv[1];
    std::memcpy(out + static_cast<size_t>(base + i) * stride, &v, sizeof v);
  }
  mesh->world_space = 1;
  if (TransformFrame* wind = mesh->get_frame(1)) {
    wind->local = D3DMATRIX{{{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}}};
    wind->invalidate();
  }

  // Triangles: the model's, moved to the new vertices.
  const int32_t first = mesh->add_triangles(source->triangle_count);
  if (first < 0) return false;
  for (int32_t t = 0; t < source->triangle_count; ++t) {
    const uint16_t* tri = source->triangles + 3 * static_cast<size_t>(t);
    const int32_t material = source->triangle_materials[t] < materials ? mapped[source->triangle_materials[t]] : 0;
    // Indices move by the number of vertices that were there before: with base 40, the model's
    // triangle 0, 1, 2 becomes 40, 41, 42.
    mesh->set_triangle(first + t, static_cast<uint16_t>(material), static_cast<uint16_t>(base + tri[0]),
                       static_cast<uint16_t>(base + tri[1]), static_cast<uint16_t>(base + tri[2]));
  }
  mesh->mark_dirty(0xFFFFFFFFu);
  return true;
}
