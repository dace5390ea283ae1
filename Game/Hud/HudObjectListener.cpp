#include "Game/Hud/HudObjectListener.h"

#include "Game/Hud/cDamageDisplayManager.h"
#include "Game/Objects/cObjectListener.h"

namespace {
// How long a damage number stays up, in milliseconds.
constexpr float kDamageNumberTime = 1500.0f;

class cHudListener final : public cObjectListener {
public:
  void DamageShown(cMapObjectActiveInstance* object, int16_t amount) override {
    cDamageDisplayManager::AddDamageNumber(object, amount, kDamageNumberTime);
  }
};
}  // namespace

cObjectListener* HudObjectListener() {
  static cHudListener listener;
  return &listener;
}
