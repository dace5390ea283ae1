/*
 * Builds a sector's water as a grid of vertices in the main scene, moves it with waves and tints
 * it by what the local side can see. The timed map step advances the wave field, refreshes the
 * bump texture and height table together, then lets the sectors' surfaces read that table. The
 * bump setting picks the path: 0 flattens the surfaces once, 1 moves their heights, 2 leaves the
 * vertices as they are. Vertices run column by column, an order that Build, UpdateWaves and
 * GetHeightAt share. The texture has to exist before Build, which puts it in the material.
 */
#include "Game/MapDrawing/cWaterSurface.h"

#include <cassert>
#include <cmath>
#include <cstring>

#include "Engine/ar3d/BoundingBox.h"
#include "Engine/ar3d/Plane.h"
#include "Engine/ar3d/PlaneMaterial.h"
#include "Engine/ar3d/RenderDevice.h"
#include "Engine/ar3d/Scene.h"
#include "Engine/ar3d/SceneObject.h"
#include "Engine/ar3d/Texture2DImage.h"
#include "Engine/ar3d/TextureManager.h"
#include "Engine/ilib/ErrorHandler.h"
#include "Game/Map/GlobalVisibilityMap.h"
#include "Game/MapDrawing/WaveField.h"
#include "Game/Map/cMapGrid.h"
#include "Game/MapDrawing/cMapSector.h"
#include "Game/Map/cMapSystem.h"
#include "Game/Scenario/cGameScenarioData.h"
#include "Game/Settings/cVideoSettings.h"
#include "Game/Scenario/GameMode.h"
#include "Platform/win32/Win32Time.h"

namespace {

// Must be a power of two, because GetWaveHeight wraps its indexes with a mask of kTile - 1.
constexpr int kTile = WaveField::kSize;
constexpr int kWetMargin = 16;
constexpr int kBumpFormat = 31;
constexpr DWORD kBumpLockFlags = 0x800;
constexpr float kSlopeScale = 127.0f;
constexpr float kHeightScale = -800.0f;
constexpr uint32_t kWaterUpdateMs = 25;

// UpdateWaterBumpTexture fills this, and only after it has locked the texture, so without a bump
// texture it is not refreshed.
float g_waveHeights[kTile * kTile] = {};
// Set to 1 once the surfaces have gone flat at bump setting 0, which stops the rewriting on later
// steps; a wave step at setting 1 clears it.
uint8_t g_waterReset = 0;
Texture2DImage* g_bumpTexture = nullptr;
DWORD g_lastWaterUpdate = 0;

int Bump() { return cVideoSettings::GetInstance()->GetBump(); }

// What the local side knows of the water: in sight, under the fog of war, or never seen.
enum Sight { kInSight, kFogged, kUnseen };

// Water in sight shows as it is; under the fog of war it keeps a dark-blue tint, so that a
// river known but not watched still reads as water, where the ground beside it only dims;
// water never seen stays black, so that it tells nothing.
void Tint(WaterVertex* v, Sight sight) {
  static const uint8_t kTints[3][3] = {{255, 255, 255}, {70, 100, 150}, {0, 0, 0}};
  v->red = kTints[sight][0];
  v->green = kTints[sight][1];
  v->blue = kTints[sight][2];
}

// How a fresh surface starts, before the fog of war first colours it.
Sight StartSight() {
  const bool game = cGameMode::Get().IsGame() || cGameMode::Get().GetRunMode() == cGameMode::MODE_CLOSING_GAME;
  if (!game) return kInSight;
  // A game's level makes its scenario data (cScenarioLoader::MakeLevel) before its water.
  assert(cGameScenarioData::HasInstance());
  const cGameScenarioData* options = cGameScenarioData::GetInstance();
  if (options->m_hiddenMap) return kUnseen;
  return options->m_fogOfWar ? kFogged : kInSight;
}

uint8_t DepthAlpha(float z, int16_t ground) {
  // The height is cut to a whole number, then the depth is held to a byte: water at 120.7 over
  // ground at 100 gives 20, and ground above the water gives 0.
  const int depth = static_cast<int>(z) - ground;
  return static_cast<uint8_t>(depth < 0 ? 0 : (depth > 255 ? 255 : depth));
}

int16_t CellHeight(int wx, int wy) {
  const cMapSystem* map = cMapSystem::GetInstance();
  return map->GetGridHeight(static_cast<int16_t>(wx / kCellSize), static_cast<int16_t>(wy / kCellSize));
}

void IgnoreReset(uintptr_t, int, int32_t) {}

}  // namespace

float* GetWaveHeights() { return g_waveHeights; }
uint8_t& WaterResetFlag() { return g_waterReset; }
Texture2DImage* GetWaterBumpTexture() { return g_bumpTexture; }

// One table entry covers two world units, so wx 10 and 11 both give column 5 before the mask,
// which repeats the table in both directions. Rows follow y, columns x.
float GetWaveHeight(int16_t wx, int16_t wy) {
  const int r = (wy >> 1) & (kTile - 1), c = (wx >> 1) & (kTile - 1);
  return g_waveHeights[r * kTile + c];
}

// --- The sector's side ----------------------------------------------------------------------

bool cMapSector::FindWetRect(GridPos* low, GridPos* high) const {
  const cMapSystem* map = cMapSystem::GetInstance();
  int lowX = 1000, lowY = 1000, highX = -1, highY = -1;
  // The last row and column are not examined, so the extra cell added on the high side still lies
  // in the sector: with m_x 0 and m_width 33, x stops at 31 and high at 32. Only the low side
  // needs clamping.
  for (int x = m_x; x <= m_x + m_width - 2; ++x) {
    for (int y = m_y; y <= m_y + m_height - 2; ++y) {
      if (map->GetGridHeight(static_cast<int16_t>(x), static_cast<int16_t>(y)) > m_waterLevel + kWetMargin) continue;
      if (x < lowX) lowX = x;
      if (y < lowY) lowY = y;
      if (x > highX) highX = x;
      if (y > highY) highY = y;
    }
  }
  if (highX < 0) return false;
  low->x = static_cast<int16_t>(lowX - 1 < m_x ? m_x : lowX - 1);
  low->y = static_cast<int16_t>(lowY - 1 < m_y ? m_y : lowY - 1);
  high->x = static_cast<int16_t>(highX + 1);
  high->y = static_cast<int16_t>(highY + 1);
  return true;
}

// The old surface goes in every case, so a sector that has dried out ends with none. A new object
// is needed because Build works only once per surface.
void cMapSector::RefreshWater() {
  if (m_waterSurface) {
    m_waterSurface->Release();
    delete m_waterSurface;
    m_waterSurface = nullptr;
  }
  GridPos low, high;
  if (!FindWetRect(&low, &high)) return;
  m_waterSurface = new cWaterSurface(m_waterLevel, low, high);
  m_waterSurface->Build();
}

void cMapSector::UpdateWaterWaves() {
  if (m_waterSurface) m_waterSurface->UpdateWaves();
}

// --- The map's water step -------------------------------------------------------------------

void cMapSystem::UpdateWater() {
  const DWORD now = timeGetTime();
  // Both times are measured from the last update in unsigned arithmetic, so the test holds when
  // timeGetTime wraps. With the last update at 1000 and one due at 1010, a call at 1015 is forced
  // although the 25 ms have not passed. A due time of -1 means none is waiting.
  const bool forced =
      m_waterUpdateDue != -1 && static_cast<DWORD>(m_waterUpdateDue) - g_lastWaterUpdate <= now - g_lastWaterUpdate;
  if (!forced && now - g_lastWaterUpdate <= kWaterUpdateMs) return;
  // Wave time runs at a quarter of a unit per second: 4000 ms is 1.0.
  GetWaveField().Advance(static_cast<double>(now) * 0.00025);
  // Must come before the surfaces move, as it also refills the height table they read.
  UpdateWaterBumpTexture();
  const int bump = Bump();
  if (forced || bump != 2) {
    for (int i = 0; i < kMaxSectors; ++i)
      if (cMapSector* sector = cMapSector::At(this, static_cast<int16_t>(i))) sector->UpdateWaterWaves();
    // Raised only after the loop, so that every surface goes flat, not just the first.
    if (bump == 0) g_waterReset = 1;
  }
  g_lastWaterUpdate = now;
  if (forced) m_waterUpdateDue = -1;
}

// --- The surface ----------------------------------------------------------------------------

cWaterSurface::cWaterSurface(int16_t waterLevel, GridPos low, GridPos high)
    : m_waterLevel(waterLevel), m_lowX(low.x), m_lowY(low.y), m_highX(high.x), m_highY(high.y) {}

cWaterSurface::~cWaterSurface() { Release(); }

Plane* cWaterSurface::GetPlane() const { return m_sceneObject ? m_sceneObject->get_plane() : nullptr; }

// Bump mapping needs both setting 1 and a device that supports it. UpdateWaves asks again whenever
// it has a plane, so a changed setting reaches surfaces already built.
int32_t cWaterSurface::ChooseTextureMode() {
  return Bump() == 1 && RenderDevice::supports_bump_env() ? kBumpTextureMode : kTextureMode;
}

// Only the whole part of the low corner's coordinate is taken off, which keeps the numbers small
// without shifting a repeating pattern. If the corner scales to 3.25, the offset is 3 and the
// surface starts at 0.25, in step with its neighbours.
void cWaterSurface::TextureCoordinates(int x, int y, WaterVertex* v) const {
  const float uOffset = std::floor(static_cast<float>(m_lowX) * kTextureScale);
  const float vOffset = std::floor(static_cast<float>(m_lowY) * kTextureScale);
  v->u0 = v->u1 = static_cast<float>(x) * kTextureScale - uOffset;
  v->v0 = v->v1 = static_cast<float>(y) * kTextureScale - vOffset;
}

void cWaterSurface::Build() {
  if (m_built) return;
  m_built = 1;
  const int columns = m_highX - m_lowX + 1, rows = m_highY - m_lowY + 1;
  // A rectangle turned inside out, or one too large for a plane, gets no water.
  if (columns < 1 || rows < 1 || columns * rows > 0x7FFF) return;
  // The limit above is the largest int16_t: 181 by 181 vertices make 32761 and fit, 182 by 181
  // make 32942 and do not.
  m_vertexCount = static_cast<int16_t>(columns * rows);
  m_vertexCells.assign(static_cast<size_t>(m_vertexCount) * 2, 0);

  BoundingBox box;
  box.min = D3DVECTOR{static_cast<float>(m_lowX * kCellSize - 10), static_cast<float>(m_lowY * kCellSize - 10),
                      static_cast<float>(m_waterLevel - 20)};
  box.max = D3DVECTOR{static_cast<float>(m_highX * kCellSize + 10), static_cast<float>(m_highY * kCellSize + 10),
                      static_cast<float>(m_waterLevel + 20)};
  box.get_center(&box.center);
  if (!m_sceneObject) {
    m_sceneObject = main_scene.add_object();
    m_sceneObject->reset(&box);
  }

  Plane* plane = new Plane();
  plane->init(kVertexType, 0);
  plane->setup(0, 0, 0, 1);
  plane->world_space = 1;
  plane->set_owner(m_sceneObject);
  const int32_t material = plane->add_materials(1);
  PlaneMaterial& m = plane->materials[material];
  m.init();
  m.render_mode = kRenderMode;
  m.texture_mode = ChooseTextureMode();
  m.diffuse = PLANE_DEFAULT_COLOR;
  m.texture_factor = PLANE_DEFAULT_COLOR;
  m.render_layer = kRenderLayer;
  m.set_texture(0, g_bumpTexture);
  // A cube that cannot be read leaves its slot empty.
  TextureBase* environment = TextureManager::load("water_env", TEXTURE_LOAD_CUBE, 0);
  m.set_texture(1, environment);
  TextureManager::release(environment);
  TextureBase* fresnel = TextureManager::load("frensel_lookup", TEXTURE_LOAD_CUBE, 0);
  m.set_texture(2, fresnel);
  TextureManager::release(fresnel);

  const int32_t base = plane->add_vertices(m_vertexCount);
  // Two triangles per grid cell: 5 by 4 vertices give 4 * 3 * 2 = 24. A single row or column gives
  // none, and add_triangles is then skipped.
  const int32_t triangles = (columns - 1) * (rows - 1) * 2;
  const int32_t first = triangles > 0 ? plane->add_triangles(triangles) : 0;
  if (base < 0 || first < 0) {
    plane_delete(plane);
    return;
  }
  int stride = 0;
  uint8_t* out = static_cast<uint8_t*>(plane->get_vertices(&stride));
  const Sight start = StartSight();
  int32_t t = first;
  for (int k = 0; k < m_vertexCount; ++k) {
    const int x = m_lowX + k / rows, y = m_lowY + k % rows;
    const int16_t wx = static_cast<int16_t>(x * kCellSize), wy = static_cast<int16_t>(y * kCellSize);
    m_vertexCells[static_cast<size_t>(k) * 2] = wx;
    m_vertexCells[static_cast<size_t>(k) * 2 + 1] = wy;
    WaterVertex v;
    std::memset(&v, 0, sizeof(v));
    v.x = wx;
    v.y = wy;
    v.z = static_cast<float>(m_waterLevel) + GetWaveHeight(wx, wy);
    v.nz = 1.0f;
    v.alpha =
        DepthAlpha(v.z, cMapSystem::GetInstance()->GetGridHeight(static_cast<int16_t>(x), static_cast<int16_t>(y)));
    Tint(&v, start);
    TextureCoordinates(x, y, &v);
    std::memcpy(out + static_cast<size_t>(base + k) * stride, &v, sizeof(v));
    // The last row and column start no cell. b + rows is the neighbour in x and b + 1 the one in
    // y, so with 4 rows and b = 0 the triangles are 0, 4, 1 and 1, 4, 5.
    if (x < m_highX && y < m_highY) {
      const int b = base + k;
      plane->set_triangle(t++, static_cast<uint16_t>(material), static_cast<uint16_t>(b),
                          static_cast<uint16_t>(b + rows), static_cast<uint16_t>(b + 1));
      plane->set_triangle(t++, static_cast<uint16_t>(material), static_cast<uint16_t>(b + 1),
                          static_cast<uint16_t>(b + rows), static_cast<uint16_t>(b + rows + 1));
    }
  }
  plane->mark_dirty(0xFFFFFFFFu);
  plane->update_buffers();
  plane->group_by_material(true);
  m_sceneObject->set_plane(plane);

  if (!m_resetListener) {
    m_resetListener.reset(new ResetListener());
    m_resetListener->init(IgnoreReset, reinterpret_cast<uintptr_t>(this), 0);
  }
  if (!m_resetListener->owner) RenderDevice::add_reset_listener(m_resetListener.get());
}

void cWaterSurface::UpdateWaves() {
  Plane* plane = GetPlane();
  if (!plane || plane->material_count < 1) return;
  const int32_t mode = ChooseTextureMode();
  if (plane->materials[0].texture_mode != mode) {
    plane->materials[0].texture_mode = mode;
    plane->mark_dirty(PLANE_CHANGED_MATERIALS);
  }
  const int bump = Bump();
  int stride = 0;
  uint8_t* out = static_cast<uint8_t*>(plane->get_vertices(&stride));
  const int count = m_vertexCount < plane->vertex_count ? m_vertexCount : plane->vertex_count;
  // Flattening rewrites the colour as well, so a fog tint is gone until ApplyFog runs again.
  if (bump == 0 && !g_waterReset) {
    const int rows = m_highY - m_lowY + 1;
    for (int k = 0; k < count; ++k) {
      WaterVertex* v = reinterpret_cast<WaterVertex*>(out + static_cast<size_t>(k) * stride);
      v->x = m_vertexCells[static_cast<size_t>(k) * 2];
      v->y = m_vertexCells[static_cast<size_t>(k) * 2 + 1];
      v->z = m_waterLevel;
      v->nx = v->ny = 0.0f;
      v->nz = 1.0f;
      Tint(v, kInSight);
      v->alpha = kFlatAlpha;
      TextureCoordinates(m_lowX + k / rows, m_lowY + k % rows, v);
    }
    // The map's water step raises the flag once every surface has gone flat.
    plane->mark_dirty(PLANE_CHANGED_VERTICES);
  } else if (bump == 1) {
    // Heights are worked out afresh from the water level, so nothing adds up over time. Colour is
    // untouched and the fog tint stays. Alpha follows the depth, which changes with the wave.
    for (int k = 0; k < count; ++k) {
      WaterVertex* v = reinterpret_cast<WaterVertex*>(out + static_cast<size_t>(k) * stride);
      const int16_t wx = m_vertexCells[static_cast<size_t>(k) * 2], wy = m_vertexCells[static_cast<size_t>(k) * 2 + 1];
      v->z = static_cast<float>(m_waterLevel) + GetWaveHeight(wx, wy);
      v->alpha = DepthAlpha(v->z, CellHeight(wx, wy));
    }
    plane->mark_dirty(PLANE_CHANGED_VERTICES);
    // Cleared so that a later switch to setting 0 flattens the surfaces again.
    g_waterReset = 0;
  }
}

void cWaterSurface::ApplyFog() {
  Plane* plane = GetPlane();
  if (!plane) return;
  const cGameScenarioData* scenario = cGameScenarioData::InGame();
  const uint32_t mask = scenario ? GlobalVisibilityMap::GetVisionMask(cGameMode::Get().GetLocalSide()) : 0;
  int stride = 0;
  uint8_t* out = static_cast<uint8_t*>(plane->get_vertices(&stride));
  const int count = m_vertexCount < plane->vertex_count ? m_vertexCount : plane->vertex_count;
  for (int k = 0; k < count; ++k) {
    WaterVertex* v = reinterpret_cast<WaterVertex*>(out + static_cast<size_t>(k) * stride);
    const GridPos cell(static_cast<int16_t>(static_cast<int>(v->x) / kCellSize),
                       static_cast<int16_t>(static_cast<int>(v->y) / kCellSize));
    int s = GlobalVisibilityMap::GetVisibility(cell, mask);
    // State 2 drops to 1 without a hidden map, then 1 drops to 0 without fog of war. The order
    // matters: with both off, unseen water falls through to 0 and shows fully. With no scenario
    // the same happens to all water.
    if (s == 2 && !(scenario && scenario->m_hiddenMap)) s = 1;
    if (s == 1 && !(scenario && scenario->m_fogOfWar)) s = 0;
    Tint(v, s == 0 ? kInSight : s == 1 ? kFogged : kUnseen);
  }
  plane->mark_dirty(PLANE_CHANGED_VERTICES);
}

// A cell outside the rectangle, or one without a vertex, reads as the still water level. Inside,
// the index repeats Build's order: with 4 rows, a cell 1 column and 2 rows in is vertex 6. The
// wave height is cut to a whole number.
int16_t cWaterSurface::GetHeightAt(GridPos cell) const {
  if (cell.x < m_lowX || cell.x > m_highX || cell.y < m_lowY || cell.y > m_highY) return m_waterLevel;
  const Plane* plane = GetPlane();
  const int rows = m_highY - m_lowY + 1;
  const int k = (cell.x - m_lowX) * rows + (cell.y - m_lowY);
  if (!plane || k >= plane->vertex_count) return m_waterLevel;
  int stride = 0;
  const uint8_t* vertices = static_cast<const uint8_t*>(const_cast<Plane*>(plane)->get_vertices(&stride));
  const WaterVertex* v = reinterpret_cast<const WaterVertex*>(vertices + static_cast<size_t>(k) * stride);
  return static_cast<int16_t>(v->z);
}

// Can be called repeatedly, as the destructor calls it after RefreshWater has. m_built stays set,
// so a released surface cannot be built again.
void cWaterSurface::Release() {
  if (m_sceneObject) {
    main_scene.remove_object(m_sceneObject);
    m_sceneObject = nullptr;
  }
  m_vertexCells.clear();
  m_vertexCells.shrink_to_fit();
  if (m_resetListener) {
    if (m_resetListener->owner) RenderDevice::remove_reset_listener(m_resetListener.get());
    m_resetListener.reset();
  }
}

// --- The shared bump texture ----------------------------------------------------------------

void CreateWaterBumpTexture() {
  // Without a device (a map loaded headless) there is nothing to draw the water with; the
  // surfaces build all the same and leave the slot empty.
  if (g_bumpTexture || !RenderDevice::device) return;
  g_bumpTexture = TextureManager::create_2d();
  if (!g_bumpTexture || !g_bumpTexture->create(kTile, kTile, 1, kBumpFormat, 1, 0))
    ErrorHandler::message_box("%s", "failed to create water bump texture");
}

void ReleaseWaterBumpTexture() {
  if (!g_bumpTexture) return;
  TextureManager::release(g_bumpTexture);
  g_bumpTexture = nullptr;
}

// Writes the slopes to the texture and the heights to the shared table. Any early return leaves
// both as the last successful call left them.
void UpdateWaterBumpTexture() {
  const WaveField& field = GetWaveField();
  const WaveComplex* heights = field.GetHeights();
  const WaveComplex* slopes = field.GetSlopes();
  IDirect3DTexture9* texture = g_bumpTexture ? g_bumpTexture->texture : nullptr;
  if (!texture) return;
  D3DSURFACE_DESC desc;
  if (FAILED(texture->GetLevelDesc(0, &desc))) return;
  D3DLOCKED_RECT locked;
  if (FAILED(texture->LockRect(0, &locked, nullptr, kBumpLockFlags))) return;
  for (UINT r = 0; r < desc.Height; ++r) {
    int8_t* row =
        reinterpret_cast<int8_t*>(static_cast<uint8_t*>(locked.pBits) + static_cast<size_t>(r) * locked.Pitch);
    for (UINT c = 0; c < desc.Width; ++c) {
      const WaveComplex& s = slopes[(r % kTile) * kTile + (c % kTile)];
      // Slopes from -1 to 1 fill the signed byte from -127 to 127, and the fraction is dropped:
      // 0.5 becomes 63.
      row[c * 2] = static_cast<int8_t>(static_cast<int>(kSlopeScale * s.re));
      row[c * 2 + 1] = static_cast<int8_t>(static_cast<int>(kSlopeScale * s.im));
    }
  }
  // The table is the tile's own size, whatever the texture's.
  for (int r = 0; r < kTile; ++r)
    for (int c = 0; c < kTile; ++c) g_waveHeights[r * kTile + c] = kHeightScale * heights[r * kTile + c].re;
  texture->UnlockRect(0);
}
