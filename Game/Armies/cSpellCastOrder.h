// Bring the army within a spell's range of a target and cast the spell there.
#pragma once

#include "Game/Armies/cOrder.h"

class cSpellCastOrder : public cApproachOrder {
public:
  cSpellCastOrder(int32_t targetId = -1, int16_t range = 0, int16_t spellId = -1)
      : cApproachOrder(ORDER_CAST_SPELL, targetId), m_spellId(spellId), m_range(range) {}
  bool CheckState() override;
  template <class F>
  void Fields(F& f, const StoredContext& at) {
    cTargetOrder::Fields(f, at);
    ApproachFields(f);
    f("spellId", m_spellId);
    f("range", m_range);
  }
  QM_ORDER_RECORD()

  int16_t m_spellId;
  int16_t m_range;

private:
  // 1 when the spell may be cast by the owner at the cell; what stops it otherwise.
  int32_t CanCastAt(int32_t spellId, GridPos cell) const;
  void CastAt(int32_t spellId, GridPos cell) const;
};
