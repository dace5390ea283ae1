/*
 * Reads a type's attacks and the descriptions of them from its game data element into a
 * cAttackSet. ReadAttacks makes one definition per "attack" child in file order, so the order of
 * the file decides each attack's position. Small helpers turn words into attachment points,
 * particle ids and bit masks; an absent attribute takes either the default passed at its read or
 * the one set in the definition. ReadAttackDescriptions fills the second list independently of the
 * first.
 */
#include "Game/GameData/cAttackSet.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "Framework/Base/cXMLFile.h"
#include "Game/GameData/MissileTypeIds.h"
#include "Game/GameData/GameDataXml.h"
#include "Game/GameData/cActiveObjectManager.h"
#include "Game/GameData/ParticleScriptIds.h"

using namespace gamedata;

namespace gamedata {
// Walks the text from comma to comma and sets one bit per item that begins with a digit. A space
// counts as a non-digit, so "0, 2" gives only bit 0, that is 1. Null or empty text gives 0.
int32_t ParseAttachmentMask(const char* text) {
  // Kept unsigned so that setting bit 31 is well defined; the conversion to a signed value comes
  // last.
  uint32_t mask = 0;
  const char* item = text ? text : "";
  for (;;) {
    // The cast matters because isdigit is undefined for negative values, which a plain char can
    // hold.
    if (std::isdigit(static_cast<unsigned char>(*item))) {
      // Only the number's remainder by 32 matters, so a long run of digits cannot overflow.
      uint32_t n = 0;
      // Reducing at each digit gives the same remainder as reducing at the end: "33" goes 3, then
      // 33 % 32 = 1, and sets bit 1.
      for (const char* p = item; std::isdigit(static_cast<unsigned char>(*p)); ++p)
        n = (n * 10 + static_cast<uint32_t>(*p - '0')) % 32;
      mask |= 1u << n;
    }
    const char* comma = std::strchr(item, ',');
    if (!comma) break;
    item = comma + 1;
  }
  return static_cast<int32_t>(mask);
}
}  // namespace gamedata

namespace {

void Assign(cString& field, const char* text) { field.Assign(text ? text : ""); }

// An attachment word: a hand, the head, or else the name of a bone.
void ReadAttachment(cXMLFile& xml, XmlElement* element, const char* name, int32_t& kind, cString& bone) {
  // Set first so that an absent or empty word leaves a bone attachment with no bone name, which
  // means not attached.
  kind = ATTACH_BONE;
  bone.Assign("");
  const char* word = Text(xml, element, name);
  if (!word || !*word) return;
  if (std::strcmp(word, "right-hand") == 0)
    kind = ATTACH_RIGHT_HAND;
  else if (std::strcmp(word, "left-hand") == 0)
    kind = ATTACH_LEFT_HAND;
  else if (std::strcmp(word, "head") == 0)
    kind = ATTACH_HEAD;
  else
    bone.Assign(word);
}

// An absent attribute gives -1, the value for no effect, without asking the script table.
int16_t Particle(cXMLFile& xml, XmlElement* element, const char* name) {
  const char* script = Text(xml, element, name);
  return script ? static_cast<int16_t>(cParticleScriptIds::Lookup(script)) : int16_t(-1);
}

}  // namespace

void cActiveObjectManager::ReadAttacks(cXMLFile& xml, XmlElement* element, cAttackSet& set) {
  // The count and the list are reset together and grow together below, so attackCount equals the
  // list's size throughout.
  set.attackCount = 0;
  set.attacks.clear();
  int index = 0;
  while (XmlElement* child = NextChild(element, "attack", &index)) {
    // Instances number their attacks in 16 bits.
    if (set.attackCount == INT16_MAX) break;
    cAttackDefinition attack;
    Assign(attack.anim, Text(xml, child, "anim"));
    Assign(attack.callback, Text(xml, child, "callback"));
    Assign(attack.invoke, Text(xml, child, "invoke"));
    Assign(attack.sound, Text(xml, child, "sound"));
    Assign(attack.soundB, Text(xml, child, "soundB"));
    // Absent means 1 here, so a file has to write 0 to turn it off.
    attack.random_sound = static_cast<uint8_t>(Int(xml, child, "random_sound", 1));
    attack.activation = Int(xml, child, "activation", 0);
    attack.refire = Int(xml, child, "refire", 0);
    attack.effect_activation = Int(xml, child, "effect_activation", 0);
    ReadAttachment(xml, child, "effect_attach", attack.effect_attach, attack.effect_attach_bone);
    ReadAttachment(xml, child, "effect_attach2", attack.effect_attach2, attack.effect_attach2_bone);
    attack.effect_lockflag = Short(xml, child, "effect_lockflag", 1);
    // The first attack is the one a type falls back on, so it is always taken.
    attack.chance = set.attackCount >= 1 ? Number(xml, child, "chance", 1.0f) : 1.0f;
    attack.require_level = Short(xml, child, "require_level", 0);
    // Reduced to 0 or 1: absent counts as 1, while zero and negative numbers give 0.
    attack.orient = Int(xml, child, "orient", 1) > 0 ? 1 : 0;
    attack.checkrange = Short(xml, child, "checkrange", -1);
    // Looked up only when named; otherwise the definition keeps -1 and the attack is melee.
    if (const char* missile = Text(xml, child, "missile"))
      attack.missile = static_cast<int16_t>(cMissileTypeIds::Lookup(missile));
    attack.effect = Particle(xml, child, "effect");
    attack.secondary_effect = Particle(xml, child, "secondary_effect");
    attack.secondary_effect_activation = Int(xml, child, "secondary_effect_activation", 0);
    attack.secondary_effect_x = Number(xml, child, "secondary_effect_x", 0);
    attack.secondary_effect_y = Number(xml, child, "secondary_effect_y", 0);
    attack.secondary_effect_z = Number(xml, child, "secondary_effect_z", 0);
    attack.effect_offset[0] = Number(xml, child, "xoffset", 0);
    attack.effect_offset[1] = Number(xml, child, "yoffset", 0);
    attack.effect_offset[2] = Number(xml, child, "zoffset", 0);
    attack.use_effect_offset = Int(xml, child, "use_effect_offset", 0) > 0 ? 1 : 0;
    // Without the attribute the mask stays -1 and attachments are left as they are, which differs
    // from a list with no usable number, whose mask is 0.
    if (const char* shown = Text(xml, child, "attachment_show")) attack.attachment_show = ParseAttachmentMask(shown);
    if (const char* shown = Text(xml, child, "attachment_show_post_attack"))
      attack.attachment_show_post_attack = ParseAttachmentMask(shown);
    // The duration is read only beside a magnitude; alone it has no effect and stays -1.
    if (Text(xml, child, "camera_shaking_magnitude")) {
      attack.camera_shaking_magnitude = static_cast<float>(Int(xml, child, "camera_shaking_magnitude", 0));
      attack.camera_shaking_duration = Int(xml, child, "camera_shaking_duration", -1);
    }
    attack.allow_repeat_attack = static_cast<uint8_t>(Int(xml, child, "allow_repeat_attack", 1));
    set.attacks.push_back(attack);
    ++set.attackCount;
  }
}

void cActiveObjectManager::ReadAttackDescriptions(cXMLFile& xml, XmlElement* element, cAttackSet& set) {
  int index = 0;
  while (XmlElement* child = NextChild(element, "attack_description", &index)) {
    cAttackDescription description;
    description.require_level = Short(xml, child, "require_level", 0);
    // Ids are numbered from attack_id0 without gaps, and the first missing one ends the list: with
    // 0, 1 and 3 present, only two are taken. The longest name, nine letters and signs plus five
    // digits, fits the buffer.
    for (int n = 0; n < INT16_MAX; ++n) {
      char name[24];
      std::snprintf(name, sizeof name, "attack_id%d", n);
      if (!Text(xml, child, name)) break;
      description.attackIds.push_back(Int(xml, child, name, 0));
    }
    Assign(description.name, Text(xml, child, "name"));
    Assign(description.text, Text(xml, child, "text"));
    // A "type" word decides alone and any other word than the two gives no flags; "melee" and
    // "ranged" are then not looked at.
    if (const char* kind = Text(xml, child, "type")) {
      description.flags = std::strcmp(kind, "melee") == 0    ? ATTACK_DESCRIPTION_MELEE
                          : std::strcmp(kind, "ranged") == 0 ? ATTACK_DESCRIPTION_RANGED
                                                             : 0;
    } else {
      // Without "type" the two flags are independent, so both set to 1 give 2 | 4 = 6.
      if (Text(xml, child, "melee")) {
        if (Int(xml, child, "melee", 0) != 0)
          description.flags |= ATTACK_DESCRIPTION_MELEE;
        else
          description.flags &= ~ATTACK_DESCRIPTION_MELEE;
      }
      if (Text(xml, child, "ranged")) {
        if (Int(xml, child, "ranged", 0) != 0)
          description.flags |= ATTACK_DESCRIPTION_RANGED;
        else
          description.flags &= ~ATTACK_DESCRIPTION_RANGED;
      }
    }
    description.chance = Number(xml, child, "chance", 0);
    description.iconX = Short(xml, child, "iconX", -1);
    description.iconY = Short(xml, child, "iconY", -1);
    set.descriptions.push_back(description);
  }
}
