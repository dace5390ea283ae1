// Follow another object and stay near it; over when it is gone.
#pragma once

#include "Game/Armies/cOrder.h"

class cGuardOrder : public cTargetOrder {
public:
  explicit cGuardOrder(int32_t targetId = -1) : cTargetOrder(ORDER_GUARD, targetId) {}
  bool CheckState() override;
};
