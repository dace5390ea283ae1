/*
 * Passes word of changed costs on to the production info panel, through one listener object that
 * is built on first use and then shared.
 */
#include "Game/HudCommand/cProductionInfo.h"

#include "Game/GameData/cCostListener.h"
#include "Game/HudCommand/cProductionInfoPanel.h"

void RefreshProductionInfoCosts() { cProductionInfoPanel::CostsChanged(); }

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
