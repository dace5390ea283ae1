// Displays of armies and treasure chests: an animated main model with its animation library,
// sounds, death effects, attachments, actors, particle effects, movement dust and the points
// where spell effects attach.
#pragma once

#include "Game/Displays/cMapObjectDisplay.h"

// How an army dies.
struct DeathEffects {
  uint8_t runAttachedActors = 0;
  uint8_t explode = 0;
  uint8_t fastDisappear = 0;
  uint8_t flailOnExplosion = 0;
  uint8_t rotateOnExplosion = 0;
  uint8_t loseAttachmentsOnExplosion = 0;
  uint8_t loseAttachments = 0;
  uint8_t vanish = 0;
  cString explodeParticle;
  cString flailParticle;
};

class cArmyDisplay : public cMapObjectDisplay {
public:
  enum { SOUND_SLOTS = 4 };  // idle, idle2, idle3, ambient

  cArmyDisplay(int16_t id, const char* name, const char* model, const char* folder, const char* animFile,
               const cString (&names)[ANIM_SLOTS], int16_t attackDelay);
  ~cArmyDisplay() override;

  const char* GetModelName() const override { return m_model.GetText() ? m_model.GetText() : ""; }
  void LoadModels() override;
  // Types outside 0 to 3 are ignored.
  void SetSound(int type, const cString& file);

  int16_t m_attackDelay = 0;
  cString m_model;
  cString m_sound[SOUND_SLOTS];
  DeathEffects m_death;
};
