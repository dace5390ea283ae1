/*
 * Releases, moves and draws the particles of one system. Update advances the system's clock, moves
 * the emitter, frees dead particles, steps the others and then releases new ones; Render writes
 * the live ones into the renderer's shared buffers as point sprites or quads. Particles sit in one
 * pool and are chained by index into a live and a free list, so the two list heads and m_liveCount
 * must change together. The setters for animation, spiral, circle and moving emitter build
 * controllers from the members as they stand, so those must be filled in first. Nothing is drawn
 * until Init has succeeded, but Update works without it.
 */
#include "Game/Rules/cParticleSystem.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Engine/ar3d/Math3D.h"
#include "Game/Rules/ParticleRandom.h"
#include "Game/Rules/cParticleRenderer.h"
#include "Platform/d3dx/D3DX9Math.h"

using particle_random::Range;

namespace {
const float kPi = 3.14159265358979f;
// A trail's copies stand this much of the velocity apart, and shrink this much each.
const float kTrailSpacing = 0.04f;
// In units of size, not a share of it, and applied by RenderPoints only; trails of quads keep
// their full size. Copy 3 stands 0.12 of the velocity back and is 0.15 smaller.
const float kTrailShrink = 0.05f;

// An even draw of the height z and of the angle spreads directions evenly over the sphere. The
// ring at that height has radius r: z = 0.6 gives 0.8. The max keeps rounding from putting a
// negative number under the root.
void RandomUnitVector(float out[3]) {
  const float z = Range(-1.0f, 1.0f);
  const float r = std::sqrt(std::max(0.0f, 1.0f - z * z));
  const float t = Range(-kPi, kPi);
  out[0] = std::cos(t) * r;
  out[1] = std::sin(t) * r;
  out[2] = z;
}
void Scale(float v[3], float s) {
  v[0] *= s;
  v[1] *= s;
  v[2] *= s;
}
// The distance is drawn evenly along the radius, so the points lie denser near the centre than an
// even filling of the ball would.
void RandomInSphere(float out[3]) {
  RandomUnitVector(out);
  Scale(out, Range(0.0f, 1.0f));
}
// Each true flag allows its axis. With one axis the result is exactly 1 or -1 along it; with more,
// the draw comes from a box, so the directions lean towards its diagonals.
void RandomMaskedDirection(const bool planes[3], float out[3]) {
  out[0] = out[1] = out[2] = 0.0f;
  // No axis allowed gives the zero vector, and the caller's variation then adds nothing.
  if (!planes[0] && !planes[1] && !planes[2]) return;
  for (int i = 0; i < 3; ++i)
    if (planes[i]) do
        out[i] = Range(-1.0f, 1.0f);
      while (out[i] == 0.0f);
  // A draw of exactly 0 is repeated above, so an allowed axis always adds to this length.
  const float length = std::sqrt(out[0] * out[0] + out[1] * out[1] + out[2] * out[2]);
  if (length > 0.0f) Scale(out, 1.0f / length);
}
void RandomInMaskedBall(const bool planes[3], float out[3]) {
  RandomMaskedDirection(planes, out);
  Scale(out, Range(0.0f, 1.0f));
}
// 0 in front of the plane, 1 behind it, 2 on it.
int ClassifyPoint(const float p[3], const CollisionPlane& plane) {
  // Distance behind the plane, measured along the normal. With the plane through the origin and
  // normal (0, 1, 0), a point at y = 2 gives -2 and is in front, and y = -2 gives 2 and is behind.
  // Within 0.001 either way it is on the plane.
  const float d = (plane.point[0] - p[0]) * plane.normal[0] + (plane.point[1] - p[1]) * plane.normal[1] +
                  (plane.point[2] - p[2]) * plane.normal[2];
  return d < -0.001f ? 0 : d > 0.001f ? 1 : 2;
}
// Clamps to 0..1 and rounds to the nearest step: 0.5 becomes 128.
uint32_t Channel(float c) {
  if (c >= 1.0f) return 255;
  if (c <= 0.0f) return 0;
  return static_cast<uint32_t>(c * 255.0f + 0.5f);
}
ControllerVector Vec(const float v[3]) { return {v[0], v[1], v[2]}; }
}  // namespace

cParticleSystem::cParticleSystem() = default;
cParticleSystem::~cParticleSystem() = default;

// The input is red, green, blue, alpha; the result has alpha in the top byte. (1, 0.5, 0, 1) packs
// to 0xFFFF8000.
D3DCOLOR cParticleSystem::PackColour(const float c[4]) {
  return (Channel(c[3]) << 24) | (Channel(c[0]) << 16) | (Channel(c[1]) << 8) | Channel(c[2]);
}

// Only keeps the name. Init fetches the texture, so a change shows after the next Init.
void cParticleSystem::SetTexture(const char* fileName) { m_textureName = fileName ? fileName : ""; }

// The normal must have length 1, as the distance test and the bounce both use it as given. Having
// any plane also makes the system draw as quads.
void cParticleSystem::AddCollisionPlane(const float normal[3], const float point[3], float bounce, int32_t result) {
  CollisionPlane plane{{normal[0], normal[1], normal[2]}, {point[0], point[1], point[2]}, bounce, result};
  m_planes.insert(m_planes.begin(), plane);
}

// Chains the segments: the first runs from m_colour to colours[0], and each later one starts from
// the colour the one before ended on. m_animationCount, the start and end times and m_colour must
// be set before the call.
void cParticleSystem::SetColourAnimation(const float (&colours)[kAnimations][4]) {
  for (int i = 0; i < kAnimations; ++i) {
    for (int c = 0; c < 4; ++c) m_animationColour[i][c] = colours[i][c];
    // All controllers are dropped first, so a shorter animation leaves none of the old ones
    // behind.
    m_colourControllers[i].reset();
  }
  const int count = std::clamp<int>(m_animationCount, 0, kAnimations);
  for (int i = 0; i < count; ++i) {
    const float* from = i == 0 ? m_colour : m_animationColour[i - 1];
    const ControllerColour c0{from[0], from[1], from[2], from[3]};
    const ControllerColour c1{colours[i][0], colours[i][1], colours[i][2], colours[i][3]};
    m_colourControllers[i] = std::make_unique<cLinearControllerRGBA>(m_animationStart[i], m_animationEnd[i], c0, c1);
  }
}

// Chained like the colours, with m_size as the start of the first segment.
void cParticleSystem::SetSizeAnimation(const float (&sizes)[kAnimations]) {
  for (int i = 0; i < kAnimations; ++i) {
    m_animationSize[i] = sizes[i];
    m_sizeControllers[i].reset();
  }
  const int count = std::clamp<int>(m_animationCount, 0, kAnimations);
  for (int i = 0; i < count; ++i)
    m_sizeControllers[i] = std::make_unique<cLinearController1D>(m_animationStart[i], m_animationEnd[i],
                                                                 i == 0 ? m_size : sizes[i - 1], sizes[i]);
}

// The offset is counted from the emitter's present place: at x = 10 an offset of 5 moves it from
// 10 to 15 between start and end, in seconds of the system's clock. Turning it off leaves the
// emitter where it has got to.
void cParticleSystem::SetMovingEmitter(bool on, float x, float y, float z, float finalVariation, float start,
                                       float end) {
  m_movingEmitter = on;
  m_movingPosition.reset();
  m_movingVariation.reset();
  if (!on) return;
  if (x != 0.0f || y != 0.0f || z != 0.0f) {
    const float to[3] = {m_position[0] + x, m_position[1] + y, m_position[2] + z};
    m_movingPosition = std::make_unique<cLinearController3D>(start, end, Vec(m_position), Vec(to));
  }
  // No controller is made for a spread that does not change, and Update then leaves
  // m_positionVariation alone.
  if (finalVariation != m_positionVariation)
    m_movingVariation = std::make_unique<cLinearController1D>(start, end, m_positionVariation, finalVariation);
}

// The path is built around the origin and lasts one particle life, so m_life must be set first.
// Step adds it to the place where each particle was released.
void cParticleSystem::SetSpiral(bool on, float height, float startRadius, float endRadius, float cycles) {
  m_spiral = on;
  m_spiralController.reset();
  if (on)
    m_spiralController = std::make_unique<cSpiralController3D>(0.0f, m_life, ControllerVector{0, 0, 0}, height,
                                                               startRadius, endRadius, cycles);
}

// Same rules as the spiral. If both are on, Step and Release follow the spiral.
void cParticleSystem::SetCircle(bool on, float radius, float cycles) {
  m_circle = on;
  m_circleController.reset();
  if (on)
    m_circleController = std::make_unique<cCircleController3D>(0.0f, m_life, ControllerVector{0, 0, 0}, radius, cycles);
}

// Lowering the limit removes no live particle; Release just adds none until the count is below it.
void cParticleSystem::SetMaxParticles(int32_t max) {
  m_maxParticles = std::clamp<int32_t>(max, 0, ParticleDefinition::kMaxParticles);
}

// Walks the free list to its end, a negative index, so the cost grows with its length.
int32_t cParticleSystem::FreeCount() const {
  int32_t n = 0;
  for (int32_t i = m_free; i >= 0; i = m_pool[static_cast<size_t>(i)].next) ++n;
  return n;
}

HRESULT cParticleSystem::Init(IDirect3DDevice9* device) {
  cParticleRenderer* renderer = cParticleRenderer::GetInstance();
  if (!device || !renderer->HasBuffers()) return E_FAIL;
  D3DCAPS9 caps{};
  device->GetDeviceCaps(&caps);
  m_maxPointSize = caps.MaxPointSize;
  // Without a size per vertex in hardware, DrawsAsPoints picks quads.
  m_pointSizePerVertex = (caps.FVFCaps & D3DFVFCAPS_PSIZE) != 0;
  // The pointer is borrowed from the renderer's cache. m_ready is set only once the texture is
  // there, so after a failed first try Render calls Init again.
  m_texture = renderer->GetTexture(m_textureName.c_str());
  if (!m_texture) return E_FAIL;
  m_ready = true;
  return D3D_OK;
}

// Moves every live particle to the free list and keeps the pool's memory. The clock, the last
// release time and m_emitted are not reset, so releasing goes on from where it was.
void cParticleSystem::Restart() {
  while (m_live >= 0) {
    GameParticle& p = m_pool[static_cast<size_t>(m_live)];
    const int32_t next = p.next;
    p.next = m_free;
    m_free = m_live;
    m_live = next;
  }
  m_liveCount = 0;
}

// Moves one live particle by dt seconds: first its place, then colour and size by age, and the
// collision planes last, since they test the new place.
void cParticleSystem::Step(GameParticle& p, float dt) {
  const float age = m_time - p.birth;
  // On a spiral or circle the place is worked out afresh from base and age, not added up, so
  // velocity, gravity and wind do not move the particle.
  if (m_spiralController) {
    const ControllerVector s = m_spiralController->Evaluate(age);
    p.position[0] = p.base[0] + s.x, p.position[1] = p.base[1] + s.y, p.position[2] = p.base[2] + s.z;
  } else if (m_circleController) {
    const ControllerVector c = m_circleController->Evaluate(age);
    p.position[0] = p.base[0] + c.x, p.position[1] = p.base[1] + c.y, p.position[2] = p.base[2] + c.z;
  }
  // For a particle moved by its velocity this is the place before the step, and a plane it runs
  // into puts it back here.
  float old[3] = {p.position[0], p.position[1], p.position[2]};
  if (!m_spiralController && !m_circleController) {
    for (int i = 0; i < 3; ++i) {
      p.velocity[i] += dt * m_gravity[i];
      // With wind the velocity drifts towards s_wind, without it towards rest. In a step of 0.1 s
      // a speed of 10 drops to 9, and a particle at rest in a wind of 0.5 gains 0.05. Without air
      // resistance the wind has no effect.
      if (m_airResistance)
        p.velocity[i] += m_wind ? (cParticleRenderer::s_wind[i] - p.velocity[i]) * dt : -dt * p.velocity[i];
      p.position[i] += dt * p.velocity[i];
    }
    if (p.spin != 0.0f) {
      p.angle += dt * p.spin;
      if (p.angle > kTwoPi) p.angle -= kTwoPi;
    }
  }
  while (p.segment < kAnimations && m_colourControllers[p.segment] && m_animationEnd[p.segment] < age) ++p.segment;
  // When all segments have ended the index would run past the arrays, so it stays on the last one.
  if (p.segment >= kAnimations) p.segment = kAnimations - 1;
  cLinearControllerRGBA* colour = m_colourControllers[p.segment].get();
  // The base colour fills the gaps between segments. With segments at 0..1 s and 2..3 s, age 1.5
  // already points at the second, which has not begun, and shows m_colour.
  if (!colour || age < m_animationStart[p.segment]) {
    for (int c = 0; c < 4; ++c) p.colour[c] = m_colour[c];
  } else {
    const ControllerColour c = colour->Evaluate(age);
    p.colour[0] = c.r, p.colour[1] = c.g, p.colour[2] = c.b, p.colour[3] = c.a;
  }
  // Unlike the colour, the size keeps its last value in a gap.
  if (cLinearController1D* size = m_sizeControllers[p.segment].get())
    if (age >= m_animationStart[p.segment]) p.size = size->Evaluate(age);
  for (const CollisionPlane& plane : m_planes) {
    // Only a point clearly behind the plane has hit it; one in front or on it is left alone.
    if (ClassifyPoint(p.position, plane) != 1) continue;
    switch (plane.result) {
      // Moving the birth back by a whole life makes the particle too old, and the next Update
      // frees it. The list cannot be changed here, as Update is walking it.
      case 2: p.birth -= m_life; break;
      case 1:
        std::copy(old, old + 3, p.position);
        p.velocity[0] = p.velocity[1] = p.velocity[2] = 0.0f;
        // The particle now lies flat where it stopped: RenderQuads leaves out the turn towards the
        // camera.
        p.facesCamera = false;
        break;
      default: {
        std::copy(old, old + 3, p.position);
        // Splits off the part of the velocity along the normal and turns it round, scaled by
        // bounce; the part along the plane is kept. With normal (0, 1, 0), bounce 0.5 and velocity
        // (3, -4, 0), vn is -4 and the result is (3, 2, 0).
        const float vn =
            plane.normal[0] * p.velocity[0] + plane.normal[1] * p.velocity[1] + plane.normal[2] * p.velocity[2];
        for (int i = 0; i < 3; ++i)
          p.velocity[i] = (p.velocity[i] - vn * plane.normal[i]) - plane.bounce * vn * plane.normal[i];
      }
    }
  }
}

void cParticleSystem::Release() {
  // A full system drops the release without a sign to the caller.
  if (static_cast<int32_t>(m_liveCount) >= m_maxParticles) return;
  int32_t index = m_free;
  // Freed slots are used before the pool grows, the one freed last first.
  if (index >= 0) {
    m_free = m_pool[static_cast<size_t>(index)].next;
  } else {
    // The pool is made whole before the first release, so no particle moves once released.
    if (m_pool.capacity() < static_cast<size_t>(m_maxParticles)) m_pool.reserve(static_cast<size_t>(m_maxParticles));
    m_pool.emplace_back();
    index = static_cast<int32_t>(m_pool.size() - 1);
  }
  // Taken only after the pool may have grown, since growing could move the particles and leave the
  // reference dangling.
  GameParticle& p = m_pool[static_cast<size_t>(index)];
  p.next = m_live;
  m_live = index;
  std::copy(m_velocity, m_velocity + 3, p.velocity);
  p.spin = p.angle = 0.0f;
  if (m_rotation) {
    p.spin = Range(m_rotationSpeed - m_rotationSpeedVariation, m_rotationSpeed + m_rotationSpeedVariation);
    p.angle = m_randomStart ? Range(0.0f, kTwoPi) : 0.0f;
  }
  // Without planes the added velocity has the full variation as its length, in any direction. With
  // planes it keeps to the allowed axes and its length is drawn from 0 up.
  if (m_velocityVariation != 0.0f) {
    float v[3];
    if (m_velocityPlanar)
      RandomInMaskedBall(m_velocityPlanes, v);
    else
      RandomUnitVector(v);
    for (int i = 0; i < 3; ++i) p.velocity[i] += m_velocityVariation * v[i];
  }
  p.birth = m_time;
  std::copy(m_position, m_position + 3, p.position);
  std::copy(m_colour, m_colour + 4, p.colour);
  p.facesCamera = true;
  // An animated size starts at exactly m_size, where the first size segment starts too, so there
  // is no jump.
  p.size = m_sizeAnimated ? m_size : Range(m_size - m_sizeVariation, m_size + m_sizeVariation);
  p.segment = 0;
  // Planar keeps the spread to the allowed axes; perimeter puts every particle at the full
  // distance instead of anywhere up to it.
  if (m_positionVariation != 0.0f) {
    float v[3];
    if (!m_positionPlanar && !m_positionPerimeter)
      RandomInSphere(v);
    else if (!m_positionPlanar)
      RandomUnitVector(v);
    else if (!m_positionPerimeter)
      RandomInMaskedBall(m_positionPlanes, v);
    else
      RandomMaskedDirection(m_positionPlanes, v);
    for (int i = 0; i < 3; ++i) p.position[i] += m_positionVariation * v[i];
  }
  // Taken after the spread but before the path's offset, because Step adds that offset to base
  // again every time.
  std::copy(p.position, p.position + 3, p.base);
  // New particles are not stepped in the update that releases them, so the path's first offset is
  // added here for their first frame.
  if (m_spiralController || m_circleController) {
    const ControllerVector o =
        m_spiralController ? m_spiralController->Evaluate(0.0f) : m_circleController->Evaluate(0.0f);
    p.position[0] += o.x, p.position[1] += o.y, p.position[2] += o.z;
  }
  ++m_liveCount;
}

HRESULT cParticleSystem::Update(float dt) {
  m_time += dt;
  // The emitter moves before anything is released, so this update's new particles start from its
  // new place.
  if (m_movingEmitter) {
    if (m_movingVariation) m_positionVariation = m_movingVariation->Evaluate(m_time);
    if (m_movingPosition) {
      const ControllerVector p = m_movingPosition->Evaluate(m_time);
      m_position[0] = p.x, m_position[1] = p.y, m_position[2] = p.z;
    }
  }
  // link points at the index that leads to the current particle, either m_live or the next of the
  // one before, so a dead particle is unlinked by one write. The pool must not grow during the
  // walk, which is why Release comes after it.
  for (int32_t* link = &m_live; *link >= 0;) {
    GameParticle& p = m_pool[static_cast<size_t>(*link)];
    if (m_time - p.birth >= m_life) {
      const int32_t index = *link;
      *link = p.next;
      p.next = m_free;
      m_free = index;
      --m_liveCount;
      continue;
    }
    Step(p, dt);
    link = &p.next;
  }
  // At most one batch per update, however long the step: with an interval of 0.1 s, a step of 0.25
  // s still releases once. A total of 0 sets no limit.
  if (m_time - m_lastRelease > m_releaseInterval && (m_total == 0 || m_emitted < m_total) && !m_stopEmitting) {
    m_lastRelease = m_time;
    for (int32_t i = 0; i < m_releaseCount; ++i) {
      // Counts tries, including those Release turns down because the system is full. The total is
      // compared once per batch, so a total of 10 in batches of 4 ends at 12.
      if (m_total != 0) ++m_emitted;
      Release();
    }
  }
  return D3D_OK;
}

// Maps world x to x and negated world z to y, with 0.1 added against rounding just below a whole
// number: x = 5, z = -7 gives (5, 7). All four edges belong to the rectangle.
bool cParticleSystem::IsInRect(int32_t x0, int32_t y0, int32_t x1, int32_t y1) const {
  const int32_t x = static_cast<int32_t>(m_position[0] + 0.1f);
  const int32_t y = static_cast<int32_t>(0.1f - m_position[2]);
  return x >= x0 && x <= x1 && y >= y0 && y <= y1;
}

bool cParticleSystem::DrawsAsPoints() const {
  // A point sprite cannot be turned and needs its size per vertex, and a system with planes may
  // have particles lying flat, so all of these go to quads.
  if (m_rotation || !m_pointSizePerVertex || !m_planes.empty()) return false;
  // A stuck particle no longer faces the camera: only a quad shows it lying on its plane.
  bool stuck = false;
  ForEachLive([&](const GameParticle& p) { stuck = stuck || !p.facesCamera; });
  return !stuck;
}

HRESULT cParticleSystem::Render(IDirect3DDevice9* device) {
  // Leaving with no live particles also keeps the batch size below from being 0.
  if (!m_visible || !m_ready || !device || m_liveCount == 0) return D3D_OK;
  return DrawsAsPoints() ? RenderPoints(device) : RenderQuads(device);
}

namespace {
// Float render states are passed as a DWORD with the same bits, not as a converted number; memcpy
// copies them without breaking the aliasing rules.
DWORD Bits(float f) {
  DWORD d;
  std::memcpy(&d, &f, sizeof d);
  return d;
}
}  // namespace

namespace {
// Vertices written into one of the shared buffers in batches of `size`: each batch is locked at
// the buffer's running offset, drawn by `draw(first vertex, count)` when full or finished.
template <class Vertex, class Draw>
class BatchWriter {
public:
  // The size must fit the ring. The whole of it is locked for each batch, however few vertices get
  // written.
  BatchWriter(IDirect3DVertexBuffer9* buffer, ParticleBufferRing& ring, int32_t size, Draw draw)
      : m_buffer(buffer), m_ring(ring), m_size(size), m_draw(draw) {}
  ~BatchWriter() {
    // Leaves no buffer locked if the writer ends with a batch still open.
    if (m_out) m_buffer->Unlock();
  }
  // The next vertex to fill; null when the lock or the last draw failed.
  Vertex* Next() {
    if (FAILED(m_result)) return nullptr;
    if (!m_out) {
      void* bytes = nullptr;
      // Begin must run before LockFlags is read: it may wrap the offset to 0, and that is what
      // selects the discard lock.
      const int16_t start = m_ring.Begin(m_size);
      m_result = m_buffer->Lock(static_cast<UINT>(start * sizeof(Vertex)), static_cast<UINT>(m_size * sizeof(Vertex)),
                                &bytes, m_ring.LockFlags());
      if (FAILED(m_result)) return nullptr;
      m_out = static_cast<Vertex*>(bytes);
    }
    // No bounds test here: callers must call FlushUnless after each vertex or quad so that the
    // next one fits.
    return &m_out[m_filled++];
  }
  // Draws the batch when fewer than `room` vertices are left in it.
  void FlushUnless(int32_t room) {
    // With size 2048 and 2044 filled, another 4 still fit; at 2048 the batch is drawn. A quad is
    // therefore never split between two batches.
    if (m_out && m_filled + room > m_size) Flush();
  }
  HRESULT Finish() {
    if (m_out && m_filled > 0) Flush();
    return m_result;
  }

private:
  // The order matters: the buffer is unlocked before the draw, and the draw uses the ring's offset
  // before End moves it on. End counts the whole locked size, so batches of 800 start at 0, 800
  // and then 0 again.
  void Flush() {
    m_buffer->Unlock();
    m_out = nullptr;
    m_result = m_draw(m_ring.offset, m_filled);
    m_ring.End(m_size);
    m_filled = 0;
  }
  IDirect3DVertexBuffer9* m_buffer;
  ParticleBufferRing& m_ring;
  int32_t m_size;
  Draw m_draw;
  Vertex* m_out = nullptr;
  int32_t m_filled = 0;
  HRESULT m_result = D3D_OK;
};
// Lets the compiler work out the type of the draw lambda, which cannot be written by hand.
template <class Vertex, class Draw>
BatchWriter<Vertex, Draw> Batches(IDirect3DVertexBuffer9* buffer, ParticleBufferRing& ring, int32_t size, Draw draw) {
  return BatchWriter<Vertex, Draw>(buffer, ring, size, draw);
}
}  // namespace

HRESULT cParticleSystem::RenderPoints(IDirect3DDevice9* device) {
  cParticleRenderer* renderer = cParticleRenderer::GetInstance();
  device->SetRenderState(D3DRS_POINTSPRITEENABLE, TRUE);
  device->SetRenderState(D3DRS_POINTSCALEENABLE, TRUE);
  // The vertices carry their own size, which takes the place of this one.
  device->SetRenderState(D3DRS_POINTSIZE, Bits(m_size));
  device->SetRenderState(D3DRS_POINTSIZE_MIN, Bits(1.0f));
  device->SetRenderState(D3DRS_POINTSCALE_A, Bits(0.0f));
  device->SetRenderState(D3DRS_POINTSCALE_B, Bits(0.0f));
  // With A and B at 0 and C at 1 the size on screen falls with distance: twice as far away looks
  // half as large.
  device->SetRenderState(D3DRS_POINTSCALE_C, Bits(1.0f));
  device->SetStreamSource(0, renderer->m_pointBuffer, 0, sizeof(ParticlePointVertex));
  device->SetFVF(cParticleRenderer::kPointFvf);
  // A batch holds one vertex per live particle, up to the whole buffer. Trails then take more
  // batches: 100 particles with 3 steps make three batches of 100.
  auto batch = Batches<ParticlePointVertex>(
      renderer->m_pointBuffer, renderer->m_points,
      std::min<int32_t>(static_cast<int32_t>(m_liveCount), cParticleRenderer::kBufferVertices),
      [device](int32_t first, int32_t count) {
        return device->DrawPrimitive(D3DPT_POINTLIST, static_cast<UINT>(first), static_cast<UINT>(count));
      });
  const int32_t steps = std::max<int32_t>(1, m_trailSteps);
  ForEachLive([&](const GameParticle& p) {
    const D3DCOLOR colour = PackColour(m_colourAnimated ? p.colour : m_colour);
    for (int32_t k = 0; k < steps; ++k) {
      ParticlePointVertex* v = batch.Next();
      // After a failure Next keeps giving null, so the other particles are passed over quickly and
      // Finish returns the error.
      if (!v) return;
      const float back = static_cast<float>(k) * kTrailSpacing;
      *v = {p.position[0] - back * p.velocity[0], p.position[1] - back * p.velocity[1],
            p.position[2] - back * p.velocity[2], steps >= 2 ? p.size - static_cast<float>(k) * kTrailShrink : p.size,
            colour};
      batch.FlushUnless(1);
    }
  });
  const HRESULT hr = batch.Finish();
  device->SetRenderState(D3DRS_POINTSPRITEENABLE, FALSE);
  device->SetRenderState(D3DRS_POINTSCALEENABLE, FALSE);
  return hr;
}

HRESULT cParticleSystem::RenderQuads(IDirect3DDevice9* device) {
  cParticleRenderer* renderer = cParticleRenderer::GetInstance();
  device->SetStreamSource(0, renderer->m_quadBuffer, 0, sizeof(ParticleQuadVertex));
  device->SetIndices(renderer->m_quadIndices);
  device->SetFVF(cParticleRenderer::kQuadFvf);
  // Four vertices per particle, capped at the buffer: 100 particles take 400, while 600 would need
  // 2400 and get 2048. Both numbers are multiples of 4, as whole quads need.
  auto batch = Batches<ParticleQuadVertex>(
      renderer->m_quadBuffer, renderer->m_quads,
      std::min<int32_t>(4 * static_cast<int32_t>(std::min<uint32_t>(m_liveCount, cParticleRenderer::kBufferVertices)),
                        cParticleRenderer::kBufferVertices),
      // The index buffer holds the quads' pattern from vertex 0: the batch's start is its base.
      [device](int32_t first, int32_t count) {
        // Two triangles for every four vertices: a count of 8 draws 4.
        return device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, first, 0, static_cast<UINT>(count), 0,
                                            static_cast<UINT>(count / 2));
      });
  const D3DXMATRIX& facing = *reinterpret_cast<const D3DXMATRIX*>(renderer->m_inverseView);
  const int32_t steps = std::max<int32_t>(1, m_trailSteps);
  ForEachLive([&](const GameParticle& p) {
    const D3DCOLOR colour = PackColour(m_colourAnimated ? p.colour : m_colour);
    D3DXMATRIX m;
    if (p.spin == 0.0f && p.angle == 0.0f)
      D3DXMatrixIdentity(&m);
    else if (m_rotationAxis == 2)
      D3DXMatrixRotationZ(&m, p.angle);
    else if (m_rotationAxis == 1)
      D3DXMatrixRotationY(&m, p.angle);
    else
      D3DXMatrixRotationX(&m, p.angle);
    if (p.facesCamera) {
      D3DXMATRIX turned;
      // The particle's own turn comes first and the turn to the camera second. The other way round
      // it would spin about a world axis and not stay facing the viewer.
      D3DXMatrixMultiply(&turned, &m, &facing);
      m = turned;
    }
    // Half the edge: a size of 1 gives a quad 2 units wide.
    const float s = p.size;
    // Each row is x, y, u, v, in the corner order the index pattern expects. v is 0 at the upper
    // edge, as texture rows run downwards.
    const float corners[4][4] = {{-s, -s, 0, 1}, {s, -s, 1, 1}, {-s, s, 0, 0}, {s, s, 1, 0}};
    for (int32_t k = 0; k < steps; ++k) {
      const float back = static_cast<float>(k) * kTrailSpacing;
      const float at[3] = {p.position[0] - back * p.velocity[0], p.position[1] - back * p.velocity[1],
                           p.position[2] - back * p.velocity[2]};
      // The corners lie at z = 0, so only the first two rows of the matrix count, and the world
      // place is added after the turn.
      for (const auto& c : corners) {
        ParticleQuadVertex* v = batch.Next();
        if (!v) return;
        *v = {c[0] * m._11 + c[1] * m._21 + at[0],
              c[0] * m._12 + c[1] * m._22 + at[1],
              c[0] * m._13 + c[1] * m._23 + at[2],
              colour,
              c[2],
              c[3]};
      }
      batch.FlushUnless(4);
    }
  });
  return batch.Finish();
}
