// A missile type: how its missiles look (a textured quad facing the camera, fly particles,
// lights, trails), how they fly and fight, what shakes the camera, and which Lua functions its
// impacts call. Read from one "Assets\Missiles\*.xml" file; it also lists its live missiles and
// keeps the device objects that draw them.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "Framework/Base/cString.h"
#include "Platform/d3d9/D3D9Types.h"

class cMissileInstance;
class cXMLFile;
class IDirect3DIndexBuffer9;
class IDirect3DTexture9;
class IDirect3DVertexBuffer9;
struct XmlElement;

// A light a missile carries in flight or leaves at its impact; copied whole when it starts.
struct MissileLight {
  int32_t type = 0;  // engine light type: 0 ambient, 1 directional, 2 spot, 3 point
  float x = 0.0f, y = 0.0f, z = 0.0f;
  uint8_t red = 0, green = 0, blue = 0, alpha = 255;
  float brightness = 0.0f, hDir = 0.0f, vDir = 0.0f, radius = 0.0f;
  float attenuation0 = 0.0f, attenuation1 = 0.0f, attenuation2 = 0.0f;
  float p0 = 0.0f;
  int32_t t1 = 0;
  float p1 = 0.0f;
  int32_t t2 = 0;
  float p2 = 0.0f;
  int32_t t3 = 0;

  // The level at e ms after the start: p0 towards p1 until t1, towards p2 until t2, then down
  // to nothing at t3. A span of 0 or less jumps to its end level.
  float Level(int32_t e) const;
};

// One ribbon of a missile type; its trails share the texture and count its users.
struct TrailDefinition {
  TrailDefinition() = default;
  ~TrailDefinition();
  TrailDefinition(const TrailDefinition&) = delete;
  TrailDefinition& operator=(const TrailDefinition&) = delete;

  cString texture;
  int16_t startWidth = 0, endWidth = 0;
  float startAlpha = 0.0f, endAlpha = 0.0f;
  int32_t duration = 0;  // ms
  uint8_t faceCamera = 0;
  int16_t offsetRange = 0;
  int16_t step = 1;  // one segment per this many points; always 1 or more
  uint8_t animateOffset = 0;
  int16_t srcBlend = 5, destBlend = 6;
  int32_t showWhenHit = 0;  // ms
  int32_t textureUsers = 0;
  IDirect3DTexture9* sharedTexture = nullptr;
};

// What the missiles' quads and the trails' ribbons are made of: 24 bytes.
struct MissileVertex {
  float x, y, z;
  D3DCOLOR diffuse;
  float u, v;
};
static_assert(sizeof(MissileVertex) == 24, "the vertex layout the buffers are sized for");

// The camera as the quads face it: the point the main view looks at and its up axis.
struct MissileCamera {
  D3DVECTOR target = {0.0f, 0.0f, 0.0f};
  D3DVECTOR up = {0.0f, 0.0f, 1.0f};
};

class cMissile {
public:
  enum { kShapeSphere = 0, kShapeCylinder = 1 };
  // The per-type vertex ring and the block of it one batch takes.
  enum { kRingVertices = 2000, kBlockVertices = 500, kBlockIndices = kBlockVertices * 3 / 2 };

  cMissile() = default;
  virtual ~cMissile();
  cMissile(const cMissile&) = delete;
  cMissile& operator=(const cMissile&) = delete;

  // The root element's attributes and every child element; false when the file is not a
  // complete type (no "Missile" root, no name or no texture).
  bool Read(cXMLFile& xml);

  const cString& GetName() const { return m_name; }
  const cString& GetGroundCallback() const { return m_groundCallback; }
  const cString& GetTargetCallback() const { return m_targetCallback; }
  const cString& GetFinalStepCallback() const { return m_finalStepCallback; }
  const cString& GetInducedCallback() const { return m_inducedCallback; }
  const cString& GetInitSound() const { return m_initSound; }

  void AddInstance(cMissileInstance* missile);
  void RemoveInstance(cMissileInstance* missile);
  const std::vector<cMissileInstance*>& GetInstances() const { return m_instances; }
  void AddTrailDefinition(std::unique_ptr<TrailDefinition> definition);

  // The quad of one missile at P flying along D into four vertices.
  void FillQuad(const D3DVECTOR& p, const D3DVECTOR& d, const MissileCamera& camera, MissileVertex* out) const;
  // Whether the draw pass shows the missile's quad: flying, or lingering where it may stay.
  bool ShowsQuad(const cMissileInstance& missile) const;

  // Draws every live missile's quad in 500-vertex blocks of the type's ring, then lets each
  // show its fly particles and draw its trails; a failed lock or draw gives its code.
  HRESULT Draw();
  HRESULT RestoreDeviceObjects();
  void ReleaseDeviceObjects();

  cString m_name;
  cString m_texture;
  int16_t m_width = 0, m_length = 0;
  int16_t m_shape = kShapeCylinder;
  float m_speed = 200.0f;
  float m_duration = 1.0f;
  int16_t m_combat = 0, m_damage = 0;
  int16_t m_gravity = 0;
  int16_t m_minRange = 4, m_maxRange = 10;
  int32_t m_siege = 0;
  uint8_t m_pierce = 0;
  int16_t m_splashRadius = 0;
  uint8_t m_directed = 0;
  uint8_t m_noHitStay = 0;
  int32_t m_hitGroundAheadTime = 0;
  uint8_t m_inducible = 0;
  int16_t m_impactParticle = -1;
  int16_t m_flyParticle = -1, m_flyParticleAttach = 0;
  int16_t m_flyParticle2 = -1, m_flyParticle2Attach = 0;
  float m_lightColour[4] = {1.0f, 1.0f, 1.0f, 1.0f};
  uint8_t m_hasFlyLight = 0, m_hasExplodeLight = 0;
  MissileLight m_flyLight, m_explodeLight;
  std::vector<std::unique_ptr<TrailDefinition>> m_trails;
  int16_t m_trailCount = 0;
  uint8_t m_shakeEnable = 0;
  float m_shakeMagnitude = 1.0f;
  int32_t m_shakeDuration = -1;  // ms; -1: 2000 at use
  float m_shakeChance = 1.0f;
  int16_t m_ringCursor = 0;
  uint8_t m_alphaBlend = 0;
  uint8_t m_passTarget = 0;
  cString m_groundCallback, m_targetCallback, m_finalStepCallback, m_inducedCallback, m_initSound;

private:
  void ReadStats(cXMLFile& xml, XmlElement* e);
  HRESULT LockBlock(MissileVertex** vertices, uint16_t** indices);
  HRESULT DrawBlock(int32_t vertices);

  std::vector<cMissileInstance*> m_instances;  // not owned
  IDirect3DVertexBuffer9* m_vertexBuffer = nullptr;
  IDirect3DIndexBuffer9* m_indexBuffer = nullptr;
  IDirect3DTexture9* m_textureObject = nullptr;
};

// The six indices of the quad whose four vertices start at b: two triangles.
void FillQuadIndices(uint16_t b, uint16_t* out);
// Loads "Assets\Missiles\<name>"; null when the name is empty, there is no device or the file
// cannot be read.
IDirect3DTexture9* LoadMissileTexture(const cString& name);
