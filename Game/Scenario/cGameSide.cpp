/*
 * Sets up one side of the running game and handles what changes it: spells stored as names,
 * alliance flags, the values taken from a scenario side, diplomatic settings messages and the
 * hand-over to the computer. Alliance changes and received messages find their side through
 * cGameScenarioData::SideInGame, so outside a game they return false and change nothing.
 * WriteDiplomaticSettings and OnDiplomaticSettings share one byte layout and must change together.
 */
#include "Game/Scenario/cGameSide.h"

#include <cstring>

#include "Game/GameData/SpellManager.h"
#include "Game/Scenario/cGameScenarioData.h"
#include "Game/Map/GlobalVisibilityMap.h"
#include "Platform/win32/LittleEndian.h"

cGameSide::cGameSide(int16_t index, int resourceSetup) : cSide(index) {
  m_resources.m_owner = index;
  m_resources.SetPreset(resourceSetup);
  // The class gives these two arrays no initial values, so both loops are needed.
  for (int32_t& cost : m_ambassadorCost) cost = 50;
  for (int32_t& share : m_tradingPercentage) share = 50;
}

void cGameSide::Init() {
  cSide::Init();
  m_resources.SetPreset(3);
}

// Spells are stored by name so that a changed spell table keeps them; names the table does not
// know are dropped.
std::vector<cString> cGameSide::SpellNames() const {
  // Only spells the table names can be stored: an id without a spell would read back as nothing.
  std::vector<cString> names;
  for (int32_t id : m_spells)
    if (const char* name = SpellManager::GetInstance()->GetSpellName(id)) names.emplace_back(name);
  return names;
}

void cGameSide::TakeSpells(const std::vector<cString>& names) {
  m_spells.clear();
  for (const cString& name : names) {
    const int32_t id = SpellManager::GetInstance()->LookupSpellIdFromName(name.GetText() ? name.GetText() : "");
    if (id != -1) m_spells.push_back(id);
  }
}

bool cGameSide::IsAlliedWith(int16_t side) const { return side >= 0 && side < kSideSlots && m_alliedWith[side] != 0; }

bool cGameSide::SetAlliance(int16_t side) { return ChangeAlliance(side, 1); }

bool cGameSide::ClearAlliance(int16_t side) { return ChangeAlliance(side, 0); }

// Writes only this side's flag; sides of different teams become allied once the other has set its
// own too.
bool cGameSide::ChangeAlliance(int16_t side, uint8_t value) {
  if (side < 0 || side >= cScenarioData::kSideSlots) return false;
  // An empty slot has nobody to ally with.
  const cGameSide* other = cGameScenarioData::SideInGame(side);
  if (!other || other->m_controller != kHuman) return false;
  m_alliedWith[side] = value;
  GlobalVisibilityMap::InvalidateSideMasks(m_index, side);
  return true;
}

void cGameSide::ClearOtherRaceResources() {
  // A demon side zeroes indexes 0 to 2, any other race 3 to 5, so m_race must be set before the
  // call.
  const int first = m_race == kDemon ? 0 : 3;
  for (int i = first; i < first + 3; ++i) m_resources.m_amount[i] = 0.0f;
}

void cGameSide::TakeScenarioSide(const cSide& from, int resourceSetup) {
  m_civilisation = from.m_civilisation;
  m_race = from.m_race;
  // Level 3 stands for the setup passed in: 3 with setup 1 gives 1, while level 2 stays 2.
  m_resourceLevel = from.m_resourceLevel == 3 ? resourceSetup : from.m_resourceLevel;
  m_startingUnits = from.m_startingUnits;
  m_team = from.m_team;
  ClearOtherRaceResources();
  m_resources.SetPreset(m_resourceLevel);
}

void cGameSide::WriteDiplomaticSettings(uint8_t out[kDiplomaticSettingsSize]) const {
  // 4 bytes of index, then 8 costs and 6 percentages of 2 bytes each, make up the 32 of
  // kDiplomaticSettingsSize.
  unsigned char* at = put_le32(out, m_index);
  for (int32_t cost : m_ambassadorCost) at = put_le16(at, static_cast<uint16_t>(cost));
  for (int32_t share : m_tradingPercentage) at = put_le16(at, static_cast<uint16_t>(share));
}

bool cGameSide::OnDiplomaticSettings(uint32_t sender, bool fromHost, const uint8_t* message, uint16_t size) {
  // The exact size keeps the fixed-offset reads below inside the message.
  if (!message || size != kDiplomaticSettingsSize) return false;
  const int32_t index = le_i32(message);
  if (index < 0 || index >= cScenarioData::kSideSlots) return false;
  // Outside a game the message finds no side.
  cGameSide* side = cGameScenarioData::SideInGame(static_cast<int16_t>(index));
  if (!side) return false;
  // Only the host and the side's own player speak for a side.
  const bool fromOwner = side->m_playerId != -1 && static_cast<uint32_t>(side->m_playerId) == sender;
  // A player id of -1 means no player; if it were not ruled out, sender 0xFFFFFFFF would compare
  // equal to it. While the id is -1, only the host is accepted.
  if (!fromHost && !fromOwner) return false;
  const uint8_t* at = message + 4;
  for (int32_t& cost : side->m_ambassadorCost) {
    // Sign-extended, so -5 sent as 65531 reads back as -5; values from -32768 to 32767 survive the
    // trip.
    cost = le_i16(at);
    at += 2;
  }
  for (int32_t& share : side->m_tradingPercentage) {
    share = le_i16(at);
    at += 2;
  }
  return true;
}

void cGameSide::ResetToComputer(int16_t hostSlot) {
  m_controller = kComputer;
  m_aiLevel = 1;
  m_name.Assign("AI");
  m_playerSlot = hostSlot;
  m_playerId = -1;
}
