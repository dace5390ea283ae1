// Fades the objects right around the first-person camera's target, which would otherwise fill
// the screen: every frame the armies, buildings and features on a disc of cells around the
// target get more transparent the closer their nearest cell lies, and those that left the disc
// get their opacity back. Outside the first-person camera it only restores what it faded.
#pragma once

#include <cstdint>

#include "Engine/ilib/VectorDynArray.h"

class cMapObjectInstance;

class cCameraTransparencyManager {
public:
  struct FadeEntry {
    cMapObjectInstance* object;  // null once forgotten
    uint8_t marked;              // in the disc in the current update
    float nearestDistance;
  };
  // Distances up to this fade to the least alpha; from the far one on, opaque.
  static constexpr float kNearDistance = 100.0f;
  static constexpr float kFarDistance = 160.0f;
  static constexpr int32_t kNearAlpha = 24;
  static constexpr int kDiscCells = 37;

  static cCameraTransparencyManager* GetInstance();
  static bool HasInstance();
  static void DestroyInstance();
  virtual ~cCameraTransparencyManager();
  cCameraTransparencyManager(const cCameraTransparencyManager&) = delete;
  cCameraTransparencyManager& operator=(const cCameraTransparencyManager&) = delete;

  // Empties the entries without touching any actor (a new map).
  void Initialize();
  // The object leaves the map: its entries lose it and go at the next update.
  void ForgetObject(cMapObjectInstance* object);
  void Update();

  // The alpha of an object at that distance from the target.
  static int32_t AlphaForDistance(float distance);

  float m_targetX = 0.0f;
  float m_targetY = 0.0f;
  int32_t m_targetCellX = 0;
  int32_t m_targetCellY = 0;
  VectorDynArray<FadeEntry> m_entries{30, 0};

private:
  cCameraTransparencyManager();
  void Sweep();
  void MarkNearbyObjects();
  void NoteObject(cMapObjectInstance* object, int32_t cellX, int32_t cellY);
  void ApplyFades();
  static void Restore(cMapObjectInstance* object);
};
