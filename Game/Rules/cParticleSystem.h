// One of the game's own particle emitters (construction sparkles, capture rings, blood, smoke):
// it releases particles at intervals, moves them with gravity, air resistance, wind, spirals or
// circles, animates their colour and size, spins them, lets collision planes bounce, stick or
// recycle them, and writes them into the renderer's shared buffers as point sprites or quads.
// The renderer (cParticleRenderer) makes, updates, draws and deletes every system.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Framework/Services/cController1D.h"
#include "Framework/Services/cController3D.h"
#include "Framework/Services/cControllerRGBA.h"
#include "Platform/d3d9/D3D9.h"

struct GameParticle {
  float position[3];
  float base[3];  // where it was released: the centre of its spiral or circle
  float velocity[3];
  float birth;
  float size;
  float colour[4];
  float spin;
  float angle;
  int16_t segment;
  bool facesCamera;  // false once stuck to a plane
  int32_t next;      // the next particle of its list; -1 ends it
};

struct CollisionPlane {
  float normal[3];
  float point[3];
  float bounce;
  int32_t result;  // 0 bounce, 1 stick, 2 recycle
};

class cParticleSystem {
public:
  enum { kAnimations = 5 };
  cParticleSystem();
  virtual ~cParticleSystem();
  cParticleSystem(const cParticleSystem&) = delete;
  cParticleSystem& operator=(const cParticleSystem&) = delete;

  void SetTexture(const char* fileName);
  // Pushed in front of the planes already there.
  void AddCollisionPlane(const float normal[3], const float point[3], float bounce, int32_t result);
  void SetColourAnimation(const float (&colours)[kAnimations][4]);
  void SetSizeAnimation(const float (&sizes)[kAnimations]);
  void SetMovingEmitter(bool on, float x, float y, float z, float finalVariation, float start, float end);
  void SetSpiral(bool on, float height, float startRadius, float endRadius, float cycles);
  void SetCircle(bool on, float radius, float cycles);
  // The pool holds the system's largest count at once, made before the first release.
  void SetMaxParticles(int32_t max);

  // Device data: E_FAIL while the renderer has no buffers or the texture cannot be loaded.
  HRESULT Init(IDirect3DDevice9* device);
  // The simulation step of dt seconds.
  HRESULT Update(float dt);
  // Every live particle to the free list.
  void Restart();
  HRESULT Render(IDirect3DDevice9* device);
  bool IsInRect(int32_t x0, int32_t y0, int32_t x1, int32_t y1) const;

  // The live particles, newest first, for the renderer and the tests.
  template <class Each>
  void ForEachLive(Each each) const {
    for (int32_t i = m_live; i >= 0; i = m_pool[static_cast<size_t>(i)].next) each(m_pool[static_cast<size_t>(i)]);
  }
  int32_t FreeCount() const;
  size_t PoolSize() const { return m_pool.size(); }
  // Whether the particles go out as point sprites (else as quads).
  bool DrawsAsPoints() const;
  // The packed A, R, G, B colour of four channels 0..1.
  static D3DCOLOR PackColour(const float colour[4]);

  uint32_t m_liveCount = 0;
  float m_time = 0.0f;
  float m_lastRelease = 0.0f;
  float m_maxPointSize = 0.0f;
  bool m_pointSizePerVertex = false;
  bool m_visible = true;
  bool m_ready = false;
  IDirect3DTexture9* m_texture = nullptr;  // the renderer's cache holds it
  int32_t m_total = 0;
  int32_t m_emitted = 0;
  int32_t m_releaseCount = 1;
  float m_releaseInterval = 1.0f;
  float m_life = 1.0f;
  float m_size = 10.01f;
  float m_sizeVariation = 0.0f;
  float m_colour[4] = {1.0f, 1.0f, 1.0f, 1.0f};
  float m_position[3] = {};
  float m_velocity[3] = {};
  float m_gravity[3] = {};
  bool m_wind = false;
  bool m_airResistance = true;
  float m_velocityVariation = 1.0f;
  float m_positionVariation = 0.0f;
  std::string m_textureName = "particle.bmp";
  bool m_positionPerimeter = true;
  bool m_positionPlanar = false;
  bool m_positionPlanes[3] = {true, true, true};
  bool m_velocityPlanar = false;
  bool m_velocityPlanes[3] = {};
  bool m_colourAnimated = false;
  bool m_sizeAnimated = false;
  float m_animationStart[kAnimations] = {};
  float m_animationEnd[kAnimations] = {};
  float m_animationColour[kAnimations][4] = {};
  float m_animationSize[kAnimations] = {0.01f, 0.01f, 0.01f, 0.01f, 0.01f};
  std::unique_ptr<cLinearController1D> m_sizeControllers[kAnimations];
  std::unique_ptr<cLinearControllerRGBA> m_colourControllers[kAnimations];
  bool m_stopEmitting = false;
  uint8_t m_blend = 1;  // 0 alpha, 1 additive
  int16_t m_trailSteps = 1;
  bool m_movingEmitter = false;
  bool m_spiral = false;
  bool m_circle = false;
  bool m_rotation = false;
  float m_rotationSpeed = 0.0f;
  float m_rotationSpeedVariation = 0.0f;
  int32_t m_rotationAxis = 0;
  bool m_randomStart = false;
  int32_t m_endTime = 0;  // game time in ms; 0 none
  int16_t m_animationCount = 0;
  std::vector<CollisionPlane> m_planes;  // newest first
  std::unique_ptr<cLinearController1D> m_movingVariation;
  std::unique_ptr<cLinearController3D> m_movingPosition;
  std::unique_ptr<cSpiralController3D> m_spiralController;
  std::unique_ptr<cCircleController3D> m_circleController;

private:
  int32_t m_maxParticles = 1;
  std::vector<GameParticle> m_pool;
  int32_t m_live = -1;
  int32_t m_free = -1;

  void Step(GameParticle& p, float dt);
  void Release();
  HRESULT RenderPoints(IDirect3DDevice9* device);
  HRESULT RenderQuads(IDirect3DDevice9* device);
};
