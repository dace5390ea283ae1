// What the model keeps of one block of at most 11 x 11 map cells: where it lies, its water level,
// the ids of the live objects standing in it and the flags that ask for it to be drawn anew. The
// drawing sector (its mesh, scene object and water) builds on it. The map makes its sectors
// through the maker it owns, which the application registers in one place when it starts (the
// game's static objects), so that the model names no drawing header; a sector made without a
// maker draws nothing, holds no actor and meets no ray.
#pragma once

#include <cstdint>

#include "Engine/ar3d/BoundingBox.h"
#include "Engine/ilib/VectorDynArray.h"
#include "Platform/d3d9/D3D9Types.h"

class Actor;
class SceneObject;
struct LineSegment;
class cMapSystem;

class cMapSectorData {
public:
  cMapSectorData(int16_t index, int16_t x0, int16_t y0, int16_t width, int16_t height, int16_t waterLevel);
  virtual ~cMapSectorData();
  cMapSectorData(const cMapSectorData&) = delete;
  cMapSectorData& operator=(const cMapSectorData&) = delete;

  // The drawing's part, asked for by the map, its cells and the fog.
  // Builds the terrain mesh once; Reinitialize builds it again on the cells as they are now.
  virtual void BuildMesh() {}
  virtual void Reinitialize() {}
  virtual void AttachActor(Actor* /*actor*/) {}
  virtual void DetachActor(Actor* /*actor*/) {}
  // The working box grows from the base box to hold every attached actor but `leaveOut`.
  virtual void UpdateBounds(Actor* /*leaveOut*/) {}
  // Where the segment meets this sector's terrain: t along it (0 to 1) and the point.
  virtual bool IntersectSegment(float* /*t*/, const LineSegment& /*segment*/, D3DVECTOR* /*point*/) const {
    return false;
  }
  // Rewrites the brightness of the terrain from what the local side sees now.
  virtual void ApplyFog() {}
  virtual int16_t GetPassCount() const { return 0; }
  // The box the sector is culled and picked by.
  virtual const BoundingBox& GetWorkingBox() const { return m_noBox; }
  // The scene object that places the sector's mesh and actors; null while it has none.
  virtual SceneObject* GetScene() const { return nullptr; }

  // The cells whose blends an edit left pending take their blends again.
  void ResetPendingBlends();
  // Removes the first entry of the id; nothing when it is absent.
  void RemoveObject(int32_t id);

  uint8_t m_fogRefresh = 0;
  uint8_t m_blendPending = 0;
  uint8_t m_hasBlockedCells = 0;
  int16_t m_index;
  int16_t m_x, m_y;
  int16_t m_width, m_height;
  int16_t m_waterLevel;
  // The InstanceIds of the live objects standing in the sector, appended by whoever places or
  // moves them; the map's range queries read it.
  VectorDynArray<int32_t> m_objects;

private:
  BoundingBox m_noBox{};
};

// Makes the map's sectors; the map owns what it makes.
class cMapSectorMaker {
public:
  // Null when there is no room.
  virtual cMapSectorData* MakeSector(int16_t index, int16_t x0, int16_t y0, int16_t width, int16_t height,
                                     int16_t waterLevel) = 0;
  // The map has its cells (the drawing starts its water), and has let them go again. The map
  // keeps the maker it opened with until it closes.
  virtual void MapOpened() {}
  virtual void MapClosed() {}
  // A frame step of the map that someone sees: the drawing steps its water's waves.
  virtual void MapSeen(cMapSystem&) {}

  // Null while none is registered: the map then makes sectors of the model alone.
  static void Register(cMapSectorMaker* maker);
  static cMapSectorMaker* Registered();

protected:
  ~cMapSectorMaker() = default;
};
