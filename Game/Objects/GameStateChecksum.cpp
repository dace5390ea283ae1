#include "Game/Objects/GameStateChecksum.h"

#include <string>
#include <utility>
#include <vector>

#include "Framework/Base/cMemoryFile.h"
#include "Game/Armies/UnitGroupManager.h"
#include "Game/Armies/cArmyInstance.h"
#include "Game/Objects/cActiveObjectInstanceManager.h"
#include "Game/Objects/cBuildingInstance.h"
#include "Game/Objects/cMapObjectActiveInstance.h"
#include "Game/Scenario/LevelOwner.h"
#include "Game/Scenario/SavedGameFile.h"
#include "Game/Scenario/StoredFields.h"

namespace {

// FNV-1a over 32 bits: cheap, and any changed byte changes the result.
uint32_t Mix(uint32_t hash, const uint8_t* bytes, int32_t count) {
  for (int32_t i = 0; i < count; ++i) hash = (hash ^ bytes[i]) * 16777619u;
  return hash;
}

// Runs `record` with what an object's record holds of this machine alone set aside: whether an
// army's order lines show follows this machine's selection; and, with `sharedOnly`, what the
// machine that controls an object keeps for its own decisions: its refire clock (only that machine
// chooses the object's attacks; the others play the swings it sends, and where it gave one up
// before its strike, say for a word of the host's that came in the same frame, they may have struck
// it already), an army's orders (the others follow the army by the host's steps and the strikes it
// sends, and never hold its orders), a building's production queue and the stock it pays from (the
// others learn of a product when it appears), the home a neutral army guards, and the number under
// which a machine keeps a garrison's group (given in the order in which it saw the first army of
// each garrison come; its members count). So is the way an army faces: it turns a step a frame on
// each machine from the frame the host's step reached it, which is that machine's drawing of the
// move, not where the army stands. A site's cooldowns of diplomacy and espionage by side are the
// attempting machine's alone: its screen and its computer players start them, and no message tells
// the others of an attempt, only of its outcome.
template <class Record>
void SetAsideByKind(cMapObjectActiveInstance* object, bool sharedOnly, Record record) {
  if (auto* army = dynamic_cast<cArmyInstance*>(object)) {
    const uint8_t shown = army->m_orders.m_linesShown;
    const InstanceId home = army->m_homeBuildingId;
    const float heading = army->m_heading;
    cOrderQueue orders(army);
    army->m_orders.m_linesShown = 0;
    if (sharedOnly) {
      army->m_orders.Swap(orders);
      army->m_homeBuildingId = kNoInstance;
      army->m_heading = 0.0f;
    }
    record();
    if (sharedOnly) army->m_orders.Swap(orders);
    army->m_orders.m_linesShown = shown;
    army->m_homeBuildingId = home;
    army->m_heading = heading;
    return;
  }
  auto* building = dynamic_cast<cBuildingInstance*>(object);
  if (building == nullptr || !sharedOnly) {
    record();
    return;
  }
  cProductionInfo production;
  cResourceAmounts stock;
  std::swap(production, building->m_production);
  std::swap(stock, building->m_stock);
  const int32_t group = building->m_garrisonGroup;
  building->m_garrisonGroup = -1;
  int32_t cooldowns[8][2] = {};
  std::swap(cooldowns, building->m_sideCooldowns);
  record();
  std::swap(cooldowns, building->m_sideCooldowns);
  building->m_garrisonGroup = group;
  std::swap(production, building->m_production);
  std::swap(stock, building->m_stock);
}

template <class Record>
void SetAside(cMapObjectActiveInstance* object, bool sharedOnly, Record record) {
  if (!sharedOnly) return SetAsideByKind(object, sharedOnly, record);
  const int32_t lastAttack = object->m_lastAttackTime, refire = object->m_refireDelay;
  object->m_lastAttackTime = object->m_refireDelay = -1;
  SetAsideByKind(object, sharedOnly, record);
  object->m_lastAttackTime = lastAttack;
  object->m_refireDelay = refire;
}

// The armies of a building's garrison, in the group's order.
std::vector<int32_t> GarrisonOf(cMapObjectActiveInstance* object) {
  std::vector<int32_t> members;
  const auto* building = dynamic_cast<const cBuildingInstance*>(object);
  if (const UnitGroup* garrison =
          building ? UnitGroupManager::GetInstance()->GetGroup(building->m_garrisonGroup) : nullptr)
    for (int16_t i = 0; i < garrison->GetCount(); ++i) members.push_back(garrison->GetMemberId(i));
  return members;
}

// The object's tag and record, as the fingerprint takes it.
void SaveObject(cMapObjectActiveInstance* object, cFile& stream, const StoredContext& at, bool sharedOnly) {
  const int32_t tag = object->m_id;
  stream.Write(&tag, sizeof tag);
  SetAside(object, sharedOnly, [&] { object->Save(stream, at); });
  if (sharedOnly)
    for (const int32_t member : GarrisonOf(object)) stream.Write(&member, sizeof member);
}

uint32_t HashOf(cMemoryFile& stream) {
  uint32_t hash = 2166136261u;
  const int32_t size = stream.GetSize();
  stream.SeekStart();
  uint8_t chunk[4096];
  for (int32_t done = 0; done < size;) {
    const int32_t n = stream.Read(chunk, sizeof chunk);
    if (n <= 0) break;
    hash = Mix(hash, chunk, n);
    done += n;
  }
  return hash;
}

uint32_t Checksum(bool sharedOnly) {
  cMemoryFile stream;
  stream.Open("state", 2);
  const StoredContext at = SavedGameAt(savedgame::kRecordVersion);
  // Each object's own record, armies too, in id order. The table's section is no fingerprint:
  // it holds where this machine's update pass stands, which differs between machines.
  const cActiveObjectInstanceManager* table = LevelOwner<cActiveObjectInstanceManager>();
  for (InstanceId id = 0; id <= table->m_highestId; ++id)
    if (cMapObjectActiveInstance* object = table->GetObject(id)) SaveObject(object, stream, at, sharedOnly);
  return HashOf(stream);
}

}  // namespace

uint32_t GameStateChecksum() { return Checksum(false); }

uint32_t SharedStateChecksum() { return Checksum(true); }

uint32_t SharedObjectChecksum(InstanceId id) {
  cMemoryFile stream;
  stream.Open("object", 2);
  if (cMapObjectActiveInstance* object = LevelOwner<cActiveObjectInstanceManager>()->GetObject(id))
    SaveObject(object, stream, SavedGameAt(savedgame::kRecordVersion), true);
  return HashOf(stream);
}

std::string SharedObjectDump(InstanceId id) {
  cMapObjectActiveInstance* object = LevelOwner<cActiveObjectInstanceManager>()->GetObject(id);
  if (object == nullptr) return "none\n";
  const StoredContext at = SavedGameAt(savedgame::kRecordVersion);
  std::string text;
  SetAside(object, true, [&] { text = object->DumpFields(at); });
  for (const int32_t member : GarrisonOf(object)) text += "garrisoned = " + std::to_string(member) + "\n";
  return text;
}
