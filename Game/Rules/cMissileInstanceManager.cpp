/*
 * Owns the missiles from creation to deletion, gives each a handle that can be looked up later,
 * and writes them to and reads them from a saved game. A shot goes through Make, which builds the
 * missile and its slot, then Loose, which launches it or sets its start time, then Append. Update
 * runs the listed missiles and passes the ended ones to Forget, which retires the slot and
 * deletes. While Update walks, m_walking sends new missiles to m_pending and turns removals into
 * empty places, so positions in the list hold. Load rebuilds missiles through the same Make and
 * Append.
 */
#include "Game/Rules/cMissileInstanceManager.h"

#include <algorithm>
#include <cmath>

#include "Engine/ar3d/Actor.h"
#include "Framework/Base/cFile.h"
#include "Game/Objects/cActiveObjectInstanceManager.h"
#include "Game/Objects/cMapObjectActiveInstance.h"
#include "Game/Rules/cMissile.h"
#include "Game/Rules/cMissileInstance.h"
#include "Game/Rules/cMissileManager.h"
#include "Game/Scenario/StartupLogLine.h"
#include "Game/Scenario/cGameTimer.h"

namespace {

// A handle: the generation in the high half, the slot and the kind below, laid out as the
// scripting layer's other handles are, under a kind of its own.
constexpr uint64_t kMissileKind = 3;
constexpr unsigned kKindBits = 4;

// Slot 2 of generation 1 gives 0x100000023: the 1 in the high half, 2 shifted by four bits, and
// kind 3 at the bottom. The slot must stay below 2^28 or it would spill into the generation, and
// the pointer must be 64 bits wide to keep the high half.
void* Encode(uint32_t slot, uint32_t generation) {
  const uint64_t v =
      (static_cast<uint64_t>(generation) << 32) | (static_cast<uint64_t>(slot) << kKindBits) | kMissileKind;
  return reinterpret_cast<void*>(static_cast<uintptr_t>(v));
}

bool Finite(const D3DVECTOR& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

bool ValidId(int32_t id) { return id == -1 || (id >= 0 && id <= SavedMissile::kMaxObjectId); }

// Sums of game times are made in 64 bits and pinned here, so 2000000000 + 500000000 becomes
// 2147483647 instead of wrapping to a negative time.
int32_t Saturated(int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); }

}  // namespace

// One body serves writer, reader and dumper, so the order of the calls is the stored layout. A new
// field needs a version test like those below, or older blocks would be read out of step.
template <class F>
void SavedMissile::Fields(F& f, const StoredContext& at) {
  f.template Text<int16_t>("name", name, kNameForm);
  f("serial", serial);
  f("start", start);
  f("target", target);
  for (int i = 0; i < 3; ++i) f.Check(std::isfinite(start[i]) && std::isfinite(target[i]));
  f("owner", owner);
  f.Check(ValidId(owner));
  f("side", side);
  f.Check(side >= 0 && side <= 8);
  f("targetObject", targetObject);
  f.Check(ValidId(targetObject));
  // Only the lower bound can be checked here; the upper one depends on the path, which Load has
  // once the missile is launched again.
  f("pointIndex", pointIndex);
  f.Check(pointIndex >= -1);
  if (at.version >= cMissileInstanceManager::kLaunchFlagFrom) {
    f("launched", launched);
    f.Check(launched <= 1);
    f("remainingDelay", remainingDelay);
  }
  if (at.version >= cMissileInstanceManager::kInducedFrom) {
    f("induced", induced);
    f.Check(induced <= 1);
  }
}

// The template's body is visible only in this source file, so each kind of field visitor used
// elsewhere needs its instantiation here.
template void SavedMissile::Fields(FieldWriter&, const StoredContext&);
template void SavedMissile::Fields(FieldReader&, const StoredContext&);
template void SavedMissile::Fields(FieldDumper&, const StoredContext&);

cMissileInstanceManager::~cMissileInstanceManager() { Clear(); }

// Deletes directly instead of through Forget, because the whole slot table is dropped with the
// missiles.
void cMissileInstanceManager::Clear() {
  for (auto it = m_pending.rbegin(); it != m_pending.rend(); ++it) delete *it;
  for (auto it = m_missiles.rbegin(); it != m_missiles.rend(); ++it) delete *it;
  m_pending.clear();
  m_missiles.clear();
  m_slots.clear();
  m_freeSlots.clear();
}

// Copies the owner's stats as they are at creation. A type value of -1 leaves the owner's figure:
// with combat 40 and damage -1 the missile gets combat 40 and the owner's damage.
void cMissileInstanceManager::TakeStats(cMissileInstance* missile) const {
  const cMissile* type = missile->GetType();
  if (const cMapObjectActiveInstance* owner = cActiveObjectInstanceManager::Find(missile->m_owner)) {
    missile->m_stats = owner->m_stats;
    if (type->m_combat != -1) missile->m_stats.m_combat[cObjectStats::FINAL] = type->m_combat;
    if (type->m_damage != -1) missile->m_stats.m_damage[cObjectStats::FINAL] = type->m_damage;
    return;
  }
  missile->m_stats = cObjectStats();
  missile->m_stats.m_combat[cObjectStats::FINAL] = type->m_combat;
  missile->m_stats.m_damage[cObjectStats::FINAL] = type->m_damage;
}

// Returns null for an unknown type, a full manager or a coordinate that is not finite, before a
// serial or slot is used up. The result is in no list yet, so the caller must Append it or Forget
// it.
cMissileInstance* cMissileInstanceManager::Make(int32_t typeId, const D3DVECTOR& from, const D3DVECTOR& to,
                                                InstanceId target, InstanceId owner, int16_t side) {
  cMissile* type = cMissileManager::GetInstance()->GetMissile(typeId);
  if (!type || GetCount() >= kMaxMissiles || !Finite(from) || !Finite(to)) return nullptr;
  cMissileInstance* missile = new cMissileInstance(m_nextSerial++, type);
  missile->m_start = from;
  missile->m_target = to;
  missile->m_owner = owner;
  missile->m_side = static_cast<int16_t>(std::clamp<int16_t>(side, 0, 8));
  missile->m_targetObject = target;
  TakeStats(missile);
  uint32_t slot = 0;
  // A freed slot is reused before the table grows. Forget has already raised its generation, so
  // the handle made below differs from the one its last missile had.
  if (!m_freeSlots.empty()) {
    slot = m_freeSlots.back();
    m_freeSlots.pop_back();
  } else {
    slot = static_cast<uint32_t>(m_slots.size());
    m_slots.emplace_back();
  }
  m_slots[slot].missile = missile;
  missile->m_handle = Encode(slot, m_slots[slot].generation);
  return missile;
}

void cMissileInstanceManager::Append(cMissileInstance* missile) {
  (m_walking ? m_pending : m_missiles).push_back(missile);
}

// The caller must have taken the missile out of the lists first, since it is deleted here. The
// slot is emptied before the delete, so a lookup by handle already gives null while the destructor
// runs.
void cMissileInstanceManager::Forget(cMissileInstance* missile) {
  const uint64_t v = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(missile->m_handle));
  const uint32_t slot = static_cast<uint32_t>(v) >> kKindBits;
  if (slot < m_slots.size() && m_slots[slot].missile == missile) {
    m_slots[slot].missile = nullptr;
    // The generation wraps from 0xFFFFFFFF to 1, leaving out 0.
    if (++m_slots[slot].generation == 0) m_slots[slot].generation = 1;
    m_freeSlots.push_back(slot);
  }
  delete missile;
}

// Gives null for a null handle, another kind, a slot outside the table or an old generation. For
// example, 0x100000023 finds slot 2 only while that slot is at generation 1; once the missile is
// forgotten the slot is at 2 and the handle no longer matches.
cMissileInstance* cMissileInstanceManager::FromHandle(const void* handle) const {
  const uint64_t v = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(handle));
  const uint32_t low = static_cast<uint32_t>(v);
  if ((low & ((1u << kKindBits) - 1)) != kMissileKind) return nullptr;
  const uint32_t slot = low >> kKindBits;
  if (slot >= m_slots.size() || m_slots[slot].generation != static_cast<uint32_t>(v >> 32)) return nullptr;
  return m_slots[slot].missile;
}

// The target's position now becomes the aim point, and its id is kept with the missile. A target
// that is not found or has no actor yields null.
cMissileInstance* cMissileInstanceManager::ShootTowardsTarget(int32_t typeId, const D3DVECTOR& from, InstanceId target,
                                                              InstanceId owner, int16_t side, float delay) {
  const cMapObjectActiveInstance* object = cActiveObjectInstanceManager::Find(target);
  if (!object || !object->m_actor) return nullptr;
  D3DVECTOR to{};
  object->m_actor->get_position(&to);
  if (!std::isfinite(delay)) return nullptr;
  return Loose(Make(typeId, from, to, target, owner, side), delay);
}

cMissileInstance* cMissileInstanceManager::ShootTowardsLocation(int32_t typeId, const D3DVECTOR& from,
                                                                const D3DVECTOR& to, InstanceId owner, int16_t side,
                                                                float delay) {
  if (!std::isfinite(delay)) return nullptr;
  return Loose(Make(typeId, from, to, -1, owner, side), delay);
}

// Takes the null of a failed Make and passes it on, so callers need no test between the two.
cMissileInstance* cMissileInstanceManager::Loose(cMissileInstance* missile, float delay) {
  if (!missile) return nullptr;
  const int32_t now = cGameTimer::GameTime();
  if (delay > 0.0f) {
    // The sum is capped as a double, because converting a huge float to an integer is undefined.
    // At time 10000 a delay of 250 sets the launch for 10250.
    missile->m_launchTime = Saturated(static_cast<int64_t>(std::min(static_cast<double>(now) + delay, 2147483647.0)));
  } else {
    missile->m_launchTime = now;
    missile->Launch(now);
  }
  Append(missile);
  return missile;
}

// Survivors are moved down over the gaps as the walk goes: if B of A, B, C ends, C moves to place
// 1 and the list is cut to two.
void cMissileInstanceManager::Update(int32_t now) {
  m_walking = true;
  size_t kept = 0;
  for (size_t i = 0; i < m_missiles.size(); ++i) {
    cMissileInstance* missile = m_missiles[i];
    // A missile removed by a callback earlier in the walk leaves an empty place.
    if (!missile) continue;
    if (!missile->Update(now)) {
      m_missiles[i] = nullptr;
      Forget(missile);
      continue;
    }
    // The callback of this missile may have removed it meanwhile.
    if (m_missiles[i]) m_missiles[kept++] = m_missiles[i];
  }
  m_missiles.resize(kept);
  m_walking = false;
  // Missiles added during the walk join only now, so their first Update comes with the next call.
  if (!m_pending.empty()) {
    m_missiles.insert(m_missiles.end(), m_pending.begin(), m_pending.end());
    m_pending.clear();
  }
}

// The pointer is only compared until it is found in a list, so one that is no longer listed gives
// false without being read.
bool cMissileInstanceManager::RemoveMissile(cMissileInstance* missile) {
  if (!missile) return false;
  for (std::vector<cMissileInstance*>* list : {&m_missiles, &m_pending}) {
    const auto it = std::find(list->begin(), list->end(), missile);
    if (it == list->end()) continue;
    // Inside the walk the place stays (empty) so that the walk's positions hold.
    if (m_walking && list == &m_missiles)
      *it = nullptr;
    else
      list->erase(it);
    Forget(missile);
    return true;
  }
  return false;
}

void cMissileInstanceManager::InduceMissilesNear(const D3DVECTOR& p, float radius) {
  if (!Finite(p) || !std::isfinite(radius)) return;
  // The radius is scaled by 60 into the units of positions, and squares are compared to spare a
  // root. Radius 2 reaches 120: offsets 72, 96 and 0 give 14400, exactly 120 squared, and still
  // count.
  const double reach = static_cast<double>(radius) * 60.0;
  for (cMissileInstance* missile : m_missiles) {
    if (!missile || !missile->IsLaunched() || missile->IsFinished()) continue;
    const D3DVECTOR at = missile->GetPosition();
    const double dx = at.x - p.x, dy = at.y - p.y, dz = at.z - p.z;
    if (dx * dx + dy * dy + dz * dz <= reach * reach) missile->Induce();
  }
}

int16_t cMissileInstanceManager::Save(cFile& stream, const StoredContext& at) {
  const int32_t now = cGameTimer::GameTime();
  SavedMissileBlock block;
  block.missiles.reserve(m_missiles.size() + m_pending.size());
  for (const std::vector<cMissileInstance*>* list : {&m_missiles, &m_pending})
    for (const cMissileInstance* m : *list) {
      // A place emptied behind the walk's position stays null until the next Update, so readers of
      // the list must test for it.
      if (!m) continue;
      SavedMissile s;
      s.name = m->GetType()->GetName();
      s.serial = m->m_serial;
      s.start[0] = m->m_start.x, s.start[1] = m->m_start.y, s.start[2] = m->m_start.z;
      s.target[0] = m->m_target.x, s.target[1] = m->m_target.y, s.target[2] = m->m_target.z;
      s.owner = m->m_owner;
      s.side = m->m_side;
      s.targetObject = m->m_targetObject;
      s.pointIndex = m->GetPointIndex();
      s.launched = m->m_launched;
      // Stored relative to now, because the clock may stand elsewhere on loading. A flight begun
      // at 9000 and saved at 10000 stores -1000; a missile still waiting stores a positive number.
      s.remainingDelay = Saturated(static_cast<int64_t>(m->m_launchTime) - now);
      s.induced = m->m_induced;
      block.missiles.push_back(s);
    }
  return WriteRecord(stream, block, at);
}

int16_t cMissileInstanceManager::Load(cFile& stream, const StoredContext& at) {
  if (at.version < kBlockFrom) return kStoredOk;
  const int32_t start = stream.Seek(0, 1);
  // The whole block is read and checked before Clear, so a refused block leaves the present
  // missiles as they were.
  SavedMissileBlock block;
  FieldReader in(stream);
  block.Fields(in, at);
  if (!in.Ok()) {
    StartupLogLine(
        "ERROR: the missiles block of the saved game is damaged (block at offset %d, refused at offset %d)\n", start,
        stream.Seek(0, 1));
    return in.Status();
  }
  // The block is the whole of the missiles in flight.
  Clear();
  const int32_t now = cGameTimer::GameTime();
  cMissileManager* types = cMissileManager::GetInstance();
  // New missiles stay out of the lists until the last one is accepted, so a bad one can undo them
  // all.
  std::vector<cMissileInstance*> made;
  made.reserve(block.missiles.size());
  for (const SavedMissile& s : block.missiles) {
    // A missile of a type this game does not have is left out; every other one keeps its place.
    const int16_t typeId = types->LookupMissileId(s.name.GetText());
    if (typeId < 0) continue;
    cMissileInstance* m = Make(typeId, {s.start[0], s.start[1], s.start[2]}, {s.target[0], s.target[1], s.target[2]},
                               s.targetObject, s.owner, s.side);
    if (!m) continue;
    m->m_serial = s.serial;
    // Keeps the next serial above the restored ones: after serial 12 it is at least 13.
    m_nextSerial = std::max(m_nextSerial, s.serial + 1);
    // Blocks from before the flag hold no launch state, so their missiles count as launched, and
    // their flights start afresh from now.
    const bool launched = at.version < kLaunchFlagFrom || s.launched;
    m->m_launchTime = Saturated(static_cast<int64_t>(now) + (at.version < kLaunchFlagFrom ? 0 : s.remainingDelay));
    // A flight under way goes on from the time it began, toward the point it was aimed at.
    if (launched && at.version < kLaunchFlagFrom) m->Launch(now);
    if (launched && at.version >= kLaunchFlagFrom) m->Resume(now, m->m_launchTime);
    if (at.version >= kInducedFrom) m->m_induced = s.induced;
    // An index equal to the count means the path is used up and is accepted; with 20 points, 20
    // ends the flight below and 21 refuses the block.
    if (launched && s.pointIndex > m->GetPointCount()) {
      StartupLogLine(
          "ERROR: the missiles block of the saved game is damaged: missile %u stands at point %d of %d "
          "(block at offset %d)\n",
          s.serial, s.pointIndex, m->GetPointCount(), start);
      // The current missile joins the list first so that the loop deletes it too.
      made.push_back(m);
      for (cMissileInstance* gone : made) Forget(gone);
      return kStoredBadValue;
    }
    // Must follow Launch or Resume, which work out the path this index points into.
    m->SetPointIndex(launched ? std::max<int16_t>(s.pointIndex, 0) : -1);
    if (launched && m->GetPointIndex() >= m->GetPointCount()) m->Finish();
    made.push_back(m);
  }
  for (cMissileInstance* m : made) Append(m);
  return kStoredOk;
}
