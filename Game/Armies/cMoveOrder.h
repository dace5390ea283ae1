// Walk to a cell; finished there, or when no way to it is found.
#pragma once

#include "Game/Armies/cOrder.h"

class cMoveOrder : public cOrder {
public:
  cMoveOrder() : cOrder(ORDER_MOVE) {}
  // A cell off the map is taken to the nearest border cell.
  explicit cMoveOrder(GridPos cell);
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
