// Follow another object and stay near it; over when it is gone.
#pragma once

#include "Game/Armies/cOrder.h"

class cGuardOrder : public cOrder {
public:
  explicit cGuardOrder(int32_t targetId = -1) : cOrder(ORDER_GUARD), m_targetId(targetId) {}
  bool CheckState() override;
  int32_t GetTargetId() const override { return m_targetId; }
  template <class F>
  void Fields(F& f, const StoredContext& at) {
    cOrder::Fields(f, at);
    TargetField(f, "targetId", m_targetId);
  }
  QM_ORDER_RECORD()

  int32_t m_targetId;
};
