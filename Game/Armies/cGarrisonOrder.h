// Walk the army to a building of its own side and put it inside.
#pragma once

#include "Game/Armies/cOrder.h"

class cGarrisonOrder : public cOrder {
public:
  explicit cGarrisonOrder(int32_t buildingId = -1) : cOrder(ORDER_GARRISON), m_buildingId(buildingId) {}
  bool CheckState() override;
  int32_t GetTargetId() const override { return m_buildingId; }

  template <class F>
  void Fields(F& f, const StoredContext& at) {
    cOrder::Fields(f, at);
    TargetField(f, "buildingId", m_buildingId);
  }
  QM_ORDER_RECORD()

  int32_t m_buildingId;
};
