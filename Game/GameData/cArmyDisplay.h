// Displays of armies and treasure chests.
#pragma once

#include "Game/GameData/cMapObjectDisplay.h"

// How an army's death looks.
struct DeathRecord {
  uint8_t runAttachedActors = 0;
  uint8_t flailOnExplosion = 0;
  cString flailParticle;
  uint8_t explode = 0;
  cString explodeParticle;
  uint8_t fastDisappear = 0;
  uint8_t rotateOnExplosion = 0;
  uint8_t loseAttachmentsOnExplosion = 0;
  uint8_t loseAttachments = 0;
  uint8_t vanish = 0;
};

// Carries what an army's model needs beyond the shared display data, including how its death looks
// and its sounds.
class cArmyDisplay : public cMapObjectDisplay {
public:
  enum { SOUND_SLOTS = 4 };  // idle, idle2, idle3, ambient
  cArmyDisplay(int16_t id, const char* name) : cMapObjectDisplay(DISPLAY_KIND_ARMY, id, name) {}
  // Turns a null text pointer into an empty string, so callers never get null.
  const char* GetModelName() const override { return m_model.GetText() ? m_model.GetText() : ""; }

  cString m_model;
  int16_t m_attackDelay = 0;
  DeathRecord m_death;
  // Indexed in the order idle 0, idle2 1, idle3 2, ambient 3.
  cString m_sound[SOUND_SLOTS];
};
