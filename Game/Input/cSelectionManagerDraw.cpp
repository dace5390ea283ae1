// The selection's drawing: the turning rings under selected and hovered objects (and around a
// placement's reference and an aimed area spell), the outlines of units hidden behind
// buildings, and the drag box. Each ring kind has one dynamic buffer pair refilled with discard
// every frame, so the pass allocates nothing once the level's resources exist.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "Engine/ar3d/Actor.h"
#include "Engine/ar3d/RenderDevice.h"
#include "Game/Editor/cEditorMain.h"
#include "Game/Input/cGameInputHandler.h"
#include "Game/Input/cInputHandler.h"
#include "Game/Input/cSelectionManager.h"
#include "Game/MapDrawing/cMapSector.h"
#include "Game/Map/cMapSystem.h"
#include "Game/MapDrawing/cWaterSurface.h"
#include "Game/Objects/cActiveObjectInstanceManager.h"
#include "Game/Objects/cFlagInstanceManager.h"
#include "Game/Rules/EffectStates.h"
#include "Game/GameData/SpellManager.h"
#include "Game/Scenario/GameMode.h"
#include "Game/Scenario/cEditorScenarioData.h"
#include "Game/Scenario/cGameScenarioData.h"
#include "Game/Scenario/cSide.h"
#include "Platform/d3dx/D3DX9Math.h"
#include "Platform/d3dx/D3DX9Tex.h"
#include "Platform/win32/Win32Time.h"

namespace {

// World units along one side of a grid cell. Ring corners stand on multiples of it, so that a ring
// can take the ground height at each grid line.
constexpr float kDrawCell = 60.0f;
constexpr float kDrawPi = 3.14159265f;
// Both formats must list their parts in the order the vertex structs hold them: position, colour
// and, for the rings, one texture coordinate pair.
constexpr DWORD kRingFvf = D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX1;
constexpr DWORD kPlainFvf = D3DFVF_XYZ | D3DFVF_DIFFUSE;
constexpr int32_t kAppliedRenderMode = 36, kAppliedTextureMode = 45;
constexpr int kDragVertices = 8, kDragIndices = 12, kOutlineVertices = 4;
constexpr uint32_t kNoSideArgb = 0xFF4F4F4F;
constexpr float kDragOpacity = 0.25f;
// The rings of a placement: its reference stands within this many world units.
constexpr float kPlacementReach = 1800.0f;

// The scales multiply a marker's size to give the radius of each ring. innerRatio is the part of
// that radius taken as the empty middle, whose cells AddRingGeometry may leave out.
struct RingKindInfo {
  const char* texture;
  uint8_t twoRings, slowSpin;
  float firstScale, secondScale, innerRatio;
};

// Per size class (small, large, huge): the selected kinds with two rings, then the hovered ones
// with one. The allegiance (B own, R other, Y neutral) picks the texture's colour.
constexpr RingKindInfo kClasses[6] = {
    {"RingSmall", 1, 0, 1.0f, 1.25f, 0.4375f}, {"RingLarge", 1, 0, 1.05f, 1.3f, 0.5625f},
    {"RingHuge", 1, 1, 1.1f, 1.25f, 0.6875f},  {"RingSmall", 0, 0, 1.1f, 1.0f, 0.4375f},
    {"RingLarge", 0, 0, 1.1f, 1.0f, 0.5625f},  {"RingHuge", 0, 1, 1.1f, 1.0f, 0.6875f},
};
constexpr char kAllegiance[3] = {'B', 'R', 'Y'};

// A ring kind is allegiance * 6 plus a place in kClasses. Kind 8 gives 8 % 6 = 2, the huge
// selected class, and 8 / 6 = 1, the letter R.
const RingKindInfo& KindInfo(int kind) { return kClasses[kind % 6]; }

constexpr uint32_t kSideColours[9] = {0xFFC1C1C1, 0xFF0C0B81, 0xFF952B2B, 0xFF10BA5B, 0xFFCD6200,
                                      0xFF640968, 0xFFBDB72B, 0xFF6897C4, 0xFF4F4F4F};

struct DragVertex {
  float x, y, z;
  uint32_t colour;
};

template <class T>
void ReleaseCom(T*& object) {
  if (object) object->Release();
  object = nullptr;
}

// Clamps each channel to 0..1, rounds it to a byte and packs the four as ARGB, the order of a
// Direct3D diffuse colour. A channel of 0.5 becomes 128.
uint32_t PackColour(const float rgba[4]) {
  uint32_t out[4];
  for (int i = 0; i < 4; ++i) out[i] = static_cast<uint32_t>(std::min(1.0f, std::max(0.0f, rgba[i])) * 255.0f + 0.5f);
  return out[3] << 24 | out[0] << 16 | out[1] << 8 | out[2];
}

// Drops the fraction, so 157.5 gives 157. The comparisons are negated so that a NaN fails the
// first one and returns INT16_MIN, a radius that AddRingGeometry then skips, instead of reaching
// the cast.
int16_t Saturate16(float v) {
  if (!(v > -32768.0f)) return INT16_MIN;
  if (!(v < 32767.0f)) return INT16_MAX;
  return static_cast<int16_t>(v);
}

}  // namespace

// A null pointer means not made yet: Restore creates just the null ones, and Release sets them
// back to null.
struct RingKindResources {
  IDirect3DVertexBuffer9* vertices = nullptr;
  IDirect3DIndexBuffer9* indices = nullptr;
  IDirect3DTexture9* texture = nullptr;
};

// What the selection owns on the device. The passes test on through DrawingOn and then use the
// buffers without null checks, so on may be set only while all the buffers exist.
struct SelectionDrawing {
  RingKindResources kinds[cSelectionManager::kRingKinds];
  IDirect3DVertexBuffer9* dragVertices = nullptr;
  IDirect3DIndexBuffer9* dragIndices = nullptr;
  IDirect3DVertexBuffer9* outlineQuad = nullptr;
  uint8_t wanted = 0;  // the level asked for the resources
  uint8_t on = 0;      // they exist: the passes draw
  // The fast and the slow spin: start times (0 unset) and angles from -pi to pi.
  DWORD spinStart[2] = {0, 0};
  float spinAngle[2] = {0.0f, 0.0f};

  // The ring kind's vertex and index room: two-ring kinds hold twice as much.
  static int32_t VertexRoom(int kind) { return KindInfo(kind).twoRings ? 4096 : 2048; }
  // A cell takes six indices, so a two-ring batch has room for 13824 / 6 = 2304 cells and a
  // one-ring batch for 1152.
  static int32_t IndexRoom(int kind) { return KindInfo(kind).twoRings ? 13824 : 6912; }

  bool Restore();
  void Release();
  void UpdateSpin();
};

// Creates what is missing and keeps what exists, so it can be called again after a failure or a
// Release. A failed buffer does not stop the others from being tried.
bool SelectionDrawing::Restore() {
  if (!wanted) return false;
  IDirect3DDevice9* device = RenderDevice::device;
  // Cleared before the device test, so that a call without a device also leaves the passes off.
  on = 0;
  if (!device) return false;
  bool ok = true;
  for (int k = 0; k < cSelectionManager::kRingKinds; ++k) {
    RingKindResources& r = kinds[k];
    if (!r.vertices &&
        FAILED(device->CreateVertexBuffer(VertexRoom(k) * sizeof(RingVertex), D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY,
                                          kRingFvf, D3DPOOL_DEFAULT, &r.vertices, nullptr))) {
      r.vertices = nullptr;
      ok = false;
    }
    if (!r.indices &&
        FAILED(device->CreateIndexBuffer(IndexRoom(k) * sizeof(uint16_t), D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY,
                                         D3DFMT_INDEX16, D3DPOOL_DEFAULT, &r.indices, nullptr))) {
      r.indices = nullptr;
      ok = false;
    }
    if (!r.texture) {
      char path[64];
      // Kind 8 loads Assets\Ardune\Misc\RingHugeR.dds.
      std::snprintf(path, sizeof path, "Assets\\Ardune\\Misc\\%s%c.dds", KindInfo(k).texture, kAllegiance[k / 6]);
      // A kind whose texture is missing draws untextured.
      if (FAILED(D3DXCreateTextureFromFile(device, path, &r.texture))) r.texture = nullptr;
    }
  }
  if (!dragVertices &&
      FAILED(device->CreateVertexBuffer(kDragVertices * sizeof(DragVertex), D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY,
                                        kPlainFvf, D3DPOOL_DEFAULT, &dragVertices, nullptr))) {
    dragVertices = nullptr;
    ok = false;
  }
  if (!dragIndices &&
      FAILED(device->CreateIndexBuffer(kDragIndices * sizeof(uint16_t), D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY,
                                       D3DFMT_INDEX16, D3DPOOL_DEFAULT, &dragIndices, nullptr))) {
    dragIndices = nullptr;
    ok = false;
  }
  if (!outlineQuad &&
      FAILED(device->CreateVertexBuffer(kOutlineVertices * sizeof(DragVertex), D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY,
                                        kPlainFvf, D3DPOOL_DEFAULT, &outlineQuad, nullptr))) {
    outlineQuad = nullptr;
    ok = false;
  }
  // One missing buffer turns all the passes off. Textures do not count here, since a null texture
  // can still be drawn with.
  on = ok ? 1 : 0;
  return ok;
}

// Leaves wanted set, so a later Restore builds everything again. The buffers are in the default
// pool, which Direct3D 9 requires to be released before the device can be reset.
void SelectionDrawing::Release() {
  for (RingKindResources& r : kinds) {
    ReleaseCom(r.vertices);
    ReleaseCom(r.indices);
    ReleaseCom(r.texture);
  }
  ReleaseCom(dragVertices);
  ReleaseCom(dragIndices);
  ReleaseCom(outlineQuad);
  on = 0;
}

// Turns elapsed time into an angle, so the speed does not depend on the frame rate. On the 8000 ms
// spin, 2000 ms gives a quarter turn from -pi, which is -pi/2. The unsigned subtraction stays
// right when timeGetTime wraps round to zero.
void SelectionDrawing::UpdateSpin() {
  static constexpr float kPeriods[2] = {8000.0f, 16000.0f};
  const DWORD now = timeGetTime();
  for (int i = 0; i < 2; ++i) {
    if (spinStart[i] == 0) spinStart[i] = now;
    spinAngle[i] = static_cast<float>(now - spinStart[i]) * 2.0f * kDrawPi / kPeriods[i] - kDrawPi;
    // A loop and not a single test, because many turns may have passed since the last drawn frame.
    // Moving the start to now keeps the elapsed time small.
    while (spinAngle[i] >= kDrawPi) {
      spinAngle[i] -= 2.0f * kDrawPi;
      spinStart[i] = now;
    }
  }
}

// Takes null. The COM objects must be released first, as SelectionDrawing has no destructor to do
// it. The delete belongs in this file, where the type is complete.
void cSelectionManager::DestroyDrawing(SelectionDrawing* drawing) {
  if (!drawing) return;
  drawing->Release();
  delete drawing;
}

// The gate of every pass: when true, the instance, its drawing and all the buffers exist.
bool cSelectionManager::DrawingOn() {
  return HasInstance() && GetInstance()->m_drawing && GetInstance()->m_drawing->on;
}

// wanted must be set before Restore, which otherwise returns at once. A failed Restore is not
// reported: the passes stay off until a later one succeeds. The drawing object is reused if an
// earlier level made it.
void cSelectionManager::StartLevel() {
  cSelectionManager* s = GetInstance();
  if (!s->m_drawing) s->m_drawing = new SelectionDrawing();
  s->m_drawing->wanted = 1;
  s->m_drawing->Restore();
  s->LoadFlagModel();
}

// With RestoreDeviceResources, brackets a device reset. Both do nothing before the first
// StartLevel has made the drawing.
void cSelectionManager::ReleaseDeviceResources() {
  if (HasInstance() && GetInstance()->m_drawing) GetInstance()->m_drawing->Release();
}

void cSelectionManager::RestoreDeviceResources() {
  if (HasInstance() && GetInstance()->m_drawing) GetInstance()->m_drawing->Restore();
}

// Returns 0 for an unknown kind and for a second ring the kind lacks. Kind 1 gives 1.05 and 1.3,
// while kind 4 gives 1.1 and then 0.
float cSelectionManager::RingScale(int16_t kind, int ring) {
  if (kind < 0 || kind >= kRingKinds) return 0.0f;
  const RingKindInfo& info = KindInfo(kind);
  if (ring == 0) return info.firstScale;
  return ring == 1 && info.twoRings ? info.secondScale : 0.0f;
}

// Any gap on the way, such as no scenario, no side record or a colour outside 0..8, ends in the
// grey kNoSideArgb. Side 8, which DrawOccludedOutlines also passes, has no record and so is grey
// too.
uint32_t cSelectionManager::OutlineColour(int16_t side) {
  const cGameMode& mode = cGameMode::Get();
  const cScenarioData* scenario = nullptr;
  if (mode.IsGame())
    scenario = cGameScenarioData::InGame();
  else
    scenario = cEditorScenarioData::HasInstance() ? cEditorScenarioData::GetInstance() : nullptr;
  const cSide* record = scenario && side >= 0 && side < 8 ? scenario->GetSide(side) : nullptr;
  if (!record || record->m_colour < 0 || record->m_colour >= 9) return kNoSideArgb;
  return kSideColours[record->m_colour];
}

// ---- Ring geometry ------------------------------------------------------------------------------

RingVertex cSelectionManager::MakeRingVertex(int32_t i, int32_t j, const float centre[2], float radius, float sine,
                                             float cosine, uint32_t colour) {
  RingVertex v;
  v.x = kDrawCell * static_cast<float>(i);
  v.y = kDrawCell * static_cast<float>(j);
  // The ring floats 10 units over the ground so that it does not sink into it. Without a map it
  // lies flat at this height.
  float z = 10.0f;
  const cMapSystem* map = cMapSystem::HasInstance() ? cMapSystem::GetInstance() : nullptr;
  if (map && map->m_width > 0 && map->m_height > 0) {
    // Only the height lookup is clamped to the map. x and y keep their place, so a ring over the
    // border goes on outside at the height of the nearest border cell.
    const GridPos cell(static_cast<int16_t>(std::min<int32_t>(std::max<int32_t>(i, 0), map->m_width - 1)),
                       static_cast<int16_t>(std::min<int32_t>(std::max<int32_t>(j, 0), map->m_height - 1)));
    z = map->GetGridHeight(cell.x, cell.y) + 10.0f;
    const int16_t index = map->GetSectorIndex(cell);
    if (const cMapSectorData* data = map->GetSectorData(index)) {
      const cMapSector* sector = cMapSector::At(map, index);
      const int16_t water =
          sector && sector->m_waterSurface ? sector->m_waterSurface->GetHeightAt(cell) : data->m_waterLevel;
      // Over water the ring rises to 20 above the surface, cut to a whole number. With ground at 5
      // and water at 12.5 the choice is between 15 and 32, so z is 32.
      z = std::max(z, std::trunc(water + 20.0f));
    }
  }
  v.z = z;
  v.colour = colour;
  const float dx = v.x - centre[0], dy = v.y - centre[1];
  // Turns the offset by the spin angle and maps -radius..radius to 0..1. At angle 0 the centre
  // gets (0.5, 0.5) and the point one radius along x gets (1, 0.5). Cell corners outside the
  // circle fall beyond 0..1, which is why DrawOverlays sets the clamp address mode.
  v.u = (dx * cosine + dy * sine) / radius * 0.5f + 0.5f;
  v.v = (dx * sine - dy * cosine) / radius * 0.5f + 0.5f;
  return v;
}

bool cSelectionManager::AddRingGeometry(RingBatch& batch, uint32_t colour, float r, const float c[2], int direction,
                                        float angle, float k) {
  // Nothing to draw counts as success, so the caller does not retry. The negated test catches NaN
  // as well as zero and negative radii.
  if (!(r > 0.0f)) return true;
  const float theta = static_cast<float>(direction) * angle;
  const float sine = std::sin(theta), cosine = std::cos(theta);
  // The ring becomes a block of grid cells around the circle, first index included and last
  // excluded. With c[0] = 300 and r = 150, i0 = floor(2.5) = 2 and i1 = ceil(7.5) = 8, so columns
  // 2 to 7 are walked.
  const int32_t i0 = static_cast<int32_t>(std::floor((c[0] - r) / kDrawCell));
  int32_t i1 = static_cast<int32_t>(std::ceil((c[0] + r) / kDrawCell));
  const int32_t j0 = static_cast<int32_t>(std::floor((c[1] - r) / kDrawCell));
  int32_t j1 = static_cast<int32_t>(std::ceil((c[1] + r) / kDrawCell));
  // A radius too small to change the float sum leaves both ends on the same grid line; one cell is
  // then kept.
  if (i1 <= i0) i1 = i0 + 1;
  if (j1 <= j0) j1 = j0 + 1;
  // The corner tables have one entry per grid line of the rows: a taller ring would pass them.
  if (j1 - j0 + 1 > kRingColumnRows) return true;
  // Vertex numbers already made on the column's left and right grid lines, by row, with -1 for
  // none. They let neighbouring cells share corners instead of storing each one up to four times.
  int32_t left[kRingColumnRows], right[kRingColumnRows];
  std::fill(right, right + kRingColumnRows, -1);
  const float r2 = r * r, inner = r * k, inner2 = inner * inner;
  for (int32_t i = i0; i < i1; ++i) {
    // The right line of the last column is the left line of this one. This comes before the
    // continue statements below, so a skipped column cannot leave stale numbers behind.
    std::copy(right, right + kRingColumnRows, left);
    std::fill(right, right + kRingColumnRows, -1);
    // The column's left and right edges measured from the centre: h <= 0 means wholly left of it,
    // g >= 0 wholly right, and otherwise the column straddles it.
    const float g = kDrawCell * static_cast<float>(i) - c[0], h = g + kDrawCell;
    int32_t ja = j0, jb = j1;
    // Rings more than five rows tall trim each column to the circle's chord at its edge nearer the
    // centre, where the chord is longest. With r = 300, c[1] = 330 and g = 180, half is sqrt(90000
    // - 32400) = 240, so ja = floor(1.5) = 1 and jb = ceil(9.5) = 10.
    if (j1 - j0 > 5) {
      float half = r;
      if (h <= 0.0f) {
        // The column does not reach into the circle, and going on would take the root of a
        // negative number.
        if (r2 - h * h <= 0.0f) continue;
        half = std::sqrt(r2 - h * h);
      } else if (g >= 0.0f) {
        if (r2 - g * g <= 0.0f) continue;
        half = std::sqrt(r2 - g * g);
      }
      ja = std::max(j0, static_cast<int32_t>(std::floor((c[1] - half) / kDrawCell)));
      jb = std::min(j1, static_cast<int32_t>(std::ceil((c[1] + half) / kDrawCell)));
    }
    int32_t holeFrom = 1, holeTo = 0;  // empty
    // Only columns at least six rows tall and within the inner circle's width get a hole; for the
    // others the saving is small and every cell is kept.
    if (jb - ja >= 6 && -inner < g && h < inner) {
      float e2 = inner2 - std::max(g * g, h * h);
      if (h <= 0.0f)
        e2 = inner2 - h * h;
      else if (g >= 0.0f)
        e2 = inner2 - g * g;
      const float e = std::sqrt(std::max(0.0f, e2));
      // The hole's ends round inward to whole rows. With c[1] = 330 and e = 150, holeFrom =
      // ceil(3) = 3 and holeTo = floor(8) = 8, so rows 3 to 7 are left out.
      holeFrom = static_cast<int32_t>(std::ceil((c[1] - e) / kDrawCell));
      holeTo = static_cast<int32_t>(std::floor((c[1] + e) / kDrawCell));
    }
    for (int32_t j = ja; j < jb; ++j) {
      if (j >= holeFrom && j < holeTo) continue;
      // Room is tested before each cell and each vertex. On false, part of the ring is already in
      // the batch, so the caller must put both counts back to their values from before the call.
      if (batch.indexRoom - batch.indexCount < 6) return false;
      const int32_t row = j - j0;
      int32_t* corners[4] = {&left[row], &left[row + 1], &right[row], &right[row + 1]};
      const int32_t ci[4] = {i, i, i + 1, i + 1}, cj[4] = {j, j + 1, j, j + 1};
      for (int n = 0; n < 4; ++n) {
        // A corner already made by the cell below or the column to the left is used again.
        if (*corners[n] >= 0) continue;
        if (batch.vertexCount >= batch.vertexRoom) return false;
        batch.vertices[batch.vertexCount] = MakeRingVertex(ci[n], cj[n], c, r, sine, cosine, colour);
        *corners[n] = batch.vertexCount++;
      }
      uint16_t* out = batch.indices + batch.indexCount;
      // Corners 0 and 1 are on the left line, 2 and 3 on the right. The triangles 0-2-3 and 0-3-1
      // share the diagonal and wind the same way, so culling treats them alike. The batch sizes,
      // at most 4096 vertices, keep the numbers within 16 bits.
      const int32_t order[6] = {0, 2, 3, 0, 3, 1};
      for (int n = 0; n < 6; ++n) out[n] = static_cast<uint16_t>(*corners[order[n]]);
      batch.indexCount += 6;
    }
  }
  return true;
}

// ---- The ring pass ----------------------------------------------------------------------------------

namespace {

// One ring kind's buffers while they are being filled. Locking waits for the first ring, and every
// use must end in Flush, as no destructor unlocks them.
struct LockedKind {
  RingKindResources* resources = nullptr;
  RingBatch batch = {};
  bool locked = false;

  // Does nothing if already locked. Discard gives fresh memory without the earlier contents, so
  // the counts must be zero at a new lock: they start so, and Flush resets them.
  bool Lock(int kind) {
    if (locked) return true;
    void* vertices = nullptr;
    void* indices = nullptr;
    if (FAILED(resources->vertices->Lock(0, 0, &vertices, D3DLOCK_DISCARD))) return false;
    if (FAILED(resources->indices->Lock(0, 0, &indices, D3DLOCK_DISCARD | D3DLOCK_NOSYSLOCK))) {
      // Both buffers are locked or neither is, since Flush unlocks them as a pair.
      resources->vertices->Unlock();
      return false;
    }
    batch.vertices = static_cast<RingVertex*>(vertices);
    batch.indices = static_cast<uint16_t*>(indices);
    batch.vertexRoom = SelectionDrawing::VertexRoom(kind);
    batch.indexRoom = SelectionDrawing::IndexRoom(kind);
    locked = true;
    return true;
  }
  // Unlocks and draws what the batch holds; the batch is empty again.
  void Flush(IDirect3DDevice9* device) {
    if (!locked) return;
    // Direct3D 9 does not allow drawing from a locked buffer, so the unlocks come before the draw
    // call.
    resources->vertices->Unlock();
    resources->indices->Unlock();
    locked = false;
    if (batch.vertexCount > 0 && batch.indexCount > 0) {
      device->SetStreamSource(0, resources->vertices, 0, sizeof(RingVertex));
      device->SetIndices(resources->indices);
      device->SetVertexShader(nullptr);
      device->SetPixelShader(nullptr);
      device->SetFVF(kRingFvf);
      RenderDevice::set_stage_texture(device, 0, resources->texture);
      device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, batch.vertexCount, 0, batch.indexCount / 3);
    }
    batch.vertexCount = batch.indexCount = 0;
  }
  // A ring that does not fit is tried once more in an emptied batch.
  void AddWithRetry(IDirect3DDevice9* device, int kind, uint32_t colour, float radius, const float centre[2],
                    float angle, float inner) {
    // The counts are taken back before the flush so that only whole rings are drawn. A ring that
    // fails even in an empty batch is dropped.
    if (!Lock(kind)) return;
    const int32_t v = batch.vertexCount, i = batch.indexCount;
    if (cSelectionManager::AddRingGeometry(batch, colour, radius, centre, 1, angle, inner)) return;
    batch.vertexCount = v;
    batch.indexCount = i;
    Flush(device);
    if (!Lock(kind)) return;
    if (!cSelectionManager::AddRingGeometry(batch, colour, radius, centre, 1, angle, inner))
      batch.vertexCount = batch.indexCount = 0;
  }
};

// Where the marker's ring stands: the actor's position and the offset turned with its heading.
bool MarkerCentre(const SelectionMarker& marker, float centre[2]) {
  // False when the object is gone, has a negative grid position or has no actor; the marker then
  // gets no ring this frame.
  cMapObjectActiveInstance* o = cActiveObjectInstanceManager::GetInstance()->GetObject(marker.object);
  if (!o || o->m_gridPos.x < 0 || o->m_gridPos.y < 0 || !o->m_actor) return false;
  D3DVECTOR at;
  o->m_actor->get_position(&at);
  const float heading = o->m_actor->get_heading();
  const float s = std::sin(heading), c = std::cos(heading);
  // Turns the offset by the heading: offset (100, 0) at a heading of pi/2 lands at (0, 100) from
  // the actor.
  centre[0] = at.x + marker.offset[0] * c - marker.offset[1] * s;
  centre[1] = at.y + marker.offset[0] * s + marker.offset[1] * c;
  return true;
}

bool ObjectCentre(int32_t id, float centre[2]) {
  cMapObjectActiveInstance* o = cActiveObjectInstanceManager::GetInstance()->GetObject(id);
  if (!o) return false;
  // Unlike MarkerCentre, an object without an actor still has a centre, taken from its grid
  // position: cell 10 gives 600.
  if (o->m_actor) {
    D3DVECTOR at;
    o->m_actor->get_position(&at);
    centre[0] = at.x;
    centre[1] = at.y;
  } else {
    centre[0] = o->m_gridPos.x * kDrawCell;
    centre[1] = o->m_gridPos.y * kDrawCell;
  }
  return true;
}

// Returns the spell only in targeting mode and only when it has both the directed and the area
// flag; otherwise null, and no aim ring is drawn.
const cSpellDefinition* AimedAreaSpell() {
  if (!cGameInputHandler::HasInstance()) return nullptr;
  const cGameInputHandler* handler = cGameInputHandler::GetInstance();
  if (handler->m_mode != INPUT_SPELL_TARGET) return nullptr;
  const cSpellDefinition* spell = SpellManager::GetInstance()->GetSpell(handler->m_spellId);
  if (!spell) return nullptr;
  const int32_t wanted = SpellFlag_Directed | SpellFlag_Area;
  return (spell->SpellFlags & wanted) == wanted ? spell : nullptr;
}

// Lets DrawOverlays go on with no markers, so that DrawFlagCircle is still reached.
bool FlagInHand() {
  if (!cFlagInstanceManager::HasInstance()) return false;
  const cFlagInstanceManager* flags = cFlagInstanceManager::GetInstance();
  return flags->GetSelectedFlag() || flags->GetPlacingObject();
}

// The editor's circles around the selected flag and the flag being placed, each drawn as a line
// strip over the ground.
void DrawFlagCircle(IDirect3DDevice9* device) {
  if (!cGameMode::Get().IsRunningEditor() || !cFlagInstanceManager::HasInstance()) return;
  cFlagInstanceManager* flags = cFlagInstanceManager::GetInstance();
  const cFlagInstance* selected = flags->GetSelectedFlag();
  const Actor* placing = flags->GetPlacingObject();
  // The buffer is asked for only when there is a circle to draw.
  IDirect3DVertexBuffer9* buffer = selected || placing ? flags->GetRingBuffer() : nullptr;
  if (!buffer) return;
  // With stage 0 off, the lines show the plain vertex colour, and the additive blending of the
  // rings is turned off as well.
  device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_DISABLE);
  device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
  device->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
  for (int ring = 0; ring < 2; ++ring) {
    void* data = nullptr;
    // Both circles use the same buffer. The discard lets the second be written while the device
    // may still be reading the first.
    if (FAILED(buffer->Lock(0, 0, &data, D3DLOCK_DISCARD))) return;
    FlagRingVertex* vertices = static_cast<FlagRingVertex*>(data);
    const bool filled = ring == 0 ? flags->FillFlagRing(vertices, selected)
                                  : flags->FillPlacingRing(vertices, placing, cEditorMain::GetZoneRadius());
    buffer->Unlock();
    if (!filled) continue;
    device->SetStreamSource(0, buffer, 0, sizeof(FlagRingVertex));
    device->SetFVF(kPlainFvf);
    device->DrawPrimitive(D3DPT_LINESTRIP, 0, cFlagInstanceManager::kRingVertices - 1);
  }
}

constexpr float kWhiteRgba[4] = {1.0f, 1.0f, 1.0f, 1.0f};

// The outlines and the box: unlit, over everything, both faces, in the vertex colour alone.
void SetFlatDiffuseStates(IDirect3DDevice9* device) {
  device->SetRenderState(D3DRS_LIGHTING, FALSE);
  device->SetRenderState(D3DRS_ZENABLE, FALSE);
  device->SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
  device->SetRenderState(D3DRS_ALPHATESTENABLE, FALSE);
  device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
  // Selecting the diffuse argument leaves any bound texture without effect, and disabling stage 1
  // ends the blending chain there.
  device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
  device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
  device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
  device->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_DIFFUSE);
  device->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
  device->SetTextureStageState(1, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
}

}  // namespace

void cSelectionManager::DrawOverlays() {
  IDirect3DDevice9* device = RenderDevice::device;
  if (!DrawingOn() || !device) return;
  cSelectionManager* s = GetInstance();
  const bool aiming =
      cGameInputHandler::HasInstance() && cGameInputHandler::GetInstance()->m_mode == INPUT_SPELL_TARGET;
  // Leaves before any scene or state change when there is nothing to show. The spin misses no time
  // by this, as it is read from the clock.
  if (s->m_markers.size() == 0 && !FlagInHand() && !aiming) return;
  SelectionDrawing& d = *s->m_drawing;
  d.UpdateSpin();
  BeginEffectScene(device);
  RenderDevice::note_applied_modes(kAppliedRenderMode, kAppliedTextureMode, 2);
  device->SetSamplerState(0, D3DSAMP_ADDRESSU, D3DTADDRESS_CLAMP);
  device->SetSamplerState(0, D3DSAMP_ADDRESSV, D3DTADDRESS_CLAMP);
  // Adds the rings to the picture: black texels change nothing, and overlapping rings need no
  // sorting.
  device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_ONE);
  device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ONE);
  SetTextureTimesDiffuse(device);

  // Each kind's markers lie between its first and one past its last place in the list.
  int32_t first[kRingKinds], last[kRingKinds];
  // A range may hold other kinds too. Kinds 2, 0, 2 give kind 2 the range 0 to 3, and the test on
  // ringKind below passes over the middle marker. A kind without markers keeps last at -1, so its
  // loop does not run.
  std::fill(first, first + kRingKinds, -1);
  std::fill(last, last + kRingKinds, -1);
  for (int i = 0; i < s->m_markers.size(); ++i) {
    const int16_t kind = s->m_markers[i]->ringKind;
    if (kind < 0 || kind >= kRingKinds) continue;
    if (first[kind] < 0) first[kind] = i;
    last[kind] = i + 1;
  }
  const uint32_t colour = PackColour(kWhiteRgba);
  const cSpellDefinition* spell = AimedAreaSpell();
  for (int kind = 0; kind < kRingKinds; ++kind) {
    const RingKindInfo& info = KindInfo(kind);
    const float angle = d.spinAngle[info.slowSpin ? 1 : 0];
    LockedKind locked;
    locked.resources = &d.kinds[kind];
    for (int32_t m = std::max(first[kind], 0); m < last[kind]; ++m) {
      const SelectionMarker& marker = *s->m_markers[m];
      // Locks at the first marker of the kind, so a kind with no rings leaves its buffers alone.
      if (marker.ringKind != kind || !locked.Lock(kind)) continue;
      float centre[2];
      if (!MarkerCentre(marker, centre)) continue;
      // Remembered so that both rings of a marker can be taken back together if either does not
      // fit.
      const int32_t v = locked.batch.vertexCount, i = locked.batch.indexCount;
      bool fits = AddRingGeometry(locked.batch, colour, Saturate16(marker.size * info.firstScale), centre, 1, angle,
                                  info.innerRatio);
      // The second ring turns the other way. A marker of size 100 and kind 0 gets radii of 100 and
      // 125.
      if (fits && info.twoRings)
        fits = AddRingGeometry(locked.batch, colour, Saturate16(marker.size * info.secondScale), centre, -1, angle,
                               info.innerRatio);
      if (!fits) {
        // No ring is drawn in part: the kind's remaining markers wait for the next frame.
        locked.batch.vertexCount = v;
        locked.batch.indexCount = i;
        break;
      }
    }
    // The placement ring borrows kind 2, the huge ring of the player's own colour. Its radius is
    // 1800 * 1.1 = 1980 units, or 33 cells, and its band alone covers about 1800 cells of the 2304
    // a batch can hold, hence the retry in an emptied batch.
    if (kind == 2 && cInputHandler::GetCurrent()) {
      const cBuildingPlacement& placement = cInputHandler::GetCurrent()->m_placement;
      float centre[2];
      if (placement.m_active && placement.m_class == PLACEMENT_BUILDING &&
          (placement.m_buildingKind == 3 || placement.m_buildingKind == 4) &&
          ObjectCentre(placement.m_reference, centre)) {
        locked.AddWithRetry(device, kind, colour, kPlacementReach * info.firstScale, centre, angle, info.innerRatio);
      }
    }
    // Offensive spells take kind 8, the R texture, and others kind 2, the B one. EffectiveRadius
    // counts in cells: 5 gives 5 * 60 * 1.1 = 330 units. If no room is left, the ring is left out
    // for this frame.
    if (spell && kind == ((spell->SpellFlags & SpellFlag_Offensive) ? 8 : 2) && locked.Lock(kind)) {
      cInputHandler* handler = cGameInputHandler::GetInstance();
      float at[3];
      handler->ScreenToTerrain(handler->m_mouseX, handler->m_mouseY, at);
      const int32_t v = locked.batch.vertexCount, i = locked.batch.indexCount;
      if (!AddRingGeometry(locked.batch, colour, Saturate16(spell->EffectiveRadius * kDrawCell * info.firstScale), at,
                           1, angle, info.innerRatio)) {
        locked.batch.vertexCount = v;
        locked.batch.indexCount = i;
      }
    }
    // Unlocks and draws the kind before the next one starts; leaving this out would keep the
    // buffers locked.
    locked.Flush(device);
  }
  // Comes after the rings because it switches off the blending and the texture stage they depend
  // on.
  DrawFlagCircle(device);
  device->EndScene();
}

// ---- Outlines and the drag box ---------------------------------------------------------------------

void cSelectionManager::DrawOccludedOutlines() {
  IDirect3DDevice9* device = RenderDevice::device;
  if (!DrawingOn() || !device) return;
  const uint32_t mask = RenderDevice::get_stencil_marks();
  // Any marked side starts the pass: the stencil test keeps every other pixel as it was.
  if ((mask & 0x80) && (mask & 0x17F)) {
    IDirect3DVertexBuffer9* quad = GetInstance()->m_drawing->outlineQuad;
    device->BeginScene();
    SetFlatDiffuseStates(device);
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
    device->SetRenderState(D3DRS_STENCILENABLE, TRUE);
    device->SetRenderState(D3DRS_STENCILFAIL, D3DSTENCILOP_KEEP);
    device->SetRenderState(D3DRS_STENCILZFAIL, D3DSTENCILOP_KEEP);
    device->SetRenderState(D3DRS_STENCILPASS, D3DSTENCILOP_KEEP);
    device->SetRenderState(D3DRS_STENCILFUNC, D3DCMP_EQUAL);
    // Compares bits 0 to 3 and bit 7 of the stencil and ignores the rest. Side 2 has the reference
    // 0x83, so a pixel holding 0xD3 passes too, as 0xD3 & 0x8F is 0x83.
    device->SetRenderState(D3DRS_STENCILMASK, 0x8F);
    device->SetRenderState(D3DRS_STENCILWRITEMASK, 0xFFFFFFFF);
    D3DMATRIX saved[3];
    const D3DTRANSFORMSTATETYPE kinds[3] = {D3DTS_WORLD, D3DTS_VIEW, D3DTS_PROJECTION};
    D3DXMATRIX identity;
    D3DXMatrixIdentity(&identity);
    // With all three transforms at identity the vertices are clip coordinates, so a quad from -1
    // to 1 covers the whole viewport. The old matrices are put back after the loop for whatever
    // draws next.
    for (int i = 0; i < 3; ++i) {
      device->GetTransform(kinds[i], &saved[i]);
      device->SetTransform(kinds[i], &identity);
    }
    device->SetVertexShader(nullptr);
    device->SetPixelShader(nullptr);
    device->SetFVF(kPlainFvf);
    for (int16_t side = 0; side <= 8; ++side) {
      if (!(mask & (1u << side))) continue;
      device->SetRenderState(D3DRS_STENCILREF, 0x81 + side);
      void* data = nullptr;
      // The colour is stored in the vertices, so the quad is written again for each side.
      if (FAILED(quad->Lock(0, 0, &data, D3DLOCK_DISCARD))) continue;
      const uint32_t colour = OutlineColour(side);
      DragVertex* v = static_cast<DragVertex*>(data);
      v[0] = {-1.0f, 1.0f, 0.0f, colour};
      v[1] = {-1.0f, -1.0f, 0.0f, colour};
      v[2] = {1.0f, 1.0f, 0.0f, colour};
      v[3] = {1.0f, -1.0f, 0.0f, colour};
      quad->Unlock();
      device->SetStreamSource(0, quad, 0, sizeof(DragVertex));
      device->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2);
    }
    for (int i = 0; i < 3; ++i) device->SetTransform(kinds[i], &saved[i]);
    device->SetRenderState(D3DRS_STENCILENABLE, FALSE);
    device->EndScene();
  }
  // Done even when nothing was drawn, so that the marks do not carry over into the next frame.
  RenderDevice::clear_stencil_marks();
}

void cSelectionManager::DrawDragBox() {
  IDirect3DDevice9* device = RenderDevice::device;
  if (!DrawingOn() || !device || !IsDragSelecting()) return;
  cSelectionManager* s = GetInstance();
  SelectionDrawing& d = *s->m_drawing;
  D3DXMATRIX identity;
  D3DXMatrixIdentity(&identity);
  // Only the world transform is replaced: the corners still go through the view and projection in
  // force.
  device->SetTransform(D3DTS_WORLD, &identity);
  device->BeginScene();
  RenderDevice::note_applied_modes(kAppliedRenderMode, kAppliedTextureMode, 2);
  SetFlatDiffuseStates(device);
  device->SetSamplerState(0, D3DSAMP_ADDRESSU, D3DTADDRESS_WRAP);
  device->SetSamplerState(0, D3DSAMP_ADDRESSV, D3DTADDRESS_WRAP);
  device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
  device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
  device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
  void* vertices = nullptr;
  void* indices = nullptr;
  if (SUCCEEDED(d.dragVertices->Lock(0, 0, &vertices, D3DLOCK_DISCARD))) {
    if (SUCCEEDED(d.dragIndices->Lock(0, 0, &indices, D3DLOCK_DISCARD))) {
      // Black with only the alpha set: 0.25 * 255 + 0.5 is cut to 64, which gives 0x40000000.
      const uint32_t colour = static_cast<uint32_t>(kDragOpacity * 255.0f + 0.5f) << 24;
      DragVertex* v = static_cast<DragVertex*>(vertices);
      for (int i = 0; i < 4; ++i)
        v[i] = {static_cast<float>(s->m_corners[i][0]), static_cast<float>(s->m_corners[i][1]), 0.0f, colour};
      // The triangles share the edge between corners 1 and 2, so corners 0 and 3 must lie opposite
      // each other for the box to be filled. They may wind differently, which the disabled culling
      // allows.
      static constexpr uint16_t kOrder[6] = {0, 1, 2, 1, 2, 3};
      std::copy(kOrder, kOrder + 6, static_cast<uint16_t*>(indices));
      d.dragIndices->Unlock();
      d.dragVertices->Unlock();
      device->SetStreamSource(0, d.dragVertices, 0, sizeof(DragVertex));
      device->SetIndices(d.dragIndices);
      device->SetVertexShader(nullptr);
      device->SetPixelShader(nullptr);
      device->SetFVF(kPlainFvf);
      RenderDevice::set_stage_texture(device, 0, nullptr);
      device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, 4, 0, 2);
    } else {
      // The vertex buffer is already locked here and must not stay so when the index lock fails.
      d.dragVertices->Unlock();
    }
  }
  device->EndScene();
}
