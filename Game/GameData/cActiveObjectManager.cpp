/*
 * Builds and owns the table of game types (armies, buildings, chests) read from one XML file, and
 * finds them by name, id, index or kind. LoadData walks the parsed file twice: the first pass
 * checks each type element and turns it into an object in m_types; the second fills production
 * lists and upgrade rules, which name other types and so need the whole table. Ids, table indices
 * and element positions are separate numbers, joined by m_typeIndexById and m_elementTypes.
 * Pointers handed out hold until Clear, which loading another file calls.
 */
#include "Game/GameData/cActiveObjectManager.h"

#include <cstdint>
#include <cstring>

#include "Framework/Base/cFile.h"
#include "Framework/Base/cLogger.h"
#include "Framework/Base/cXMLFile.h"
#include "Game/GameData/GameDataXml.h"
#include "Game/GameData/cGameDataDocument.h"
#include "Game/GameData/cAgeManager.h"
#include "Game/GameData/cArmy.h"
#include "Game/GameData/cChest.h"
#include "Game/GameData/cCity.h"
#include "Game/GameData/cDemonStone.h"
#include "Game/GameData/cLair.h"
#include "Game/GameData/cMapObjectDisplayManager.h"
#include "Game/GameData/cModificationManager.h"
#include "Game/GameData/cPortal.h"
#include "Game/GameData/cSite.h"
#include "Game/GameData/cStrategicPoint.h"
#include "Game/GameData/cTechManager.h"
#include "Game/GameData/cVillage.h"
#include "Game/GameData/SpellManager.h"
#include "Game/GameData/cResourceAmounts.h"
#include "Game/GameData/PortraitTextures.h"
#include "Game/GameData/ParticleScriptIds.h"
#include "Game/GameData/GameDataFile.h"
#include "Game/GameData/NameGenerator.h"

using namespace gamedata;

namespace {

// Null means no manager exists; GetInstance fills it and DestroyInstance empties it.
cActiveObjectManager* s_instance = nullptr;

// Element names and the attribute naming each kind's display, by Kind.
const char* const kElementNames[] = {"Army", "City",       "Lair",           "Village",       "Portal",
                                     "Site", "Demonstone", "StrategicPoint", "TreasureChest", "Globals"};

// The children a type element may have: those read here and those the attack, spell and
// promotion readers read.
const char* const kKnownChildren[] = {"flags",  "requirement",        "resource_event", "production", "upgrade",
                                      "AiData", "population",         "stats",          "Particle",   "effects_army",
                                      "attack", "attack_description", "spell",          "display"};

// An event script attribute that is present and not empty names the slot's function.
template <class Scripts>
void ReadScripts(cXMLFile& xml, XmlElement* element, Scripts& scripts, int count) {
  // The slot number picks both the attribute name and the script, so count must not exceed either
  // table. A slot whose attribute is missing or empty keeps the value it came with.
  for (int slot = 0; slot < count; ++slot) {
    const char* name = Text(xml, element, Scripts::kAttributeNames[slot]);
    if (name && *name) scripts.m_slots[slot] = ScriptCall(name, 0);
  }
}

// Stops at the first attribute that does not fit, so at most one of the group is refused per call.
bool FitsAll(cXMLFile& xml, XmlElement* element, const char* const* names, size_t count, size_t max, const char* what) {
  for (size_t i = 0; i < count; ++i)
    if (!Fits(xml, element, names[i], max, what)) return false;
  return true;
}

}  // namespace

// Made on the first call and kept until DestroyInstance. The manager starts with no types;
// LoadData has to run before look-ups find anything.
cActiveObjectManager* cActiveObjectManager::GetInstance() {
  if (!s_instance) {
    // The lists that types refer to by name come first.
    cAgeManager::GetInstance();
    cRealmManager::GetInstance();
    cCivManager::GetInstance();
    cTechManager::GetInstance();
    s_instance = new cActiveObjectManager;
  }
  return s_instance;
}
// Lets a caller ask without creating the manager and the lists it depends on, as GetInstance
// would.
bool cActiveObjectManager::HasInstance() { return s_instance != nullptr; }
// The pointer is reset so that a later GetInstance builds a new manager instead of returning the
// deleted one. Deleting runs Clear, which frees the types.
void cActiveObjectManager::DestroyInstance() {
  delete s_instance;
  s_instance = nullptr;
}

namespace {
// Counted across every table of types, so that a table made anew where an old one stood never
// shows a generation a caller saw before.
uint32_t NextTypesGeneration() {
  // The count outlives any one manager, so the first number given out is 1 and a new manager goes
  // on from where the last one stopped.
  static uint32_t s_last = 0;
  return ++s_last;
}
}  // namespace

cActiveObjectManager::cActiveObjectManager() : m_promotionsFile(""), m_typesFile("") {
  // Set here and not in Clear, so the cost stays as it is when another file is loaded.
  m_campCost.m_amount[cResourceAmounts::REPUTATION] = 150.0f;
}

cActiveObjectManager::~cActiveObjectManager() { Clear(); }

// The manager owns the types, so every pointer got from a look-up is dead after this. It leaves
// m_typesFile alone; LoadData resets that itself, or the next load would take the emptied table
// for the current one.
void cActiveObjectManager::Clear() {
  for (cMapObject* type : m_types) delete type;
  m_types.clear();
  // A caller that kept a type pointer or index can compare generations to learn that the table has
  // changed. AddType takes a new number as well.
  m_typesGeneration = NextTypesGeneration();
  m_typeIndexById.clear();
  m_portraitTextures.clear();
  m_elementTypes.clear();
  ClearArmyTypeLists();
  m_buildingCount = m_typeCount = 0;
  m_cityCount = m_lairCount = m_villageCount = m_siteCount = m_portalCount = m_armyCount = m_demonstoneCount =
      m_strategicPointCount = m_chestCount = 0;
}

// The loop variable indexes kElementNames directly, so the order of the names must follow the Kind
// values from ARMY to GLOBALS. An element with any other name is NOT_A_TYPE and is passed over.
cActiveObjectManager::Kind cActiveObjectManager::KindOf(const XmlElement* element) {
  for (int kind = ARMY; kind <= GLOBALS; ++kind)
    if (NameIs(element, kElementNames[kind])) return static_cast<Kind>(kind);
  return NOT_A_TYPE;
}

// Fills the table from the current game data file, or, when that file is already loaded, refreshes
// only the modification lists. The order of the steps matters: display manager and promotion sets
// first, then the types, then what is derived from them.
void cActiveObjectManager::LoadData() {
  // The armies the level makes are named from the sets as they stand now, on every machine.
  LoadNamingSets();
  // The type readers append to the missing-flags list; each load starts it afresh.
  {
    cFile list;
    if (list.Open(GetDebugLogPath(kMissingFlagsFile), kFileWrite)) list.Close();
  }
  // Types look up their displays by name while they are read, so a display manager that belongs to
  // another data path is replaced before any type is made.
  if (!cMapObjectDisplayManager::GetInstance()->IsDataPathCurrent()) {
    cMapObjectDisplayManager::DestroyInstance();
    cMapObjectDisplayManager::GetInstance();
  }

  cString path("");
  GetGameDataPath(path);
  if (std::strcmp(TextOf(path), TextOf(m_typesFile)) == 0) {
    // The same file as before (a saved game of this level): the types stand; only what the
    // modification definitions fill is read again.
    for (cMapObject* type : m_types)
      if (cMapObjectActive* active = dynamic_cast<cMapObjectActive*>(type))
        for (int kind = 0; kind < cMapObjectActive::MODIFICATION_KINDS; ++kind) {
          // The definitions enter themselves again below; without emptying the lists first, each
          // reload would add the same entries once more.
          active->m_modifications[kind].clear();
          active->m_modificationCount[kind] = 0;
        }
    if (cModificationManager* mods = cModificationManager::PeekInstance()) mods->LoadDefinitions();
    return;
  }

  // Types of another file would keep their indices while the second pass counts from the
  // table's start, so they go before anything is read. The army readers resolve promotion
  // names, so the sets come first.
  LoadPromotionSets();
  Clear();
  // The name is set again only after both passes, so it stands for a table that has been read
  // through.
  m_typesFile.Assign("");
  // Declared outside the loop so that a document it holds outlives both passes; elements of the
  // second pass come from the same parse as those of the first.
  std::unique_ptr<cGameDataDocument> own;
  cGameDataDocument* data = nullptr;
  // Pass 0 creates the types and pass 1 links them. A city early in the file may produce an army
  // that stands near its end, which a single pass could not find yet.
  for (int pass = 0; pass < 2; ++pass) {
    m_loadPass = pass;
    m_elementIndex = 0;
    if (pass == 0) {
      // Clear has just set m_typeCount to 0, so every start is 0 here; AddType moves a start when
      // the first type of that kind arrives.
      m_lairStart = m_cityStart = m_siteStart = m_portalStart = m_villageStart = m_armyStart = m_demonstoneStart =
          m_strategicPointStart = m_chestStart = m_typeCount;
      m_cityCount = m_lairCount = m_villageCount = m_siteCount = m_portalCount = m_armyCount = m_demonstoneCount =
          m_strategicPointCount = m_chestCount = m_buildingCount = 0;
    }
    // Both passes read one parse of the file.
    if (!data) data = cGameDataLoad::Open(TextOf(path), &own);
    if (XmlElement* root = data->Root()) ReadPass(data->Xml(), root);
  }
  m_typesFile = path;
  // The army lists are derived from the finished table, and Clear emptied them, so they are
  // rebuilt after each full read.
  BuildArmyTypeLists();
  // Last: the definitions enter themselves in the lists of the types they name. They are the
  // level's: a tool that reads the types with no level up has none to enter.
  if (cModificationManager* mods = cModificationManager::PeekInstance()) mods->LoadDefinitions();
}

// Runs once per pass over the children of the root. Both passes must count elements in the same
// way, since the count is the key by which the second pass finds the type the first one made.
void cActiveObjectManager::ReadPass(cXMLFile& xml, XmlElement* root) {
  // The element count is kept whole here: refused elements count too, and a file may hold more
  // of them than the registry's 16-bit element index can number.
  int elements = 0;
  int index = 0;
  while (XmlElement* element = NextXmlChild(root, &index)) {
    const Kind kind = KindOf(element);
    // Skipped before the count is raised, here and for globals, so neither takes a place in
    // m_elementTypes.
    if (kind == NOT_A_TYPE) continue;
    if (kind == GLOBALS) {
      // Global values name no types, so they need no second pass. If the file has several such
      // elements, the later ones overwrite the earlier.
      if (m_loadPass == 0) ReadGlobals(xml, element);
      continue;
    }
    if (m_loadPass == 0) {
      // Table indices are 16-bit: a file with more types than they can number is cut there.
      if (m_typeCount == INT16_MAX) {
        Error("game data: more than %d types; the rest are not read", INT16_MAX);
        return;
      }
      // The check comes before the type is made, so a refused element leaves no half-built object
      // and no trace in the table except its -1 below.
      const bool accepted = CheckTypeElement(xml, element, kind);
      if (accepted) ReadType(xml, element, kind);
      // AddType has just raised m_typeCount, so the new type is at the count less one. For an
      // army, a refused city and a good city the list becomes 0, -1, 1, and the third element
      // leads to type 1.
      m_elementTypes.push_back(accepted ? static_cast<int16_t>(m_typeCount - 1) : int16_t(-1));
    } else if (kind != ARMY && kind != CHEST && elements < static_cast<int>(m_elementTypes.size())) {
      // -1 marks an element the first pass refused; its production and upgrades are left unread.
      const int16_t typeIndex = m_elementTypes[elements];
      if (typeIndex >= 0)
        if (cBuilding* building = dynamic_cast<cBuilding*>(GetTypeAt(typeIndex))) {
          ReadProduction(xml, element, *building);
          ReadUpgradeRules(xml, element, *building);
        }
    }
    ++elements;
    m_elementIndex = static_cast<int16_t>(elements);
  }
}

// Decides whether an element can become a type: required attributes, text lengths, a new id and
// known children. The readers that follow lean on this, some using a child element without testing
// it again, so a new required child should be checked here too.
bool cActiveObjectManager::CheckTypeElement(cXMLFile& xml, XmlElement* element, Kind kind) {
  const char* what = kElementNames[kind];
  static const char* const kCommon[] = {"name", "id"};
  static const char* const kTexts[] = {"name", "text", "armydisplay", "buildingdisplay", "display", "portrait_file"};
  if (!Require(xml, element, kCommon, 2, what) || !FitsAll(xml, element, kTexts, 6, GAME_DATA_TEXT_MAX, what))
    return false;
  // Ids are compared after narrowing to 16 bits, the same form in which they are stored. The first
  // type with an id keeps it and a later one is refused; names are not compared.
  const int16_t id = Short(xml, element, "id", 0);
  if (m_typeIndexById.count(id)) {
    Error("game data: %s \"%s\" repeats the id %d of \"%s\"", what, Or(xml, element, "name"), id,
          TextOf(GetTypeAt(m_typeIndexById[id])->m_name));
    return false;
  }

  // One bad child refuses the whole type, not just that child. A new child element therefore has
  // to be added to kKnownChildren before a data file may use it.
  int index = 0;
  while (XmlElement* child = NextXmlChild(element, &index)) {
    bool known = false;
    for (const char* name : kKnownChildren) known = known || NameIs(child, name);
    if (!known) {
      Error("game data: %s \"%s\" has an unknown element \"%s\"", what, Or(xml, element, "name"),
            child->name ? child->name : "");
      return false;
    }
    if (NameIs(child, "resource_event")) {
      static const char* const kRequired[] = {"type", "race", "side"};
      if (!Require(xml, child, kRequired, 3, "resource_event")) return false;
    } else if (NameIs(child, "production")) {
      static const char* const kRequired[] = {"name", "type", "race"};
      if (!Require(xml, child, kRequired, 3, "production") ||
          !Fits(xml, child, "extra_text", GAME_DATA_TEXT_MAX, "production"))
        return false;
    } else if (NameIs(child, "attack")) {
      static const char* const kNames[] = {"anim",   "callback",      "invoke",        "sound",
                                           "soundB", "effect_attach", "effect_attach2"};
      if (!FitsAll(xml, child, kNames, 7, GAME_DATA_TEXT_MAX, "attack")) return false;
    } else if (NameIs(child, "attack_description")) {
      static const char* const kNames[] = {"name", "text"};
      if (!FitsAll(xml, child, kNames, 2, GAME_DATA_TEXT_MAX, "attack_description")) return false;
    } else if (NameIs(child, "requirement")) {
      static const char* const kNames[] = {"text", "building", "tech", "spell"};
      if (!FitsAll(xml, child, kNames, 4, GAME_DATA_TEXT_MAX, "requirement")) return false;
    }
  }
  if (!Fits(xml, element, "texthelp", GAME_DATA_TEXT_MAX, what)) return false;

  // Script function names of both kinds' events.
  for (const char* name : cBuildingEventScripts::kAttributeNames)
    if (!Fits(xml, element, name, GAME_DATA_TEXT_MAX, what)) return false;

  // What only some kinds need. The army case returns its result directly, while the others break
  // to reach the select sound check that follows the switch.
  switch (kind) {
    case ARMY: {
      static const char* const kRequired[] = {"race", "size"};
      // The limit is one less than the buffer size, which leaves room for the terminating zero;
      // the callback, spell name and select sound limits follow the same pattern.
      static const char* const kSounds[] = {"soundfile", "deathsound", "movesound"};
      return Require(xml, element, kRequired, 2, what) &&
             FitsAll(xml, element, kSounds, 3, cArmy::SOUND_NAME_SIZE - 1, what);
    }
    case CITY:
    case VILLAGE:
    case SITE:
      // The three kinds share the need for a population element, but only a city must name its
      // civ.
      if (kind == CITY) {
        static const char* const kRequired[] = {"civ"};
        if (!Require(xml, element, kRequired, 1, what)) return false;
      }
      // NewBuildingOfKind reads these kinds' values from this child without asking whether it is
      // there.
      if (!Child(element, "population")) {
        Error("game data: %s \"%s\" lacks its \"population\" element", what, Or(xml, element, "name"));
        return false;
      }
      break;
    case LAIR: {
      static const char* const kRequired[] = {"realm"};
      if (!Require(xml, element, kRequired, 1, what)) return false;
      break;
    }
    case DEMONSTONE: {
      static const char* const kRequired[] = {"hu_cooldown", "de_cooldown"};
      static const char* const kCallbacks[] = {"hu_callback", "de_callback", "hu_cancast", "de_cancast"};
      static const char* const kSpells[] = {"hu_spell_name", "de_spell_name"};
      if (!Require(xml, element, kRequired, 2, what) ||
          !FitsAll(xml, element, kCallbacks, 4, cDemonStoneValues::CALLBACK_SIZE - 1, what) ||
          !FitsAll(xml, element, kSpells, 2, cDemonStoneValues::SPELL_NAME_SIZE - 1, what))
        return false;
      // ReadDemonStoneValues takes seven values from this child and relies on its being present.
      if (!Child(element, "stats")) {
        Error("game data: %s \"%s\" lacks its \"stats\" element", what, Or(xml, element, "name"));
        return false;
      }
      break;
    }
    default: break;
  }
  if (kind != ARMY && kind != CHEST && !Fits(xml, element, "selectsound", cBuildingValues::SELECT_SOUND_SIZE - 1, what))
    return false;
  return true;
}

// The attribute that names the display differs by kind, so the caller passes it in. Without that
// attribute the display is null.
void cActiveObjectManager::ReadNameAndDisplay(cXMLFile& xml, XmlElement* element, const char* displayAttribute,
                                              cMapObjectBase& out) {
  out.name.Assign(Or(xml, element, "name"));
  out.text.Assign(Or(xml, element, "text"));
  const char* display = Text(xml, element, displayAttribute);
  out.display = display ? cMapObjectDisplayManager::GetInstance()->FindDisplay(display) : nullptr;
}

// A type without a portrait file gets -1, as does one whose file fails to load. The offsets are
// read either way.
void cActiveObjectManager::ReadPortrait(cXMLFile& xml, XmlElement* element, cPortraitRecord& out) {
  out.portrait = -1;
  if (const char* file = Text(xml, element, "portrait_file")) {
    out.portrait = cPortraitTextures::Load(file);
    if (out.portrait != -1) {
      // Several types may share one texture. It is recorded once, with the file it came from, so
      // that ReloadPortraits loads it once and can move every type that uses it.
      bool known = false;
      for (const cPortraitTexture& texture : m_portraitTextures) known = known || texture.texture == out.portrait;
      if (!known) m_portraitTextures.push_back(cPortraitTexture{out.portrait, -1, cString(file)});
    }
  }
  out.x = Short(xml, element, "portrait_x", 0);
  out.y = Short(xml, element, "portrait_y", 0);
}

// What every kind's type element gives alike, read in one order for all of them.
struct cActiveObjectManager::TypeHead {
  cMapObjectBase base;
  cObjectTypeStats stats;
  cPortraitRecord portrait;
  cTypeRequirements requirements;
  // The events are gathered here first because the type object does not exist yet; they are copied
  // into it after construction, together with their count.
  VectorDynArray<cResourceEvent> events{30, 0};
  int16_t eventCount = 0;
  int16_t id = 0;
};

// Reads the part common to every kind, then hands it to the reader for the kind and enters the
// result in the table. The element must have passed CheckTypeElement.
void cActiveObjectManager::ReadType(cXMLFile& xml, XmlElement* element, Kind kind) {
  TypeHead head;
  ReadNameAndDisplay(xml, element,
                     kind == ARMY    ? "armydisplay"
                     : kind == CHEST ? "display"
                                     : "buildingdisplay",
                     head.base);
  ReadStats(xml, element, head.stats, TextOf(head.base.name));
  ReadPortrait(xml, element, head.portrait);
  ReadRequirements(xml, element, head.requirements);
  // Chests take no resource events, so such children of a chest are ignored.
  if (kind != CHEST) {
    int index = 0;
    while (XmlElement* child = NextChild(element, "resource_event", &index)) {
      cResourceEvent event;
      // An event the reader turns down is left out, and the count rises only with the list so that
      // the two stay equal.
      if (ReadResourceEvent(xml, child, event)) {
        head.events.push_back(event);
        ++head.eventCount;
      }
    }
  }
  head.id = Short(xml, element, "id", 0);

  if (kind == ARMY)
    AddType(ReadArmyType(xml, element, head), kind);
  else if (kind == CHEST)
    AddType(ReadChestType(xml, element, head), kind);
  else
    AddType(ReadBuildingType(xml, element, kind, head), kind);
}

// Returns a new army that the caller must pass on to AddType, which takes it over. The flag and
// race are written into the shared stats before construction, since the constructor is given those
// stats.
cArmy* cActiveObjectManager::ReadArmyType(cXMLFile& xml, XmlElement* element, TypeHead& head) const {
  cObjectTypeStats& stats = head.stats;
  stats.m_flags |= 1;  // UF_ARMY
  // Any race word other than "mortal" gives 1.
  stats.m_race = Equals(xml, element, "race", "mortal") ? 0 : 1;
  cAttackSet attacks;
  ReadAttacks(xml, element, attacks);
  ReadAttackDescriptions(xml, element, attacks);
  // Goes into the constructor as it is; ReadLevelDisplays fills the level displays once the army
  // exists.
  cLevelDisplayRecord levels;
  cArmy* army = new cArmy(head.id, stats, head.base, head.portrait, Equals(xml, element, "size", "large") ? 1 : 0,
                          head.requirements, attacks, levels, Int(xml, element, "namingset", 0));
  ReadTypeSpells(xml, element, *army);
  ReadSelectionOffsets(xml, element, *army);
  ReadLevelDisplays(xml, element, *army);
  army->SetSoundFile(Or(xml, element, "soundfile"));
  army->SetDeathSound(Or(xml, element, "deathsound"));
  army->SetMoveSound(Or(xml, element, "movesound"));
  army->m_canPromote = static_cast<uint8_t>(Int(xml, element, "can_promote", 0));
  army->m_canThreatAssess = static_cast<uint8_t>(Int(xml, element, "can_threat_assess", 0));
  army->m_zOffset = Number(xml, element, "zoffset", 0);
  army->m_upkeepFood = Number(xml, element, "upkeep_food", 0);
  // Unlike the food upkeep, which is 0 when absent, blood upkeep is 1 for an army that does not
  // state it.
  army->m_upkeepBlood = Number(xml, element, "upkeep_blood", 1.0f);
  army->m_resourceEvents = head.events;
  army->m_resourceEventCount = head.eventCount;
  army->m_cloak = 0;
  // One effect with both "cloak" and "spy" is enough to set the value to 2; other effects leave it
  // at 0.
  int index = 0;
  while (XmlElement* effect = NextChild(element, "effects_army", &index))
    if (Equals(xml, effect, "effect", "cloak") && Equals(xml, effect, "type", "spy")) army->m_cloak = 2;
  ReadScripts(xml, element, army->m_scripts, cArmyEventScripts::SLOT_COUNT);
  return army;
}

// Only particles of type "activate" matter for the opening effect. A chest without one is made
// with the effect's initial values.
cChest* cActiveObjectManager::ReadChestType(cXMLFile& xml, XmlElement* element, const TypeHead& head) {
  cChestOpenEffect effect;
  int index = 0;
  while (XmlElement* particle = NextChild(element, "Particle", &index)) {
    if (!Equals(xml, particle, "type", "activate")) continue;
    // A later "activate" replaces an earlier one.
    effect.effect.Assign(Or(xml, particle, "name"));
    effect.animation.Assign(Or(xml, particle, "animation"));
    effect.offsetX = Int(xml, particle, "xoffset", 0);
    effect.offsetY = Int(xml, particle, "yoffset", 0);
    effect.offsetZ = Int(xml, particle, "zoffset", 0);
    // The script is looked up from the name just read, so it must be taken after the assignment
    // above.
    effect.particle = cParticleScriptIds::Lookup(TextOf(effect.effect));
  }
  return new cChest(head.id, head.stats, head.base, head.portrait, head.requirements, effect);
}

namespace {

// The type ids the computer player builds for the building, as its element names them; the
// ids it leaves out stay -1.
cBuildingAiIds ReadAiIds(cXMLFile& xml, XmlElement* data) {
  cBuildingAiIds ai;
  ai.mine = Short(xml, data, "mine_id", -1);
  ai.farm = Short(xml, data, "farm_id", -1);
  ai.barracks = Short(xml, data, "barracks_id", -1);
  ai.forge = Short(xml, data, "forge_id", -1);
  ai.stable = Short(xml, data, "stable_id", -1);
  ai.tower = Short(xml, data, "tower_id", -1);
  ai.temple = Short(xml, data, "temple_id", -1);
  ai.altar = Short(xml, data, "altar_id", -1);
  ai.tomb = Short(xml, data, "tomb_id", -1);
  ai.mportal = Short(xml, data, "mportal_id", -1);
  ai.civ = Short(xml, data, "civ_id", -1);
  ai.gate1 = Short(xml, data, "gate1_id", -1);
  ai.gate2 = Short(xml, data, "gate2_id", -1);
  ai.gate3 = Short(xml, data, "gate3_id", -1);
  ai.gate4 = Short(xml, data, "gate4_id", -1);
  return ai;
}

// The hu_ and de_ attributes form two parallel sets. Their texts go into buffers of fixed size,
// whose limits CheckTypeElement has already applied.
cDemonStoneValues ReadDemonStoneValues(cXMLFile& xml, XmlElement* element) {
  cDemonStoneValues own;
  own.huCooldown = Short(xml, element, "hu_cooldown", 0);
  own.deCooldown = Short(xml, element, "de_cooldown", 0);
  own.SetHuCallback(Or(xml, element, "hu_callback"));
  own.SetDeCallback(Or(xml, element, "de_callback"));
  own.SetHuCanCast(Or(xml, element, "hu_cancast"));
  own.SetDeCanCast(Or(xml, element, "de_cancast"));
  own.stoneEssence = Short(xml, element, "stone_essence", 0);
  own.drainTime = Short(xml, element, "drain_time", 0);
  own.huCost = Short(xml, element, "hu_cost", 0);
  own.deCost = Short(xml, element, "de_cost", 0);
  own.SetHuSpellName(Or(xml, element, "hu_spell_name"));
  own.SetDeSpellName(Or(xml, element, "de_spell_name"));
  own.huCastType = static_cast<uint8_t>(Int(xml, element, "hu_cast_type", 0));
  own.deCastType = static_cast<uint8_t>(Int(xml, element, "de_cast_type", 0));
  // Not null here, because a demon stone without this child never gets past CheckTypeElement.
  XmlElement* lent = Child(element, "stats");
  own.damage = Short(xml, lent, "damage", 0);
  own.leadership = Short(xml, lent, "leadership", 0);
  own.moveSpeed = Short(xml, lent, "move_speed", 0);
  own.armor = Short(xml, lent, "armor", 0);
  own.life = Short(xml, lent, "life", 0);
  own.attackSpeed = Short(xml, lent, "attack_speed", 0);
  own.combat = Short(xml, lent, "combat", 0);
  return own;
}

}  // namespace

// Makes the object of the right class and reads the values that only this kind has. The caller
// owns the result and fills in what the kinds share.
cBuilding* cActiveObjectManager::NewBuildingOfKind(cXMLFile& xml, XmlElement* element, Kind kind,
                                                   const cBuildingValues& values, const cBuildingAiIds& ai,
                                                   const TypeHead& head) {
  // May be null for a lair, portal, demon stone or strategic point; only the city, village and
  // site cases use it, and for those it has been checked.
  XmlElement* population = Child(element, "population");
  const int16_t id = head.id;
  switch (kind) {
    case CITY: {
      cCityValues own;
      own.civ = cCivManager::GetInstance()->GetIndex(Text(xml, element, "civ"));
      own.Read(xml, population);
      own.demonSouls = NumberShort(xml, population, "demon_souls", 1);
      return new cCity(id, values, own, head.stats, head.base, head.portrait, head.requirements, ai);
    }
    case LAIR: {
      cLairValues own;
      own.realm = cRealmManager::GetInstance()->GetIndex(Text(xml, element, "realm"));
      // A lair gives its souls on its own element and defaults to 0, whereas a city and a village
      // give them on the population child and default to 1.
      own.demonSouls = Short(xml, element, "demon_souls", 0);
      return new cLair(id, values, own, head.stats, head.base, head.portrait, head.requirements, ai);
    }
    case VILLAGE: {
      cVillageValues own;
      own.ageIndex = Short(xml, element, "ageindex", 0);
      own.Read(xml, population);
      own.demonSouls = Short(xml, population, "demon_souls", 1);
      own.isCamp = Int(xml, population, "is_camp", 0) != 0 ? 1 : 0;
      return new cVillage(id, values, own, head.stats, head.base, head.portrait, head.requirements, ai);
    }
    case PORTAL: {
      cPortalValues own;
      own.downgrade = Int(xml, element, "downgrade", 0) != 0 ? 1 : 0;
      own.mainPortal = Int(xml, element, "mainportal", 0) != 0 ? 1 : 0;
      return new cPortal(id, values, own, head.stats, head.base, head.portrait, head.requirements);
    }
    case SITE: {
      cSiteValues own;
      own.reserved = 0;
      own.demonBlood = Number(xml, population, "demon_blood", 0);
      const char* siteType = Text(xml, element, "site_type");
      // Both a missing word and one that ParseSiteType does not know end as -1.
      own.siteType = siteType ? ParseSiteType(siteType) : -1;
      return new cSite(id, values, own, head.stats, head.base, head.portrait, head.requirements);
    }
    case DEMONSTONE: {
      const cDemonStoneValues own = ReadDemonStoneValues(xml, element);
      return new cDemonStone(id, values, own, head.stats, head.base, head.portrait, head.requirements);
    }
    // Strategic points have no values of their own, so they are what remains after the other
    // building kinds. ReadType sends armies and chests elsewhere, so they do not arrive here.
    default: return new cStrategicPoint(id, values, head.stats, head.base, head.portrait, head.requirements);
  }
}

// Completes the shared stats, gathers the values common to buildings, makes the object, then fills
// the parts set after construction. Production and upgrades are not read here, as they refer to
// other types by name.
cBuilding* cActiveObjectManager::ReadBuildingType(cXMLFile& xml, XmlElement* element, Kind kind, TypeHead& head) {
  // Demon stones and strategic points are buildings in class only: they get neither the building
  // flag nor selection offsets.
  const bool placed = kind == CITY || kind == LAIR || kind == VILLAGE || kind == PORTAL || kind == SITE;
  if (placed) head.stats.m_flags |= 2;  // UF_BUILDING
  // Race follows from the kind and not from an attribute: 1 for lairs and portals, 0 for the rest.
  head.stats.m_race = (kind == LAIR || kind == PORTAL) ? 1 : 0;
  cBuildingValues values;
  values.garrison = Short(xml, element, "garrison", 0);
  values.terrain = Short(xml, element, "terrain", 0);
  values.buildingsMax = Short(xml, element, "buildings_max", 0);
  values.SetSelectSound(Or(xml, element, "selectsound"));
  ReadScripts(xml, element, values.scripts, 10);

  // Stays at its initial ids unless a city, lair or village has an AiData child. The other kinds'
  // constructors are not given it.
  cBuildingAiIds ai;
  if (kind == CITY || kind == LAIR || kind == VILLAGE)
    if (XmlElement* data = Child(element, "AiData")) ai = ReadAiIds(xml, data);

  cBuilding* building = NewBuildingOfKind(xml, element, kind, values, ai, head);
  building->m_resourceEvents = head.events;
  building->m_resourceEventCount = head.eventCount;
  building->m_front = Int(xml, element, "front", 0);
  ReadAttacks(xml, element, building->m_attacks);
  ReadAttackDescriptions(xml, element, building->m_attacks);
  if (placed) ReadSelectionOffsets(xml, element, *building);
  return building;
}

// Adds to the type's list without clearing it, so it should run once for each type.
void cActiveObjectManager::ReadTypeSpells(cXMLFile& xml, XmlElement* element, cMapObject& type) {
  int index = 0;
  while (XmlElement* child = NextChild(element, "spell", &index)) {
    cTypeSpell spell;
    spell.spellId = SpellManager::GetInstance()->LookupSpellIdFromName(Or(xml, child, "name"));
    // Stored as -1 for yes and 0 for no. A spell that does not mention the attribute counts as
    // available.
    spell.availableAtStart = Int(xml, child, "available_at_start", 1) > 0 ? -1 : 0;
    spell.requireLevel = static_cast<uint8_t>(Int(xml, child, "require_level", 0));
    type.m_spells.push_back(spell);
  }
}

void cActiveObjectManager::ReadSelectionOffsets(cXMLFile& xml, XmlElement* element, cMapObjectActive& type) {
  type.m_selectionOffset[0] = Number(xml, element, "selection_offsetx", 0);
  type.m_selectionOffset[1] = Number(xml, element, "selection_offsety", 0);
  type.m_selectionOffset[2] = Number(xml, element, "selection_offsetz", 0);
  type.m_selectionRadius = Short(xml, element, "selection_radius", 0);
}

// The promotion name is resolved against the sets that LoadData reads before any type.
void cActiveObjectManager::ReadLevelDisplays(cXMLFile& xml, XmlElement* element, cArmy& type) const {
  type.m_promotionSet = FindPromotionSet(Text(xml, element, "promotion"));
  type.m_levelDisplays.clear();
  type.m_levelDisplayCount = 0;
  int index = 0;
  while (XmlElement* child = NextChild(element, "display", &index)) {
    // The count is 16-bit, so displays beyond its largest value are dropped instead of overflowing
    // it.
    if (type.m_levelDisplayCount == INT16_MAX) break;
    const char* name = Text(xml, child, "armydisplay");
    const cMapObjectDisplay* display = name ? cMapObjectDisplayManager::GetInstance()->FindDisplay(name) : nullptr;
    // Narrowed to 16 unsigned bits so that a negative id cannot spill over when shifted. An
    // unknown display leaves 0 in the upper half, and the entry is kept.
    const uint32_t displayId = display ? static_cast<uint16_t>(display->m_id) : 0u;
    const uint32_t level = static_cast<uint16_t>(Int(xml, child, "level", 0));
    // Display id in the upper 16 bits, level in the lower: display 5 at level 3 is stored as 5 *
    // 65536 + 3 = 327683.
    type.m_levelDisplays.push_back(static_cast<int32_t>(displayId << 16 | level));
    ++type.m_levelDisplayCount;
  }
}

// Takes ownership of the type and gives it the next table index. GLOBALS must not be passed, as
// the arrays below have no entry for it.
void cActiveObjectManager::AddType(cMapObject* type, Kind kind) {
  const int16_t index = m_typeCount;
  m_types.push_back(type);
  m_typesGeneration = NextTypesGeneration();
  m_typeIndexById[type->m_id] = index;
  // Both arrays are indexed by Kind, so their order must match the enum and each other; a new kind
  // needs a place in both.
  int16_t* counts[] = {&m_armyCount, &m_cityCount,       &m_lairCount,           &m_villageCount, &m_portalCount,
                       &m_siteCount, &m_demonstoneCount, &m_strategicPointCount, &m_chestCount};
  int16_t* starts[] = {&m_armyStart, &m_cityStart,       &m_lairStart,           &m_villageStart, &m_portalStart,
                       &m_siteStart, &m_demonstoneStart, &m_strategicPointStart, &m_chestStart};
  // The first type of a kind fixes where its range starts: if the first city lands at index 12,
  // m_cityStart becomes 12. Start and count cover a whole kind only when its elements stand
  // together in the file.
  if (*counts[kind] == 0) *starts[kind] = index;
  ++*counts[kind];
  if (kind != ARMY && kind != CHEST) ++m_buildingCount;
  ++m_typeCount;
}

void cActiveObjectManager::ReadGlobals(cXMLFile& xml, XmlElement* element) {
  // The present value serves as the default, so an attribute the element leaves out changes
  // nothing. The same holds down to the strategic point times.
  m_armyHuLifeMulti = Number(xml, element, "army_hu_life_multi", m_armyHuLifeMulti);
  m_armyHuPowerMulti = Number(xml, element, "army_hu_power_multi", m_armyHuPowerMulti);
  m_armyDeLifeMulti = Number(xml, element, "army_de_life_multi", m_armyDeLifeMulti);
  m_armyDePowerMulti = Number(xml, element, "army_de_power_multi", m_armyDePowerMulti);
  m_townLifeMulti = Number(xml, element, "town_life_multi", m_townLifeMulti);
  m_searchSpiesCooldown = Number(xml, element, "search_spies_cooldown", m_searchSpiesCooldown);
  m_searchSpiesCost = Number(xml, element, "search_spies_cost", m_searchSpiesCost);
  m_diplomacyActionCooldown = Number(xml, element, "diplomacy_action_cooldown", m_diplomacyActionCooldown);
  m_espionageActionCooldown = Number(xml, element, "espionage_action_cooldown", m_espionageActionCooldown);
  m_strategicPointPerTime = Number(xml, element, "strategic_point_per_time", m_strategicPointPerTime);
  m_strategicPointGenerateTime = Number(xml, element, "strategic_point_generate_time", m_strategicPointGenerateTime);
  // The chest settings fall back to fixed numbers instead, so leaving one out returns it to that
  // number whatever it was before.
  m_chestMax = NumberShort(xml, element, "chest_max", 10);
  m_chestRegenPeriod = NumberInt(xml, element, "chest_regen_period", 180);
  m_chestRegenChance = NumberShort(xml, element, "chest_regen_chance", 50);
  m_chestGuardChance = NumberShort(xml, element, "chest_guard_chance", 50);
  m_chestGuardHpMin = NumberShort(xml, element, "chest_guard_hp_min", 200);
  m_chestGuardHpMax = NumberShort(xml, element, "chest_guard_hp_max", 600);
}

// Runs in the second pass, when every type can be found by name. An entry whose name cannot be
// resolved is skipped and the rest of the building's list is still read.
void cActiveObjectManager::ReadProduction(cXMLFile& xml, XmlElement* element, cBuilding& type) {
  cProductionLists lists;
  int index = 0;
  while (XmlElement* child = NextChild(element, "production", &index)) {
    const char* name = Or(xml, child, "name");
    const char* kindWord = Or(xml, child, "type");
    // Row 1 holds what demons may produce and row 0 what everyone else may.
    const int row = Equals(xml, child, "race", "demon") ? 1 : 0;
    // A word that is none of "army", "tech" and "spell" puts the entry in the building list.
    const int list = std::strcmp(kindWord, "army") == 0    ? PRODUCTION_ARMY
                     : std::strcmp(kindWord, "tech") == 0  ? PRODUCTION_TECH
                     : std::strcmp(kindWord, "spell") == 0 ? PRODUCTION_SPELL
                                                           : PRODUCTION_BUILDING;
    cProductionEntry entry;
    entry.allowance = Number(xml, child, "allowance", 0);
    if (list == PRODUCTION_ARMY || list == PRODUCTION_BUILDING) {
      // Looks through the whole type table, so "army" and "building" entries are resolved alike;
      // the type word only decides the list they go to.
      const cMapObjectActive* produced = dynamic_cast<const cMapObjectActive*>(GetType(name));
      if (!produced) {
        Error("game data: %s produces \"%s\", which no type is", TextOf(type.m_name), name);
        continue;
      }
      entry.id = produced->m_id;
      // The cost is taken from the produced type when the file is read, so it is a copy and does
      // not follow later changes to that type.
      entry.cost = produced->m_stats.m_cost;
      entry.ageBits = ParseProductionAge(Text(xml, child, "age"));
    } else if (list == PRODUCTION_TECH) {
      const cTech* tech = cTechManager::GetInstance()->GetTech(name);
      if (!tech) {
        Error("game data: %s researches \"%s\", which no tech is", TextOf(type.m_name), name);
        continue;
      }
      entry.id = tech->m_id;
      entry.cost = tech->m_cost;
    } else {
      // A spell the magic rules do not know is skipped: no entry.
      const int32_t spellId = SpellManager::GetInstance()->LookupSpellIdFromName(name);
      // The id is tested first so that a failed look-up, which gives a negative id, is never used
      // to fetch a spell.
      const cSpellDefinition* spell = spellId >= 0 ? SpellManager::GetInstance()->GetSpell(spellId) : nullptr;
      if (!spell) continue;
      entry.id = spellId;
      entry.cost = spell->ResearchCost;
    }
    entry.extraText.Assign(Or(xml, child, "extra_text"));
    lists.lists[row][list].push_back(entry);
    ++lists.count[row][list];
  }
  // The lists are built aside and assigned whole, so the building's earlier lists are replaced,
  // not added to.
  type.m_production = lists;
}

// Turns each upgrade child into one rule, keeping the file's order. It runs in the second pass
// because the targets are type names.
void cActiveObjectManager::ReadUpgradeRules(cXMLFile& xml, XmlElement* element, cBuilding& type) {
  VectorDynArray<cUpgradeRule> rules(30, 0);
  int index = 0;
  while (XmlElement* child = NextChild(element, "upgrade", &index)) {
    // Zeroed, so a rule starts with no targets and with action 0.
    cUpgradeRule rule{};
    // A rule with no race is a mortal one, and any other word gives 1.
    rule.race = std::strcmp(Or(xml, child, "race", "mortal"), "mortal") == 0 ? 0 : 1;
    const char* civ = Or(xml, child, "civ", "other");
    const char* realm = Or(xml, child, "realm", "other");
    // One field serves both: a civ other than "other" wins, then the realm, and with neither the
    // value is -1. Whether the number is a civ or a realm cannot be told from the field alone.
    rule.civOrRealm = std::strcmp(civ, "other") != 0     ? cCivManager::GetInstance()->GetIndex(civ)
                      : std::strcmp(realm, "other") != 0 ? cRealmManager::GetInstance()->GetIndex(realm)
                                                         : -1;
    static const char* const kTargets[] = {"target", "target2", "target3"};
    for (const char* target : kTargets) {
      const char* name = Text(xml, child, target);
      // Absent targets leave no gap: with only target and target3 given, they fill slots 0 and 1.
      // A name no type has still takes a slot, holding -1.
      if (name && *name) rule.targets[rule.targetCount++] = GetTypeId(name);
    }
    static const char* const kActions[] = {"none",     "fortify", "infest",  "raze",
                                           "populate", "convert", "upgrade", "levelup_portal"};
    const char* action = Or(xml, child, "action");
    // The position in the table is the action number, so "raze" gives 3 and the order must not
    // change. An unknown word leaves the action at 0, the same as "none".
    for (int i = 0; i < 8; ++i)
      if (std::strcmp(action, kActions[i]) == 0) rule.action = i;
    rule.time = Int(xml, child, "time", 0);
    rule.cost = cResourceAmounts();
    // "fear" and "reputation" fill the same amount and "fear" wins: with fear 20 and reputation 50
    // the cost is 20.
    rule.cost.m_amount[cResourceAmounts::REPUTATION] = Number(xml, child, "fear", Number(xml, child, "reputation", 0));
    rule.cost.m_amount[cResourceAmounts::FOOD] = Number(xml, child, "food", 0);
    rule.cost.m_amount[cResourceAmounts::GOLD] = Number(xml, child, "gold", 0);
    rule.cost.m_amount[cResourceAmounts::STONE] = Number(xml, child, "stone", 0);
    rule.cost.m_amount[cResourceAmounts::BLOOD] = Number(xml, child, "blood", 0);
    rule.cost.m_amount[cResourceAmounts::SOULS] = Number(xml, child, "souls", 0);
    // Taken before the rule is added, so it equals the rule's own position in the list.
    rule.index = rules.size();
    rule.campaignOnly = static_cast<uint8_t>(Int(xml, child, "campaign_only", 0));
    rule.skirmishOnly = static_cast<uint8_t>(Int(xml, child, "skirmish_only", 0));
    rule.chapter = Short(xml, child, "chapter", 0);
    rule.episode = Short(xml, child, "episode", 0);
    rules.push_back(rule);
  }
  type.m_upgradeRules = rules;
}

// Loads every recorded portrait file again and moves the types to the new textures. It works in
// three steps so that old and new texture numbers are never mixed during the matching.
void cActiveObjectManager::ReloadPortraits() {
  // The new number is kept beside the old one, because the types still hold the old number and are
  // matched by it below.
  for (cPortraitTexture& texture : m_portraitTextures)
    texture.reloadedTexture = cPortraitTextures::Load(TextOf(texture.file));
  for (cMapObject* type : m_types) {
    cMapObjectActive* active = dynamic_cast<cMapObjectActive*>(type);
    if (!active || active->m_portrait == -1) continue;
    const int16_t old = active->m_portrait;
    // Stays -1 if no recorded texture matches. If texture 7 was reloaded as 12, a type holding 7
    // gets 12; if the reload gave -1, the type is left without a portrait.
    active->m_portrait = -1;
    for (const cPortraitTexture& texture : m_portraitTextures)
      if (texture.texture == old) {
        active->m_portrait = texture.reloadedTexture;
        break;
      }
  }
  // Only now do the new numbers replace the old. Done earlier, a new number equal to another
  // portrait's old one could give a type the wrong picture.
  for (cPortraitTexture& texture : m_portraitTextures) {
    texture.texture = texture.reloadedTexture;
    texture.reloadedTexture = -1;
  }
}

// Walks the table in file order and compares names exactly, case included. Names may repeat, and
// then the earliest type is the one found.
cMapObject* cActiveObjectManager::GetType(const char* name) const {
  if (!name) return nullptr;
  for (cMapObject* type : m_types)
    if (std::strcmp(TextOf(type->m_name), name) == 0) return type;
  return nullptr;
}

// Returns -1 for a null or unknown name.
int16_t cActiveObjectManager::GetTypeId(const char* name) const {
  const cMapObject* type = GetType(name);
  return type ? type->m_id : -1;
}

// Turns a type's id from the data file into its position in the table; the two are unrelated
// numbers.
int16_t cActiveObjectManager::GetTypeIndex(int16_t id) const {
  // A lookup never adds the id: an unknown one is "not found", not the table's first type.
  auto found = m_typeIndexById.find(id);
  return found == m_typeIndexById.end() ? -1 : found->second;
}

// An unknown id becomes index -1, which GetTypeAt answers with null, so no separate test is
// needed.
cMapObject* cActiveObjectManager::GetTypeById(int16_t id) const { return GetTypeAt(GetTypeIndex(id)); }

const cArmy* cActiveObjectManager::GetArmyType(int32_t id) const {
  // Tested before narrowing: 65537 cut to 16 bits would be 1 and find some other type. An id that
  // belongs to a building or a chest also gives null, through the cast.
  if (id < INT16_MIN || id > INT16_MAX) return nullptr;
  return dynamic_cast<const cArmy*>(GetTypeById(static_cast<int16_t>(id)));
}

cMapObject* cActiveObjectManager::GetTypeAt(int index) const {
  // Accepts any index, negative ones included, and gives null outside the table.
  return index >= 0 && index < static_cast<int>(m_types.size()) ? m_types[index] : nullptr;
}

// Writes up to max matching types into out and returns how many it wrote. The pointers still
// belong to the manager.
int16_t cActiveObjectManager::GetCityTypes(int16_t civ, cMapObject** out, int16_t max) const {
  int16_t found = 0;
  // The range runs from the kind's first type over as many places as it has types, and the cast
  // passes over anything of another kind that lies within.
  for (int i = m_cityStart; i < m_cityStart + m_cityCount && found < max; ++i)
    if (const cCity* city = dynamic_cast<const cCity*>(GetTypeAt(i)))
      if (city->m_own.civ == civ) out[found++] = m_types[i];
  return found;
}

// Works as GetCityTypes does, matching the realm instead of the civ.
int16_t cActiveObjectManager::GetLairTypes(int16_t realm, cMapObject** out, int16_t max) const {
  int16_t found = 0;
  for (int i = m_lairStart; i < m_lairStart + m_lairCount && found < max; ++i)
    if (const cLair* lair = dynamic_cast<const cLair*>(GetTypeAt(i)))
      if (lair->m_own.realm == realm) out[found++] = m_types[i];
  return found;
}

// Matches the age index, but leaves out camps, which are also villages in the table.
int16_t cActiveObjectManager::GetVillageTypes(int16_t age, cMapObject** out, int16_t max) const {
  int16_t found = 0;
  for (int i = m_villageStart; i < m_villageStart + m_villageCount && found < max; ++i)
    if (const cVillage* village = dynamic_cast<const cVillage*>(GetTypeAt(i)))
      if (village->m_own.ageIndex == age && !village->m_own.isCamp) out[found++] = m_types[i];
  return found;
}

// The result is the word's position in the list, so "temple" gives 2 and "tomb" 8. Case must
// match; null or an unknown word gives -1.
int32_t cActiveObjectManager::ParseSiteType(const char* word) {
  static const char* const kSites[] = {"farm",     "mine",  "temple", "altar", "forge",
                                       "barracks", "tower", "stable", "tomb"};
  if (!word) return -1;
  // The bound is the number of words above and has to change with them.
  for (int32_t i = 0; i < 9; ++i)
    if (std::strcmp(word, kSites[i]) == 0) return i;
  return -1;
}
