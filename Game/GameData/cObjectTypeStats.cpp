/*
 * Fills a type's base statistics from the attributes of one XML element. ReadStats does the work:
 * plain numbers go through ReadShort and ReadNumber, which supply a default for an absent
 * attribute, while the blood effect and the flags take extra steps. The flag words are combined
 * into the unit flags and, in the same pass, build up the class word. A type without a flags child
 * gets 0 for both and a line in a log file.
 */
#include "Game/GameData/cObjectTypeStats.h"

#include <cstdio>
#include <cstring>

#include "Framework/Base/cFile.h"
#include "Framework/Base/cLogger.h"
#include "Framework/Base/cXMLFile.h"
#include "Game/GameData/cResourceAmounts.h"
#include "Game/GameData/cActiveObjectManager.h"
#include "Game/GameData/ParticleScriptIds.h"

const char* const kMissingFlagsFile = "missingFlags.txt";

// These match the defaults that ReadStats gives for absent attributes, so change both together.
cObjectTypeStats::cObjectTypeStats()
    : m_time(0),
      m_race(0),
      m_flags(0),
      m_class(0),
      m_bloodType("blood"),
      m_bloodParticle(-1),
      m_bloodOffset{},
      m_bloodProbability(1.0f),
      m_combat(0),
      m_life(0),
      m_armor(0),
      m_walkspeed(0),
      m_leadership(0),
      m_attackspeed(0),
      m_damage(0),
      m_range(1),
      m_vision(10),
      m_power(0),
      m_allowAttackDelay(1),
      m_knockdownLevel(100),
      m_heightOffset(0) {}

namespace {

// A 16-bit value from an integer attribute; a number beyond the field saturates rather than
// wrapping into another value.
int16_t ReadShort(cXMLFile& xml, XmlElement* element, const char* name, int16_t fallback) {
  if (!xml.HasAttribute(element, name)) return fallback;
  const int value = xml.GetAttributeInt(element, name);
  // For example 40000 becomes 32767, where a plain cast would give -25536.
  if (value > INT16_MAX) return INT16_MAX;
  if (value < INT16_MIN) return INT16_MIN;
  return static_cast<int16_t>(value);
}

// The fallback stands in for an absent attribute only; one that is present is converted whatever
// its text.
float ReadNumber(cXMLFile& xml, XmlElement* element, const char* name, float fallback) {
  return xml.HasAttribute(element, name) ? xml.GetAttributeFloat(element, name) : fallback;
}

// The first child of that exact name, found without the document's iteration state, which the
// caller may be using to walk the type elements.
XmlElement* FindChild(XmlElement* element, const char* name) {
  int index = 0;
  while (XmlElement* child = NextXmlChild(element, &index))
    if (child->name && std::strcmp(child->name, name) == 0) return child;
  return nullptr;
}

// Appends, so the lines of earlier types stay. A log that cannot be opened is passed over and
// reading goes on.
void NoteMissingFlags(const char* typeName) {
  cFile log;
  if (!log.Open(GetDebugLogPath(kMissingFlagsFile), kFileAppend)) return;
  char line[320];
  // The name is cut to 256 characters; with the 27 of the fixed text that makes 283 at most, which
  // fits the buffer.
  const int n = std::snprintf(line, sizeof line, "WARNING: %.256s is missing flags\n", typeName ? typeName : "");
  // snprintf returns the length the full text needs, which can exceed what was written, so the
  // count is held to the buffer without its zero.
  if (n > 0) log.Write(line, n < static_cast<int>(sizeof line) ? n : static_cast<int>(sizeof line) - 1);
  log.Close();
}

}  // namespace

// Writes each field except the race and the cost's owner, so nothing else of an earlier type
// remains in out.
void ReadStats(cXMLFile& xml, XmlElement* element, cObjectTypeStats& out, const char* typeName) {
  out.m_life = ReadShort(xml, element, "life", 0);
  out.m_armor = ReadShort(xml, element, "armor", 0);
  out.m_heightOffset = ReadNumber(xml, element, "height_offset", 0.0f);

  if (const char* blood = xml.GetAttribute(element, "blood_type")) {
    out.m_bloodType.Assign(blood);
    // A name that gives an id of 0 or more is kept as that id, and the text goes back to the
    // default. Otherwise the name itself stays in m_bloodType.
    out.m_bloodParticle = cParticleScriptIds::Lookup(blood);
    if (out.m_bloodParticle >= 0) out.m_bloodType.Assign("blood");
  } else {
    out.m_bloodType.Assign("blood");
    out.m_bloodParticle = -1;
  }
  out.m_bloodOffset[0] = ReadNumber(xml, element, "blood_offset_x", 0.0f);
  out.m_bloodOffset[1] = ReadNumber(xml, element, "blood_offset_y", 0.0f);
  out.m_bloodOffset[2] = ReadNumber(xml, element, "blood_offset_z", 0.0f);
  out.m_bloodProbability = ReadNumber(xml, element, "blood_probability", 1.0f);

  out.m_combat = ReadShort(xml, element, "combat", 0);
  out.m_walkspeed = ReadShort(xml, element, "walkspeed", 0);
  out.m_attackspeed = ReadShort(xml, element, "attackspeed", 0);
  out.m_damage = ReadShort(xml, element, "damage", 0);
  out.m_leadership = ReadShort(xml, element, "leadership", 0);
  out.m_time = ReadShort(xml, element, "time", 0);
  out.m_allowAttackDelay = ReadShort(xml, element, "allow_attack_delay", 1);
  out.m_knockdownLevel = ReadShort(xml, element, "knockdown_level", 100);
  out.m_range = ReadShort(xml, element, "range", 1);
  out.m_vision = ReadShort(xml, element, "vision", 10);

  out.m_cost.m_amount[cResourceAmounts::GOLD] = ReadNumber(xml, element, "cost_gold", 0.0f);
  out.m_cost.m_amount[cResourceAmounts::FOOD] = ReadNumber(xml, element, "cost_food", 0.0f);
  out.m_cost.m_amount[cResourceAmounts::REPUTATION] = ReadNumber(xml, element, "cost_reputation", 0.0f);
  out.m_cost.m_amount[cResourceAmounts::SOULS] = ReadNumber(xml, element, "cost_souls", 0.0f);
  out.m_cost.m_amount[cResourceAmounts::BLOOD] = ReadNumber(xml, element, "cost_blood", 0.0f);
  out.m_cost.m_amount[cResourceAmounts::STONE] = ReadNumber(xml, element, "cost_stone", 0.0f);

  out.m_power = ReadShort(xml, element, "power", 0);

  uint32_t flags = 0;
  uint16_t special = 0;
  if (XmlElement* flagElement = FindChild(element, "flags")) {
    // Each number is looked up by itself, so gaps in the numbering do no harm.
    for (int i = 0; i < 32; ++i) {
      char name[8];
      // The longest name, flag31, takes 7 of the 8 bytes with its zero.
      std::snprintf(name, sizeof name, "flag%d", i);
      if (const char* word = xml.GetAttribute(flagElement, name))
        flags |= static_cast<uint32_t>(cActiveObjectManager::ParseFlagWord(word, &special));
    }
    // A type that names no attack target attacks what it can reach.
    if (!(flags & (UF_ATTACK_LAND | UF_ATTACK_AIR))) {
      if (flags & UF_GREATER) {
        flags |= UF_ATTACK_LAND | UF_ATTACK_AIR;
      } else {
        // A flyer gets air and another unit land; the ranged flag then widens either to both. A
        // flyer without that flag thus attacks land only if its data says so.
        flags |= (flags & UF_FLYER) ? UF_ATTACK_AIR : UF_ATTACK_LAND;
        if (flags & UF_RANGED) flags |= UF_ATTACK_LAND | UF_ATTACK_AIR;
      }
    }
  } else {
    NoteMissingFlags(typeName);
  }
  out.m_flags = flags;
  out.m_class = special;
}
