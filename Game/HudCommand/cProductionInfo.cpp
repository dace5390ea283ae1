#include "Game/HudCommand/cProductionInfo.h"

#include "Game/GameData/cCostListener.h"

// Not built yet: the production info panel; there is no cost display to refresh.
void RefreshProductionInfoCosts() {}

namespace {
class cProductionInfoCostListener final : public cCostListener {
public:
  void CostsChanged() override { RefreshProductionInfoCosts(); }
};
}  // namespace

cCostListener* ProductionInfoCostListener() {
  static cProductionInfoCostListener listener;
  return &listener;
}
