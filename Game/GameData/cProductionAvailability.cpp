#include "Game/GameData/cProductionAvailability.h"

#include <cstring>
#include <vector>

#include "Game/GameData/GameDataXml.h"
#include "Game/GameData/StreamFields.h"
#include "Game/GameData/cActiveObjectManager.h"
#include "Game/GameData/cMapObject.h"

using namespace gamedata;

namespace {
// The part of a saved name that is kept; the rest of it is read past.
const int32_t kNameBuffer = 256;
// Entries in one block at most: far more than scripts set in a game, and a damaged count cannot
// make the loader reserve without bound.
const int32_t kMaxEntries = 1 << 20;
}  // namespace

void cActiveObjectManager::SetAllProductionAvailability(int16_t side, uint8_t allowed) {
  cProductionAvailability entry;
  entry.side = side;
  entry.kind = PRODUCTION_KIND_ALL;
  entry.allOfKind = 1;
  entry.name.Assign("");
  entry.allowed = allowed;
  m_productionAvailability.push_back(entry);
}

void cActiveObjectManager::SetKindProductionAvailability(int16_t side, int32_t kind, uint8_t allowed) {
  cProductionAvailability entry;
  entry.side = side;
  entry.kind = kind;
  entry.allOfKind = 1;
  entry.name.Assign("");
  entry.allowed = allowed;
  m_productionAvailability.push_back(entry);
}

void cActiveObjectManager::SetTypeProductionAvailability(int16_t side, int32_t kind, const char* name,
                                                         uint8_t allowed) {
  cProductionAvailability entry;
  entry.side = side;
  entry.kind = kind;
  entry.allOfKind = 0;
  entry.name.Assign(name ? name : "");
  entry.allowed = allowed;
  m_productionAvailability.push_back(entry);
}

void cActiveObjectManager::SetUpgradeRuleAvailability(int16_t side, const char* typeName, uint8_t allowed) {
  const cMapObject* type = GetType(typeName);
  if (!type) return;
  m_upgradeRuleAvailability.push_back(cUpgradeRuleAvailability{side, type->m_id, allowed});
}

bool cActiveObjectManager::IsProductionAvailable(int16_t side, int32_t kind, const char* name) const {
  bool allowed = true;
  for (const cProductionAvailability& entry : m_productionAvailability) {
    if (entry.side != side) continue;
    const bool matches = entry.allOfKind ? entry.kind == PRODUCTION_KIND_ALL || entry.kind == kind
                                         : name && entry.kind == kind && std::strcmp(TextOf(entry.name), name) == 0;
    if (matches) allowed = entry.allowed != 0;
  }
  return allowed;
}

bool cActiveObjectManager::IsProductionKindAvailable(int16_t side, int32_t kind) const {
  int32_t counter = 1;
  for (const cProductionAvailability& entry : m_productionAvailability) {
    if (entry.side != side) continue;
    if (entry.allOfKind) {
      if (entry.kind == PRODUCTION_KIND_ALL || entry.kind == kind) counter = entry.allowed ? 1 : 0;
    } else if (entry.kind == kind && entry.allowed && counter < INT32_MAX) {
      ++counter;
    }
  }
  return counter > 0;
}

bool cActiveObjectManager::IsTypeAvailableForSide(int16_t side, int16_t typeId) const {
  bool allowed = true;
  for (const cUpgradeRuleAvailability& entry : m_upgradeRuleAvailability)
    if ((entry.side == side || entry.side == -1) && entry.typeId == typeId) allowed = entry.allowed != 0;
  return allowed;
}

bool cActiveObjectManager::SaveAvailability(cFile& stream, int32_t version) const {
  (void)version;
  cFieldWriter out(stream);
  out.I32(static_cast<int32_t>(m_productionAvailability.size()));
  for (const cProductionAvailability& entry : m_productionAvailability) {
    out.I16(entry.side);
    out.I32(entry.kind);
    out.Bytes(&entry.allOfKind, 1);
    // Names longer than the loader keeps are saved as it will read them back.
    int32_t length = entry.name.GetLength();
    if (length > kNameBuffer - 1) length = kNameBuffer - 1;
    out.I16(static_cast<int16_t>(length + 1));
    if (length > 0) out.Bytes(entry.name.GetText(), length);
    const char terminator = '\0';
    out.Bytes(&terminator, 1);
    out.Bytes(&entry.allowed, 1);
  }
  out.I32(static_cast<int32_t>(m_upgradeRuleAvailability.size()));
  for (const cUpgradeRuleAvailability& entry : m_upgradeRuleAvailability) {
    out.I16(entry.side);
    out.I16(entry.typeId);
    out.Bytes(&entry.allowed, 1);
  }
  return out.Ok();
}

bool cActiveObjectManager::LoadAvailability(cFile& stream, int32_t version) {
  if (version > kGameDataSaveVersion) return false;
  cFieldReader in(stream);
  std::vector<cProductionAvailability> production;
  std::vector<cUpgradeRuleAvailability> upgradeRules;
  if (version >= AVAILABILITY_PRODUCTION_VERSION) {
    const int32_t count = in.I32();
    if (!in.Ok() || count < 0 || count > kMaxEntries) return false;
    for (int32_t i = 0; i < count; ++i) {
      cProductionAvailability entry;
      entry.side = in.I16();
      entry.kind = in.I32();
      in.Bytes(&entry.allOfKind, 1);
      const int16_t length = in.I16();
      char name[kNameBuffer] = {};
      if (length > 0) {
        const int32_t kept = length < kNameBuffer ? length : kNameBuffer;
        in.Bytes(name, kept);
        for (int32_t rest = length - kept; rest > 0 && in.Ok();) {
          char discard[kNameBuffer];
          const int32_t piece = rest < kNameBuffer ? rest : kNameBuffer;
          in.Bytes(discard, piece);
          rest -= piece;
        }
        name[kNameBuffer - 1] = '\0';
      }
      entry.name.Assign(name);
      in.Bytes(&entry.allowed, 1);
      if (!in.Ok()) return false;
      production.push_back(entry);
    }
  }
  if (version >= AVAILABILITY_UPGRADE_RULE_VERSION) {
    const int32_t count = in.I32();
    if (!in.Ok() || count < 0 || count > kMaxEntries) return false;
    for (int32_t i = 0; i < count; ++i) {
      cUpgradeRuleAvailability entry;
      entry.side = in.I16();
      entry.typeId = in.I16();
      in.Bytes(&entry.allowed, 1);
      if (!in.Ok()) return false;
      upgradeRules.push_back(entry);
    }
  }
  // The block is the registry's whole state: what a running game had set goes, or a save loaded
  // into it would take over its restrictions and the next save would hold both lists.
  m_productionAvailability.swap(production);
  m_upgradeRuleAvailability.swap(upgradeRules);
  return true;
}
