// The damage and resource numbers that rise over objects: each is a panel on its object that
// rises, fades and deletes itself; the manager only decides whether one is made.
#pragma once

#include <cstdint>
#include <string>

#include "Game/Hud/cAttachedPanel.h"

class cFloatingText;
class cMapObjectActiveInstance;

struct cDamageDisplayManager {
  // How long a number a script raises stays up, in ms.
  static constexpr float kScriptDuration = 1500.0f;

  // The numbers on screen are the HUD's panels: nothing of theirs is kept here.
  static void DestroyInstance();
  // A number that rises over the hit object for the duration (ms), when the object is in view.
  static void AddDamageNumber(cMapObjectActiveInstance* object, int16_t amount, float duration);
  // A gain or loss of a resource (kind 1 gold, 2 reputation, 3 blood, 4 souls, 10 leadership)
  // of the local side that rises over the object once the delay (ms) has passed; another kind
  // shows nothing.
  static void AddDamageDisplay(cMapObjectActiveInstance* object, int32_t kind, int32_t amount, float duration,
                               float delay);
  // What such a number reads: its sign, its size, a blank and the kind's word; a kind without a
  // word shows the signed number alone.
  static std::string DisplayText(int32_t kind, int32_t amount);
};

// One rising number on its object.
class cDamageDisplay : public cAttachedPanel {
public:
  // Pixels per ms the text rises.
  static constexpr float kRiseSpeed = 0.03f;

  cDamageDisplay(cMapObjectActiveInstance* object, int16_t amount, float duration);
  cDamageDisplay(cMapObjectActiveInstance* object, const char* text, float duration, float delay);

  void Update(uint32_t now) override;
  void OnClose() override;
  // Leaves the HUD and deletes itself.
  void Close();

  cFloatingText* m_text = nullptr;  // a child
  int16_t m_amount = 0;
  float m_duration;
  uint32_t m_start = 0;  // 0 until the first update
  float m_fadeRate;
  int16_t m_textOffset[2] = {0, 24};
  float m_delay;

private:
  void Build(cMapObjectActiveInstance* object, const char* text);
};
