// One missile in flight. Its whole path is worked out at launch as timed points of a ballistic
// arc; each frame it moves on to the points whose time has come, tests the map for objects and
// ground at each, and calls the Lua functions its type names when it hits something, reaches
// the end of its path or is induced. Scripts see it only through its handle.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "Game/GameData/cObjectStats.h"
#include "Game/Map/GridPos.h"
#include "Game/Map/InstanceId.h"
#include "Game/Rules/cMissile.h"

class Light;
class SceneObject;
class cMapObjectActiveInstance;
class cTrail;

struct MissilePathPoint {
  float x, y, z;
  float vx, vy, vz;  // units per second
  int32_t time;      // game ms at which the missile reaches the point
};

class cMissileInstance {
public:
  // Points of one path: a 16-bit count. A longer flight takes longer steps instead.
  enum { kMaxPoints = 32000 };

  cMissileInstance(uint32_t serial, cMissile* type);
  virtual ~cMissileInstance();
  cMissileInstance(const cMissileInstance&) = delete;
  cMissileInstance& operator=(const cMissileInstance&) = delete;

  // Works out the path from now and starts the flight.
  void Launch(int32_t now);
  // A saved flight goes on: the path toward the target point as it was aimed, timed from when
  // the flight began, so that the missile flies on from where it was rather than from its start.
  void Resume(int32_t now, int32_t began);
  // False when the missile may be deleted.
  bool Update(int32_t now);
  // The current point's position and velocity (the last point's once past the end).
  D3DVECTOR GetPosition() const;
  D3DVECTOR GetDirection() const;
  // Only an inducible type's missile that is still flying and not induced yet is induced.
  void Induce();
  void SetVisible(bool visible);
  void ReleaseTrailTextures();
  void RestoreTrailTextures();

  // Where a target moving along its path will be after the flight time.
  static D3DVECTOR PredictTargetPosition(const cMapObjectActiveInstance& target, const D3DVECTOR& aim,
                                         float flightTime);
  // False when the cell under (x, y) lies higher than z; off the map is above ground.
  static bool IsAboveGround(float x, float y, float z);

  cMissile* GetType() const { return m_type; }
  uint32_t GetSerial() const { return m_serial; }
  bool IsLaunched() const { return m_launched != 0; }
  bool IsFinished() const { return m_finished != 0; }
  bool HasHitObject() const { return m_hitObject != 0; }
  bool HasImpact() const { return m_impact != 0; }
  bool IsInduced() const { return m_induced != 0; }
  const std::vector<MissilePathPoint>& GetPath() const { return m_path; }
  int16_t GetPointIndex() const { return m_pointIndex; }
  void SetPointIndex(int16_t index) { m_pointIndex = index; }
  // A restored missile past its path's end has ended its flight.
  void Finish() { m_finished = 1; }
  int16_t GetPointCount() const { return m_pointCount; }
  const std::vector<std::unique_ptr<cTrail>>& GetTrails() const { return m_trails; }
  bool IsLightDone() const { return m_lightDone != 0; }
  // The fly effects' ids: -1 not started yet, 0 gone.
  int32_t GetFlyEffect(int which) const { return which == 0 ? m_flyEffect : m_flyEffect2; }
  // The engine lights the missile has placed in the map's sectors.
  size_t GetSceneLightCount() const { return m_lights.size(); }
  float GetLightLevel() const { return m_lightLevel; }

  // The fog of war's questions of the draw pass, and the camera the quads face.
  static bool FogOfWarOn();
  static bool CellInSight(const D3DVECTOR& p);
  static MissileCamera MainCamera();

  // What the manager sets at creation and the saved block holds.
  uint32_t m_serial;
  D3DVECTOR m_start = {0.0f, 0.0f, 0.0f};
  D3DVECTOR m_target = {0.0f, 0.0f, 0.0f};
  InstanceId m_owner = -1;
  int16_t m_side = 8;
  InstanceId m_targetObject = -1;
  uint8_t m_launched = 0;
  // When the flight is to begin, or once launched when it began: a saved game stores it as the
  // time from the save, which for a flight under way is the time it has flown.
  int32_t m_launchTime = -1;
  uint8_t m_induced = 0;
  cObjectStats m_stats;
  // What names the missile to scripts: the manager's handle.
  void* m_handle = nullptr;

private:
  // The flight from `began` on, its effects from now; a fresh one aims at its target (raised to
  // the target's body and led ahead of a mover) and is heard as it is loosed.
  void Fly(int32_t now, int32_t began, bool fresh);
  void FlightStep(int32_t now);
  // Stops the fly particles and closes the flight: the explode light when in view, the shake.
  void CloseFlight(int32_t now);
  bool HitTest(const D3DVECTOR& p, int32_t now);
  bool OrdinaryHitTest(const D3DVECTOR& p, int32_t now);
  cMapObjectActiveInstance* PickObjectInCell(GridPos cell, const D3DVECTOR& p) const;
  bool IsBetterHit(const cMapObjectActiveInstance* a, const cMapObjectActiveInstance* b, const D3DVECTOR& p) const;
  void HitObject(cMapObjectActiveInstance* o, int32_t now);
  void Callback(const cString& name, InstanceId object, bool withObject);
  void CreateTrails(int32_t now);
  void UpdateTrails(int32_t now);
  void StopTrails(int32_t now);
  void FeedTrails(const D3DVECTOR& p, bool final, int32_t now);
  void UpdateFlyParticles();
  void StopFlyParticles();
  void PlayImpactParticle();
  bool IsInView() const;
  void StartLight(const MissileLight& light, bool impact, int32_t now);
  void UpdateLight(int32_t now);
  // Puts the light into the map sectors it reaches, or moves the ones placed there.
  void PlaceLights(float intensity);
  void RemoveLights();
  void Shake();

  cMissile* m_type;  // not owned
  int16_t m_pointCount = 0;
  std::vector<MissilePathPoint> m_path;
  float m_speed = -1.0f;
  D3DVECTOR m_velocity = {0.0f, 0.0f, 0.0f};
  int16_t m_pointIndex = -1;
  GridPos m_lastEmptyCell;
  InstanceId m_lastHit = -1;
  int16_t m_gravity = 0, m_splashRadius = 0;
  float m_flightTime = 0.0f;
  uint8_t m_finished = 0, m_trailsGone = 0, m_lightDone = 1, m_trailTexturesReleased = 1, m_passTarget = 0;
  uint8_t m_impact = 0, m_hitObject = 0;
  // A directed missile whose target is gone tests objects as any other, this missile only.
  uint8_t m_directedLost = 0;
  int32_t m_flyEffect = -1, m_flyEffect2 = -1;
  std::vector<std::unique_ptr<cTrail>> m_trails;
  int32_t m_lightStart = 0;
  MissileLight m_light;
  uint8_t m_impactLight = 0;
  D3DVECTOR m_impactPosition = {0.0f, 0.0f, 0.0f};
  float m_lightLevel = 0.0f;
  struct SceneLight {
    SceneObject* holder;  // not owned: a map sector's scene object
    Light* light;         // owned by the holder
  };
  std::vector<SceneLight> m_lights;
  int16_t m_lightSectors[2] = {-1, -2};
};

// A draw from the missiles' own random stream: the look of trails and the camera's shake are
// cosmetic and differ between machines, so they never draw from the game's dice.
int32_t MissileCosmeticRange(int32_t a, int32_t b);
