// Leave the building the army is garrisoned in.
#pragma once

#include "Game/Armies/cOrder.h"

class cUngarrisonOrder : public cOrder {
public:
  cUngarrisonOrder() : cOrder(ORDER_UNGARRISON) {}
  bool CheckState() override;
  int32_t GetTargetId() const override;
  // Nothing of its own to store.
  QM_ORDER_RECORD()
};
