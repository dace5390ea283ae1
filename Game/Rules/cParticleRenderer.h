// The game's own particle systems (cParticleSystem): up to 120 definitions read from
// "Assets\Particle", the systems made from them at world positions, a global wind, the culling
// of systems out of view, a texture cache, and the shared dynamic buffers every system draws
// through. The level start activates it and loads the level's definitions, the input step
// updates it each frame, the main loop draws it, the device's lost and reset steps release and
// rebuild its device objects, and the level's end clears it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Framework/Base/Singleton.h"
#include "Game/Rules/ParticleDefinition.h"
#include "Platform/d3d9/D3D9.h"

class cParticleSystem;

// A running offset into one of the shared dynamic buffers: a batch that does not fit before the
// end starts again at 0 (a discard lock), otherwise it follows the last (no-overwrite).
struct ParticleBufferRing {
  int16_t offset = 0;
  int16_t size = 2048;
  // The first vertex of a batch of n.
  int16_t Begin(int32_t n) {
    if (offset + n > size) offset = 0;
    return offset;
  }
  void End(int32_t n) {
    offset = static_cast<int16_t>(offset + n);
    if (offset >= size) offset = 0;
  }
  DWORD LockFlags() const { return offset == 0 ? D3DLOCK_DISCARD : D3DLOCK_NOOVERWRITE; }
};

// A point sprite's vertex and a quad's, as the buffers hold them.
struct ParticlePointVertex {
  float x, y, z, size;
  D3DCOLOR colour;
};
struct ParticleQuadVertex {
  float x, y, z;
  D3DCOLOR colour;
  float u, v;
};

struct ParticleSystemEntry {
  bool visible = true;
  bool finished = false;
  uint8_t mode = 0;  // given by the caller, kept
  uint8_t second = 0;
  int32_t radius = 0;
  std::unique_ptr<cParticleSystem> system;
};

class cParticleRenderer : public SingletonBase<cParticleRenderer> {
public:
  enum { kMaxDefinitions = 120, kBufferVertices = 2048 };
  static constexpr DWORD kPointFvf = D3DFVF_XYZ | D3DFVF_PSIZE | D3DFVF_DIFFUSE;
  static constexpr DWORD kQuadFvf = D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX1;

  virtual ~cParticleRenderer();

  bool Activate();
  // Reads "Assets\Particle\" + file; true at once for a file already loaded (any case).
  bool LoadDefinition(const char* file);
  // The first definition of that name (exact); -1 for none.
  int32_t FindDefinition(const char* name) const;
  int32_t GetDefinitionCount() const { return m_definitionCount; }
  const ParticleDefinition& GetDefinition(int32_t index) const { return m_definitions[index]; }
  // The named definition's system at a position; lifetime -1 takes the definition's. Null for an
  // unknown name or a short effect out of view.
  cParticleSystem* CreateSystemByName(const char* name, const float position[3], uint8_t mode, int32_t lifetime);
  cParticleSystem* CreateSystemFromDefinition(int32_t index, const float position[3], uint8_t mode, int32_t lifetime);
  // A new empty system; null when it would live 1..3999 ms and starts out of view.
  cParticleSystem* CreateSystem(const float position[3], int32_t radius, int32_t lifetime, uint8_t mode,
                                uint8_t second);
  // The entry of a system; null when the system is not (or no longer) one of this renderer's.
  ParticleSystemEntry* FindEntry(const cParticleSystem* system);
  void RemoveSystem(cParticleSystem* system);
  // The system while the renderer still keeps it, else null: a caller that holds a system may
  // outlive it when the level's end clears every system first.
  static cParticleSystem* Running(cParticleSystem* system);
  // Its end time passes: it stops releasing and is deleted once its particles are gone.
  static void Stop(cParticleSystem* system);
  // The frame step at the game time (ms): wind, culling every 100 ms, every visible system.
  void Update(int32_t now);
  void SetAllVisible(bool visible);
  void Render();
  // The cached texture of a file of "Assets\Particle"; null when it cannot be loaded.
  IDirect3DTexture9* GetTexture(const char* file);
  void InvalidateDeviceObjects();
  void RestoreDeviceObjects();
  void ClearSystems();

  size_t GetSystemCount() const { return m_systems.size(); }
  bool IsDeviceLost() const { return m_deviceLost; }
  bool HasBuffers() const { return m_pointBuffer && m_quadBuffer && m_quadIndices; }
  // The global wind every system with wind on blows in.
  static float s_wind[3];

  // The shared buffers and their offsets, for the systems' drawing.
  IDirect3DVertexBuffer9* m_pointBuffer = nullptr;
  IDirect3DVertexBuffer9* m_quadBuffer = nullptr;
  IDirect3DIndexBuffer9* m_quadIndices = nullptr;
  ParticleBufferRing m_points;
  ParticleBufferRing m_quads;
  // The view's rotation turned back (no translation): camera-facing quads use it.
  float m_inverseView[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

private:
  cParticleRenderer();
  friend class Singleton<cParticleRenderer>;
  void CleanUp();
  void StepWind();
  void CreateBuffers();
  void ReleaseBuffers();

  bool m_deviceLost = false;
  bool m_active = false;
  // Newest first.
  std::vector<std::unique_ptr<ParticleSystemEntry>> m_systems;
  int32_t m_currentTime = -1;  // -1 until the first step
  int32_t m_previousTime = -1;
  float m_frameStep = 0.0f;
  float m_gustMin[3] = {0.0f, 0.0f, 0.0f};
  float m_gustMax[3] = {1.0f, 0.0f, 0.0f};
  float m_gustTarget[3] = {};
  float m_gustStep[3] = {};
  bool m_gusting = false;
  int32_t m_gustStepsLeft = 0;
  int32_t m_nextCleanUp = 0;
  int16_t m_definitionCount = 0;
  std::vector<ParticleDefinition> m_definitions;
  struct CachedTexture {
    std::string file;
    IDirect3DTexture9* texture;
  };
  std::vector<CachedTexture> m_textures;  // newest last
};
