#include "Game/Objects/GameStateChecksum.h"

#include <utility>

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

// A record of the object as every machine holds it. What the machine that controls an object
// keeps for its own decisions is left out: a building's production queue and the stock it pays
// from (the others learn of a product when it appears), the home a neutral army guards, and the
// number under which a machine keeps a garrison's group (its members count). So
// is the way an army faces: it turns a step a frame on each machine from the frame the host's
// step reached it, which is that machine's drawing of the move, not where the army stands.
void SaveShared(cMapObjectActiveInstance* object, cFile& stream, const StoredContext& at) {
  if (auto* army = dynamic_cast<cArmyInstance*>(object)) {
    const InstanceId home = army->m_homeBuildingId;
    const float heading = army->m_heading;
    army->m_homeBuildingId = kNoInstance;
    army->m_heading = 0.0f;
    army->Save(stream, at);
    army->m_homeBuildingId = home;
    army->m_heading = heading;
    return;
  }
  auto* building = dynamic_cast<cBuildingInstance*>(object);
  if (building == nullptr) {
    object->Save(stream, at);
    return;
  }
  cProductionInfo production;
  cResourceAmounts stock;
  std::swap(production, building->m_production);
  std::swap(stock, building->m_stock);
  // The garrison's group number is this machine's handle, given in the order in which it saw
  // the first army of each garrison come; the armies in it are what the machines share.
  const int32_t group = building->m_garrisonGroup;
  building->m_garrisonGroup = -1;
  building->Save(stream, at);
  building->m_garrisonGroup = group;
  std::swap(production, building->m_production);
  std::swap(stock, building->m_stock);
  if (const UnitGroup* garrison = UnitGroupManager::GetInstance()->GetGroup(group))
    for (int16_t i = 0; i < garrison->GetCount(); ++i) {
      const int32_t member = garrison->GetMemberId(i);
      stream.Write(&member, sizeof member);
    }
}

// The object's tag and record, as the fingerprint takes it.
void SaveObject(cMapObjectActiveInstance* object, cFile& stream, const StoredContext& at, bool sharedOnly) {
  const int32_t tag = object->m_id;
  stream.Write(&tag, sizeof tag);
  // Whether an army's order lines show follows this machine's selection, not the game.
  cArmyInstance* army = dynamic_cast<cArmyInstance*>(object);
  const uint8_t shown = army ? army->m_orders.m_linesShown : 0;
  if (army) army->m_orders.m_linesShown = 0;
  if (sharedOnly)
    SaveShared(object, stream, at);
  else
    object->Save(stream, at);
  if (army) army->m_orders.m_linesShown = shown;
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
