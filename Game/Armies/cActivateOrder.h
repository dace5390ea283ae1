// Walk the army to a treasure chest and ask for it to be opened.
#pragma once

#include "Game/Armies/cOrder.h"

class cActivateOrder : public cOrder {
public:
  explicit cActivateOrder(int32_t chestId = -1) : cOrder(ORDER_ACTIVATE), m_targetId(chestId) {}
  bool CheckState() override;
  int32_t GetTargetId() const override { return m_targetId; }

  template <class F>
  void Fields(F& f, const StoredContext& at) {
    cOrder::Fields(f, at);
    TargetField(f, "targetId", m_targetId);
    if (at.version >= 31) {
      f("tries", m_tries);
      f("deadline", m_deadline);
    }
  }
  QM_ORDER_RECORD()

  int32_t m_targetId;
  int32_t m_tries = -1;
  int32_t m_deadline = 0;  // game ms
};
