/*
 * Decides which objects and production entries a definition touches, and turns a modifier into the
 * amount it adds. Registration writes a definition's index into the lists of its owners, so the
 * index must be set first. Both target tests let a named script decide alone and otherwise need
 * the id list and the flags to agree.
 */
#include "Game/GameData/cModification.h"

#include <cmath>

#include "Game/GameData/GameDataXml.h"
#include "Game/Scripting/ScriptingEngine.h"
#include "Game/GameData/cActiveObjectManager.h"
#include "Game/GameData/cMapObjectActive.h"
#include "Game/GameData/cLiveObjects.h"
#include "Game/GameData/cTechManager.h"

using gamedata::TextOf;

namespace {

// A script's answer: the first result truncated to an integer, its low 8 bits read as a flag.
bool ScriptSays(const cString& function, int16_t argument) {
  const double arg = argument;
  const double result = CallScriptNumber(TextOf(function), 1, &arg);
  // Written as a negated range test so that NaN fails too; the cast below is undefined outside the
  // int32 range. 0.9 truncates to 0 and means no, 257 means yes, but 256 means no because its low
  // byte is 0.
  if (!(result > -2147483648.0 && result < 2147483648.0)) return false;
  return (static_cast<int32_t>(result) & 0xFF) != 0;
}

bool Contains(const std::vector<int16_t>& ids, int16_t id) {
  for (int16_t v : ids)
    if (v == id) return true;
  return false;
}

cMapObjectActive* ActiveType(int16_t id) {
  return dynamic_cast<cMapObjectActive*>(cActiveObjectManager::GetInstance()->GetTypeById(id));
}

}  // namespace

void cModification::AddOwner(int32_t ownerKind, int16_t ownerId) {
  m_owners.push_back({ownerKind, ownerId});
  m_ownerCount = static_cast<int16_t>(m_owners.size());
}

void cModification::RegisterWithOwners() {
  for (const ModificationOwner& owner : m_owners) {
    if (owner.ownerKind == MOD_OWNER_ARMY || owner.ownerKind == MOD_OWNER_BUILDING) {
      // An id that names no type is "not found": it never stands for the table's first type.
      cMapObjectActive* type = ActiveType(owner.ownerId);
      if (!type || m_kind < 0 || m_kind >= cMapObjectActive::MODIFICATION_KINDS) continue;
      type->m_modifications[m_kind].push_back(m_index);
      type->m_modificationCount[m_kind] = static_cast<int16_t>(type->m_modifications[m_kind].size());
    } else if (owner.ownerKind == MOD_OWNER_TECH) {
      cTech* tech = cTechManager::GetInstance()->GetTechById(owner.ownerId);
      if (!tech || m_kind < 0 || m_kind >= MOD_KIND_COUNT) continue;
      tech->m_modifications[m_kind].push_back(m_index);
      tech->m_modificationCount[m_kind] = static_cast<int16_t>(tech->m_modifications[m_kind].size());
    }
  }
}

bool cModification::IsTarget(int32_t instanceId) const {
  const cLiveObjects* objects = cLiveObjects::Get();
  int16_t typeId = -1;
  const cMapObjectActive* type = nullptr;
  if (!objects || !objects->GetObjectType(instanceId, &typeId, &type)) return false;
  // The script receives the type id, not the instance id, so objects of one type are asked about
  // with the same argument.
  if (!m_callback.IsEmpty()) return ScriptSays(m_callback, typeId);
  if (m_selectionTypeCount > 0 && !Contains(m_selectionTypes, typeId)) return false;
  const uint32_t flags = type ? type->m_stats.m_flags : 0;
  // Every selected flag must be present; with none selected this holds for any object, even one
  // without a type.
  return (flags & m_selectionFlags) == m_selectionFlags;
}

bool cProductionModification::AppliesTo(int16_t id) const {
  if (!m_callback.IsEmpty()) return ScriptSays(m_callback, id);
  uint32_t flags = 0;
  // Only army and building ids index the type table. Tech and spell ids keep flags at 0, so a
  // filter that asks for flags rejects them.
  if (m_prodType == 0 || m_prodType == 1)
    if (const cMapObjectActive* type = ActiveType(id)) flags = type->m_stats.m_flags;
  if (m_prodIdCount > 0 && !Contains(m_prodIds, id)) return false;
  return (flags & m_prodFlags) == m_prodFlags;
}

void cCostModification::ApplyAll(float multiply, float add) {
  for (ModifierValue* v : {&stone, &souls, &blood, &gold, &reputation}) {
    v->add += add;
    v->multiply *= multiply;
  }
}

// Base 100, multiply 1.5, add 5 give 50 and 5. Per level at level 3, both double to 100 and 10; at
// level 1 both are 0.
ModifierTerms ModifierTermsFor(const ModifierValue& value, float base, int32_t level) {
  const float l = value.perLevel ? static_cast<float>(level - 1) : 1.0f;
  return {l * (base * value.multiply - base), l * value.add};
}

int32_t ModifierWholeSum(const ModifierValue& value, float base, int32_t level) {
  const ModifierTerms terms = ModifierTermsFor(value, base, level);
  // Out-of-range terms (absurd game data) are held at the int32 limits rather than overflowing.
  auto whole = [](float v) -> int32_t {
    if (!(v > -2147483648.0f)) return v != v ? 0 : INT32_MIN;
    if (!(v < 2147483648.0f)) return INT32_MAX;
    return static_cast<int32_t>(v);
  };
  // Each term is truncated before adding: 2.5 and 1.5 give 2 + 1 = 3, not 4. The 64-bit sum leaves
  // room for two terms at the limit before clamping.
  const int64_t sum = static_cast<int64_t>(whole(terms.multiplyTerm)) + whole(terms.addTerm);
  return static_cast<int32_t>(sum > INT32_MAX ? INT32_MAX : (sum < INT32_MIN ? INT32_MIN : sum));
}
