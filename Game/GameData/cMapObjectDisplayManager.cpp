/*
 * Turns the display elements of the game data into display objects and serves them by id, list
 * position or name. Construction loads everything at once: LoadDisplays empties the manager, reads
 * the feature categories, then passes each known element to the reader of its family, and a reader
 * that accepts its element ends in Add, which files the display in the list and the id map. The
 * flag display is held outside that list, so lookups by id or name do not find it. MarkAllUnused
 * and ReleaseUnused are the two ends of one sweep over the list, with displays in use claimed in
 * between.
 */
#include "Game/GameData/cMapObjectDisplayManager.h"

#include <cstdint>
#include <cstring>

#include "Framework/Base/cXMLFile.h"
#include "Game/GameData/GameDataXml.h"
#include "Game/GameData/cGameDataDocument.h"
#include "Game/GameData/ParticleScriptIds.h"
#include "Game/Displays/cArmyDisplay.h"
#include "Game/Displays/cBuildingDisplay.h"
#include "Game/Displays/cFeatureDisplay.h"
#include "Game/Displays/cFlagDisplay.h"
#include "Game/GameData/GameDataFile.h"

using namespace gamedata;

namespace {

// The match is exact, case included. A missing or unknown bone is not reported and becomes 0.
int32_t BoneOf(const char* text) {
  if (std::strcmp(text, "right-hand") == 0) return 1;
  if (std::strcmp(text, "left-hand") == 0) return 2;
  if (std::strcmp(text, "head") == 0) return 3;
  return 0;
}

// Used by all three families. The script id is looked up from the name while the displays load,
// and the particle keeps that answer.
DisplayParticle ReadParticle(cXMLFile& xml, XmlElement* element) {
  DisplayParticle particle;
  particle.type = Equals(xml, element, "type", "animation") ? 1 : 0;
  particle.name.Assign(Or(xml, element, "name"));
  particle.animation.Assign(Or(xml, element, "animation"));
  particle.xOffset = Int(xml, element, "xoffset", 0);
  particle.yOffset = Int(xml, element, "yoffset", 0);
  particle.zOffset = Int(xml, element, "zoffset", 0);
  particle.particleId = cParticleScriptIds::Lookup(TextOf(particle.name));
  return particle;
}

DisplayLight ReadLight(cXMLFile& xml, XmlElement* element) {
  DisplayLight light;
  const char* type = Or(xml, element, "type");
  // The data's word for kind 2 is "spotpoint"; a text that matches none of the three, such as
  // "spot", gives 0.
  light.type = std::strcmp(type, "directional") == 0 ? 1
               : std::strcmp(type, "spotpoint") == 0 ? 2
               : std::strcmp(type, "point") == 0     ? 3
                                                     : 0;
  light.xOffset = Number(xml, element, "xoffset", 0);
  light.yOffset = Number(xml, element, "yoffset", 0);
  light.zOffset = Number(xml, element, "zoffset", 0);
  // The cast keeps the low eight bits, so the data has to stay within 0 to 255: 256 would turn
  // into 0.
  light.colour[0] = static_cast<uint8_t>(Int(xml, element, "red", 0));
  light.colour[1] = static_cast<uint8_t>(Int(xml, element, "green", 0));
  light.colour[2] = static_cast<uint8_t>(Int(xml, element, "blue", 0));
  light.colour[3] = 255;
  light.brightness = Number(xml, element, "brightness", 0);
  light.hDir = Number(xml, element, "h_dir", 0);
  light.vDir = Number(xml, element, "v_dir", 0);
  light.radius = Number(xml, element, "radius", 0);
  light.attenuation[0] = Number(xml, element, "attenuation0", 0);
  light.attenuation[1] = Number(xml, element, "attenuation1", 0);
  light.attenuation[2] = Number(xml, element, "attenuation2", 0);
  return light;
}

// The animation attributes of an army display or actor and their slots.
struct AnimAttribute {
  const char* name;
  int slot;
};
// The order matters: actors read this table only up to "getup", so "activate" and "custom" belong
// to army displays alone. An entry put in before them shifts what an actor reads.
const AnimAttribute kArmyAnims[] = {
    {"idle", ANIM_SLOT_IDLE},         {"idle2", ANIM_SLOT_IDLE2},         {"walk", ANIM_SLOT_WALK},
    {"attack", ANIM_SLOT_ATTACK},     {"convert", ANIM_SLOT_CONVERT},     {"death", ANIM_SLOT_DEATH},
    {"idle3", ANIM_SLOT_IDLE3},       {"knockdown", ANIM_SLOT_KNOCKDOWN}, {"getup", ANIM_SLOT_GETUP},
    {"activate", ANIM_SLOT_ACTIVATE}, {"custom", ANIM_SLOT_CUSTOM},
};
const size_t kActorAnimCount = 9;  // an actor reads the first nine

// "use_blocking" of an army display: "auto" no fixed radius, "no" a fixed radius of 0, else
// the number.
void ReadArmyBlocking(cXMLFile& xml, XmlElement* element, cMapObjectDisplay& display) {
  const char* text = Text(xml, element, "use_blocking");
  // A missing attribute counts as "auto": the flag stays 0 and GetRadius asks the main model. With
  // "no" the flag is set beside a radius of 0, so the model is not asked.
  if (!text || std::strcmp(text, "auto") == 0) return;
  display.m_hasFixedRadius = 1;
  display.m_fixedRadius = std::strcmp(text, "no") == 0 ? 0.0f : Number(xml, element, "use_blocking", 0);
}

// A number attribute of an army or chest display that must lie above 0 and at most `most`:
// `absent` when the attribute is absent; reported, and `absent` too, when it is no such number.
float PositiveUpTo(cXMLFile& xml, XmlElement* element, const char* name, float most, float absent) {
  const float value = Number(xml, element, name, absent);
  // Absence has to pass before the range is tested, because `absent` may itself lie outside it, as
  // the 0 for body_radius does. For draw_scale, 4 is accepted, while 4.5 is reported and becomes
  // 1.
  if (!Text(xml, element, name) || (value > 0.0f && value <= most)) return value;
  Error("game data: %s \"%s\" has \"%s\" \"%s\", not a number above 0 and at most %g", element->name,
        Or(xml, element, "name"), name, Or(xml, element, name), static_cast<double>(most));
  return absent;
}

// A figure drawn more than four times its size would cover its neighbours; a body of more than
// five cells' radius (300 world units) is a slip: an army's footprint stops at 2.5 cells.
const float kMostDrawScale = 4.0f;
const float kMostBodyRadius = 300.0f;

// A display's name must fit its field: a cut name could be another display's.
bool NameFits(cXMLFile& xml, XmlElement* element) {
  // The field's 40 bytes include the closing zero, which leaves 39 for the name. The readers skip
  // a refused display whole.
  return Fits(xml, element, "name", cMapObjectDisplay::NAME_SIZE - 1, element->name);
}

}  // namespace

cMapObjectDisplayManager::cMapObjectDisplayManager() { LoadDisplays(); }

cMapObjectDisplayManager::~cMapObjectDisplayManager() {
  // Clear does not touch the flag display, which is not in the list and so needs its own delete.
  Clear();
  delete m_flagDisplay;
}

// Pointers handed out earlier by the lookups dangle after this. The id map holds positions in the
// list, so the two must be emptied together.
void cMapObjectDisplayManager::Clear() {
  for (cMapObjectDisplay* display : m_displays) delete display;
  m_displays.clear();
  m_idToIndex.clear();
  m_categories.clear();
  m_categoryCount = 0;
  m_featureFirst = m_buildingFirst = m_armyFirst = 0;
  m_armyCount = m_buildingCount = m_featureCount = m_displayCount = 0;
}

void cMapObjectDisplayManager::LoadDisplays() {
  Clear();
  // The path is kept so that IsDataPathCurrent can later compare it with the one in effect.
  m_dataPath = cString("");
  GetGameDataPath(m_dataPath);
  // Declared at this level because a document it may hold has to outlive xml and every element
  // read below.
  std::unique_ptr<cGameDataDocument> own;
  cGameDataDocument* data = cGameDataLoad::Open(TextOf(m_dataPath), &own);
  cXMLFile& xml = data->Xml();
  if (XmlElement* root = data->Root()) {
    // Categories first, so that every feature display finds its own.
    ReadFeatureCategories(xml, root);
    int index = 0;
    while (XmlElement* child = NextXmlChild(root, &index)) {
      // Positions are 16-bit: a file with more displays than they can number is cut there.
      if (m_displayCount == INT16_MAX) {
        Error("game data: more than %d displays; the rest are not read", INT16_MAX);
        break;
      }
      if (NameIs(child, "ArmyDisplay") || NameIs(child, "ChestDisplay"))
        ReadArmyDisplay(xml, child);
      else if (NameIs(child, "BuildingDisplay"))
        ReadBuildingDisplay(xml, child);
      else if (NameIs(child, "FeatureDisplay"))
        ReadFeatureDisplay(xml, child);
    }
  }
  // Outside the test for a root, so the flag display exists even when the data could not be read.
  CreateFlagDisplay();
}

void cMapObjectDisplayManager::ReadFeatureCategories(cXMLFile& xml, XmlElement* root) {
  int index = 0;
  while (XmlElement* child = NextChild(root, "Feature_Category", &index)) {
    // Reading stops at 32766 categories: a misc category added later then takes index 32766 and
    // brings the count to 32767, the most an int16_t holds.
    if (m_categoryCount == INT16_MAX - 1) break;  // room for a misc category
    if (!Fits(xml, child, "name", GAME_DATA_TEXT_MAX, "Feature_Category") ||
        !Fits(xml, child, "text", GAME_DATA_TEXT_MAX, "Feature_Category"))
      continue;
    // A refused element takes no number, so a category's index is also its position in
    // m_categories.
    cFeatureCategory category{m_categoryCount, cString(Or(xml, child, "name")), cString(Or(xml, child, "text"))};
    m_categories.push_back(category);
    ++m_categoryCount;
  }
}

int16_t cMapObjectDisplayManager::MiscCategory() {
  // Looking first lets a "misc" from the data serve, and lets later calls find the one made here,
  // so it is made at most once.
  int16_t misc = FindFeatureCategory("misc");
  if (misc >= 0) return misc;
  m_categories.push_back(cFeatureCategory{m_categoryCount, cString("misc"), cString("[MISC]")});
  return m_categoryCount++;
}

void cMapObjectDisplayManager::Add(cMapObjectDisplay* display, int16_t& first, int16_t& count) {
  // Taken before the push, when the size is still the new display's position.
  const int16_t position = static_cast<int16_t>(m_displays.size());
  m_displays.push_back(display);
  // A later display with the same id takes the id over; both stay in the list.
  m_idToIndex[display->m_id] = position;
  // Only the family's first display sets this. With an army, a building and an army at positions
  // 0, 1 and 2, m_armyFirst is 0 and m_armyCount 2, so the family is one unbroken run only when
  // the data keeps it together.
  if (count == 0) first = position;
  ++count;
  ++m_displayCount;
}

void cMapObjectDisplayManager::ReadArmyDisplay(cXMLFile& xml, XmlElement* element) {
  // Refused before anything is allocated, so there is nothing to free.
  if (!NameFits(xml, element)) return;
  cString names[ANIM_SLOTS];
  // A listed animation that the element lacks becomes kUndefinedAnim, while slots outside the
  // table, such as 6 and 7, keep an empty name.
  for (const AnimAttribute& anim : kArmyAnims) names[anim.slot].Assign(Or(xml, element, anim.name, kUndefinedAnim));
  cArmyDisplay* display = new cArmyDisplay(Short(xml, element, "id", 0), Or(xml, element, "name"),
                                           Or(xml, element, "model"), Or(xml, element, "dir"), Or(xml, element, "anim"),
                                           names, Short(xml, element, "attack_delay", 0));
  display->m_height = Int(xml, element, "height", 0);
  display->m_scale = Number(xml, element, "scale", 1.0f);
  display->m_drawScale = PositiveUpTo(xml, element, "draw_scale", kMostDrawScale, 1.0f);
  display->m_bodyRadius = PositiveUpTo(xml, element, "body_radius", kMostBodyRadius, 0.0f);
  display->m_moveSpeedModifier = Number(xml, element, "movespeedmodifier", 1.0f);
  ReadArmyBlocking(xml, element, *display);
  display->m_tilt = Equals(xml, element, "tilt", "yes") ? 1 : 0;

  if (XmlElement* death = Child(element, "Death")) {
    DeathEffects& d = display->m_death;
    d.runAttachedActors = Equals(xml, death, "run_attached_actors", "yes") ? 1 : 0;
    const char* flail = Or(xml, death, "flail_on_explosion");
    // The attribute is switch and value in one: a text that is not empty turns the effect on and
    // names its particle. "explode" works the same way.
    if (*flail) {
      d.flailOnExplosion = 1;
      d.flailParticle.Assign(flail);
    }
    const char* explode = Or(xml, death, "explode");
    if (*explode) {
      d.explode = 1;
      d.explodeParticle.Assign(explode);
      d.fastDisappear = 1;
    }
    // Must follow the "explode" step, which turns fast disappearing on by itself: an explicit
    // fast_disappear of 0 then still wins over it.
    if (xml.HasAttribute(death, "fast_disappear"))
      d.fastDisappear = static_cast<uint8_t>(Int(xml, death, "fast_disappear", 0));
    d.rotateOnExplosion = Equals(xml, death, "rotate_on_explosion", "yes") ? 1 : 0;
    d.loseAttachmentsOnExplosion = Equals(xml, death, "lose_attachments_on_explosion", "yes") ? 1 : 0;
    d.loseAttachments = Equals(xml, death, "lose_attachments", "yes") ? 1 : 0;
    d.vanish = Equals(xml, death, "vanish", "yes") ? 1 : 0;
  }

  int index = 0;
  int moveDust = 0;
  while (XmlElement* child = NextXmlChild(element, &index)) {
    if (NameIs(child, "Attachment")) {
      const char* type = Or(xml, child, "type");
      // An attachment of unknown type is still added, as kind 0.
      const int32_t kind = std::strcmp(type, "animated") == 0 ? 1 : std::strcmp(type, "model") == 0 ? 2 : 0;
      // Only an animated attachment names its animation library and animations.
      display->AddAttachment(kind, BoneOf(Or(xml, child, "bone")), Or(xml, child, "model"), Or(xml, child, "dir"),
                             kind == 1 ? Or(xml, child, "anim") : "", Or(xml, child, "idle"), Or(xml, child, "attack"),
                             Int(xml, child, "default_show", 1));
    } else if (NameIs(child, "Particle")) {
      display->m_particles.push_back(ReadParticle(xml, child));
    } else if (NameIs(child, "Actor")) {
      // A fresh array for each actor, hiding the display's own, so no animation name carries over
      // from the army or an earlier actor.
      cString names[ANIM_SLOTS];
      for (size_t i = 0; i < kActorAnimCount; ++i)
        names[kArmyAnims[i].slot].Assign(Or(xml, child, kArmyAnims[i].name, kUndefinedAnim));
      display->AddActor(Or(xml, child, "model"), Or(xml, child, "anim"), Or(xml, child, "dir"), names,
                        Int(xml, child, "xoffset", 0), Int(xml, child, "yoffset", 0), Int(xml, child, "zoffset", 0));
    } else if (NameIs(child, "Sound")) {
      // The place in this array is the sound slot, "idle" being 0 and "ambient" 3. The loop
      // indexes it up to SOUND_SLOTS, so the array needs at least that many entries.
      static const char* const kSoundTypes[] = {"idle", "idle2", "idle3", "ambient"};
      for (int slot = 0; slot < cArmyDisplay::SOUND_SLOTS; ++slot)
        if (Equals(xml, child, "type", kSoundTypes[slot])) display->SetSound(slot, cString(Or(xml, child, "file")));
    } else if (NameIs(child, "MoveDust")) {
      // The display has two slots, filled in file order; further MoveDust elements are ignored.
      if (moveDust < 2) {
        MoveDust& dust = display->m_moveDust[moveDust++];
        // A missing phase becomes 0 rather than the -1 of an unused slot, so the element still
        // takes effect.
        dust.phase = Number(xml, child, "phase", 0);
        dust.xOffset = Number(xml, child, "x_offset", 0);
        dust.yOffset = Number(xml, child, "y_offset", 0);
        dust.zOffset = Number(xml, child, "z_offset", 0);
        const char* particle = Text(xml, child, "particle");
        dust.particleId = particle ? cParticleScriptIds::Lookup(particle) : -1;
      }
    } else if (NameIs(child, "SpellEffectParticle")) {
      SpellEffectParticle spell;
      spell.bone = BoneOf(Or(xml, child, "bone"));
      spell.offsetX = Number(xml, child, "offsetx", 0);
      spell.offsetY = Number(xml, child, "offsety", 0);
      spell.offsetZ = Number(xml, child, "offsetz", 0);
      spell.lockFlag = static_cast<uint8_t>(Int(xml, child, "lock_flag", 1));
      display->m_spellEffectParticles.push_back(spell);
    }
  }
  // Chest displays count among the army displays.
  Add(display, m_armyFirst, m_armyCount);
}

void cMapObjectDisplayManager::ReadBuildingDisplay(cXMLFile& xml, XmlElement* element) {
  if (!NameFits(xml, element)) return;
  cBuildingDisplay* display = new cBuildingDisplay(
      Short(xml, element, "id", 0), Or(xml, element, "name"), Or(xml, element, "model"), Or(xml, element, "dir"),
      Or(xml, element, "anim"), Or(xml, element, "idle"), Or(xml, element, "idle2"), Or(xml, element, "idle3"));
  display->m_height = Int(xml, element, "height", 0);
  display->m_exitX = Int(xml, element, "exit_x", 0);
  display->m_exitY = Int(xml, element, "exit_y", 0);
  display->m_attachX = Int(xml, element, "attach_x", 0);
  display->m_attachY = Int(xml, element, "attach_y", 0);
  display->m_scale = Number(xml, element, "scale", 1.0f);
  // The default of -1 keeps a missing radiusB apart from a given 0.
  display->m_radiusB = Int(xml, element, "radiusB", -1);
  int index = 0;
  while (XmlElement* child = NextXmlChild(element, &index)) {
    if (NameIs(child, "Particle")) {
      display->m_particles.push_back(ReadParticle(xml, child));
    } else if (NameIs(child, "DamageParticle")) {
      // Read like an ordinary particle, then passed on field by field with its damage value,
      // without the script id.
      DisplayParticle p = ReadParticle(xml, child);
      display->AddDamageParticle(p.type, TextOf(p.name), TextOf(p.animation), p.xOffset, p.yOffset, p.zOffset,
                                 Int(xml, child, "damage", 0));
    } else if (NameIs(child, "Light")) {
      display->m_lights.push_back(ReadLight(xml, child));
    }
  }
  Add(display, m_buildingFirst, m_buildingCount);
}

void cMapObjectDisplayManager::ReadFeatureDisplay(cXMLFile& xml, XmlElement* element) {
  if (!NameFits(xml, element) || !Fits(xml, element, "text", GAME_DATA_TEXT_MAX, "FeatureDisplay")) return;
  // Text is used to tell a missing category from an unknown one: without the attribute the feature
  // goes to misc, while a name that matches no category gives -1.
  const char* category = Text(xml, element, "category");
  cFeatureDisplay* display = new cFeatureDisplay(
      Short(xml, element, "id", 0), Or(xml, element, "name"), Or(xml, element, "model"), Or(xml, element, "dir"),
      category ? FindFeatureCategory(category) : MiscCategory(), Or(xml, element, "text"));
  display->m_scale = Number(xml, element, "scale", 1.0f);
  display->m_tilt = Equals(xml, element, "tilt", "yes") ? 1 : 0;
  // Without the attribute, or with "no", the blocking fields stay as the constructor left them.
  if (const char* blocking = Text(xml, element, "use_blocking")) {
    if (std::strcmp(blocking, "auto") == 0) {
      display->m_useBlocking = 1;
    } else if (std::strcmp(blocking, "no") != 0) {
      const float radius = Number(xml, element, "use_blocking", 0);
      display->m_useBlocking = 1;
      // A radius of "2.5" is taken as fixed. With "0" the feature still blocks, but the flag stays
      // off and GetRadius takes the main model's radius.
      display->m_hasFixedRadius = radius > 0.0f ? 1 : 0;
      display->m_fixedRadius = radius;
    }
  }
  display->m_shadows = static_cast<uint8_t>(Int(xml, element, "shadows", 1));
  int index = 0;
  while (XmlElement* child = NextXmlChild(element, &index)) {
    if (NameIs(child, "Particle"))
      display->m_particles.push_back(ReadParticle(xml, child));
    else if (NameIs(child, "Light"))
      display->m_lights.push_back(ReadLight(xml, child));
  }
  Add(display, m_featureFirst, m_featureCount);
}

void cMapObjectDisplayManager::CreateFlagDisplay() {
  // Frees the display of an earlier call; on the first one the pointer is null and the delete does
  // nothing.
  delete m_flagDisplay;
  m_flagDisplay =
      new cFlagDisplay(cFlagDisplay::FLAG_DISPLAY_ID, "FlagDisplay", "zone_flag", "Assets\\Ardune\\ZoneFlag\\");
}

cMapObjectDisplay* cMapObjectDisplayManager::GetDisplay(int16_t id) const {
  // The map gives a position, not a display. Where displays share an id, it is that of the last
  // one read.
  auto found = m_idToIndex.find(id);
  return found == m_idToIndex.end() ? nullptr : GetDisplayAt(found->second);
}

cMapObjectDisplay* cMapObjectDisplayManager::GetDisplayAt(int position) const {
  return position >= 0 && position < static_cast<int>(m_displays.size()) ? m_displays[position] : nullptr;
}

// Scans from the front, so the first of several equal names wins, the reverse of a lookup by id.
// The comparison is case-sensitive.
cMapObjectDisplay* cMapObjectDisplayManager::FindDisplay(const char* name) const {
  if (!name) return nullptr;
  for (cMapObjectDisplay* display : m_displays)
    if (std::strcmp(display->m_name, name) == 0) return display;
  return nullptr;
}

int16_t cMapObjectDisplayManager::GetDisplayId(const char* name) const {
  const cMapObjectDisplay* display = FindDisplay(name);
  // An element without an id also gets 0, so a result of 0 does not prove that the name is
  // unknown.
  return display ? display->m_id : 0;
}

int16_t cMapObjectDisplayManager::FindFeatureCategory(const char* name) const {
  if (!name) return -1;
  for (const cFeatureCategory& category : m_categories)
    if (std::strcmp(TextOf(category.name), name) == 0) return category.index;
  return -1;
}

cFlagDisplay* cMapObjectDisplayManager::GetFlagDisplay() {
  // Loading has already made the display, so this is a fallback. The manager keeps ownership of
  // what it returns.
  if (!m_flagDisplay) CreateFlagDisplay();
  return m_flagDisplay;
}

void cMapObjectDisplayManager::MarkAllUnused() {
  // A second marking within the same sweep would clear m_inUse on displays already claimed, and
  // ReleaseUnused would then drop their models.
  if (m_unusedMarked) return;
  for (cMapObjectDisplay* display : m_displays) display->MarkUnused();
  m_unusedMarked = 1;
}

void cMapObjectDisplayManager::ReleaseUnused() {
  // Without a marking before it there is no sweep to finish. Clearing the flag at the end lets the
  // next MarkAllUnused start a new one.
  if (!m_unusedMarked) return;
  for (cMapObjectDisplay* display : m_displays) display->ReleaseIfUnused();
  m_unusedMarked = 0;
}

// Only compares and does not reload. The texts must match exactly, so another spelling of the same
// folder counts as a change.
bool cMapObjectDisplayManager::IsDataPathCurrent() const {
  cString path("");
  GetGameDataPath(path);
  return std::strcmp(TextOf(path), TextOf(m_dataPath)) == 0;
}
