// The strategic mini-map: the whole map as a 150 x 150 picture for the HUD, kept as a stack of
// layers (terrain, fog, features, buildings, armies, flags, camera frame) that timed jobs redraw
// at their own pace, one layer per frame at most. Screens show it through the draw callback
// "StratMapDraw"; the strategic map screen turns clicks on it into world positions and the
// editor composes the scenario's preview picture from it.
//
// Picture coordinates: the unit square, u to the right, v downward. The larger map dimension
// fills it and the smaller one is centred; map row 0 is at the bottom, so north is up.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "Engine/ar3d/RenderDevice.h"
#include "Game/Map/GridPos.h"

class cVorlTexture;

// One picture of the stack: an A8R8G8B8 texture with one mip level, its device texture made on
// the first lock.
class StratMapLayer {
public:
  StratMapLayer();
  ~StratMapLayer();
  StratMapLayer(const StratMapLayer&) = delete;
  StratMapLayer& operator=(const StratMapLayer&) = delete;

  void Create(uint32_t height, uint32_t width);
  // The pitch is in pixels. False without a texture or when the lock fails.
  bool Lock(uint32_t** pixels, int* pitch);
  void Unlock();
  // A rectangle in picture coordinates, clamped to the square; the far edges are exclusive.
  void FillRect(float ua, float va, float ub, float vb, uint32_t colour, uint32_t* pixels, int pitch);
  // A line two pixels thick, clipped to the square.
  void DrawLine(float ua, float va, float ub, float vb, uint32_t colour, uint32_t* pixels, int pitch);
  // One of the nine marker patterns around (u, v); an unknown shape draws nothing.
  void DrawMarker(float u, float v, int shape, uint32_t colour, uint32_t* pixels, int pitch);
  // The texture as a square of the rectangle's width / 1.414, centred in the rectangle.
  void Draw(int x, int y, int width, int height);
  // The layer's non-zero pixels into a packed buffer of width x height words; the others stay.
  void CopyTo(uint32_t* pixels);

  cVorlTexture* GetTexture() const { return m_texture.get(); }

  std::unique_ptr<cVorlTexture> m_texture;
  uint32_t m_height = 0;
  uint32_t m_width = 0;
};

class StratMap;

// One scheduled redraw.
struct StratMapJob {
  int32_t period;
  StratMapLayer* layer;
  uint8_t repeat;
  void (StratMap::*draw)(StratMapLayer* layer);
  int32_t due;
};

class StratMap {
public:
  enum { kLayerCount = 8 };
  enum Slot {
    SLOT_ARMIES = 0,
    SLOT_BUILDINGS = 1,
    SLOT_FEATURES = 2,
    SLOT_UNUSED = 3,
    SLOT_TERRAIN = 4,
    SLOT_FOG = 5,
    SLOT_CAMERA = 6,
    SLOT_FLAGS = 7,
  };
  // What the "StratMapDraw" callback draws: every layer but the unused slot 3.
  static constexpr uint32_t kWidgetBits = 0xF7;
  static constexpr uint32_t kFogged = 0x90000000u;
  static constexpr uint32_t kBlack = 0xFF000000u;
  static constexpr uint32_t kRed = 0xFFFF0000u;
  // A ping's picture frames are this many pixels square.
  static constexpr int kPingSize = 35;
  // Older notifications draw no ping.
  static constexpr int32_t kPingLifetime = 3800;

  static StratMap* GetInstance();
  static bool HasInstance();
  static void DestroyInstance();
  ~StratMap();
  StratMap(const StratMap&) = delete;
  StratMap& operator=(const StratMap&) = delete;

  void Initialize(int width, int height);
  void Uninitialize();
  void Reinitialize();
  // Runs at most one due job.
  void Tick();
  void Draw(int x, int y, int width, int height, uint32_t bits);
  // A point of the widget to a world position, clamped to 1 .. extent - 2 on each axis.
  static void ClickToWorld(float px, float py, float worldWidth, float worldHeight, float wx, float wy, float ww,
                           float wh, float* outX, float* outY);
  // Terrain, then features, then buildings into a buffer of picture width x height words.
  void ComposePreview(uint32_t* pixels);

  // The fog layer, painted cell by cell by the map sectors' fog refresh. The lock is false, with
  // nothing to unlock, without a fog layer or when the lock fails.
  bool LockFogLayer(uint32_t** pixels, int* pitch);
  void UnlockFogLayer(bool locked);
  void PaintCellInSight(GridPos cell, uint32_t* pixels, int pitch);
  void PaintCellFogged(GridPos cell, uint32_t* pixels, int pitch);
  void PaintCellUnexplored(GridPos cell, uint32_t* pixels, int pitch);

  // The whole-layer redraws; the terrain only while terrain dirty is set.
  void UpdateTerrain(StratMapLayer* layer);
  void UpdateFog(StratMapLayer* layer);

  // The object layers, the camera frame and the pings.
  void DrawArmies(StratMapLayer* layer);
  void DrawBuildings(StratMapLayer* layer);
  void DrawFeatures(StratMapLayer* layer);
  void DrawFlags(StratMapLayer* layer);
  void DrawCameraFrame(StratMapLayer* layer);
  void DrawNotifications(int x, int y, int width, int height);

  // The marker colour of a side (0 to 8); black outside.
  uint32_t SideColour(int side) const;

  StratMapLayer* GetLayer(int slot) const { return slot >= 0 && slot < kLayerCount ? m_layers[slot].get() : nullptr; }
  bool IsInitialized() const { return m_initialised != 0; }
  size_t GetJobCount() const { return m_jobs.size(); }

  // The clock the scheduler and the pings read; timeGetTime unless a test sets its own.
  static uint32_t (*s_clock)();

  std::vector<StratMapJob> m_jobs;  // a binary heap, earliest due time on top
  std::unique_ptr<StratMapLayer> m_layers[kLayerCount];
  uint8_t m_initialised = 0;
  int32_t m_pictureWidth = -1;
  int32_t m_pictureHeight = -1;
  int16_t m_sideColours[9] = {};
  std::unique_ptr<ResetListener> m_resetListener;
  // Set when the map's ground changed and the terrain layer is to be redrawn.
  uint8_t m_terrainDirty = 1;
  // The texture of the image asset "bmp_notify", looked up once per program; none: no pings.
  cVorlTexture* m_notifyTexture = nullptr;
  uint8_t m_notifyLookedUp = 0;

private:
  StratMap() = default;
  void PushJob(const StratMapJob& job);
  StratMapLayer* MakeLayer(int slot);
  void PaintFogCell(GridPos cell, uint32_t colour, uint32_t* pixels, int pitch);
  static void OnDeviceReset(uintptr_t self, int mode, int32_t value);
};

// Picture coordinates of a cell corner on the current map.
struct StratMapCoords {
  float M = 1.0f, ou = 0.0f, ov = 0.0f;
  int W = 0, H = 0;
  // From the current map; false (and a 1 x 1 map) without one.
  bool FromMap();
  float U(float x) const { return x / M + ou; }
  float V(float y) const { return 1.0f - (y / M + ov); }
};
