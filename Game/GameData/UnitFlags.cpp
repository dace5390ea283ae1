// The vocabulary of unit flags: the words of the game data, the globals Lua scripts see, and the
// lists of special army types that scripts and the demon stone rules look up by race and age.
#include <cstdio>
#include <cstring>

#include "Game/Scripting/ScriptingEngine.h"
#include "Game/GameData/GameDataXml.h"
#include "Game/GameData/cActiveObjectManager.h"
#include "Game/GameData/cArmy.h"
#include "Game/GameData/cObjectTypeStats.h"
#include "Platform/win32/Win32File.h"

using namespace gamedata;

namespace {

struct FlagWord {
  const char* word;
  uint32_t bits;
};

// In the order the words are tried.
const FlagWord kFlagWords[] = {
    {"army", UF_ARMY},
    {"building", UF_BUILDING},
    {"living", UF_LIVING},
    {"machine", UF_MACHINE},
    {"earlybronze", UF_EARLYBRONZE},
    {"latebronze", UF_LATEBRONZE},
    {"iron", UF_IRON},
    {"ironbronze", UF_IRON},
    {"roman", UF_ROMAN},
    {"middle", UF_MIDDLE},
    {"modern", UF_MODERN},
    {"future", UF_FUTURE},
    {"beasts", UF_BEASTS},
    {"nightmare", UF_NIGHTMARE},
    {"shadow", UF_SHADOW},
    {"ice", UF_ICE},
    {"plague", UF_PLAGUE},
    {"serpents", UF_SERPENTS},
    {"fire", UF_FIRE},
    {"flyer", UF_FLYER},
    {"archer", UF_ARCHER},
    {"ranged", UF_RANGED},
    {"melee", UF_MELEE},
    {"magic", UF_MAGIC},
    {"diplomatic", UF_SPECIAL},
    {"demon", UF_DEMON},
    {"mortal", UF_MORTAL},
    {"greater", UF_GREATER},
    {"hero", UF_HERO},
    {"mounted", UF_MOUNTED},
    {"attack_land", UF_ATTACK_LAND},
    {"attack_air", UF_ATTACK_AIR},
    {"no_threat_assess", UF_NO_THREAT_ASSESS},
    {"cant_garrison", UF_CANT_GARRISON},
    // What the word says: neither threat-assessed nor garrisoned. Every bit of the word is
    // taken, so it has no bit of its own, and UF_LIVING would make a machine a living unit.
    {"no_threat_assess_garrison", UF_NO_THREAT_ASSESS | UF_CANT_GARRISON},
};

struct ClassWord {
  const char* word;
  uint16_t unitClass;
};
const ClassWord kClassWords[] = {
    {"god", CLASS_GOD},
    {"lord", CLASS_LORD},
    {"diplomaticUnit", CLASS_DIPLOMATIC_UNIT},
    {"tenebrae", CLASS_TENEBRAE},
    {"demonhunter", CLASS_DEMONHUNTER},
    {"diablo", CLASS_DIABLO},
    {"siege", CLASS_SIEGE},
};

struct Global {
  const char* name;
  uint32_t value;
};
const Global kGlobals[] = {
    {"UF_ARMY", UF_ARMY},
    {"UF_BUILDING", UF_BUILDING},
    {"UF_EARLYBRONZE", UF_EARLYBRONZE},
    {"UF_LATEBRONZE", UF_LATEBRONZE},
    {"UF_IRON", UF_IRON},
    {"UF_ROMAN", UF_ROMAN},
    {"UF_MIDDLE", UF_MIDDLE},
    {"UF_MODERN", UF_MODERN},
    {"UF_FUTURE", UF_FUTURE},
    {"UF_BEASTS", UF_BEASTS},
    {"UF_NIGHTMARE", UF_NIGHTMARE},
    {"UF_SHADOW", UF_SHADOW},
    {"UF_ICE", UF_ICE},
    {"UF_PLAGUE", UF_PLAGUE},
    {"UF_SERPENTS", UF_SERPENTS},
    {"UF_FIRE", UF_FIRE},
    {"UF_DEMON", UF_DEMON},
    {"UF_MORTAL", UF_MORTAL},
    {"UF_LIVING", UF_LIVING},
    {"UF_MACHINE", UF_MACHINE},
    {"UF_FLYER", UF_FLYER},
    {"UF_RANGED", UF_RANGED},
    {"UF_ARCHER", UF_ARCHER},
    {"UF_MELEE", UF_MELEE},
    {"UF_SPECIAL", UF_SPECIAL},
    {"UF_MAGIC", UF_MAGIC},
    {"UF_HERO", UF_HERO},
    {"UF_GREATER", UF_GREATER},
    {"UF_MOUNTED", UF_MOUNTED},
    {"UF_ATTACK_LAND", UF_ATTACK_LAND},
    {"UF_ATTACK_AIR", UF_ATTACK_AIR},
    {"UF_NO_THREAT_ASSESS", UF_NO_THREAT_ASSESS},
    {"UF_CANT_GARRISON", UF_CANT_GARRISON},
};

// The demon kinds that have a list of their own, by list index.
const char* const kDemonKinds[] = {"horneddemon", "plaguedemon", "bonedemon", "snakedemon",
                                   "soulcatcher", "firedemon",   "icedemon"};

// The index of the first of count bits from first on that flags carries; -1 when none.
int FirstBit(uint32_t flags, uint32_t first, int count) {
  for (int i = 0; i < count; ++i)
    if (flags & (first << i)) return i;
  return -1;
}

void RunScriptsIn(const char* folder) {
  char pattern[260];
  std::snprintf(pattern, sizeof pattern, "%s/*.lua", folder);
  WIN32_FIND_DATAA found;
  HANDLE search = FindFirstFileA(pattern, &found);
  if (search == INVALID_HANDLE_VALUE) return;
  do {
    char path[600];
    std::snprintf(path, sizeof path, "%s/%s", folder, found.cFileName);
    ScriptingEngine::GetInstance()->LoadScript(path);
  } while (FindNextFileA(search, &found));
  FindClose(search);
}

}  // namespace

int32_t cActiveObjectManager::ParseFlagWord(const char* word, uint16_t* special) {
  if (!word) return 0;
  for (const FlagWord& flag : kFlagWords)
    if (std::strcmp(word, flag.word) == 0) return static_cast<int32_t>(flag.bits);
  // The remaining words set parts of the special word and no flag. The stone-caster bit comes
  // from its own word only: a type is not a stone caster merely because it has flags.
  for (const ClassWord& unitClass : kClassWords)
    if (std::strcmp(word, unitClass.word) == 0) {
      if (special) *special = static_cast<uint16_t>((*special & 0xFF00) | unitClass.unitClass);
      return 0;
    }
  if (!special) return 0;
  if (std::strcmp(word, "stone_drainer") == 0)
    *special |= SPECIAL_STONE_DRAINER;
  else if (std::strcmp(word, "stone_caster") == 0)
    *special |= SPECIAL_STONE_CASTER;
  else if (std::strcmp(word, "healer") == 0)
    *special = static_cast<uint16_t>((*special & 0x0FFF) | (SPECIAL_KIND_HEALER << 12));
  // "pawn" is a word of the game data that means nothing to the game.
  return 0;
}

void cActiveObjectManager::LoadScripts() {
  RunScriptsIn("Assets/Scripts/Attacks");
  RunScriptsIn("Assets/Scripts/Promotion");
  for (const Global& global : kGlobals)
    ScriptingEngine::GetInstance()->SetGlobalNumber(global.name, static_cast<int32_t>(global.value));
  m_scriptsLoaded = 1;
}

void cActiveObjectManager::ClearArmyTypeLists() {
  for (int race = 0; race < TYPE_LIST_RACES; ++race)
    for (int slot = 0; slot < TYPE_LIST_SLOTS; ++slot) {
      m_greaterTypes[race][slot].clear();
      m_heroTypes[race][slot].clear();
      m_rulerTypes[race][slot].clear();
    }
  for (std::vector<int32_t>& list : m_demonTypes) list.clear();
}

void cActiveObjectManager::BuildArmyTypeLists() {
  ClearArmyTypeLists();

  for (int i = m_armyStart; i < m_armyStart + m_armyCount; ++i) {
    const cArmy* army = dynamic_cast<const cArmy*>(GetTypeAt(i));
    if (!army) continue;
    const int race = army->m_stats.m_race;
    const uint32_t flags = army->m_stats.m_flags;
    const int unitClass = army->m_stats.m_class & 0xFF;
    if (race != 0 && race != 1) continue;
    // Mortals are sorted by their first five ages, demons by their seven domains.
    const int slot = race == 0 ? FirstBit(flags, UF_EARLYBRONZE, 5) : FirstBit(flags, UF_BEASTS, 7);
    if (slot < 0) continue;
    const int ruler = race == 0 ? CLASS_GOD : CLASS_LORD;
    if (unitClass == ruler)
      m_rulerTypes[race][slot].push_back(army->m_id);
    else if (flags & UF_GREATER)
      m_greaterTypes[race][slot].push_back(army->m_id);
    else if (flags & UF_HERO)
      m_heroTypes[race][slot].push_back(army->m_id);
    if (race == 1)
      for (int kind = 0; kind < 7; ++kind)
        if (std::strcmp(TextOf(army->m_name), kDemonKinds[kind]) == 0) {
          m_demonTypes[kind].push_back(army->m_id);
          m_demonTypes[7].push_back(army->m_id);
        }
  }
}

// A race outside the two lists is a caller's mistake, answered with the empty list rather than
// a read beyond them.
const std::vector<int32_t>& cActiveObjectManager::GetGreaterTypes(int race, int slot) {
  m_emptyTypeList.clear();
  return race >= 0 && race < TYPE_LIST_RACES && slot >= 0 && slot < TYPE_LIST_SLOTS ? m_greaterTypes[race][slot]
                                                                                    : m_emptyTypeList;
}
const std::vector<int32_t>& cActiveObjectManager::GetHeroTypes(int race, int slot) {
  m_emptyTypeList.clear();
  return race >= 0 && race < TYPE_LIST_RACES && slot >= 0 && slot < TYPE_LIST_SLOTS ? m_heroTypes[race][slot]
                                                                                    : m_emptyTypeList;
}
const std::vector<int32_t>& cActiveObjectManager::GetRulerTypes(int race, int slot) {
  m_emptyTypeList.clear();
  return race >= 0 && race < TYPE_LIST_RACES && slot >= 0 && slot < TYPE_LIST_SLOTS ? m_rulerTypes[race][slot]
                                                                                    : m_emptyTypeList;
}
const std::vector<int32_t>& cActiveObjectManager::GetDemonTypes(int index) {
  m_emptyTypeList.clear();
  return index >= 0 && index < DEMON_LISTS ? m_demonTypes[index] : m_emptyTypeList;
}
