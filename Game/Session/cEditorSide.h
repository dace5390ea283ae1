// A side as the scenario file and the editor keep it: the side and the choices the scenario
// fixes before a game.
#pragma once

#include "Game/Session/cSide.h"

class cEditorSide : public cSide {
public:
  explicit cEditorSide(int16_t index) : cSide(index) {}

  int16_t Load(cFile& stream, int32_t version) override;
  int16_t Save(cFile& stream, int32_t version) const override;
  void Init() override;
  void ReadFields(FieldReader& in, int32_t version) override;
  void WriteFields(FieldWriter& out, int32_t version) const override;

  // Stored in this order.
  uint8_t m_lockReserved1 = 0;
  uint8_t m_civilisationLocked = 0;
  uint8_t m_lockReserved2 = 0;
  uint8_t m_lockReserved3 = 0;
  uint8_t m_resourceLevelLocked = 0;
  uint8_t m_startingUnitsLocked = 0;
  uint8_t m_teamLocked = 0;
};
