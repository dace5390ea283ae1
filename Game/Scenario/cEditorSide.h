// A side as the scenario file and the editor keep it: the side and the choices the scenario
// fixes before a game.
#pragma once

#include "Game/Scenario/cSide.h"

class cEditorSide : public cSide {
public:
  explicit cEditorSide(int16_t index) : cSide(index) {}

  QM_STORED_RECORD()
  void Init() override;

  template <class F>
  void Fields(F& f, const StoredContext& at) {
    cSide::Fields(f, at);
    f("lockReserved1", m_lockReserved1);
    f("civilisationLocked", m_civilisationLocked);
    f("lockReserved2", m_lockReserved2);
    f("lockReserved3", m_lockReserved3);
    f("resourceLevelLocked", m_resourceLevelLocked);
    f("startingUnitsLocked", m_startingUnitsLocked);
    f("teamLocked", m_teamLocked);
  }

  // Stored in this order.
  uint8_t m_lockReserved1 = 0;
  uint8_t m_civilisationLocked = 0;
  uint8_t m_lockReserved2 = 0;
  uint8_t m_lockReserved3 = 0;
  uint8_t m_resourceLevelLocked = 0;
  uint8_t m_startingUnitsLocked = 0;
  uint8_t m_teamLocked = 0;
};
