/*
 * Keeps the mini-map as a stack of textures and redraws them from a heap of timed jobs. Initialize
 * builds the layers and queues the jobs, Tick runs what is due, and Draw lays the finished
 * textures over one another without repainting them. Painting code locks a layer, writes through
 * the returned pixel pointer and pitch, and unlocks it. Fog has no job: it is painted whole by
 * UpdateFog and cell by cell through the PaintCell functions. Jobs hold raw pointers into the
 * layer array, so the two must be cleared together.
 */
#include "Game/MapDrawing/StratMap.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Framework/Core/ProfileSystem.h"
#include "Framework/Text/cAssetBitmap.h"
#include "Framework/Text/cAssetBitmapImage.h"
#include "Framework/Text/cVorlAssetSystem.h"
#include "Framework/Text/cVorlTexture.h"
#include "Game/Map/GlobalVisibilityMap.h"
#include "Game/Map/cMapGrid.h"
#include "Game/MapDrawing/cMapSector.h"
#include "Game/Map/cMapSystem.h"
#include "Game/Map/cTerrainSystem.h"
#include "Game/Scenario/cGameScenarioData.h"
#include "Game/Scenario/cSide.h"
#include "Game/Scenario/GameMode.h"
#include "Platform/win32/Win32Time.h"

namespace {

constexpr int kTickSection = 31;
constexpr int kFogSection = 32;
constexpr int kTerrainSection = 33;
// A fog cell keeps clear of the picture's edge so that the frame lines survive.
constexpr float kFogCellMin = 0.01f;
constexpr float kFogCellMax = 0.99f;

uint32_t RealClock() { return timeGetTime(); }

// Heap order: the earliest due time on top; a pushed job rises only past strictly later ones.
bool DueLater(const StratMapJob& a, const StratMapJob& b) { return a.due > b.due; }

float Clamp01(float f) { return std::min(1.0f, std::max(0.0f, f)); }

void StratMapDrawCallback(int32_t, UserDrawRecord* record) {
  // A widget may outlive the strategic map its screen closed.
  if (!record || !StratMap::HasInstance()) return;
  StratMap::GetInstance()->Draw(record->x, record->y, record->width, record->height, StratMap::kWidgetBits);
}

// A bitmap image may not have looked up its bitmap yet, so it is resolved here on demand. Null
// means that the asset is missing, of another kind or still without a bitmap.
cVorlTexture* ImageTexture(cAsset* asset) {
  if (!asset) return nullptr;
  if (asset->GetKind() == kAssetBitmap) return static_cast<cAssetBitmap*>(asset)->m_Texture;
  if (asset->GetKind() == kAssetBitmapImage) {
    cAssetBitmapImage* image = static_cast<cAssetBitmapImage*>(asset);
    if (!image->m_Bitmap) image->Resolve();
    return image->m_Bitmap ? image->m_Bitmap->m_Texture : nullptr;
  }
  return nullptr;
}

// Holds the one map. HasInstance and DestroyInstance look at this pointer without creating
// anything; GetInstance is what fills it.
std::unique_ptr<StratMap>& Instance() {
  static std::unique_ptr<StratMap> instance;
  return instance;
}

}  // namespace

uint32_t (*StratMap::s_clock)() = &RealClock;

// Scales both axes by the larger dimension and centres the smaller. A map of 100 x 50 cells gets M
// = 100, ou = 0 and ov = 0.25, so row 0 lies at v = 0.75 and the top edge, y = 50, at v = 0.25.
bool StratMapCoords::FromMap() {
  const cMapSystem* map = cMapSystem::GetInstance();
  if (map->m_width <= 0 || map->m_height <= 0) {
    *this = StratMapCoords();
    return false;
  }
  W = map->m_width;
  H = map->m_height;
  const int m = std::max(W, H);
  M = static_cast<float>(m);
  ou = static_cast<float>(m - W) / (2.0f * M);
  ov = static_cast<float>(m - H) / (2.0f * M);
  return true;
}

// ---------------------------------------------------------------------------------------------
// Layers

StratMapLayer::StratMapLayer() = default;
StratMapLayer::~StratMapLayer() = default;

// The height comes first here, while the texture's own Create below takes the width first.
void StratMapLayer::Create(uint32_t height, uint32_t width) {
  m_texture.reset();
  m_height = height;
  m_width = width;
  m_texture = std::make_unique<cVorlTexture>();
  // Only the jobs repaint a layer: one the texture budget released would come back blank, so
  // the layers stay out of its reach.
  m_texture->SetListed(false);
  m_texture->Create(static_cast<int16_t>(width), static_cast<int16_t>(height), 1, false, 0, true);
}

bool StratMapLayer::Lock(uint32_t** pixels, int* pitch) {
  // The outputs are cleared before anything can fail, so a caller that ignores the result holds a
  // null pointer, which FillRect and DrawLine turn away.
  if (pixels) *pixels = nullptr;
  if (pitch) *pitch = 0;
  if (!m_texture || m_texture->CreateDeviceTexture() != kTextureOk) return false;
  IDirect3DTexture9* texture = m_texture->GetTexture();
  if (!texture) return false;
  D3DLOCKED_RECT rect;
  if (FAILED(texture->LockRect(0, &rect, nullptr, 0)) || !rect.pBits) return false;
  // A pitch narrower than the layer would let rows overlap: refuse it.
  if (rect.Pitch < static_cast<INT>(m_width * 4)) {
    texture->UnlockRect(0);
    return false;
  }
  if (pixels) *pixels = static_cast<uint32_t*>(rect.pBits);
  // The device reports the pitch in bytes; the painting code steps through 4-byte pixels. It may
  // exceed m_width, so rows must be addressed by pitch and not by width.
  if (pitch) *pitch = rect.Pitch / 4;
  return true;
}

void StratMapLayer::Unlock() {
  if (m_texture && m_texture->GetTexture()) m_texture->GetTexture()->UnlockRect(0);
}

// The corners may come in either order. Edges are truncated to pixels and the far one is left out,
// so neighbouring cells that share an edge neither overlap nor leave a gap. On a layer 150 wide, u
// from 0.5 to 0.6 fills from column 75 up to, but not including, about column 90. A rectangle that
// falls within one pixel column or row draws nothing.
void StratMapLayer::FillRect(float ua, float va, float ub, float vb, uint32_t colour, uint32_t* pixels, int pitch) {
  if (!pixels) return;
  ua = Clamp01(ua);
  ub = Clamp01(ub);
  va = Clamp01(va);
  vb = Clamp01(vb);
  const int x0 = static_cast<int>(static_cast<float>(m_width) * std::min(ua, ub));
  const int x1 = static_cast<int>(static_cast<float>(m_width) * std::max(ua, ub));
  const int y0 = static_cast<int>(static_cast<float>(m_height) * std::min(va, vb));
  const int y1 = static_cast<int>(static_cast<float>(m_height) * std::max(va, vb));
  if (x0 >= x1 || y0 >= y1) return;
  // The first row is filled pixel by pixel and then copied to the rows below it.
  uint32_t* first = pixels + static_cast<ptrdiff_t>(y0) * pitch;
  for (int x = x0; x < x1; ++x) first[x] = colour;
  for (int y = y0 + 1; y < y1; ++y)
    std::memcpy(pixels + static_cast<ptrdiff_t>(y) * pitch + x0, first + x0, static_cast<size_t>(x1 - x0) * 4);
}

void StratMapLayer::DrawLine(float ua, float va, float ub, float vb, uint32_t colour, uint32_t* pixels, int pitch) {
  if (!pixels || m_width < 2 || m_height < 2) return;
  if (ua > ub) {
    std::swap(ua, ub);
    std::swap(va, vb);
  }
  // The line becomes v = k * u + c, and clipping solves this for the missing coordinate. The tiny
  // divisor keeps an upright line from dividing by zero: it gets a huge but finite slope.
  const float k = (vb - va) / (ub == ua ? 1e-7f : ub - ua);
  const float c = va - k * ua;
  if (ua < 0.0f) {
    ua = 0.0f;
    va = c;
  }
  // Clipping at the left edge may have moved va, so the vertical test has to come after it. The
  // same order holds for the other end below.
  if (va < 0.0f || va > 1.0f) {
    va = Clamp01(va);
    ua = (va - c) / k;
  }
  if (ub > 1.0f) {
    ub = 1.0f;
    vb = k + c;
  }
  if (vb < 0.0f || vb > 1.0f) {
    vb = Clamp01(vb);
    ub = (vb - c) / k;
  }
  if (ua > 1.0f || ub < 0.0f) return;
  // A line that misses the square can still leave an end outside it (or undefined, for a
  // level line beyond an edge): nothing of it lies in the picture.
  if (!std::isfinite(ua) || !std::isfinite(ub) || !std::isfinite(va) || !std::isfinite(vb) || ua < 0.0f || ub > 1.0f)
    return;

  // Columns and rows start at 1 because the loop also writes the pixels to the left and above. On
  // a layer 150 wide, u = 0 gives column 1 and u = 1 gives column 149, so the writes stay within 0
  // to 149.
  auto column = [&](float u) { return std::max(1, static_cast<int>(static_cast<float>(m_width - 1) * u)); };
  auto row = [&](float v) { return std::max(1, static_cast<int>(static_cast<float>(m_height - 1) * v)); };
  int x = column(ua), y = row(va);
  const int xe = column(ub), ye = row(vb);
  auto at = [&](int px, int py) -> uint32_t& { return pixels[static_cast<ptrdiff_t>(py) * pitch + px]; };
  at(x, y) = colour;
  const int dx = std::abs(xe - x), dy = std::abs(ye - y);
  const int sx = xe >= x ? 1 : -1, sy = ye >= y ? 1 : -1;
  const bool xMajor = dx > dy;
  const int major = xMajor ? dx : dy, minor = xMajor ? dy : dx;
  // Integer line stepping: the major axis moves on every pass and the minor one when the error
  // turns positive. With major = 4 and minor = 1 the error starts at -2, reaches 2 after two
  // passes, and the third pass takes the single minor step.
  int error = 2 * minor - major;
  for (int i = 0; i < major; ++i) {
    if (error > 0) {
      if (xMajor)
        y += sy;
      else
        x += sx;
      error -= 2 * major;
    }
    error += 2 * minor;
    if (xMajor)
      x += sx;
    else
      y += sy;
    at(x, y) = colour;
    at(x - 1, y) = colour;
    at(x, y - 1) = colour;
    at(x - 1, y - 1) = colour;
  }
}

void StratMapLayer::Draw(int x, int y, int width, int height) {
  if (!m_texture) return;
  // A widget 150 wide gives a side of 106, inset by 22 pixels. ClickToWorld divides by the same
  // 1.414, so the two must change together or clicks will miss the picture.
  const int side = static_cast<int>(static_cast<float>(width) / 1.414f);
  m_texture->DrawAll(static_cast<float>(x + (width - side) / 2), static_cast<float>(y + (height - side) / 2),
                     static_cast<int16_t>(side), static_cast<int16_t>(side), 0.0f, true);
}

void StratMapLayer::CopyTo(uint32_t* out) {
  uint32_t* pixels = nullptr;
  int pitch = 0;
  // A failed lock leaves the buffer as it was. Zero pixels are skipped so that what an earlier
  // layer wrote shows through the empty parts of this one.
  if (!out || !Lock(&pixels, &pitch)) return;
  for (uint32_t y = 0; y < m_height; ++y) {
    const uint32_t* src = pixels + static_cast<ptrdiff_t>(y) * pitch;
    uint32_t* dst = out + static_cast<size_t>(y) * m_width;
    for (uint32_t x = 0; x < m_width; ++x)
      if (src[x] != 0) dst[x] = src[x];
  }
  Unlock();
}

// ---------------------------------------------------------------------------------------------
// The mini-map

StratMap* StratMap::GetInstance() {
  std::unique_ptr<StratMap>& instance = Instance();
  if (!instance) instance.reset(new StratMap());
  return instance.get();
}

bool StratMap::HasInstance() { return Instance() != nullptr; }

void StratMap::DestroyInstance() { Instance().reset(); }

StratMap::~StratMap() { Uninitialize(); }

void StratMap::PushJob(const StratMapJob& job) {
  m_jobs.push_back(job);
  std::push_heap(m_jobs.begin(), m_jobs.end(), &DueLater);
}

// Replacing a slot destroys its old layer, so no queued job may still point to it. Initialize
// meets this by calling Uninitialize first when a picture already exists.
StratMapLayer* StratMap::MakeLayer(int slot) {
  m_layers[slot] = std::make_unique<StratMapLayer>();
  m_layers[slot]->Create(static_cast<uint32_t>(m_pictureHeight), static_cast<uint32_t>(m_pictureWidth));
  return m_layers[slot].get();
}

void StratMap::Initialize(int width, int height) {
  if (m_initialised) Uninitialize();
  // The layers are 16-bit textures; a size outside that makes no picture at all.
  if (width <= 0 || height <= 0 || width > 4096 || height > 4096) return;
  m_initialised = 1;
  m_pictureWidth = width;
  m_pictureHeight = height;

  // The lookup is tried once even if it finds nothing, and its result outlives Uninitialize.
  if (!m_notifyLookedUp) {
    m_notifyLookedUp = 1;
    m_notifyTexture = ImageTexture(cVorlAssetSystem::GetInstance()->FindAsset("bmp_notify"));
  }
  cVorlAssetSystem::GetInstance()->RegisterUserFunction("StratMapDraw", &StratMapDrawCallback);

  // Every job and heap slot is made here, so the frames that follow allocate nothing.
  m_jobs.reserve(kLayerCount);
  // Due time 0 makes the jobs ready for the first ticks. Since Tick stops after one repeating job,
  // the first redraws are spread over several frames.
  PushJob({333, MakeLayer(SLOT_ARMIES), 1, &StratMap::DrawArmies, 0});
  PushJob({1000, MakeLayer(SLOT_BUILDINGS), 1, &StratMap::DrawBuildings, 0});
  StratMapLayer* terrain = MakeLayer(SLOT_TERRAIN);
  terrain->m_texture->SetDynamic(true);
  // The editor gets a repeating terrain job and a flag layer. Otherwise the terrain is painted
  // once below and then on request, and a fog layer is made instead. Code that uses either
  // optional layer must expect GetLayer to return null.
  if (cGameMode::Get().IsRunningEditor()) {
    PushJob({2000, terrain, 1, &StratMap::UpdateTerrain, 0});
    StratMapLayer* flags = MakeLayer(SLOT_FLAGS);
    DrawFlags(flags);
    PushJob({2000, flags, 1, &StratMap::DrawFlags, 0});
  } else {
    UpdateFog(MakeLayer(SLOT_FOG));
  }
  UpdateTerrain(terrain);
  StratMapLayer* features = MakeLayer(SLOT_FEATURES);
  DrawFeatures(features);
  PushJob({2000, features, 1, &StratMap::DrawFeatures, 0});
  PushJob({100, MakeLayer(SLOT_CAMERA), 1, &StratMap::DrawCameraFrame, 0});

  const bool editor = cGameMode::Get().IsEditor();
  const cGameScenarioData* game = editor ? nullptr : cGameScenarioData::InGame();
  // Sides without scenario data get fallback colours: 0 to 6 become 1 to 7, 7 becomes 0, and the
  // ninth entry keeps 8.
  for (int i = 0; i < 9; ++i) {
    const cSide* side = game && i < 8 ? game->m_sides[i] : nullptr;
    if (side)
      m_sideColours[i] = side->m_colour;
    else
      m_sideColours[i] = static_cast<int16_t>(i == 8 ? 8 : (i + 1) % 8);
  }

  if (!m_resetListener) {
    m_resetListener = std::make_unique<ResetListener>();
    // The listener carries this object's address, which OnDeviceReset casts back. It must
    // therefore be removed before the object goes, which the destructor ensures through
    // Uninitialize.
    m_resetListener->init(&StratMap::OnDeviceReset, reinterpret_cast<uintptr_t>(this), 0);
  }
  // The owner field tells whether the listener is already registered, so it is not added twice.
  if (!m_resetListener->owner) RenderDevice::add_reset_listener(m_resetListener.get());
}

void StratMap::Uninitialize() {
  // Jobs go first, since they point into the layers released on the next line.
  m_jobs.clear();
  for (std::unique_ptr<StratMapLayer>& layer : m_layers) layer.reset();
  m_initialised = 0;
  m_pictureWidth = -1;
  m_pictureHeight = -1;
  if (m_resetListener) {
    if (m_resetListener->owner) RenderDevice::remove_reset_listener(m_resetListener.get());
    m_resetListener.reset();
  }
}

void StratMap::Reinitialize() {
  // The size is copied because Uninitialize sets both members to -1.
  const int width = m_pictureWidth, height = m_pictureHeight;
  Uninitialize();
  Initialize(width, height);
  // The UpdateTerrain call in Initialize does nothing when the flag is already clear. Setting it
  // here makes sure that the new, empty terrain texture gets painted.
  m_terrainDirty = 1;
  UpdateTerrain(GetLayer(SLOT_TERRAIN));
}

// Terrain and fog are repainted at once because neither has a repeating job in a running game. In
// the editor the fog layer is null and UpdateFog returns immediately.
void StratMap::OnDeviceReset(uintptr_t self, int, int32_t) {
  StratMap* map = reinterpret_cast<StratMap*>(self);
  map->m_terrainDirty = 1;
  map->UpdateFog(map->GetLayer(SLOT_FOG));
  map->UpdateTerrain(map->GetLayer(SLOT_TERRAIN));
}

void StratMap::Tick() {
  g_ProfileSystem.Begin(kTickSection);
  const int32_t now = static_cast<int32_t>(s_clock());
  int ran = 0;
  const int limit = 1;
  // The heap's front has the earliest due time, so if it is not due, nothing is.
  while (!m_jobs.empty() && m_jobs.front().due <= now && ran < limit) {
    // pop_heap moves the earliest job to the back of the vector, from where it is copied and
    // removed before it runs. The copy goes back through PushJob, which restores the heap order.
    std::pop_heap(m_jobs.begin(), m_jobs.end(), &DueLater);
    StratMapJob job = m_jobs.back();
    m_jobs.pop_back();
    (this->*job.draw)(job.layer);
    if (job.repeat) {
      // The next time counts from now and not from the old due time, so a late job does not run
      // repeatedly to catch up. A period of 333 run at 1000 is next due at 1333.
      job.due = now + job.period;
      ++ran;
      PushJob(job);
    }
  }
  g_ProfileSystem.End(kTickSection);
}

void StratMap::Draw(int x, int y, int width, int height, uint32_t bits) {
  if (!m_initialised) return;
  const bool editor = cGameMode::Get().IsEditor();
  struct Entry {
    uint32_t bit;
    int slot;
    bool gameOnly;
  };
  // The table runs from bottom to top, so fog covers armies and buildings while the camera frame
  // stays visible above it. Each bit is 1 shifted left by the slot number: slot 4 is 0x10.
  static const Entry kOrder[] = {{0x10, SLOT_TERRAIN, false},   {0x04, SLOT_FEATURES, false}, {0x80, SLOT_FLAGS, false},
                                 {0x02, SLOT_BUILDINGS, false}, {0x01, SLOT_ARMIES, false},   {0x08, SLOT_UNUSED, true},
                                 {0x20, SLOT_FOG, true},        {0x40, SLOT_CAMERA, false}};
  for (const Entry& e : kOrder) {
    if (!(bits & e.bit) || (e.gameOnly && editor)) continue;
    if (StratMapLayer* layer = GetLayer(e.slot)) layer->Draw(x, y, width, height);
  }
  // Pings come last to lie over the layers, and no bit switches them off.
  DrawNotifications(x, y, width, height);
}

void StratMap::ClickToWorld(float px, float py, float worldWidth, float worldHeight, float wx, float wy, float ww,
                            float wh, float* outX, float* outY) {
  // Undoes the placement done by StratMapLayer::Draw. The offsets are taken from the picture's
  // centre, and the vertical one is reversed because screen y grows downward and map rows grow
  // upward. With m = 100, a point 25 pixels right of the centre on a 200 x 100 world gives fx = 50
  // and x = 150.
  const float m = ww / 1.414f;
  const float o = px - (m / 2.0f + (wx + (ww - m) / 2.0f));
  const float t = m / 2.0f + (wy + (wh - m) / 2.0f) - py;
  const float n = std::max(worldWidth, worldHeight);
  // A widget too narrow to hold a square maps every point to the centre.
  const float fx = m > 0.0f ? o / m * n : 0.0f;
  const float fy = m > 0.0f ? t / m * n : 0.0f;
  float x = std::trunc(fx + worldWidth / 2.0f);
  float y = std::trunc(fy + worldHeight / 2.0f);
  x = std::min(worldWidth - 2.0f, std::max(1.0f, x));
  y = std::min(worldHeight - 2.0f, std::max(1.0f, y));
  if (outX) *outX = x;
  if (outY) *outY = y;
}

void StratMap::ComposePreview(uint32_t* pixels) {
  if (!pixels) return;
  // The map as it stands, not as the layers' last scheduled redraw left it: a save made just
  // after a load pictures the same map as the save it came from.
  UpdateTerrain(GetLayer(SLOT_TERRAIN));
  if (StratMapLayer* features = GetLayer(SLOT_FEATURES)) DrawFeatures(features);
  if (StratMapLayer* buildings = GetLayer(SLOT_BUILDINGS)) DrawBuildings(buildings);
  // The order matters, since a later layer overwrites what earlier ones put into the buffer.
  for (int slot : {SLOT_TERRAIN, SLOT_FEATURES, SLOT_BUILDINGS})
    if (StratMapLayer* layer = GetLayer(slot)) layer->CopyTo(pixels);
}

// ---------------------------------------------------------------------------------------------
// Terrain and fog

void StratMap::UpdateTerrain(StratMapLayer* layer) {
  if (!m_terrainDirty) return;
  g_ProfileSystem.Begin(kTerrainSection);
  uint32_t* pixels = nullptr;
  int pitch = 0;
  if (layer && layer->Lock(&pixels, &pitch)) {
    // Black stays wherever no cell is painted: in the margins of a map that is not square and
    // under pixels without a terrain colour.
    layer->FillRect(0.0f, 0.0f, 1.0f, 1.0f, kBlack, pixels, pitch);
    const cMapSystem* map = cMapSystem::GetInstance();
    const cTerrainSystem* catalogue = cTerrainSystem::GetInstance();
    if (map->m_width > 0 && map->m_height > 0) {
      const int W = map->m_width, H = map->m_height, M = std::max(W, H);
      const int width = static_cast<int>(layer->m_width), height = static_cast<int>(layer->m_height);
      // The same centring as StratMapCoords, in whole pixels. A 100 x 50 map on a 150 x 150 layer
      // gets fw = 150, fh = 75 and y0 = 37.
      const int fw = width * W / M, x0 = (width - fw) / 2;
      const int fh = height * H / M, y0 = (height - fh) / 2;
      auto colourOf = [&](int id) -> const uint8_t* {
        if (id < 0 || id > 255) return nullptr;
        const TerrainType* terrain = catalogue->GetTerrain(catalogue->GetTerrainIndex(static_cast<uint8_t>(id)));
        return terrain ? terrain->stratColour : nullptr;
      };
      // The counters are shared by the pixels; seen records which entries one pixel used, so that
      // just those are zeroed afterwards.
      uint16_t counts[256] = {};
      uint8_t seen[256];
      for (int py = y0; py < y0 + fh; ++py) {
        // A pixel covers the cells from cy0 up to, but not including, cy1. With M = 300 and a
        // height of 150, pixel row 10 covers cells 20 and 21. With M = 100 the first pixel would
        // cover none, so cy1 is raised to cy0 + 1.
        const int cy0 = (py - y0) * M / height;
        const int cy1 = std::min(H, std::max(cy0 + 1, (py - y0 + 1) * M / height));
        for (int px = x0; px < x0 + fw; ++px) {
          const int cx0 = (px - x0) * M / width;
          const int cx1 = std::min(W, std::max(cx0 + 1, (px - x0 + 1) * M / width));
          int64_t sum = 0;
          int count = 0, water = -1, best = -1, bestCount = 0, distinct = 0;
          for (int cy = cy0; cy < cy1; ++cy) {
            // Picture rows run downward and map rows upward, so the row is mirrored.
            const int16_t row = static_cast<int16_t>(H - 1 - cy);
            for (int cx = cx0; cx < cx1; ++cx) {
              const GridPos pos(static_cast<int16_t>(cx), row);
              const cMapGrid* cell = map->GetGrid(pos);
              if (!cell) continue;
              sum += cell->m_height;
              ++count;
              const cMapSector* sector = cMapSector::At(map, map->GetSectorIndex(pos));
              // The depth of water over the ground; zero or less means dry land.
              const int d = (sector ? sector->m_waterLevel : 0) - cell->m_height;
              if (d <= 0) {
                const uint8_t id = static_cast<uint8_t>(cell->m_terrain.m_baseTerrain & 0xFF);
                if (counts[id] == 0) seen[distinct++] = id;
                // The most frequent dry terrain wins. The comparison is strict, so in a tie the
                // terrain that reached the count first stays.
                if (++counts[id] > bestCount) {
                  bestCount = counts[id];
                  best = id;
                }
              } else {
                // One wet cell is enough to show the whole pixel as water, and one deeper than 200
                // selects water kind 1 over kind 0.
                water = std::max(water, d <= 200 ? 0 : 1);
              }
            }
          }
          for (int i = 0; i < distinct; ++i) counts[seen[i]] = 0;
          // Higher ground is drawn brighter: an average height of 0 gives 0.35, 600 gives 0.65,
          // and 1300 or more gives full colour. Water keeps its plain colour.
          const double brightness = count > 0 ? static_cast<double>(sum) / count / 2000.0 + 0.35 : 0.35;
          const uint8_t* rgba = water >= 0 ? colourOf(catalogue->GetWaterTerrainId(water)) : colourOf(best);
          if (!rgba) continue;
          uint32_t r = rgba[0], g = rgba[1], b = rgba[2];
          if (water < 0) {
            const double f = std::min(1.0, std::max(0.0, brightness));
            r = static_cast<uint32_t>(r * f);
            g = static_cast<uint32_t>(g * f);
            b = static_cast<uint32_t>(b * f);
          }
          // stratColour holds red, green, blue and alpha bytes in that order; the layer wants
          // alpha in the top byte, then red, green and blue.
          pixels[static_cast<ptrdiff_t>(py) * pitch + px] = static_cast<uint32_t>(rgba[3]) << 24 | r << 16 | g << 8 | b;
        }
      }
    }
    layer->Unlock();
  }
  m_terrainDirty = 0;
  g_ProfileSystem.End(kTerrainSection);
}

void StratMap::UpdateFog(StratMapLayer* layer) {
  if (!layer) return;
  g_ProfileSystem.Begin(kFogSection);
  uint32_t* pixels = nullptr;
  int pitch = 0;
  if (layer->Lock(&pixels, &pitch)) {
    // Zero is fully transparent, so cells with visibility 0 need no painting and are skipped
    // below.
    layer->FillRect(0.0f, 0.0f, 1.0f, 1.0f, 0, pixels, pitch);
    const int16_t side = cGameMode::Get().GetLocalSide();
    const uint32_t mask = GlobalVisibilityMap::GetVisionMask(side);
    StratMapCoords c;
    if (c.FromMap()) {
      for (int y = 0; y < c.H; ++y)
        for (int x = 0; x < c.W; ++x) {
          const int visibility =
              GlobalVisibilityMap::GetVisibility(GridPos(static_cast<int16_t>(x), static_cast<int16_t>(y)), mask);
          if (visibility == 0) continue;
          layer->FillRect(c.U(static_cast<float>(x)), c.V(static_cast<float>(y)), c.U(static_cast<float>(x + 1)),
                          c.V(static_cast<float>(y + 1)), visibility == 1 ? kFogged : kBlack, pixels, pitch);
        }
    }
    // The frame is drawn after the cells, which reach the picture's edge here and would otherwise
    // cover it.
    layer->DrawLine(0, 0, 0, 1, kBlack, pixels, pitch);
    layer->DrawLine(0, 0, 1, 0, kBlack, pixels, pitch);
    layer->DrawLine(0, 1, 1, 1, kBlack, pixels, pitch);
    layer->DrawLine(1, 0, 1, 1, kBlack, pixels, pitch);
    layer->Unlock();
  }
  g_ProfileSystem.End(kFogSection);
}

bool StratMap::LockFogLayer(uint32_t** pixels, int* pitch) {
  StratMapLayer* fog = GetLayer(SLOT_FOG);
  if (!fog) {
    if (pixels) *pixels = nullptr;
    if (pitch) *pitch = 0;
    return false;
  }
  return fog->Lock(pixels, pitch);
}

// Takes the result of LockFogLayer, so a caller can pair the two calls without a test of its own.
void StratMap::UnlockFogLayer(bool locked) {
  if (!locked) return;
  if (StratMapLayer* fog = GetLayer(SLOT_FOG)) fog->Unlock();
}

void StratMap::PaintFogCell(GridPos cell, uint32_t colour, uint32_t* pixels, int pitch) {
  StratMapLayer* fog = GetLayer(SLOT_FOG);
  if (!fog || !pixels) return;
  StratMapCoords c;
  if (!c.FromMap()) return;
  // On a layer 150 wide the limits allow columns 1 to 147. Column 0 and the last two keep the
  // black lines that UpdateFog drew.
  auto inner = [](float f) { return std::min(kFogCellMax, std::max(kFogCellMin, f)); };
  const float x = cell.x, y = cell.y;
  fog->FillRect(inner(c.U(x)), inner(c.V(y)), inner(c.U(x + 1)), inner(c.V(y + 1)), colour, pixels, pitch);
}

// Colour 0 erases the fog over the cell, as FillRect overwrites pixels without blending.
void StratMap::PaintCellInSight(GridPos cell, uint32_t* pixels, int pitch) { PaintFogCell(cell, 0, pixels, pitch); }
void StratMap::PaintCellFogged(GridPos cell, uint32_t* pixels, int pitch) {
  PaintFogCell(cell, kFogged, pixels, pitch);
}
void StratMap::PaintCellUnexplored(GridPos cell, uint32_t* pixels, int pitch) {
  PaintFogCell(cell, kBlack, pixels, pitch);
}
