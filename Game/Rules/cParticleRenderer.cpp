/*
 * Keeps the particle definitions read from XML, builds live systems from them, and steps, culls
 * and draws those systems. A system starts as a fresh cParticleSystem filled from a definition,
 * and its entry in the list owns it from then on. Update advances the wind and the visible systems
 * and marks the ones whose time is up; Render draws the entries that are still flagged visible.
 * The buffers and cached textures belong to the renderer and the systems only borrow them, so they
 * must be taken from the systems before they are released. While the device is lost, both Update
 * and Render return at once.
 */
#include "Game/Rules/cParticleRenderer.h"

#include <strings.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "Engine/ar3d/RenderDevice.h"
#include "Engine/ar3d/View.h"
#include "Framework/Base/cXMLFile.h"
#include "Game/Rules/ParticleRandom.h"
#include "Game/Rules/cParticleSystem.h"
#include "Game/Rules/EffectStates.h"
#include "Game/Scenario/cGameTimer.h"
#include "Platform/d3dx/D3DX9Math.h"
#include "Platform/d3dx/D3DX9Tex.h"

using particle_random::Range;

// Starts as a steady 0.5 along x. StepWind changes it in place, and a system's Step reads it when
// both air resistance and wind are on.
float cParticleRenderer::s_wind[3] = {0.5f, 0.0f, 0.0f};

namespace {
// Culling runs this often, with a sphere this large around each system.
const int32_t kCleanUpMs = 100;
// One fixed sphere serves all systems here; the radius kept in an entry plays no part in the
// culling.
const float kCullRadius = 500.0f;
// Effects shorter than this that start out of view are not made at all.
const int32_t kShortEffectMs = 4000;
const float kShortEffectRadius = 50.0f;
// A gust starts when a draw of 0..100 falls at or under this, and blows over this many steps.
const float kGustChance = 0.8f;
// Counted in calls of Update, not in time, so a gust takes longer at a lower frame rate.
const int32_t kGustSteps = 40;
const char kFolder[] = "Assets\\Particle\\";

// Any result but 0 from classify_sphere counts as in view.
bool InView(const float position[3], float radius) {
  const D3DVECTOR centre = {position[0], position[1], position[2]};
  return main_view.classify_sphere(&centre, radius) != 0;
}
}  // namespace

// All slots are allocated here and the vector is not resized later, so a reference to a definition
// stays good while more files load.
cParticleRenderer::cParticleRenderer() : m_definitions(kMaxDefinitions) {}

// ClearSystems runs first, so InvalidateDeviceObjects finds no systems or textures left. The last
// ReleaseBuffers covers a renderer that is not active, and does nothing when the buffers are
// already gone.
cParticleRenderer::~cParticleRenderer() {
  if (m_active) {
    m_active = false;
    ClearSystems();
    InvalidateDeviceObjects();
  }
  ReleaseBuffers();
}

// Touches no device: the buffers come later, from Render or RestoreDeviceObjects.
bool cParticleRenderer::Activate() {
  m_active = true;
  return true;
}

bool cParticleRenderer::LoadDefinition(const char* file) {
  // A name that is too long is refused instead of cut, so the copy and the path below hold it
  // whole.
  if (!file || !file[0] || std::strlen(file) >= ParticleDefinition::kTextSize) return false;
  for (int32_t i = 0; i < m_definitionCount; ++i)
    if (strcasecmp(m_definitions[static_cast<size_t>(i)].fileName, file) == 0) return true;
  // Tested after the search, so a file already loaded still gives true when the table is full.
  if (m_definitionCount >= kMaxDefinitions) return false;
  ParticleDefinition& slot = m_definitions[static_cast<size_t>(m_definitionCount)];
  // The slot may still hold what a failed load left in it, so it goes back to the defaults first.
  slot = ParticleDefinition();
  std::strncpy(slot.fileName, file, sizeof slot.fileName - 1);
  char path[sizeof kFolder + ParticleDefinition::kTextSize];
  std::snprintf(path, sizeof path, "%s%s", kFolder, file);
  cXMLFile xml;
  if (!xml.SetFileName(path) || !xml.Load() || !ReadParticleDefinition(xml, &slot)) return false;
  // The slot counts only from here. After a failed load the count is unchanged and the next file
  // uses the same slot.
  ++m_definitionCount;
  return true;
}

int32_t cParticleRenderer::FindDefinition(const char* name) const {
  if (!name) return -1;
  for (int32_t i = 0; i < m_definitionCount; ++i)
    if (std::strcmp(m_definitions[static_cast<size_t>(i)].name, name) == 0) return i;
  return -1;
}

cParticleSystem* cParticleRenderer::CreateSystemByName(const char* name, const float position[3], uint8_t mode,
                                                       int32_t lifetime) {
  const int32_t index = FindDefinition(name);
  return index < 0 ? nullptr : CreateSystemFromDefinition(index, position, mode, lifetime);
}

// Fills a new system in an order that matters: position, colour, size, life and the animation
// times go in before the setters that build controllers, because those read the members at the
// moment of the call.
cParticleSystem* cParticleRenderer::CreateSystemFromDefinition(int32_t index, const float position[3], uint8_t mode,
                                                               int32_t lifetime) {
  if (index < 0 || index >= m_definitionCount) return nullptr;
  const ParticleDefinition& d = m_definitions[static_cast<size_t>(index)];
  // Settled before CreateSystem, so the test for short effects also sees a lifetime that came from
  // the definition.
  if (lifetime == -1) lifetime = d.lifetime;
  cParticleSystem* s = CreateSystem(position, d.radius, lifetime, mode, 0);
  if (!s) return nullptr;
  // End on the game clock in milliseconds: a lifetime of 2000 made at 10000 ends at 12000. An end
  // time of 0 means no end, and Update skips it.
  s->m_endTime = lifetime == 0 ? 0 : cGameTimer::GetInstance()->m_total + lifetime;
  s->SetTexture(d.texture);
  s->SetMaxParticles(d.maxParticles);
  s->m_total = d.total;
  s->m_releaseCount = d.releaseCount;
  s->m_releaseInterval = d.releaseInterval;
  s->m_life = d.life;
  s->m_size = d.size;
  s->m_sizeVariation = d.sizeVariation;
  std::copy(d.colour, d.colour + 4, s->m_colour);
  s->m_blend = d.blend;
  // The definition's position is an offset from the caller's point. The view test in CreateSystem
  // has already run on the caller's point without it.
  for (int i = 0; i < 3; ++i) s->m_position[i] = position[i] + d.position[i];
  s->m_positionVariation = d.positionVariation;
  std::copy(d.velocity, d.velocity + 3, s->m_velocity);
  s->m_velocityVariation = d.velocityVariation;
  std::copy(d.gravity, d.gravity + 3, s->m_gravity);
  s->m_airResistance = d.airResistance;
  s->m_wind = d.wind;
  s->m_animationCount = d.animationCount;
  std::copy(d.animationStart, d.animationStart + ParticleDefinition::kMaxAnimations, s->m_animationStart);
  std::copy(d.animationEnd, d.animationEnd + ParticleDefinition::kMaxAnimations, s->m_animationEnd);
  s->m_colourAnimated = d.colourAnimated;
  s->m_sizeAnimated = d.sizeAnimated;
  // With no animation the controllers stay null; Step then gives every particle the plain m_colour
  // and leaves its size as released.
  if (d.animationCount > 0) {
    s->SetSizeAnimation(d.animationSize);
    s->SetColourAnimation(d.animationColour);
  }
  s->m_trailSteps = d.trailSteps;
  s->m_positionPlanar = d.positionPlanar;
  s->m_positionPerimeter = d.positionPerimeter;
  std::copy(d.positionPlanes, d.positionPlanes + 3, s->m_positionPlanes);
  s->m_velocityPlanar = d.velocityPlanar;
  std::copy(d.velocityPlanes, d.velocityPlanes + 3, s->m_velocityPlanes);
  // The emitter's path and spread start from m_position and m_positionVariation as they are now,
  // so both must be set above.
  s->SetMovingEmitter(d.movingEmitter, d.movingOffset[0], d.movingOffset[1], d.movingOffset[2], d.movingVariation,
                      d.movingStart, d.movingEnd);
  s->SetSpiral(d.spiral, d.spiralHeight, d.spiralStartRadius, d.spiralEndRadius, d.spiralCycles);
  s->SetCircle(d.circle, d.circleRadius, d.circleCycles);
  s->m_rotation = d.rotation;
  s->m_rotationSpeed = static_cast<float>(d.rotationSpeed);
  s->m_rotationSpeedVariation = static_cast<float>(d.rotationSpeedVariation);
  s->m_rotationAxis = d.rotationAxis;
  s->m_randomStart = d.randomStart;
  for (int16_t i = 0; i < d.planeCount; ++i) {
    const ParticleDefinition::Plane& p = d.planes[i];
    // The definition's plane points are relative to the system, while collisions are tested in
    // world space. Only the point is shifted; the normal is a direction.
    const float point[3] = {position[0] + p.point[0], position[1] + p.point[1], position[2] + p.point[2]};
    s->AddCollisionPlane(p.normal, point, p.bounce, p.result);
  }
  // The result is not needed here: if the buffers or the texture are not there yet, m_ready stays
  // false and Render calls Init again.
  s->Init(RenderDevice::device);
  return s;
}

// The position serves only the view test; the caller must set the system's own m_position.
// Lifetime 0 means endless here and passes the test, and callers must be ready for null.
cParticleSystem* cParticleRenderer::CreateSystem(const float position[3], int32_t radius, int32_t lifetime,
                                                 uint8_t mode, uint8_t second) {
  if (lifetime >= 1 && lifetime < kShortEffectMs && !InView(position, kShortEffectRadius)) return nullptr;
  auto entry = std::make_unique<ParticleSystemEntry>();
  entry->mode = mode;
  entry->second = second;
  entry->radius = radius;
  entry->system = std::make_unique<cParticleSystem>();
  // Taken before the move below leaves entry empty. The system lives on the heap, so this pointer
  // stays good when the list shifts its entries.
  cParticleSystem* system = entry->system.get();
  m_systems.insert(m_systems.begin(), std::move(entry));
  return system;
}

// Compares addresses and does not read through the argument, so it can be asked about a system
// that has been deleted.
ParticleSystemEntry* cParticleRenderer::FindEntry(const cParticleSystem* system) {
  for (const std::unique_ptr<ParticleSystemEntry>& e : m_systems)
    if (e->system.get() == system) return e.get();
  return nullptr;
}

// Deletes the system at once with its live particles, where Stop lets them die out. A pointer that
// is not in the list removes nothing.
void cParticleRenderer::RemoveSystem(cParticleSystem* system) {
  m_systems.erase(
      std::remove_if(m_systems.begin(), m_systems.end(),
                     [&](const std::unique_ptr<ParticleSystemEntry>& e) { return e->system.get() == system; }),
      m_systems.end());
}

cParticleSystem* cParticleRenderer::Running(cParticleSystem* system) {
  cParticleRenderer* renderer = Singleton<cParticleRenderer>::Peek();
  return system && renderer && renderer->FindEntry(system) ? system : nullptr;
}

void cParticleRenderer::Stop(cParticleSystem* system) {
  // -1 is not 0, so it counts as an end, and it lies before any game time from 0 up: the next
  // Update marks the system finished.
  if (Running(system)) system->m_endTime = -1;
}

// A finished system out of view goes too: hidden systems are not stepped, so its last particles
// would never die and the system would stay for the rest of the level.
void cParticleRenderer::CleanUp() {
  m_systems.erase(std::remove_if(m_systems.begin(), m_systems.end(),
                                 [](const std::unique_ptr<ParticleSystemEntry>& e) {
                                   // Asks the view as it is now; the visible flag may be left from
                                   // the previous pass.
                                   return e->finished &&
                                          (e->system->m_liveCount == 0 || !InView(e->system->m_position, kCullRadius));
                                 }),
                  m_systems.end());
  // Runs after the erase, so only the systems that stay are tested. The flag then holds until the
  // next pass, and a system that comes into view may appear that much later.
  for (const std::unique_ptr<ParticleSystemEntry>& e : m_systems)
    e->visible = InView(e->system->m_position, kCullRadius);
}

// Each call either moves a gust one step on or draws for a new one. When a gust ends the wind
// stays where it arrived, until the next gust.
void cParticleRenderer::StepWind() {
  if (m_gusting) {
    for (int i = 0; i < 3; ++i) s_wind[i] += m_gustStep[i];
    if (--m_gustStepsLeft <= 0) m_gusting = false;
    return;
  }
  if (Range(0.0f, 100.0f) > kGustChance) return;
  for (int i = 0; i < 3; ++i) {
    m_gustTarget[i] = Range(m_gustMin[i], m_gustMax[i]);
    // Equal steps that reach the target after 40 calls: from 0.5 to 0.9 the step is 0.01. The
    // first one is added by the next call.
    m_gustStep[i] = (m_gustTarget[i] - s_wind[i]) / kGustSteps;
  }
  m_gusting = true;
  m_gustStepsLeft = kGustSteps;
}

void cParticleRenderer::Update(int32_t now) {
  if (!m_active || m_deviceLost) return;
  // 0 means that no pass has run yet, so the first update culls. After a pass at 1000 the next
  // comes with the first update later than 1100.
  if (m_nextCleanUp == 0 || m_nextCleanUp < now) {
    m_nextCleanUp = now + kCleanUpMs;
    CleanUp();
  }
  StepWind();
  // The first step after the start only notes the game time: the clock before it is no game's.
  m_previousTime = m_currentTime < 0 ? now : m_currentTime;
  m_currentTime = now;
  // The systems count in seconds: a frame of 50 ms gives 0.05, and the first step gives 0.
  m_frameStep = static_cast<float>(m_currentTime - m_previousTime) * 0.001f;
  // A hidden system is not stepped, but its end comes all the same.
  for (const std::unique_ptr<ParticleSystemEntry>& e : m_systems) {
    cParticleSystem* s = e->system.get();
    if (e->visible) s->Update(m_frameStep);
    // Tested after the step, so a visible system can still release in the frame its time runs out.
    // The entry is only marked here; CleanUp erases it, never this loop.
    if (s->m_endTime != 0 && s->m_endTime < now) {
      e->finished = true;
      s->m_stopEmitting = true;
    }
  }
}

// Holds only until the next CleanUp, which sets each flag from the view again.
void cParticleRenderer::SetAllVisible(bool visible) {
  for (const std::unique_ptr<ParticleSystemEntry>& e : m_systems) e->visible = visible;
}

// Makes only what is missing, so Render can call it every frame, and a buffer that could not be
// created is tried again the next time.
void cParticleRenderer::CreateBuffers() {
  IDirect3DDevice9* device = RenderDevice::device;
  if (!device) return;
  // Dynamic buffers must live in the default pool, and such resources have to be released before
  // the device can be reset.
  const DWORD usage = D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY;
  if (!m_pointBuffer &&
      FAILED(device->CreateVertexBuffer(kBufferVertices * sizeof(ParticlePointVertex), usage | D3DUSAGE_POINTS,
                                        kPointFvf, D3DPOOL_DEFAULT, &m_pointBuffer, nullptr)))
    m_pointBuffer = nullptr;
  if (!m_quadBuffer && FAILED(device->CreateVertexBuffer(kBufferVertices * sizeof(ParticleQuadVertex), usage, kQuadFvf,
                                                         D3DPOOL_DEFAULT, &m_quadBuffer, nullptr)))
    m_quadBuffer = nullptr;
  if (!m_quadIndices) {
    // Six indices for every four vertices: 2048 vertices make 512 quads and 3072 indices.
    const UINT count = kBufferVertices * 3 / 2;
    if (FAILED(device->CreateIndexBuffer(count * sizeof(uint16_t), usage, D3DFMT_INDEX16, D3DPOOL_DEFAULT,
                                         &m_quadIndices, nullptr))) {
      m_quadIndices = nullptr;
      return;
    }
    // Every batch uses the same pattern from its own first vertex: written once.
    void* bytes = nullptr;
    if (FAILED(m_quadIndices->Lock(0, count * sizeof(uint16_t), &bytes, D3DLOCK_DISCARD))) return;
    uint16_t* out = static_cast<uint16_t*>(bytes);
    for (UINT q = 0; q < kBufferVertices / 4; ++q) {
      const uint16_t b = static_cast<uint16_t>(q * 4);
      // Two triangles over the corner order that RenderQuads writes, sharing the edge between
      // corners 1 and 2. Quad 3 starts at vertex 12 and gives 12, 14, 13 and 13, 14, 15.
      const uint16_t pattern[6] = {b,
                                   static_cast<uint16_t>(b + 2),
                                   static_cast<uint16_t>(b + 1),
                                   static_cast<uint16_t>(b + 1),
                                   static_cast<uint16_t>(b + 2),
                                   static_cast<uint16_t>(b + 3)};
      std::copy(pattern, pattern + 6, out + q * 6);
    }
    m_quadIndices->Unlock();
  }
}

// Clearing the pointers makes a second call do nothing and turns HasBuffers false, so Init fails
// until CreateBuffers has run again.
void cParticleRenderer::ReleaseBuffers() {
  if (m_pointBuffer) m_pointBuffer->Release();
  if (m_quadBuffer) m_quadBuffer->Release();
  if (m_quadIndices) m_quadIndices->Release();
  m_pointBuffer = nullptr;
  m_quadBuffer = nullptr;
  m_quadIndices = nullptr;
}

void cParticleRenderer::Render() {
  IDirect3DDevice9* device = RenderDevice::device;
  if (!m_active || m_deviceLost || !device) return;
  // Must come before the loop, as a system's Init fails while any of the three buffers is missing.
  CreateBuffers();
  // Camera-facing quads turn by the view's rotation undone.
  D3DXMATRIX inverse;
  // A view matrix that cannot be inverted leaves the matrix of an earlier frame in use.
  if (D3DXMatrixInverse(&inverse, nullptr, reinterpret_cast<const D3DXMATRIX*>(main_view.get_device_view_matrix()))) {
    // Only the turn is wanted: RenderQuads adds each particle's world position itself.
    inverse._41 = inverse._42 = inverse._43 = 0.0f;
    std::memcpy(m_inverseView, &inverse, sizeof m_inverseView);
  }
  BeginEffectScene(device);
  device->SetRenderState(D3DRS_DEPTHBIAS, 2);
  RenderDevice::states_dirty = true;
  for (const std::unique_ptr<ParticleSystemEntry>& e : m_systems) {
    if (!e->visible) continue;
    cParticleSystem* s = e->system.get();
    if (!s->m_ready && FAILED(s->Init(device))) continue;
    // Blend 0 mixes by the source alpha. Any other value adds source and target whole, so alpha
    // has no part in the blend factors.
    const bool alpha = s->m_blend == 0;
    device->SetRenderState(D3DRS_SRCBLEND, alpha ? D3DBLEND_SRCALPHA : D3DBLEND_ONE);
    device->SetRenderState(D3DRS_DESTBLEND, alpha ? D3DBLEND_INVSRCALPHA : D3DBLEND_ONE);
    SetTextureTimesDiffuse(device);
    RenderDevice::set_stage_texture(device, 0, s->m_texture);
    s->Render(device);
  }
  device->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
  device->EndScene();
}

// The cache holds the one reference to each texture. Callers get a borrowed pointer, must not
// release it, and must drop it when the cache is cleared.
IDirect3DTexture9* cParticleRenderer::GetTexture(const char* file) {
  if (!file || !file[0] || std::strlen(file) >= ParticleDefinition::kTextSize) return nullptr;
  for (const CachedTexture& t : m_textures)
    if (strcasecmp(t.file.c_str(), file) == 0) return t.texture;
  IDirect3DDevice9* device = RenderDevice::device;
  if (!device) return nullptr;
  char path[sizeof kFolder + ParticleDefinition::kTextSize];
  std::snprintf(path, sizeof path, "%s%s", kFolder, file);
  IDirect3DTexture9* texture = nullptr;
  // A failed load is not remembered, so the next request tries the file again.
  if (FAILED(D3DXCreateTextureFromFileA(device, path, &texture)) || !texture) return nullptr;
  m_textures.push_back({file, texture});
  return texture;
}

// Clears each system's texture pointer and m_ready before the textures go, so none can draw with a
// released one. Live particles stay until RestoreDeviceObjects restarts the systems.
void cParticleRenderer::InvalidateDeviceObjects() {
  m_deviceLost = true;
  for (const std::unique_ptr<ParticleSystemEntry>& e : m_systems) {
    e->system->m_ready = false;
    e->system->m_texture = nullptr;
  }
  for (const CachedTexture& t : m_textures) t.texture->Release();
  m_textures.clear();
  ReleaseBuffers();
}

void cParticleRenderer::RestoreDeviceObjects() {
  // The buffers come first, because Init refuses to work without them.
  CreateBuffers();
  for (const std::unique_ptr<ParticleSystemEntry>& e : m_systems) {
    e->system->Init(RenderDevice::device);
    e->system->Restart();
  }
  m_deviceLost = false;
}

// The systems go before the textures they point to. Definitions and buffers stay, so a file loaded
// earlier need not be read again.
void cParticleRenderer::ClearSystems() {
  m_systems.clear();
  for (const CachedTexture& t : m_textures) t.texture->Release();
  m_textures.clear();
}
