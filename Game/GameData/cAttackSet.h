// The attacks of an army or building type: what each attack runs, plays and shows, when its blow
// lands, how far it reaches and how likely it is chosen, and the HUD's texts for groups of them.
// An attack is known everywhere by its position in the type's list.
#pragma once

#include <cstdint>
#include <vector>

#include "Framework/Base/cString.h"

class cXMLFile;
struct XmlElement;

// Where an attack's effect is fixed on the attacker's model.
enum { ATTACH_BONE = 0, ATTACH_RIGHT_HAND = 1, ATTACH_LEFT_HAND = 2, ATTACH_HEAD = 3 };

// Description kinds.
enum { ATTACK_DESCRIPTION_MELEE = 2, ATTACK_DESCRIPTION_RANGED = 4 };

struct cAttackDefinition {
  cString callback;  // run when the blow lands
  cString invoke;    // run when the attack is tried; a non-zero result starts it
  cString anim;      // empty: the display's attack animation
  cString sound;
  cString soundB;  // empty: the first sound serves
  uint8_t random_sound = 1;
  int32_t activation = 0;
  int32_t refire = 0;
  int16_t missile = -1;  // -1: melee
  int16_t effect = -1;
  int32_t effect_activation = 0;
  int32_t effect_attach = ATTACH_BONE;
  cString effect_attach_bone;  // empty: not attached
  int32_t effect_attach2 = ATTACH_BONE;
  cString effect_attach2_bone;
  int16_t effect_lockflag = 1;
  int16_t checkrange = -1;  // -1: the object's own range
  int16_t require_level = 0;
  float chance = 1.0f;
  uint8_t orient = 1;
  uint8_t use_effect_offset = 0;
  float effect_offset[3] = {0, 0, 0};
  int16_t secondary_effect = -1;
  int32_t secondary_effect_activation = 0;
  float secondary_effect_x = 0, secondary_effect_y = 0, secondary_effect_z = 0;
  int32_t attachment_show = -1;  // -1: attachments left as they are
  int32_t attachment_show_post_attack = -1;
  uint8_t allow_repeat_attack = 1;
  float camera_shaking_magnitude = 0;
  int32_t camera_shaking_duration = -1;
};

struct cAttackDescription {
  std::vector<int32_t> attackIds;
  int16_t require_level = 0;
  cString name;
  cString text;
  int32_t flags = 0;
  float chance = 0;
  int16_t iconX = -1;
  int16_t iconY = -1;
};

struct cAttackSet {
  std::vector<cAttackDefinition> attacks;
  int16_t attackCount = 0;
  std::vector<cAttackDescription> descriptions;
};

namespace gamedata {
// An attachment mask from a list of bit numbers ("0,2" gives 5); items that do not start with a
// digit are skipped.
int32_t ParseAttachmentMask(const char* text);
}  // namespace gamedata
