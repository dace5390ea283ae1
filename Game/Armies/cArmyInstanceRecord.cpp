// The army's stored record, in scenario files and saved games. One field list reads, writes
// and prints it; the fields that came with later versions of the file are gated by version,
// and the live state (orders, status, stance) stands only in saved games. Timers are stored
// as the time they have left, so that a game loaded at another clock resumes them as they were.
#include <cstdint>
#include <type_traits>

#include "Framework/Base/cFile.h"
#include "Game/Armies/UnitGroup.h"
#include "Game/Armies/UnitGroupManager.h"
#include "Game/Armies/cArmyInstance.h"
#include "Game/GameData/cArmy.h"
#include "Game/Objects/cActiveObjectInstanceManager.h"
#include "Game/Objects/cBuildingInstance.h"
#include "Game/Scenario/StartupLogLine.h"

namespace {

int32_t SaturatingAdd(int32_t value, int32_t amount) {
  const int64_t s = static_cast<int64_t>(value) + amount;
  return s < INT32_MIN ? INT32_MIN : (s > INT32_MAX ? INT32_MAX : static_cast<int32_t>(s));
}

// An end time (-1 none) stored as the time left; read back from the clock of the load.
template <class F>
void TimeLeft(F& f, const char* name, int32_t& until, int32_t now) {
  int32_t left = until == -1 ? -1 : cArmyInstance::SaturatingSub(until, now);
  f(name, left);
  if constexpr (F::kReading) until = left == -1 ? -1 : SaturatingAdd(now, left);
}

// The bytes a reader still has before the stream ends; the most an int32 holds when the stream
// cannot say.
int64_t BytesLeft(cFile& stream) {
  const int32_t size = stream.GetSize();
  const int32_t at = stream.Seek(0, 1);
  return size < 0 || at < 0 ? INT32_MAX : static_cast<int64_t>(size) - at;
}

template <class F>
int64_t BytesLeftFor(F& f) {
  if constexpr (F::kReading)
    return BytesLeft(f.Stream());
  else
    return INT32_MAX;
}

}  // namespace

template <class F>
void ArmyStatus::Fields(F& f, const StoredContext& at) {
  if (at.version >= 26) {
    f("ordersLocked", m_ordersLocked);
    if (m_ordersLocked) f("reserved", m_reserved);
    f("concealMode", m_concealMode);
    f.Check(m_concealMode >= 0 && m_concealMode <= 2);
    if (m_concealMode) f("concealTimeLeft", m_concealTimeLeft);
  }
  if (at.version >= 36) {
    f("concealDelay", m_concealDelay);
    f("invisibleTimeLeft", m_invisibleTimeLeft);
  }
  if (at.version >= 48) {
    f("hasLifeSpan", m_hasLifeSpan);
    f("lifeSpanLeft", m_lifeSpanLeft);
  }
  if (at.version >= 58) {
    f("invisible", m_invisible);
    uint32_t cell = static_cast<uint16_t>(m_invisibleCell.x) |
                    static_cast<uint32_t>(static_cast<uint16_t>(m_invisibleCell.y)) << 16;
    f("invisibleCell", cell);
    if constexpr (F::kReading)
      m_invisibleCell = GridPos(static_cast<int16_t>(cell & 0xFFFF), static_cast<int16_t>(cell >> 16));
  }
  if (at.version >= 64) f("attackDisabled", m_attackDisabled);
  if (at.version >= 69) f("reservedByte", m_reservedByte);
  if (at.version >= 80) f("lastSide", m_lastSide);
}

template <class F>
void cArmyInstance::Fields(F& f, const StoredContext& at) {
  cMapObjectActiveInstance::Fields(f, at);
  const int32_t now = Now();
  // The record keeps 16 bits of the garrison: a building beyond them is written as none rather
  // than as another building, and its garrison group gives it back on loading.
  int16_t garrison = -1;
  if (m_garrisonBuildingId >= -1 && m_garrisonBuildingId <= INT16_MAX)
    garrison = static_cast<int16_t>(m_garrisonBuildingId);
  else if (std::is_same<F, FieldWriter>::value)
    StartupLogLine("WARNING: army %d is garrisoned in building %d, beyond the record's ids; it is saved as none\n",
                   m_id, m_garrisonBuildingId);
  f("garrisonBuildingId", garrison);
  f.Check(garrison >= -1);
  if constexpr (F::kReading) m_garrisonBuildingId = garrison;
  if (at.version >= 8)
    for (int i = 0; i < cArmyEventScripts::SLOT_COUNT; ++i) {
      cString name = m_eventScripts.m_slots[i].GetFunction();
      f.template Text<int32_t>(cArmyEventScripts::kAttributeNames[i], name, StoredText{kMaxScriptName});
      if constexpr (F::kReading) m_eventScripts.m_slots[i].SetFunction(name.GetText() ? name.GetText() : "");
    }
  if (at.SavedGame()) {
    // The others follow the army by the host's steps and the strikes it sends, and never hold
    // its orders.
    at.Controller([&] { f.Part("orders", m_orders, at); });
    if (at.version >= 26) f.Record("status", m_status, at);
    // From version 41 the unit AI's attitude, checked by its own list.
    f.Record("unitAI", m_unitAI, at);
  }
  if (at.version >= 43) {
    f("noUpkeep", m_noUpkeep);
    f("guardRadius", m_guardRadius);
  }
  if (at.version >= 50) f("keptFromAI", m_keptFromAI);
  if (at.version >= 61) TimeLeft(f, "customAnimationLeft", m_customAnimationUntil, now);
  // The home a neutral army guards is chosen by its controlling machine's AI.
  if (at.version >= 65) at.Controller([&] { f("homeBuildingId", m_homeBuildingId); });
  if (at.version >= 66) TimeLeft(f, "knockedDownLeft", m_knockedDownUntil, now);
  if (at.version >= 76) {
    // The count is checked against what the stream still holds before anything is made.
    int32_t count = static_cast<int32_t>(m_spellCooldowns.size());
    f("cooldownCount", count);
    f.Check(count >= 0 && count <= kMaxCooldowns && static_cast<int64_t>(count) * 6 <= BytesLeftFor(f));
    if constexpr (F::kReading) {
      m_spellCooldowns.clear();
      if (f.Ok()) m_spellCooldowns.resize(static_cast<size_t>(count), SpellCooldown{-1, 0});
    }
    for (SpellCooldown& c : m_spellCooldowns) {
      if constexpr (F::kReading)
        if (!f.Ok()) break;
      f("spellId", c.spellId);
      TimeLeft(f, "readyLeft", c.readyTime, now);
    }
  }
  if (at.version >= 77) {
    f("removeWhenFaded", m_removeWhenFaded);
    f("guardedStoneId", m_guardedStoneId);
  }
}

template void cArmyInstance::Fields(FieldReader&, const StoredContext&);
template void cArmyInstance::Fields(FieldWriter&, const StoredContext&);
template void cArmyInstance::Fields(FieldDumper&, const StoredContext&);

int16_t cArmyInstance::Save(cFile& stream, const StoredContext& at) {
  if (at.version >= 76 && m_spellCooldowns.size() > static_cast<size_t>(kMaxCooldowns)) return kStoredBadValue;
  return WriteRecord(stream, *this, at);
}

int16_t cArmyInstance::Load(cFile& stream, const StoredContext& at) {
  // A fresh army is its own scratch: nothing outside it changes until the whole record was read.
  FieldReader in(stream);
  Fields(in, at);
  if (!in.Ok()) {
    StartupLogLine("ERROR: army %d's record is damaged at offset %d (error %d)\n", m_id, stream.Seek(0, 1),
                   in.Status());
    // The caller drops a refused army; until then it holds none of the orders read.
    m_orders.Clear();
    return in.Status();
  }
  SettleLoaded(at);
  // Its figures first: the cell's sector shows the actors the army has when it is placed.
  AttachActors();
  // The record's cell is where the army stood, not a cell it is linked into yet: it is placed
  // as new, and one that cannot stand there keeps the cell so that the reader can say why.
  const GridPos stood = m_gridPos;
  if (stood.x != -1 && stood.y != -1) {
    m_gridPos = GridPos();
    if (!PlaceAtCell(stood, 1)) m_gridPos = stood;
  }
  if (at.SavedGame()) {
    // Concealment is a state of the actors and the flags as well as of the record.
    RestoreConcealment();
  } else if (const cArmy* type = ArmyType()) {
    // A scenario's armies are as their types make them today.
    cObjectStats fresh;
    cActiveObjectInstanceManager::InitStatsFromType(type->m_stats, fresh, true);
    m_stats = fresh;
  }
  if (m_customAnimationUntil != -1) PlayAnimation(ACTION_CUSTOM, nullptr);
  if (m_knockedDownUntil != -1) PlayAnimation(ACTION_KNOCKED_DOWN, nullptr);
  return kStoredOk;
}

void cArmyInstance::RestoreGarrisons() {
  cActiveObjectInstanceManager* table = cActiveObjectInstanceManager::GetInstance();
  UnitGroupManager* groups = UnitGroupManager::GetInstance();
  for (InstanceId id = 0; id <= table->m_highestId && id < kMaxInstances; ++id) {
    const cBuildingInstance* building = dynamic_cast<const cBuildingInstance*>(table->GetObject(id));
    const UnitGroup* group = building ? groups->GetGroup(building->m_garrisonGroup) : nullptr;
    if (!group) continue;
    for (int16_t i = 0; i < group->GetCount(); ++i)
      if (cArmyInstance* army = dynamic_cast<cArmyInstance*>(table->GetObject(group->GetMemberId(i))))
        army->m_garrisonBuildingId = id;
  }
  for (InstanceId id = 0; id <= table->m_highestId && id < kMaxInstances; ++id) {
    cArmyInstance* army = dynamic_cast<cArmyInstance*>(table->GetObject(id));
    if (army && !army->IsOnMap() && army->m_garrisonBuildingId == kNoInstance) army->m_remove = 1;
  }
}
