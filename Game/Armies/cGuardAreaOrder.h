// Hold a place: the army walks back to the cell whenever it was drawn away, and never finishes
// there.
#pragma once

#include "Game/Armies/cOrder.h"

class cGuardAreaOrder : public cCellOrder {
public:
  explicit cGuardAreaOrder(GridPos cell = GridPos()) : cCellOrder(ORDER_GUARD_AREA, cell) {}
  bool CheckState() override;
};
