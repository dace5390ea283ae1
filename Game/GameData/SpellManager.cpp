/*
 * Stores spell definitions in one vector and uses their positions as ids. AddSpell appends and
 * hands back the position, GetSpell range-checks it, and the name lookup scans from the front, so
 * of two spells with one name the earlier is found. Clear empties the table, after which numbering
 * starts again at 0.
 */
#include "Game/GameData/SpellManager.h"

#include <cstring>

#include "Game/GameData/BoundedText.h"
#include "Game/GameData/PortraitTextures.h"

cSpellDefinition::cSpellDefinition()
    : Name{},
      Text(""),
      Description(""),
      Help(""),
      Requirement(""),
      Icon(0),
      IconX(0),
      IconY(0),
      Level(0),
      Range(0),
      EffectiveRadius(0),
      PowerCost(0),
      CoolDown(0),
      SpellFlags(0),
      ResearchTime(15.0f),
      OnActivateFunc("", 0),
      CanCastFunc("", 1),
      UnitCanCastFunc("", 1),
      CastPriority("", 1),
      AnimName{},
      CastDelay(0) {}

void cSpellDefinition::SetName(const char* name) { CopyBounded(Name, name); }
void cSpellDefinition::SetAnimName(const char* name) { CopyBounded(AnimName, name); }

SpellManager::~SpellManager() = default;

void SpellManager::Clear() { m_spells.clear(); }

int32_t SpellManager::AddSpell(const cSpellDefinition& spell) {
  // The last id given is 32766, which still fits a signed 16-bit field.
  if (GetSpellCount() >= kMaxSpells) return -1;
  m_spells.push_back(spell);
  // An icon that could not be loaded shows the stand-in picture, so that the spell's button is
  // never blank.
  if (m_spells.back().Icon == -1) m_spells.back().Icon = cPortraitTextures::Load("nospellicon.png");
  return static_cast<int32_t>(m_spells.size()) - 1;
}

// The pointer reaches into the vector, so a later AddSpell or Clear can leave it dangling.
cSpellDefinition* SpellManager::GetSpell(int32_t id) {
  return id >= 0 && id < static_cast<int32_t>(m_spells.size()) ? &m_spells[static_cast<size_t>(id)] : nullptr;
}

int32_t SpellManager::LookupSpellIdFromName(const char* name) const {
  if (!name) return -1;
  for (size_t i = 0; i < m_spells.size(); ++i)
    if (std::strncmp(m_spells[i].Name, name, cSpellDefinition::NAME_SIZE) == 0) return static_cast<int32_t>(i);
  return -1;
}

const char* SpellManager::GetSpellName(int32_t id) {
  const cSpellDefinition* spell = GetSpell(id);
  return spell ? spell->Name : nullptr;
}
