#include "Game/Hud/HudObjectListener.h"

#include "Game/Hud/cCrownPanel.h"
#include "Game/Hud/cDamageDisplayManager.h"
#include "Game/Hud/cHealthBar.h"
#include "Game/Hud/cNotificationPanel.h"
#include "Game/Objects/cBuildingInstance.h"
#include "Game/Objects/cObjectListener.h"

namespace {
// How long a damage number stays up, in milliseconds.
constexpr float kDamageNumberTime = 1500.0f;

class cHudListener final : public cObjectListener {
public:
  void DamageShown(cMapObjectActiveInstance* object, int16_t amount) override {
    cDamageDisplayManager::AddDamageNumber(object, amount, kDamageNumberTime);
    // A fight shows the life of those in it.
    cHealthBar::EnsureFor(object);
  }
  void NoticePosted(const char* text, const GridPos* cell) override {
    if (cell)
      cNotificationPanel::AddMessageAtCell(text, *cell);
    else
      cNotificationPanel::AddMessage(text, "");
  }
  // A building's repair sign is made on its first repair and kept until the building goes.
  void RepairSignShown(cBuildingInstance& building, bool shown) override { cCrownPanel::ShowFor(building, shown); }
};
}  // namespace

cObjectListener* HudObjectListener() {
  static cHudListener listener;
  return &listener;
}
