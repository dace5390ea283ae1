#include "Game/Hud/HudObjectListener.h"

#include <algorithm>
#include <memory>
#include <vector>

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
  void RepairSignShown(cBuildingInstance& building, bool shown) override {
    cCrownPanel* sign = Find(building.m_id);
    if (!sign && shown) {
      m_repairSigns.push_back(std::make_unique<cCrownPanel>(building.m_id));
      sign = m_repairSigns.back().get();
    }
    if (sign) sign->Show(shown);
  }
  void BuildingDestroyed(const cBuildingInstance& building) override { Drop(building.m_id); }
  void ObjectLeftMap(cMapObjectInstance* object) override {
    if (object) Drop(object->m_id);
  }

  cCrownPanel* Find(int32_t id) const {
    for (const auto& sign : m_repairSigns)
      if (sign->m_buildingId == id) return sign.get();
    return nullptr;
  }

private:
  void Drop(int32_t id) {
    m_repairSigns.erase(std::remove_if(m_repairSigns.begin(), m_repairSigns.end(),
                                       [id](const auto& sign) { return sign->m_buildingId == id; }),
                        m_repairSigns.end());
  }

  std::vector<std::unique_ptr<cCrownPanel>> m_repairSigns;
};
}  // namespace

cObjectListener* HudObjectListener() {
  static cHudListener listener;
  return &listener;
}
