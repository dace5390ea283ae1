/*
 * Reads a missile type from XML and draws its flying instances as textured quads in batches. Read
 * fills the type's fields; RestoreDeviceObjects then creates the buffers and the texture, without
 * which Draw shows no quads, and ReleaseDeviceObjects gives them up. Draw picks the visible
 * instances and passes them through LockBlock, FillQuad and DrawBlock, which share m_ringCursor as
 * the place of the current block. The instances register themselves by pointer and are not owned
 * by the type.
 */
#include "Game/Rules/cMissile.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "Engine/ar3d/RenderDevice.h"
#include "Engine/ar3d/View.h"
#include "Framework/Base/cXMLFile.h"
#include "Game/Rules/ParticleSystemManager.h"
#include "Game/Rules/cMissileInstance.h"
#include "Platform/d3d9/D3D9.h"
#include "Platform/d3dx/D3DX9Tex.h"

namespace {

// Must describe the same layout that Put writes: position, colour, then one pair of texture
// coordinates. A field added to one without the other would make the device misread every vertex.
constexpr DWORD kMissileFvf = D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX1;
constexpr D3DCOLOR kOpaqueWhite = 0xFFFFFFFFu;

bool Named(const XmlElement* e, const char* name) { return e && e->name && std::strcmp(e->name, name) == 0; }

// An absent optional attribute leaves the value in place.
void OptionalInt(cXMLFile& xml, XmlElement* e, const char* name, int32_t* v) {
  if (xml.HasAttribute(e, name)) *v = xml.GetAttributeInt(e, name);
}
void OptionalFloat(cXMLFile& xml, XmlElement* e, const char* name, float* v) {
  if (xml.HasAttribute(e, name)) *v = xml.GetAttributeFloat(e, name);
}
// Clamped before narrowing, so 40000 becomes 32767 instead of wrapping to -25536.
int16_t Int16(cXMLFile& xml, XmlElement* e, const char* name) {
  const int v = xml.GetAttributeInt(e, name);
  return static_cast<int16_t>(std::clamp(v, -32768, 32767));
}
uint8_t Flag(cXMLFile& xml, XmlElement* e, const char* name) { return xml.GetAttributeInt(e, name) != 0 ? 1 : 0; }
uint8_t Byte(cXMLFile& xml, XmlElement* e, const char* name) {
  return static_cast<uint8_t>(std::clamp(xml.GetAttributeInt(e, name), 0, 255));
}
const char* TextOr(cXMLFile& xml, XmlElement* e, const char* name) {
  const char* v = xml.GetAttribute(e, name);
  return v ? v : "";
}
// A finite value; a damaged number counts as 0.
float FiniteOrZero(float v) { return std::isfinite(v) ? v : 0.0f; }

// Gives -1 for an absent attribute, an unknown name or an id that does not fit 16 bits, so a
// narrowed id can never name a different particle system.
int16_t ParticleId(cXMLFile& xml, XmlElement* e, const char* name) {
  const char* text = xml.GetAttribute(e, name);
  if (!text) return -1;
  const int32_t id = ParticleSystemManager::LookupParticleSystemId(text);
  return static_cast<int16_t>(id < 0 || id > 32767 ? -1 : id);
}

// Anything below 1 counts as 0, and large values stop at 32767 instead of wrapping.
int16_t AttachType(cXMLFile& xml, XmlElement* e, const char* name) {
  const int v = xml.GetAttributeInt(e, name);
  return static_cast<int16_t>(v < 1 ? 0 : std::min(v, 32767));
}

void ReadLight(cXMLFile& xml, XmlElement* e, MissileLight* light) {
  const char* type = TextOr(xml, e, "type");
  // Matched by exact, case-sensitive text; an absent or unknown type gives 0.
  light->type = std::strcmp(type, "directional") == 0 ? 1
                : std::strcmp(type, "spotpoint") == 0 ? 2
                : std::strcmp(type, "point") == 0     ? 3
                                                      : 0;
  light->x = FiniteOrZero(xml.GetAttributeFloat(e, "xoffset"));
  light->y = FiniteOrZero(xml.GetAttributeFloat(e, "yoffset"));
  light->z = FiniteOrZero(xml.GetAttributeFloat(e, "zoffset"));
  light->red = Byte(xml, e, "red");
  light->green = Byte(xml, e, "green");
  light->blue = Byte(xml, e, "blue");
  light->alpha = 255;
  light->brightness = FiniteOrZero(xml.GetAttributeFloat(e, "brightness"));
  light->hDir = FiniteOrZero(xml.GetAttributeFloat(e, "h_dir"));
  light->vDir = FiniteOrZero(xml.GetAttributeFloat(e, "v_dir"));
  light->radius = FiniteOrZero(xml.GetAttributeFloat(e, "radius"));
  light->attenuation0 = FiniteOrZero(xml.GetAttributeFloat(e, "attenuation0"));
  light->attenuation1 = FiniteOrZero(xml.GetAttributeFloat(e, "attenuation1"));
  light->attenuation2 = FiniteOrZero(xml.GetAttributeFloat(e, "attenuation2"));
  light->p0 = FiniteOrZero(xml.GetAttributeFloat(e, "brightness_p0"));
  light->p1 = FiniteOrZero(xml.GetAttributeFloat(e, "brightness_p1"));
  light->p2 = FiniteOrZero(xml.GetAttributeFloat(e, "brightness_p2"));
  light->t1 = xml.GetAttributeInt(e, "brightness_t1");
  light->t2 = xml.GetAttributeInt(e, "brightness_t2");
  light->t3 = xml.GetAttributeInt(e, "brightness_t3");
}

// Builds a trail description whose numbers are already within range, so the owner can store it as
// it is. The caller takes ownership.
std::unique_ptr<TrailDefinition> ReadTrail(cXMLFile& xml, XmlElement* e) {
  std::unique_ptr<TrailDefinition> t(new TrailDefinition());
  t->faceCamera = Flag(xml, e, "face_camera");
  t->duration = xml.GetAttributeInt(e, "duration");
  t->texture.Assign(TextOr(xml, e, "texture"));
  t->startAlpha = FiniteOrZero(xml.GetAttributeFloat(e, "start_alpha"));
  t->endAlpha = FiniteOrZero(xml.GetAttributeFloat(e, "end_alpha"));
  t->startWidth = Int16(xml, e, "start_width");
  t->endWidth = Int16(xml, e, "end_width");
  t->offsetRange = Int16(xml, e, "offset_range");
  t->animateOffset = Flag(xml, e, "animate_offset");
  // A step below 1 would never sample a point (and divides by it): one segment per point.
  t->step = std::max<int16_t>(1, Int16(xml, e, "step"));
  // These stay in force when the file names no blend of its own. Present values are held within
  // 1..17.
  int32_t src = 5, dest = 6;
  OptionalInt(xml, e, "src_blend", &src);
  OptionalInt(xml, e, "dest_blend", &dest);
  t->srcBlend = static_cast<int16_t>(std::clamp(src, 1, 17));
  t->destBlend = static_cast<int16_t>(std::clamp(dest, 1, 17));
  t->showWhenHit = std::max(0, xml.GetAttributeInt(e, "show_when_hit"));
  return t;
}

D3DVECTOR Sub(const D3DVECTOR& a, const D3DVECTOR& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
D3DVECTOR Add(const D3DVECTOR& a, const D3DVECTOR& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
D3DVECTOR Scale(const D3DVECTOR& a, float s) { return {a.x * s, a.y * s, a.z * s}; }
D3DVECTOR Cross(const D3DVECTOR& a, const D3DVECTOR& b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
// A zero vector stays zero, which avoids a division by zero when two points coincide; the quad
// built from it then collapses instead of getting NaN corners.
D3DVECTOR Normalised(const D3DVECTOR& a) {
  const float l = std::sqrt(a.x * a.x + a.y * a.y + a.z * a.z);
  return l > 0.0f ? Scale(a, 1.0f / l) : D3DVECTOR{0.0f, 0.0f, 0.0f};
}
void Put(MissileVertex* v, const D3DVECTOR& p, float u, float tv) { *v = {p.x, p.y, p.z, kOpaqueWhite, u, tv}; }

}  // namespace

// Brightness at time e in three straight stretches: p0 to p1 until t1, p1 to p2 until t2, then p2
// to 0 until t3. With levels 0, 1, 0.5 and times 100, 300, 500, time 50 gives 0.5, 200 gives 0.75,
// 400 gives 0.25 and 500 gives 0.
float MissileLight::Level(int32_t e) const {
  // In 64 bits: the times are the file's, and their differences may not fit 32.
  const int64_t at = e, a = t1, b = t2, c = t3;
  const auto part = [](int64_t from, int64_t span) { return static_cast<float>(from) / static_cast<float>(span); };
  // A t1 of 0 or less leaves no rise to divide by, so the light starts at p1.
  if (at < a) return a > 0 ? p0 + (p1 - p0) * part(at, a) : p1;
  if (at < b) return b > a ? p1 + (p2 - p1) * part(at - a, b - a) : p2;
  if (at < c) return c > b ? p2 - p2 * part(at - b, c - b) : 0.0f;
  return 0.0f;
}

// Gives back the one reference this definition holds on the texture.
TrailDefinition::~TrailDefinition() {
  if (sharedTexture) sharedTexture->Release();
}

// Two triangles share the edge between corners 1 and 2: a first corner of 4 gives 4, 6, 5 and 5,
// 6, 7. The numbers count from the start of the block, because DrawBlock passes the block's place
// as the base vertex.
void FillQuadIndices(uint16_t b, uint16_t* out) {
  out[0] = b;
  out[1] = static_cast<uint16_t>(b + 2);
  out[2] = static_cast<uint16_t>(b + 1);
  out[3] = static_cast<uint16_t>(b + 1);
  out[4] = static_cast<uint16_t>(b + 2);
  out[5] = static_cast<uint16_t>(b + 3);
}

// The caller owns the returned reference and must release it. Null stands for no device, an empty
// name or a file that could not be loaded.
IDirect3DTexture9* LoadMissileTexture(const cString& name) {
  IDirect3DDevice9* device = RenderDevice::device;
  if (!device || name.IsEmpty()) return nullptr;
  char path[300];
  std::snprintf(path, sizeof path, "Assets\\Missiles\\%s", name.GetText());
  IDirect3DTexture9* texture = nullptr;
  if (FAILED(D3DXCreateTextureFromFile(device, path, &texture))) return nullptr;
  return texture;
}

// ReleaseDeviceObjects also visits the registered instances, so any still in the list must be
// alive when the type is destroyed.
cMissile::~cMissile() { ReleaseDeviceObjects(); }

// Fills the type from a document whose root is a Missile element. Unknown child elements are
// passed over, and values left out keep what the field had where the code tests for the attribute.
bool cMissile::Read(cXMLFile& xml) {
  XmlElement* root = xml.FindRoot("Missile");
  if (!root || !root->name || std::strcmp(root->name, "Missile") != 0) return false;
  const char* name = xml.GetAttribute(root, "name");
  const char* texture = xml.GetAttribute(root, "texture");
  // The texture attribute must be present but may be empty, which gives a type that draws no quad.
  // Up to here no field has changed, so a refusal leaves the type as it was.
  if (!name || !name[0] || !texture) return false;
  m_name.Assign(name);
  m_texture.Assign(texture);
  m_impactParticle = ParticleId(xml, root, "particle");
  m_flyParticle = ParticleId(xml, root, "fly_particle");
  m_flyParticleAttach = AttachType(xml, root, "fly_particle_attach_type");
  m_flyParticle2 = ParticleId(xml, root, "fly_particle2");
  m_flyParticle2Attach = AttachType(xml, root, "fly_particle2_attach_type");
  // A size of 0 or below is ignored and the former one stays, so a bad value cannot make the quad
  // vanish or turn over.
  if (const int16_t w = Int16(xml, root, "width"); w > 0) m_width = w;
  if (const int16_t l = Int16(xml, root, "length"); l > 0) m_length = l;
  m_alphaBlend = Flag(xml, root, "alpha_blend");
  const char* shape = xml.GetAttribute(root, "shape");
  m_shape = shape && std::strcmp(shape, "sphere") == 0 ? kShapeSphere : kShapeCylinder;
  m_noHitStay = Flag(xml, root, "no_hit_stay");
  m_hitGroundAheadTime = std::max(0, xml.GetAttributeInt(root, "hit_ground_ahead_time"));

  bool flyLight = false, explodeLight = false;
  // The child walk is the document's one running iteration: nothing below starts another.
  for (XmlElement* e = xml.FirstChild(root); e; e = xml.NextChild()) {
    if (Named(e, "Stats")) {
      ReadStats(xml, e);
    } else if (Named(e, "CameraShaking")) {
      m_shakeEnable = Flag(xml, e, "enable");
      OptionalFloat(xml, e, "magnitude", &m_shakeMagnitude);
      // Applied after the optional read, so it covers both a value from the file and one kept from
      // before.
      m_shakeMagnitude = FiniteOrZero(m_shakeMagnitude);
      OptionalInt(xml, e, "duration", &m_shakeDuration);
      // Without the attribute the chance is 1; a present but non-finite one becomes 0.
      m_shakeChance = xml.HasAttribute(e, "chance") ? FiniteOrZero(xml.GetAttributeFloat(e, "chance")) : 1.0f;
    } else if (Named(e, "Light")) {
      const char* channels[] = {"r", "g", "b", "a"};
      for (int i = 0; i < 4; ++i) m_lightColour[i] = static_cast<float>(xml.GetAttributeInt(e, channels[i]));
    } else if (Named(e, "Trail")) {
      // A Trail element may appear more than once, each adding its own definition, unlike the
      // lights, where only the first counts.
      AddTrailDefinition(ReadTrail(xml, e));
    } else if (Named(e, "Callback")) {
      m_groundCallback.Assign(TextOr(xml, e, "ground"));
      m_targetCallback.Assign(TextOr(xml, e, "target"));
      m_finalStepCallback.Assign(TextOr(xml, e, "final_step"));
      m_inducedCallback.Assign(TextOr(xml, e, "induced"));
    } else if (Named(e, "FlyLight")) {
      // A second element of this kind is ignored and the first one's values stand.
      if (!flyLight) ReadLight(xml, e, &m_flyLight);
      flyLight = true;
      m_hasFlyLight = 1;
    } else if (Named(e, "ExplodeLight")) {
      if (!explodeLight) ReadLight(xml, e, &m_explodeLight);
      explodeLight = true;
      m_hasExplodeLight = 1;
    } else if (Named(e, "Sound")) {
      m_initSound.Assign(TextOr(xml, e, "init"));
    }
  }
  return true;
}

// Most values are overwritten whether or not the file has them; duration, directed, inducible and
// siege change only when their attribute is present.
void cMissile::ReadStats(cXMLFile& xml, XmlElement* e) {
  m_speed = FiniteOrZero(xml.GetAttributeFloat(e, "speed"));
  OptionalFloat(xml, e, "duration", &m_duration);
  m_duration = FiniteOrZero(m_duration);
  m_combat = Int16(xml, e, "combat");
  m_damage = Int16(xml, e, "damage");
  m_minRange = Int16(xml, e, "min_range");
  m_maxRange = Int16(xml, e, "max_range");
  m_pierce = Flag(xml, e, "pierce");
  m_splashRadius = Int16(xml, e, "splash_radius");
  m_gravity = Int16(xml, e, "gravity");
  m_passTarget = Flag(xml, e, "pass_target");
  if (xml.HasAttribute(e, "directed")) m_directed = Flag(xml, e, "directed");
  if (xml.HasAttribute(e, "inducible")) m_inducible = Flag(xml, e, "inducible");
  // Any type text other than siege clears the flag, while an absent attribute leaves it alone.
  if (const char* type = xml.GetAttribute(e, "type")) m_siege = std::strcmp(type, "siege") == 0 ? 1 : 0;
}

// Registering twice has no effect, so a missile is drawn once and a single RemoveInstance is
// enough to take it out.
void cMissile::AddInstance(cMissileInstance* missile) {
  if (std::find(m_instances.begin(), m_instances.end(), missile) == m_instances.end()) m_instances.push_back(missile);
}

void cMissile::RemoveInstance(cMissileInstance* missile) {
  const auto it = std::find(m_instances.begin(), m_instances.end(), missile);
  if (it != m_instances.end()) m_instances.erase(it);
}

void cMissile::AddTrailDefinition(std::unique_ptr<TrailDefinition> definition) {
  // At the limit the definition is dropped, and its unique_ptr destroys it. The count moves
  // together with the list and must stay equal to its length.
  if (!definition || m_trailCount == 32767) return;
  m_trails.push_back(std::move(definition));
  ++m_trailCount;
}

// A finished missile is still shown only if the type has no_hit_stay set and the missile hit no
// object.
bool cMissile::ShowsQuad(const cMissileInstance& missile) const {
  if (!missile.IsLaunched()) return false;
  if (!missile.IsFinished()) return true;
  return m_noHitStay && !missile.HasHitObject();
}

// Writes the four corners of one quad turned toward camera.target, in the corner order
// FillQuadIndices expects: two at the near edge, then two at the far edge. The width is applied to
// each side of the centre line, so a width of 10 can span up to 20.
void cMissile::FillQuad(const D3DVECTOR& p, const D3DVECTOR& d, const MissileCamera& camera, MissileVertex* out) const {
  const D3DVECTOR c = Normalised(Sub(camera.target, p));
  const float width = static_cast<float>(m_width), length = static_cast<float>(m_length);
  if (m_shape == kShapeCylinder) {
    const D3DVECTOR dir = Normalised(d);
    // Not normalised: its length is the sine of the angle between the flight and the line to
    // camera.target. The quad is widest when seen from the side and narrows to nothing when the
    // missile flies straight along that line.
    const D3DVECTOR s = Cross(c, dir);
    const D3DVECTOR h = Add(p, Scale(dir, length));
    const D3DVECTOR e = Scale(s, width);
    Put(out + 0, Add(p, e), 0.0f, 1.0f);
    Put(out + 1, Sub(p, e), 1.0f, 1.0f);
    Put(out + 2, Add(h, e), 0.0f, 0.0f);
    Put(out + 3, Sub(h, e), 1.0f, 0.0f);
    return;
  }
  // A sphere ignores the flight direction. Its axes come from the camera's up vector, and the quad
  // is centred on p, with half the length above and half below, where the cylinder starts at p and
  // reaches forward.
  const D3DVECTOR r = Cross(c, camera.up);
  const D3DVECTOR u = Cross(r, c);
  const D3DVECTOR e = Scale(r, width);
  const D3DVECTOR half = Scale(u, length / 2.0f);
  Put(out + 0, Sub(Add(p, e), half), 0.0f, 1.0f);
  Put(out + 1, Sub(Sub(p, e), half), 1.0f, 1.0f);
  Put(out + 2, Add(Add(p, half), e), 0.0f, 0.0f);
  Put(out + 3, Sub(Add(p, half), e), 1.0f, 0.0f);
}

// Moves to the next block of the ring and locks its part of both buffers. On success both stay
// locked until DrawBlock; on failure neither does.
HRESULT cMissile::LockBlock(MissileVertex** vertices, uint16_t** indices) {
  m_ringCursor = static_cast<int16_t>(m_ringCursor + kBlockVertices);
  if (m_ringCursor >= kRingVertices) m_ringCursor = 0;
  // At the start of the ring, DISCARD lets the driver hand out fresh memory while it still reads
  // the old. Elsewhere NOOVERWRITE promises that vertices already submitted are not touched, which
  // holds because the cursor only moves forward until it wraps.
  const DWORD flags = m_ringCursor == 0 ? D3DLOCK_DISCARD : D3DLOCK_NOOVERWRITE;
  void* v = nullptr;
  void* i = nullptr;
  HRESULT hr =
      m_vertexBuffer->Lock(m_ringCursor * sizeof(MissileVertex), kBlockVertices * sizeof(MissileVertex), &v, flags);
  if (FAILED(hr)) return hr;
  // Six indices go with four vertices, so the index place is one and a half times the vertex
  // place: block start 400 has its indices at 600.
  hr = m_indexBuffer->Lock(m_ringCursor * 3 / 2 * sizeof(uint16_t), kBlockIndices * sizeof(uint16_t), &i,
                           flags | D3DLOCK_NOSYSLOCK);
  if (FAILED(hr)) {
    // Otherwise the vertex buffer would stay locked after the failure.
    m_vertexBuffer->Unlock();
    return hr;
  }
  *vertices = static_cast<MissileVertex*>(v);
  *indices = static_cast<uint16_t*>(i);
  return D3D_OK;
}

// Ends the lock before anything else, even for an empty block, because the buffers must be
// unlocked before the device draws from them.
HRESULT cMissile::DrawBlock(int32_t vertices) {
  IDirect3DDevice9* device = RenderDevice::device;
  m_vertexBuffer->Unlock();
  m_indexBuffer->Unlock();
  if (vertices <= 0) return D3D_OK;
  device->SetStreamSource(0, m_vertexBuffer, 0, sizeof(MissileVertex));
  device->SetIndices(m_indexBuffer);
  device->SetFVF(kMissileFvf);
  // Four vertices make two triangles, hence vertices / 2: 40 vertices are 10 quads and 20
  // triangles.
  return device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, m_ringCursor, 0, static_cast<UINT>(vertices),
                                      static_cast<UINT>(m_ringCursor * 3 / 2), static_cast<UINT>(vertices / 2));
}

// Draws the quads of all shown instances, then updates the visibility of every instance. Without a
// device it succeeds and does nothing. A failed lock or draw returns at once, before the blend
// states and visibility are set.
HRESULT cMissile::Draw() {
  IDirect3DDevice9* device = RenderDevice::device;
  if (!device) return D3D_OK;
  const bool fog = cMissileInstance::FogOfWarOn();
  if (m_textureObject && !m_texture.IsEmpty() && !m_instances.empty() && m_vertexBuffer && m_indexBuffer) {
    // With alpha_blend the texture's alpha mixes it over the scene; without it the colours are
    // added to what is already there, so black adds nothing.
    device->SetRenderState(D3DRS_SRCBLEND, m_alphaBlend ? D3DBLEND_SRCALPHA : D3DBLEND_ONE);
    device->SetRenderState(D3DRS_DESTBLEND, m_alphaBlend ? D3DBLEND_INVSRCALPHA : D3DBLEND_ONE);
    IDirect3DBaseTexture9* held = nullptr;
    device->GetTexture(0, &held);
    if (held != m_textureObject) device->SetTexture(0, m_textureObject);
    // GetTexture adds a reference to what it returns, which would leak on each call if it were not
    // given back.
    if (held) held->Release();
    const MissileCamera camera = cMissileInstance::MainCamera();
    MissileVertex* vertices = nullptr;
    uint16_t* indices = nullptr;
    int32_t b = 0;
    for (cMissileInstance* missile : m_instances) {
      if (!ShowsQuad(*missile)) continue;
      const D3DVECTOR p = missile->GetPosition();
      // The cheap tests come before the lock, so a missile out of view or hidden by fog takes no
      // room in the block.
      if (main_view.classify_sphere(&p, 50.0f) == 0) continue;
      if (fog && !cMissileInstance::CellInSight(p)) continue;
      // Locked only when the first quad needs it, so a type with nothing to show leaves the ring
      // where it is.
      if (!vertices) {
        const HRESULT hr = LockBlock(&vertices, &indices);
        if (FAILED(hr)) return hr;
      }
      FillQuad(p, missile->GetDirection(), camera, vertices + b);
      // The eighth vertex starts the third quad, whose indices begin at 8 / 4 * 6 = 12.
      FillQuadIndices(static_cast<uint16_t>(b), indices + b / 4 * 6);
      b += 4;
      // A full block is drawn at once, so the next quad cannot be written past its end. Clearing
      // the pointer makes the next visible missile lock a new block.
      if (b >= kBlockVertices) {
        const HRESULT hr = DrawBlock(b);
        vertices = nullptr;
        b = 0;
        if (FAILED(hr)) return hr;
      }
    }
    // Draws the last block, which is only partly filled.
    if (vertices) {
      const HRESULT hr = DrawBlock(b);
      if (FAILED(hr)) return hr;
    }
  }
  // Puts ordinary alpha blending back, since the quads may have left additive blending on.
  device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
  device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
  // Runs for every instance, also for those without a quad and for a type without a texture, as
  // visibility depends on the fog alone.
  for (cMissileInstance* missile : m_instances)
    missile->SetVisible(!fog || cMissileInstance::CellInSight(missile->GetPosition()));
  device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
  device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
  return D3D_OK;
}

// Creates only what is missing, so it can be called again after a failure and goes on from there.
// The trails come last and are not reached if a buffer or the texture fails.
HRESULT cMissile::RestoreDeviceObjects() {
  IDirect3DDevice9* device = RenderDevice::device;
  if (!m_texture.IsEmpty() && device) {
    if (!m_vertexBuffer) {
      // Dynamic buffers live in the default pool, which Direct3D 9 does not restore by itself:
      // they must be released before a device reset and created again after it.
      const HRESULT hr =
          device->CreateVertexBuffer(kRingVertices * sizeof(MissileVertex), D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY,
                                     kMissileFvf, D3DPOOL_DEFAULT, &m_vertexBuffer, nullptr);
      if (FAILED(hr)) return hr;
    }
    if (!m_indexBuffer) {
      const HRESULT hr =
          device->CreateIndexBuffer(kRingVertices * 3 / 2 * sizeof(uint16_t), D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY,
                                    D3DFMT_INDEX16, D3DPOOL_DEFAULT, &m_indexBuffer, nullptr);
      if (FAILED(hr)) return hr;
    }
    if (!m_textureObject) {
      m_textureObject = LoadMissileTexture(m_texture);
      // A missing texture is reported as a failure, but the buffers made above are kept for the
      // next try.
      if (!m_textureObject) return E_FAIL;
    }
  }
  for (cMissileInstance* missile : m_instances) missile->RestoreTrailTextures();
  return D3D_OK;
}

// The pointers are set to null after the release, so a second call, such as the one from the
// destructor, releases nothing twice, and RestoreDeviceObjects sees what it has to create.
void cMissile::ReleaseDeviceObjects() {
  if (m_vertexBuffer) m_vertexBuffer->Release();
  if (m_indexBuffer) m_indexBuffer->Release();
  if (m_textureObject) m_textureObject->Release();
  m_vertexBuffer = nullptr;
  m_indexBuffer = nullptr;
  m_textureObject = nullptr;
  for (cMissileInstance* missile : m_instances) missile->ReleaseTrailTextures();
}
