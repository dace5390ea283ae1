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

  GridPos m_cell;
};
