// Walk the army to a treasure chest and ask for it to be opened.
#pragma once

#include "Game/Armies/cOrder.h"

class cActivateOrder : public cApproachOrder {
public:
  explicit cActivateOrder(int32_t chestId = -1) : cApproachOrder(ORDER_ACTIVATE, chestId) {}
  bool CheckState() override;
  template <class F>
  void Fields(F& f, const StoredContext& at) {
    cTargetOrder::Fields(f, at);
    if (at.version >= 31) ApproachFields(f);
  }
  QM_ORDER_RECORD()
};
