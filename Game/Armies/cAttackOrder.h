// Bring the army into reach of a target and keep attacking it, until the target is gone, taken
// by an ally or runs beyond the leash of the guard post the army returns to.
#pragma once

#include "Game/Armies/cOrder.h"

class cAttackOrder : public cApproachOrder {
public:
  cAttackOrder(int32_t targetId = -1, int16_t targetSide = -1)
      : cApproachOrder(ORDER_ATTACK, targetId), m_targetSide(targetSide) {}
  // The order the army's commands give: none when the id names no object, the target cannot be
  // harmed or the army's attacks are switched off. The target's present side is kept.
  static std::unique_ptr<cAttackOrder> For(const cArmyInstance& army, int32_t targetId);
  bool CheckState() override;
  // The first cell, walking from the building's cell towards the cell `from`, that the building
  // does not cover; the building's own cell when it covers them all.
  static GridPos ApproachCell(const cMapObjectActiveInstance& building, GridPos from);

  template <class F>
  void Fields(F& f, const StoredContext& at) {
    cTargetOrder::Fields(f, at);
    f("targetSide", m_targetSide);
    if (at.version >= 31) ApproachFields(f);
  }
  QM_ORDER_RECORD()

  int16_t m_targetSide;

private:
  // With a guard-area order next, whether the target stands beyond the reach the army may
  // leave its post for.
  bool BeyondLeash(const cMapObjectActiveInstance& target) const;
};
