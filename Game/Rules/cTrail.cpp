/*
 * Turns the points of a flying object's path into a ribbon of fading segments. AddPoint closes a
 * segment every few points, Update ages the segments and drops expired ones, and Draw writes the
 * rest as quads into the vertex and index buffers shared through cMissileManager. The show state
 * decides whether Draw does anything: -1 shows the trail throughout, 0 hides it, and 1 shows it
 * until the stop time set by Stop. The texture belongs to the definition and is counted there,
 * taken at a trail's first real draw and given back by its destructor.
 */
#include "Game/Rules/cTrail.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "Engine/ar3d/RenderDevice.h"
#include "Engine/ar3d/View.h"
#include "Game/Rules/cMissile.h"
#include "Game/Rules/cMissileInstance.h"
#include "Game/Rules/cMissileManager.h"
#include "Platform/d3d9/D3D9.h"

namespace {

D3DVECTOR Difference(const D3DVECTOR& a, const D3DVECTOR& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
D3DVECTOR Sum(const D3DVECTOR& a, const D3DVECTOR& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
// A zero vector stays zero instead of dividing by zero; in Draw the ribbon then has no width at
// that end.
D3DVECTOR UnitOrZero(const D3DVECTOR& a) {
  const float l = std::sqrt(a.x * a.x + a.y * a.y + a.z * a.z);
  return l > 0.0f ? D3DVECTOR{a.x / l, a.y / l, a.z / l} : D3DVECTOR{0.0f, 0.0f, 0.0f};
}
D3DVECTOR CrossProduct(const D3DVECTOR& a, const D3DVECTOR& b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

D3DCOLOR AlphaWhite(float alpha) {
  // Clamped before the cast, since a negative float has no defined unsigned value; 0.5 becomes
  // 128.
  const uint32_t a = alpha >= 1.0f ? 255u : alpha <= 0.0f ? 0u : static_cast<uint32_t>(alpha * 255.0f + 0.5f);
  return (a << 24) | 0x00FFFFFFu;
}

}  // namespace

cTrail::cTrail(TrailDefinition* definition, int32_t now, int32_t points)
    : m_definition(definition), m_birth(now), m_showState(definition && definition->showWhenHit != 0 ? 0 : -1) {
  // Limited to 32767 because the points are counted in 16 bits. With 100 points and a step of 4
  // there is room for 102 points and 102 / 4 + 2 = 27 segments.
  const size_t room = static_cast<size_t>(std::clamp(points, 0, 32767)) + 2;
  m_points.reserve(room);
  const int32_t step = definition ? std::max<int32_t>(1, definition->step) : 1;
  m_segments.reserve(room / static_cast<size_t>(step) + 2);
}

cTrail::~cTrail() { ReleaseTexture(); }

// Needs a definition; the callers also check that offsetRange is above zero. Each axis gets its
// own offset.
D3DVECTOR cTrail::Jitter() const {
  const int32_t r = m_definition->offsetRange;
  return {static_cast<float>(MissileCosmeticRange(-r, r)), static_cast<float>(MissileCosmeticRange(-r, r)),
          static_cast<float>(MissileCosmeticRange(-r, r))};
}

void cTrail::AddPoint(const D3DVECTOR& p, bool final, int32_t now) {
  if (!m_definition || m_pointCount == 32767) return;
  m_points.push_back(p);
  const int16_t n = m_pointCount;
  // At least 1, since a step of 0 would divide by zero below.
  const int16_t step = std::max<int16_t>(1, m_definition->step);
  ++m_pointCount;
  // The first point only opens the trail. With a step of 3, points 3 and 6 close segments, and a
  // final point 7 closes a short one from 6 to 7, so the ribbon reaches the end of the path.
  if (n == 0 || (n % step != 0 && !final)) return;
  TrailSegment s;
  s.from = m_points[static_cast<size_t>(m_lastSampled)];
  s.to = p;
  s.width = m_definition->startWidth;
  s.alpha = m_definition->startAlpha;
  s.birth = now;
  s.jitter = m_definition->offsetRange > 0 ? Jitter() : D3DVECTOR{0.0f, 0.0f, 0.0f};
  m_segments.push_back(s);
  m_lastSampled = n;
  ++m_segmentCount;
}

void cTrail::Stop(int32_t now) {
  // Only a hidden trail reacts, so a second call while it is showing does not extend the time.
  if (!m_definition || m_definition->showWhenHit == 0 || m_showState != 0) return;
  m_showState = 1;
  m_stopTime =
      static_cast<int32_t>(std::min<int64_t>(static_cast<int64_t>(now) + m_definition->showWhenHit, INT32_MAX));
}

bool cTrail::Update(int32_t now) {
  if (!m_definition) return false;
  const TrailDefinition& d = *m_definition;
  const float deltaAlpha = d.endAlpha - d.startAlpha;
  const int32_t deltaWidth = d.endWidth - d.startWidth;
  // The last segment is left out because its jitter moves the joint with the next one, which does
  // not exist yet.
  if (d.offsetRange > 0 && d.animateOffset)
    for (size_t i = 0; i + 1 < m_segments.size(); ++i) m_segments[i].jitter = Jitter();
  // Segments are born in order, so the old ones are at the front; removal keeps the order.
  size_t kept = 0;
  for (size_t i = 0; i < m_segments.size(); ++i) {
    TrailSegment s = m_segments[i];
    const int64_t age = static_cast<int64_t>(now) - s.birth;
    // A lifetime of 0 or less ends at once.
    if (age >= d.duration) continue;
    // Age as a whole percentage, 0 to 99. At age 100 of 400 it is 25, so an alpha going from 1 to
    // 0 becomes 0.75 and a width going from 20 to 8 becomes 17.
    const int64_t p = std::max<int64_t>(0, age) * 100 / d.duration;
    s.alpha = static_cast<float>(p) * deltaAlpha / 100.0f + d.startAlpha;
    s.width = static_cast<int16_t>(d.startWidth + deltaWidth * p / 100);
    m_segments[kept++] = s;
  }
  // Only segments are dropped. The points stay, because m_lastSampled is an index into them.
  m_segments.resize(kept);
  m_segmentCount = static_cast<int16_t>(kept);
  if (m_showState == 1 && now > m_stopTime) m_showState = 0;
  // False once the trail is finished: it has no segments and kEmptyLife has passed since its
  // birth. Until then a new trail may be empty while it waits for its second point.
  return static_cast<int64_t>(now) <= static_cast<int64_t>(m_birth) + kEmptyLife || !m_segments.empty();
}

void cTrail::AcquireTexture() {
  // The held flag lets a trail count itself once, however often it is drawn, and keeps the count
  // balanced with ReleaseTexture.
  if (m_textureHeld || !m_definition) return;
  m_textureHeld = 1;
  if (++m_definition->textureUsers == 1 && !m_definition->sharedTexture && !m_definition->texture.IsEmpty())
    m_definition->sharedTexture = LoadMissileTexture(m_definition->texture);
}

void cTrail::ReleaseTexture() {
  if (!m_textureHeld || !m_definition) return;
  m_textureHeld = 0;
  // The last trail holding the texture releases it; clearing the pointer lets the next first user
  // load it again.
  if (--m_definition->textureUsers == 0 && m_definition->sharedTexture) {
    m_definition->sharedTexture->Release();
    m_definition->sharedTexture = nullptr;
  }
}

HRESULT cTrail::Draw() {
  if (m_segments.empty() || m_showState == 0 || !m_definition) return D3D_OK;
  IDirect3DDevice9* device = RenderDevice::device;
  cMissileManager* registry = cMissileManager::GetInstance();
  if (!device) return D3D_OK;
  AcquireTexture();
  IDirect3DVertexBuffer9* vb = registry->GetSharedVertexBuffer();
  IDirect3DIndexBuffer9* ib = registry->GetSharedIndexBuffer();
  if (!vb || !ib) return D3D_OK;
  // Held for the draw: a device reset inside it must not free them under us.
  vb->AddRef();
  ib->AddRef();
  const TrailDefinition& d = *m_definition;
  const int32_t count = static_cast<int32_t>(m_segments.size());
  // One batch takes four vertices a segment, up to the buffer's capacity. With room for 1000
  // vertices, 300 segments go out as 250 quads and then 50.
  const int32_t size = std::min(4 * count, static_cast<int32_t>(cMissileManager::GetVertexCapacity()));
  int32_t start = registry->ReserveVertices(static_cast<int16_t>(size));
  if (d.sharedTexture) {
    IDirect3DBaseTexture9* held = nullptr;
    // GetTexture adds a reference, so the result must be released even when it is already the
    // right texture.
    device->GetTexture(0, &held);
    if (held != d.sharedTexture) device->SetTexture(0, d.sharedTexture);
    if (held) held->Release();
  }
  const D3DVECTOR t = main_view.camera.target;
  const bool jitter = d.offsetRange > 0;
  MissileVertex* vertices = nullptr;
  uint16_t* indices = nullptr;
  int32_t b = 0;
  HRESULT hr = D3D_OK;
  const auto flush = [&]() -> HRESULT {
    vb->Unlock();
    ib->Unlock();
    vertices = nullptr;
    if (b == 0) return D3D_OK;
    device->SetStreamSource(0, vb, 0, sizeof(MissileVertex));
    device->SetIndices(ib);
    device->SetFVF(D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX1);
    device->SetRenderState(D3DRS_SRCBLEND, static_cast<DWORD>(d.srcBlend));
    device->SetRenderState(D3DRS_DESTBLEND, static_cast<DWORD>(d.destBlend));
    // Indices count from the batch's own first vertex, so start is passed as the base vertex. A
    // quad has 4 vertices and 6 indices, hence the factor 3 / 2: start 40 begins at index 60, and
    // 8 vertices make 4 triangles.
    const HRESULT drawn = device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, start, 0, static_cast<UINT>(b),
                                                       static_cast<UINT>(start * 3 / 2), static_cast<UINT>(b / 2));
    start = registry->AdvanceVertices(static_cast<int16_t>(size));
    b = 0;
    return drawn;
  };
  for (int32_t i = 0; i < count && SUCCEEDED(hr); ++i) {
    const TrailSegment& s = m_segments[static_cast<size_t>(i)];
    D3DVECTOR a = s.from, bEnd = s.to;
    // The neighbours' far points give the direction at each joint. Two segments that meet compute
    // the same direction there, so the ribbon bends without a break.
    D3DVECTOR aPrev = i > 0 ? m_segments[static_cast<size_t>(i - 1)].from : a;
    D3DVECTOR bNext = i + 1 < count ? m_segments[static_cast<size_t>(i + 1)].to : bEnd;
    if (jitter) {
      // A segment's jitter belongs to the joint at its end, so the next segment applies it to its
      // start. The trail's two outer ends stay unmoved.
      if (i >= 1) a = Sum(a, m_segments[static_cast<size_t>(i - 1)].jitter);
      if (i + 1 < count) bEnd = Sum(bEnd, s.jitter);
      if (i >= 2) aPrev = Sum(aPrev, m_segments[static_cast<size_t>(i - 2)].jitter);
      if (i + 2 < count) bNext = Sum(bNext, m_segments[static_cast<size_t>(i + 1)].jitter);
    }
    // Tested before the lock, so a trail with no segment in view locks and draws nothing.
    if (main_view.classify_sphere(&a, 50.0f) == 0) continue;
    if (!vertices) {
      void* v = nullptr;
      void* x = nullptr;
      // At the buffer's start the old contents are discarded for fresh memory; further on, the
      // lock promises not to touch vertices the device may still be reading.
      const DWORD flags = start == 0 ? D3DLOCK_DISCARD : D3DLOCK_NOOVERWRITE;
      hr = vb->Lock(start * sizeof(MissileVertex), size * sizeof(MissileVertex), &v, flags);
      if (FAILED(hr)) break;
      hr = ib->Lock(start * 3 / 2 * sizeof(uint16_t), size * 3 / 2 * sizeof(uint16_t), &x, flags | D3DLOCK_NOSYSLOCK);
      if (FAILED(hr)) {
        vb->Unlock();
        break;
      }
      vertices = static_cast<MissileVertex*>(v);
      indices = static_cast<uint16_t*>(x);
    }
    const float w = static_cast<float>(s.width);
    // The side vector is perpendicular to both the line to camera.target and the ribbon's
    // direction. It is applied both ways, so the full width is up to twice s.width.
    const D3DVECTOR s1 = CrossProduct(UnitOrZero(Difference(t, a)), UnitOrZero(Difference(bEnd, aPrev)));
    const D3DVECTOR s2 = CrossProduct(UnitOrZero(Difference(t, bEnd)), UnitOrZero(Difference(bNext, a)));
    const D3DVECTOR w1 = {s1.x * w, s1.y * w, s1.z * w}, w2 = {s2.x * w, s2.y * w, s2.z * w};
    const D3DCOLOR colour = AlphaWhite(s.alpha);
    MissileVertex* q = vertices + b;
    q[0] = {a.x + w1.x, a.y + w1.y, a.z + w1.z, colour, 0.0f, 1.0f};
    q[1] = {a.x - w1.x, a.y - w1.y, a.z - w1.z, colour, 1.0f, 1.0f};
    q[2] = {bEnd.x + w2.x, bEnd.y + w2.y, bEnd.z + w2.z, colour, 0.0f, 0.0f};
    q[3] = {bEnd.x - w2.x, bEnd.y - w2.y, bEnd.z - w2.z, colour, 1.0f, 0.0f};
    FillQuadIndices(static_cast<uint16_t>(b), indices + b / 4 * 6);
    b += 4;
    // Flushed as soon as another quad would not fit; the next visible segment locks the new range.
    if (size < b + 4) hr = flush();
  }
  // Sends the last, partly filled batch. After a flush vertices is null, so nothing is unlocked
  // twice.
  if (vertices && SUCCEEDED(hr)) hr = flush();
  vb->Release();
  ib->Release();
  return hr;
}
