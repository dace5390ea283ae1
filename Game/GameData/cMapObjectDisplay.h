// The look of a kind of map object, as the game data's display definitions give it: models,
// folders, animation names, attachments, particle effects, actors, lights and footprint size.
// Models are not loaded here: that happens on first use, by the object displays.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "Framework/Base/cString.h"

enum { DISPLAY_KIND_ARMY = 0, DISPLAY_KIND_BUILDING = 1, DISPLAY_KIND_FEATURE = 2, DISPLAY_KIND_FLAG = 3 };

// Animation slots by the game data's animation attribute.
enum {
  ANIM_SLOT_IDLE = 0,
  ANIM_SLOT_IDLE2 = 1,
  ANIM_SLOT_WALK = 2,
  ANIM_SLOT_ATTACK = 3,
  ANIM_SLOT_CONVERT = 4,
  ANIM_SLOT_DEATH = 5,
  ANIM_SLOT_IDLE3 = 8,
  ANIM_SLOT_KNOCKDOWN = 10,
  ANIM_SLOT_GETUP = 11,
  ANIM_SLOT_ACTIVATE = 12,
  ANIM_SLOT_CUSTOM = 15,
  ANIM_SLOTS = 16,
};

// The name a requested animation takes when the definition lacks it.
extern const char* const kUndefinedAnim;

struct MoveDust {
  float phase = -1.0f;  // -1: slot unused
  int32_t particleId = -1;
  float xOffset = 0, yOffset = 0, zOffset = 0;
};

struct DisplayAttachment {
  int32_t type = 0;  // 1 animated model, 2 plain model
  int32_t bone = 0;  // 1 right hand, 2 left hand, 3 head
  cString model;
  cString folder;
  cString animFile;
  cString idleAnim;
  cString attackAnim;
  int32_t defaultShow = 1;
};

struct DisplayParticle {
  int32_t type = 0;  // 1: belongs to the named animation
  cString name;
  cString animation;
  int32_t xOffset = 0, yOffset = 0, zOffset = 0;
  int32_t particleId = -1;
};

struct DisplayActor {
  cString model;
  cString animFile;
  cString folder;
  cString names[ANIM_SLOTS];
  int32_t xOffset = 0, yOffset = 0, zOffset = 0;
};

struct DisplayLight {
  int32_t type = 0;  // 1 directional, 2 spot, 3 point
  float xOffset = 0, yOffset = 0, zOffset = 0;
  uint8_t colour[4] = {0, 0, 0, 255};
  float brightness = 0, hDir = 0, vDir = 0, radius = 0;
  float attenuation[3] = {};
};

struct SpellEffectParticle {
  int32_t bone = 0;
  float offsetX = 0, offsetY = 0, offsetZ = 0;
  uint8_t lockFlag = 1;
};

class cMapObjectDisplay {
public:
  enum { NAME_SIZE = 40 };

  cMapObjectDisplay(int32_t kind, int16_t id, const char* name);
  virtual ~cMapObjectDisplay();
  cMapObjectDisplay(const cMapObjectDisplay&) = delete;
  cMapObjectDisplay& operator=(const cMapObjectDisplay&) = delete;

  virtual const char* GetModelName() const { return nullptr; }
  // Footprint radius in cells: the definition's fixed radius, else the main model's.
  float GetRadius() const;
  // A sweep over the displays between levels: displays the next level does not use release
  // their models.
  void MarkUnused();
  void ReleaseIfUnused();

  int16_t m_id;
  char m_name[NAME_SIZE];
  int32_t m_kind;
  int32_t m_height = 0;
  float m_scale = 1.0f;
  uint8_t m_tilt = 0;
  float m_moveSpeedModifier = 1.0f;
  MoveDust m_moveDust[2];
  uint8_t m_hasFixedRadius = 0;
  float m_fixedRadius = 0.0f;
  cString m_animationName[ANIM_SLOTS];
  cString m_folder;
  cString m_animFile;
  uint8_t m_sweepMarked = 0;
  uint8_t m_inUse = 0;
  std::vector<DisplayAttachment> m_attachments;
  std::vector<DisplayParticle> m_particles;
  std::vector<DisplayActor> m_actors;
  std::vector<DisplayLight> m_lights;
  std::vector<SpellEffectParticle> m_spellEffectParticles;
  std::multimap<int32_t, DisplayParticle> m_damageParticles;
  uint8_t m_modelsLoaded = 0;

private:
  // The main model's own radius; needs the model loader.
  float GetModelRadius() const;
};
