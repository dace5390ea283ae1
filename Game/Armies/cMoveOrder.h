// Walk to a cell; finished there, or when no way to it is found.
#pragma once

#include "Game/Armies/cOrder.h"

class cMoveOrder : public cCellOrder {
public:
  cMoveOrder() : cCellOrder(ORDER_MOVE, GridPos()) {}
  // A cell off the map is taken to the nearest border cell.
  explicit cMoveOrder(GridPos cell);
  bool CheckState() override;
};
