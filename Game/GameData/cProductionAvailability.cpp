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
// A name and its zero, cut to what the loader keeps; a negative length reads as an empty name.
const StoredText kNameForm = {INT16_MAX, kNameBuffer - 1, StoredText::kEndAlways, true, INT16_MIN};
// Entries in one block at most: far more than scripts set in a game, and a damaged count cannot
// make the loader reserve without bound.
const int32_t kMaxEntries = 1 << 20;

// An entry with the key of an earlier one replaces it at the end: the last matching entry
// decides, so every answer stays the same, and a script that sets the same switch each turn does
// not make the saved game grow.
void Append(std::vector<cProductionAvailability>& entries, int16_t side, int32_t kind, uint8_t allOfKind,
            const char* name, uint8_t allowed) {
  cProductionAvailability entry;
  entry.side = side;
  entry.kind = kind;
  entry.allOfKind = allOfKind;
  entry.name.Assign(name ? name : "");
  entry.allowed = allowed;
  for (auto it = entries.begin(); it != entries.end();) {
    const bool same = it->side == entry.side && it->kind == entry.kind && it->allOfKind == entry.allOfKind &&
                      std::strcmp(TextOf(it->name), TextOf(entry.name)) == 0;
    it = same ? entries.erase(it) : it + 1;
  }
  entries.push_back(entry);
}
}  // namespace

void cActiveObjectManager::SetAllProductionAvailability(int16_t side, uint8_t allowed) {
  SetKindProductionAvailability(side, PRODUCTION_KIND_ALL, allowed);
}

void cActiveObjectManager::SetKindProductionAvailability(int16_t side, int32_t kind, uint8_t allowed) {
  Append(m_productionAvailability, side, kind, 1, "", allowed);
}

void cActiveObjectManager::SetTypeProductionAvailability(int16_t side, int32_t kind, const char* name,
                                                         uint8_t allowed) {
  Append(m_productionAvailability, side, kind, 0, name, allowed);
}

void cActiveObjectManager::SetUpgradeRuleAvailability(int16_t side, const char* typeName, uint8_t allowed) {
  const cMapObject* type = GetType(typeName);
  if (!type) return;
  std::vector<cUpgradeRuleAvailability>& entries = m_upgradeRuleAvailability;
  for (auto it = entries.begin(); it != entries.end();)
    it = it->side == side && it->typeId == type->m_id ? entries.erase(it) : it + 1;
  entries.push_back(cUpgradeRuleAvailability{side, type->m_id, allowed});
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

namespace {

// The block's two lists, as a saved game stores them.
struct AvailabilityBlock {
  std::vector<cProductionAvailability>& production;
  std::vector<cUpgradeRuleAvailability>& upgradeRules;

  template <class F>
  void Fields(F& f, const StoredContext& at) {
    if (at.version >= AVAILABILITY_PRODUCTION_VERSION)
      f.template List<int32_t>("production", production, kMaxEntries, [&](cProductionAvailability& entry) {
        f("side", entry.side);
        f("kind", entry.kind);
        f("allOfKind", entry.allOfKind);
        // Names longer than the loader keeps are saved as it will read them back.
        f.template Text<int16_t>("name", entry.name, kNameForm);
        f("allowed", entry.allowed);
      });
    if (at.version >= AVAILABILITY_UPGRADE_RULE_VERSION)
      f.template List<int32_t>("upgradeRules", upgradeRules, kMaxEntries, [&](cUpgradeRuleAvailability& entry) {
        f("side", entry.side);
        f("typeId", entry.typeId);
        f("allowed", entry.allowed);
      });
  }
};

}  // namespace

int16_t cActiveObjectManager::SaveAvailability(cFile& stream, const StoredContext& at) const {
  AvailabilityBlock block{const_cast<std::vector<cProductionAvailability>&>(m_productionAvailability),
                          const_cast<std::vector<cUpgradeRuleAvailability>&>(m_upgradeRuleAvailability)};
  return WriteRecord(stream, block, at);
}

int16_t cActiveObjectManager::LoadAvailability(cFile& stream, const StoredContext& at) {
  if (at.version > kGameDataSaveVersion) return kStoredBadValue;
  std::vector<cProductionAvailability> production;
  std::vector<cUpgradeRuleAvailability> upgradeRules;
  AvailabilityBlock block{production, upgradeRules};
  FieldReader in(stream);
  block.Fields(in, at);
  if (!in.Ok()) return in.Status();
  // The block is the registry's whole state: what a running game had set goes, or a save loaded
  // into it would take over its restrictions and the next save would hold both lists.
  m_productionAvailability.swap(production);
  m_upgradeRuleAvailability.swap(upgradeRules);
  return kStoredOk;
}
