#include "Game/Hud/cDamageDisplayManager.h"

#include <cstdlib>

#include "Game/Objects/NoticeText.h"

// Not built yet: the damage numbers; there is nothing to destroy.
void cDamageDisplayManager::DestroyInstance() {}
// Not built yet: the HUD's damage numbers
void cDamageDisplayManager::AddDamageNumber(cMapObjectActiveInstance*, int16_t, float) {}
// Not built yet: the HUD's rising resource numbers
void cDamageDisplayManager::AddDamageDisplay(cMapObjectActiveInstance*, int32_t, int32_t, float, float) {}

std::string cDamageDisplayManager::DisplayText(int32_t kind, int32_t amount) {
  const char* tag = nullptr;
  switch (kind) {
    case 1: tag = "[D_GOLD]"; break;
    case 2: tag = "[D_REPUTATION]"; break;
    case 3: tag = "[D_BLOOD]"; break;
    case 4: tag = "[D_SOUL]"; break;
    case 10: tag = "[D_LEADERSHIP]"; break;
    default: break;
  }
  std::string text(amount < 0 ? "-" : "+");
  text += std::to_string(std::llabs(static_cast<long long>(amount)));
  if (tag) text += std::string(" ") + NoticeTagText(tag);
  return text;
}
