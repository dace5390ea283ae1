// Hold a place: the army walks back to the cell whenever it was drawn away, and never finishes
// there.
#pragma once

#include "Game/Armies/cOrder.h"

class cGuardAreaOrder : public cOrder {
public:
  cGuardAreaOrder() : cOrder(ORDER_GUARD_AREA) {}
  explicit cGuardAreaOrder(GridPos cell) : cOrder(ORDER_GUARD_AREA), m_cell(cell) {}
  bool CheckState() override;
  int32_t GetTargetId() const override { return 0; }
  void GetTargetPosition(float out[3]) const override { CellPosition(m_cell, out); }
  template <class F>
  void Fields(F& f, const StoredContext& at) {
    cOrder::Fields(f, at);
    f("cellX", m_cell.x);
    f("cellY", m_cell.y);
  }
  QM_ORDER_RECORD()

  GridPos m_cell;
};
