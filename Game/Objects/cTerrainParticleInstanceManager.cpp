/*
 * Tracks the particle effects standing on the terrain in a list whose positions serve as handles,
 * with a sorted index by x to narrow area searches. Spawn and RemoveAt keep the list, the
 * remembered x values and the index in step. Loading and respawning both go through a
 * StoredTerrainParticles value that is complete before Start spawns anything from it. The manager
 * listens to the map from construction to destruction and respawns its emitters when terrain is
 * redrawn.
 */
#include "Game/Objects/cTerrainParticleInstanceManager.h"

#include <cmath>
#include <cstring>
#include <limits>

#include "Engine/ParticleEffect.h"
#include "Framework/Base/cFile.h"
#include "Game/Rules/ParticleSystemManager.h"
#include "Game/Scenario/StartupLogLine.h"

namespace {

// Test for this with std::isnan, since NaN compares unequal even to itself.
constexpr float kNotIndexed = std::numeric_limits<float>::quiet_NaN();
}  // namespace

void cTerrainParticleInstanceManager::DestroyInstance() {
  // The effects belong to the particle manager, which ends them with the level.
  Singleton<cTerrainParticleInstanceManager>::Destroy();
}

cTerrainParticleInstanceManager::cTerrainParticleInstanceManager() {
  Initialize();
  cMapListeners::Add(this);
}

cTerrainParticleInstanceManager::~cTerrainParticleInstanceManager() { cMapListeners::Remove(this); }

void cTerrainParticleInstanceManager::TerrainRedrawn(GridPos, GridPos) { Respawn(); }

void cTerrainParticleInstanceManager::Initialize() {
  m_initialised = 1;
  // Only forgets the ids; ending the effects is the work of RemoveAll.
  m_record = TerrainParticleRecord();
}

int32_t cTerrainParticleInstanceManager::Spawn(int32_t scriptId, const float position[3], float heading) {
  cParticleSpawnInfo info;
  info.m_scriptId = scriptId;
  info.m_position = {position[0], position[1], position[2]};
  info.m_heading = heading;
  info.m_mode = 0;
  const int32_t effectId = ParticleSystemManager::CreateParticleSystem(info);
  if (effectId < 0) return -1;
  // New entries go at the end and holes inside the list are not refilled, so other emitters keep
  // their positions. A position trimmed off the end by RemoveAt can be given out again.
  const int32_t at = static_cast<int32_t>(m_record.m_effects.size());
  m_record.m_effects.push_back(effectId);
  float x = kNotIndexed;
  // An x that is no number cannot be ordered, nor found by any search.
  if (const ParticleEffect* effect = ParticleSystemManager::GetParticleEffect(effectId))
    if (!std::isnan(effect->emitter.position.x)) x = effect->emitter.position.x;
  // Pushed even when it is NaN, because this vector must stay as long as m_effects.
  m_record.m_indexedX.push_back(x);
  if (!std::isnan(x)) m_record.m_byX.insert({x, at});
  return at;
}

void cTerrainParticleInstanceManager::RemoveAt(int32_t position) {
  if (position < 0 || position >= GetCount()) return;
  // Copied first, as the slot is overwritten and perhaps popped before the effect is ended below.
  const int32_t effectId = m_record.m_effects[position];
  const float x = m_record.m_indexedX[position];
  if (!std::isnan(x)) m_record.m_byX.erase({x, position});
  m_record.m_indexedX[position] = kNotIndexed;
  m_record.m_effects[position] = -1;
  // Holes are trimmed only from the end, where no later position can shift. With effects {7, -1,
  // 9}, removing position 2 also drops the hole at 1 and leaves {7}.
  if (position == GetCount() - 1) {
    while (!m_record.m_effects.empty() && m_record.m_effects.back() == -1) {
      m_record.m_effects.pop_back();
      m_record.m_indexedX.pop_back();
    }
  }
  ParticleSystemManager::RemoveParticleSystem(effectId);
}

void cTerrainParticleInstanceManager::RemoveAll() {
  // The count is read anew on each pass because RemoveAt may shorten the list. Removing the last
  // live entry trims all the holes before it, so the list ends up empty.
  for (int32_t p = 0; p < GetCount(); ++p)
    if (m_record.m_effects[p] != -1) RemoveAt(p);
}

void cTerrainParticleInstanceManager::FindInSphere(const float centre[3], float radius,
                                                   std::vector<int32_t>& out) const {
  // A NaN bound would break the ordering that the index search relies on.
  if (std::isnan(centre[0]) || std::isnan(radius)) return;
  const float low = centre[0] - radius, high = centre[0] + radius;
  // Walks only the entries whose indexed x lies in range, such as 7 to 13 for centre 10 and radius
  // 3, then tests the full distance. The smallest integer as second key makes the walk include
  // every entry at exactly the low x. Matches are appended to out in index order, and a negative
  // radius finds nothing.
  for (auto it = m_record.m_byX.lower_bound({low, std::numeric_limits<int32_t>::min()});
       it != m_record.m_byX.end() && it->first <= high; ++it) {
    const ParticleEffect* effect = GetEffectAt(it->second);
    if (!effect) continue;
    const D3DVECTOR& at = effect->emitter.position;
    const float dx = at.x - centre[0], dy = at.y - centre[1], dz = at.z - centre[2];
    if (std::sqrt(dx * dx + dy * dy + dz * dz) <= radius) out.push_back(it->second);
  }
}

ParticleEffect* cTerrainParticleInstanceManager::GetEffectAt(int32_t position) const {
  if (position < 0 || position >= GetCount()) return nullptr;
  return ParticleSystemManager::GetParticleEffect(m_record.m_effects[position]);
}

int32_t cTerrainParticleInstanceManager::GetCount() const { return static_cast<int32_t>(m_record.m_effects.size()); }

int16_t cTerrainParticleInstanceManager::Load(cFile& stream, const StoredContext& at) {
  // Every entry is read before any starts, so a section cut short starts nothing.
  StoredTerrainParticles stored;
  // The starting offset tells the two truncation messages apart: fewer than 4 bytes consumed means
  // that the count itself was cut short, more means that an entry was.
  const int32_t start = stream.Seek(0, 1);
  const int16_t status = ReadRecord(stream, stored, at);
  if (status == kStoredTruncated && stream.Seek(0, 1) - start < 4)
    StartupLogLine("ERROR: Couldn't read particle system info. map corrupt\n");
  else if (status == kStoredTruncated)
    StartupLogLine("ERROR: terrain particle section cut short. map corrupt\n");
  if (status == kStoredBadValue) StartupLogLine("ERROR: terrain particle count out of bounds. map corrupt\n");
  if (status != kStoredOk) return status;
  Start(stored);
  return kStoredOk;
}

void cTerrainParticleInstanceManager::Start(const StoredTerrainParticles& stored) {
  for (const StoredTerrainParticles::Emitter& e : stored.emitters) {
    // The extra zero byte ends a name that fills all 32 characters.
    char name[kNameLength + 1] = {};
    std::memcpy(name, e.name, kNameLength);
    const int32_t scriptId = ParticleSystemManager::LookupParticleSystemId(name);
    if (scriptId >= 0) Spawn(scriptId, e.position, e.heading);
  }
}

StoredTerrainParticles cTerrainParticleInstanceManager::Stored() const {
  StoredTerrainParticles stored;
  for (int32_t p = 0; p < GetCount(); ++p) {
    const ParticleEffect* effect = GetEffectAt(p);
    // Skipped entries close up the stored list, so positions can change over a respawn: with
    // position 1 gone, the emitter at 2 is stored second.
    if (!effect) continue;
    StoredTerrainParticles::Emitter e;
    e.position[0] = effect->emitter.position.x;
    e.position[1] = effect->emitter.position.y;
    e.position[2] = effect->emitter.position.z;
    e.heading = effect->heading;
    const char* scriptName = ParticleSystemManager::GetParticleSystemName(
        ParticleSystemManager::GetParticleEffectSystem(m_record.m_effects[p]));
    if (!scriptName) scriptName = effect->emitter.name;
    // At most 32 characters are copied, and the zeroed array pads shorter names.
    std::memcpy(e.name, scriptName, strnlen(scriptName, kNameLength));
    stored.emitters.push_back(e);
  }
  return stored;
}

int16_t cTerrainParticleInstanceManager::Save(cFile& stream, const StoredContext& at) {
  return WriteRecord(stream, Stored(), at);
}

int16_t cTerrainParticleInstanceManager::LoadSnapshot(cFile& stream, const StoredContext& at) {
  // Load only adds to the list, so the running emitters must go first. They stay gone if the load
  // then fails.
  RemoveAll();
  return Load(stream, at);
}

void cTerrainParticleInstanceManager::Respawn() {
  // Must come before RemoveAll, since it reads position and heading from the live effects.
  const StoredTerrainParticles stored = Stored();
  RemoveAll();
  m_record = TerrainParticleRecord();
  Start(stored);
}
