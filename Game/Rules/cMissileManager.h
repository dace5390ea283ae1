// The registry of missile types: read once per game from every "Assets\Missiles\*.xml" file, a
// type's id being its place in load order; each frame it draws every live missile of every type.
// It also owns the vertex ring the trails share.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "Framework/Base/Singleton.h"
#include "Game/GameData/MissileTypeIds.h"
#include "Platform/win32/Win32Types.h"

class cMissile;
class IDirect3DIndexBuffer9;
class IDirect3DVertexBuffer9;

class cMissileManager final : public cMissileTypeIds, public SingletonBase<cMissileManager> {
public:
  // The shared ring of the trails.
  enum { kVertexCapacity = 2000 };
  // Type ids travel in 16-bit fields.
  enum { kMaxTypes = 32767 };

  cMissileManager();
  virtual ~cMissileManager();
  cMissileManager(const cMissileManager&) = delete;
  cMissileManager& operator=(const cMissileManager&) = delete;

  // Reads the missile types once per game when a level starts (nothing when already loaded).
  void LoadAll();
  // Every type deleted with its device objects, and the missiles in flight with them; not loaded.
  void Unload();
  bool IsLoaded() const { return m_loaded != 0; }
  // A file that cannot be read, has no "Missile" root or lacks a name or a texture gives null.
  static std::unique_ptr<cMissile> ReadMissileFile(const char* path);
  // Appends a type; false, dropping it, when the ids are spent.
  bool AddMissile(std::unique_ptr<cMissile> missile);

  // The first type whose name is exactly this; -1 when none.
  int16_t LookupMissileId(const char* name) const;
  int32_t MissileIdOf(const char* name) const override { return LookupMissileId(name); }
  bool IsValidId(int32_t id) const { return id >= 0 && id < m_count; }
  cMissile* GetMissile(int32_t id) const { return IsValidId(id) ? m_types[static_cast<size_t>(id)].get() : nullptr; }
  int16_t GetCount() const { return m_count; }

  // The frame's pass over every type's missiles: only when loaded and the device objects exist.
  static void Render();
  // Around a device reset.
  static void ReleaseDeviceResources();
  static void RestoreDeviceResources();
  HRESULT RestoreDeviceObjects();
  void ReleaseDeviceObjects();

  // The trails' ring: where a batch of n vertices starts (0 when it would not fit before the
  // end), and the cursor after moving on by n.
  int16_t ReserveVertices(int16_t n) const;
  int16_t AdvanceVertices(int16_t n);
  static int16_t GetVertexCapacity() { return kVertexCapacity; }
  IDirect3DVertexBuffer9* GetSharedVertexBuffer() const { return m_sharedVertices; }
  IDirect3DIndexBuffer9* GetSharedIndexBuffer() const { return m_sharedIndices; }

private:
  std::vector<std::unique_ptr<cMissile>> m_types;
  int16_t m_count = 0;
  uint8_t m_loaded = 0;
  uint8_t m_released = 1;
  int16_t m_ringCursor = 0;
  IDirect3DVertexBuffer9* m_sharedVertices = nullptr;
  IDirect3DIndexBuffer9* m_sharedIndices = nullptr;
};
