/*
 * Manages the zone flags: their unique default names, lookups by id or name, the triggers made
 * from them, and the vertices of the editor's radius ring. Load first lets JoinSection read the
 * whole section, and only then turns the joined flags into triggers through RegisterZone. Lookups
 * walk the list from m_head and compare names with SameName. The ring's vertex buffer is made on
 * first request by GetRingBuffer, kept in m_ringBuffer and dropped by ReleaseRing, while the two
 * public fill methods only find a centre and radius for FillRing.
 */
#include "Game/Objects/cFlagInstanceManager.h"

#include <cmath>
#include <cstdio>
#include <new>
#include <string>
#include <vector>

#include "Engine/ar3d/Actor.h"
#include "Engine/ar3d/Math3D.h"
#include "Engine/ar3d/RenderDevice.h"
#include "Game/Scripting/ScriptCall.h"
#include "Game/Scripting/ScriptingEngine.h"
#include "Game/Rules/EventManager.h"
#include "Game/GameData/StreamFields.h"
#include "Game/Map/cMapSystem.h"
#include "Game/Objects/cFlagInstance.h"
#include "Game/Scenario/ListFilesWithExtension.h"
#include "Game/Scenario/GameMode.h"

namespace {

// A scenario started for play: its flags become zones. A saved game brings its triggers back
// with the event manager's own block, and the editor has none.
bool RegistersZones(const StoredContext& at) {
  if (cGameMode::Get().IsEditor()) return false;
  return !at.SavedGame();
}

// The flag's script is the first of the three calls given to the trigger, and the other two stay
// empty. The flag's id goes along with its cell and radius.
void RegisterZone(const cFlagInstance& flag) {
  const ScriptCall enter(flag.m_script.GetText() ? flag.m_script.GetText() : "", 0);
  const ScriptCall none;
  // Truncated to whole cells.
  const float radius = flag.m_radius;
  // Converting a NaN or an out-of-range float to int32_t is undefined in C++, so such a radius
  // becomes 0. The 2.0e9 bound lies below the int32_t limit of 2147483647. A radius of 5.9 becomes
  // 5 cells.
  const int32_t cells = std::isfinite(radius) && std::fabs(radius) < 2.0e9f ? static_cast<int32_t>(radius) : 0;
  EventManager::GetInstance()->CreateTriggerEvent(enter, none, none, flag.m_gridPos, cells, flag.m_id);
}

// The comparison is exact, including upper and lower case, and a null text equals an empty one.
bool SameName(const cString& a, const cString& b) {
  const char* x = a.GetText() ? a.GetText() : "";
  const char* y = b.GetText() ? b.GetText() : "";
  return std::string(x) == y;
}
}  // namespace

void cFlagInstanceManager::ReleaseDeviceResources() {
  // Peek can give null, in which case there is no ring to release.
  if (cFlagInstanceManager* flags = Singleton<cFlagInstanceManager>::Peek()) flags->ReleaseRing();
}

cFlagInstanceManager::cFlagInstanceManager()
    : cMapObjectChain({"flags", kMaxFlags, "ERROR: flag section damaged at offset %d\n",
                       "WARNING: failed loading %d Flag(s)\n",
                       "WARNING: Flag manager thought it had %d Flags but only had %d. map is probably corrupt\n"}) {
  Initialize();
}

cFlagInstanceManager::~cFlagInstanceManager() {
  // While this manager is whole, so that each flag leaves the selection.
  DestroyAll();
  ReleaseRing();
}

// May be called repeatedly. Clearing the pointer lets GetRingBuffer make a new buffer later;
// Direct3D 9 refuses a device reset while default-pool resources are alive.
void cFlagInstanceManager::ReleaseRing() {
  if (m_ringBuffer) m_ringBuffer->Release();
  m_ringBuffer = nullptr;
}

// C++ no longer calls this override once the base destructor runs, which is why the destructor
// empties the list itself.
void cFlagInstanceManager::Unlinked(cFlagInstance* flag) {
  if (m_selectedFlag == flag) m_selectedFlag = nullptr;
}

cFlagInstance* cFlagInstanceManager::AddFlag() {
  cFlagInstance* flag = new (std::nothrow) cFlagInstance(m_nextId);
  if (flag) flag->m_flagName = MakeFlagName();
  return Adopt(flag);
}

// Ends after at most one try more than there are flags. With Flag01 and Flag03 taken the result is
// Flag02, and after Flag99 comes Flag100. A flag named Flag2 does not occupy Flag02.
cString cFlagInstanceManager::MakeFlagName() const {
  for (int32_t n = 1;; ++n) {
    char text[24];
    std::snprintf(text, sizeof(text), "Flag%02d", n);
    const cString candidate(text);
    bool taken = false;
    for (const cFlagInstance* f = m_head; f && !taken; f = f->m_next) taken = SameName(f->m_flagName, candidate);
    if (!taken) return candidate;
  }
}

bool cFlagInstanceManager::IsNameFree(const cFlagInstance* flag, const cString& name) const {
  for (const cFlagInstance* f = m_head; f; f = f->m_next)
    if (f != flag && SameName(f->m_flagName, name)) return false;
  return true;
}

void cFlagInstanceManager::DestroyFlag(int32_t id) {
  DestroyById(id);
  // RemoveFlag makes no such check, so a last flag removed that way leaves the buffer in place.
  if (!m_head) ReleaseRing();
}

// If several flags share a name, the first in list order is returned.
int32_t cFlagInstanceManager::GetFlagIdFromName(const cString& name) const {
  for (const cFlagInstance* f = m_head; f; f = f->m_next)
    if (SameName(f->m_flagName, name)) return f->m_id;
  return -1;
}

int32_t cFlagInstanceManager::GetFlagOwner(int32_t id) const {
  for (const cFlagInstance* f = m_head; f; f = f->m_next)
    if (f->m_id == id) return f->m_owner;
  return 0;
}

int16_t cFlagInstanceManager::GetFlagOwnerType(int32_t id) const {
  for (const cFlagInstance* f = m_head; f; f = f->m_next)
    if (f->m_id == id) return static_cast<int16_t>(f->m_scope);
  // This equals SCOPE_ALL, so a caller cannot tell an unknown id from a flag for all sides by the
  // result alone.
  return 0;
}

void cFlagInstanceManager::LoadScripts() {
  std::vector<std::string> files;
  ListFilesWithExtension(&files, "Assets/Scripts/Zones", ".lua");
  for (const std::string& file : files) ScriptingEngine::GetInstance()->LoadScript(file.c_str());
}

int16_t cFlagInstanceManager::Load(cFile& stream, const StoredContext& at) {
  // Every record is read before anything joins the list or becomes a zone, so a section cut
  // short leaves no flag and no trigger behind.
  std::vector<cFlagInstance*> joined;
  const int16_t status = JoinSection(stream, at, joined);
  if (status != kStoredOk) return status;
  // Only flags that loaded become zones.
  if (RegistersZones(at))
    for (const cFlagInstance* f : joined) RegisterZone(*f);
  return kStoredOk;
}

// The manager keeps the reference, so callers must not release the buffer or hold it past
// ReleaseRing. A failure is not remembered: the next call tries again.
IDirect3DVertexBuffer9* cFlagInstanceManager::GetRingBuffer() {
  if (m_ringBuffer) return m_ringBuffer;
  IDirect3DDevice9* device = RenderDevice::device;
  if (!device) return nullptr;
  IDirect3DVertexBuffer9* buffer = nullptr;
  // The vertex format must match FlagRingVertex, three floats and a 32-bit colour: 16 bytes each,
  // 1600 for the 100 vertices. Dynamic buffers cannot live in the managed pool.
  const HRESULT hr =
      device->CreateVertexBuffer(kRingVertices * sizeof(FlagRingVertex), D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY,
                                 D3DFVF_XYZ | D3DFVF_DIFFUSE, D3DPOOL_DEFAULT, &buffer, nullptr);
  if (FAILED(hr)) return nullptr;
  m_ringBuffer = buffer;
  return m_ringBuffer;
}

// The centre is in world units and the radius in cells. The array must have room for kRingVertices
// entries.
void cFlagInstanceManager::FillRing(FlagRingVertex* vertices, float cx, float cy, float radius) {
  const float r = radius * static_cast<float>(kCellSize);
  const cMapSystem* map = cMapSystem::GetInstance();
  for (int i = 0; i < kRingVertices - 1; ++i) {
    // The circle has 99 distinct points, about 3.6 degrees apart, beginning at (cx, cy + r).
    const float a = static_cast<float>(i) * kTwoPi / static_cast<float>(kRingVertices - 1);
    FlagRingVertex& v = vertices[i];
    v.x = cx + r * std::sin(a);
    v.y = cy + r * std::cos(a);
    float ground = 0.0f;
    const float gx = v.x / static_cast<float>(kCellSize), gy = v.y / static_cast<float>(kCellSize);
    // The bounds keep the int16_t casts in range. The test for negatives comes before the cast,
    // since -0.5 would truncate to cell 0. Points off the map take ground 0.
    if (map && gx >= 0.0f && gy >= 0.0f && gx < 32768.0f && gy < 32768.0f) {
      const int16_t x = static_cast<int16_t>(gx), y = static_cast<int16_t>(gy);
      if (map->GetGrid(x, y)) ground = map->GetGridHeight(x, y);
    }
    v.z = ground + 30.0f;
    v.colour = kRingColour;
  }
  // The last vertex repeats the first, which closes the ring.
  vertices[kRingVertices - 1] = vertices[0];
}

namespace {

// A ring stands where the object's model stands, or at its stored position without one.
void RingCentre(const cMapObjectInstance* object, float* cx, float* cy) {
  *cx = object->m_position[0];
  *cy = object->m_position[1];
  if (object->m_actor) {
    D3DVECTOR at;
    object->m_actor->get_position(&at);
    *cx = at.x;
    *cy = at.y;
  }
}

}  // namespace

bool cFlagInstanceManager::FillFlagRing(FlagRingVertex* vertices, const cFlagInstance* flag) const {
  if (!flag || !vertices) return false;
  float cx, cy;
  RingCentre(flag, &cx, &cy);
  FillRing(vertices, cx, cy, flag->m_radius);
  return true;
}

// Returns false with the vertices untouched when there is no ghost; the whole-cell radius is
// widened to the float FillRing takes.
bool cFlagInstanceManager::FillPlacingRing(FlagRingVertex* vertices, const Actor* ghost, int32_t radius) const {
  if (!ghost || !vertices) return false;
  D3DVECTOR at;
  ghost->get_position(&at);
  FillRing(vertices, at.x, at.y, static_cast<float>(radius));
  return true;
}
