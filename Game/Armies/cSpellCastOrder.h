// Bring the army within a spell's range of a target and cast the spell there.
#pragma once

#include "Game/Armies/cOrder.h"

class cSpellCastOrder : public cOrder {
public:
  cSpellCastOrder() : cOrder(ORDER_CAST_SPELL) {}
  cSpellCastOrder(int32_t targetId, int16_t range, int16_t spellId)
      : cOrder(ORDER_CAST_SPELL), m_targetId(targetId), m_spellId(spellId), m_range(range) {}
  bool CheckState() override;
  int32_t GetTargetId() const override { return m_targetId; }

  template <class F>
  void Fields(F& f, const StoredContext& at) {
    cOrder::Fields(f, at);
    TargetField(f, "targetId", m_targetId);
    f("tries", m_tries);
    f("deadline", m_deadline);
    f("spellId", m_spellId);
    f("range", m_range);
  }
  QM_ORDER_RECORD()

  int32_t m_targetId = -1;
  int32_t m_tries = -1;
  int32_t m_deadline = 0;  // game ms
  int16_t m_spellId = -1;
  int16_t m_range = 0;

private:
  // 1 when the spell may be cast by the owner at the cell; what stops it otherwise.
  int32_t CanCastAt(int32_t spellId, GridPos cell) const;
  void CastAt(int32_t spellId, GridPos cell) const;
};
