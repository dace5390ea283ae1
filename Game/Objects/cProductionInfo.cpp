#include "Game/Objects/cProductionInfo.h"

#include "Game/GameData/StreamFields.h"

void cProductionInfo::Step(int32_t) {}
void cProductionInfo::CancelAll() { m_itemCount = 0; }
bool cProductionInfo::AddItem(const ProductionOption&) { return false; }
bool cProductionInfo::FirstQueuedUnit(int16_t*) const { return false; }

bool cProductionInfo::Save(cFile& stream, int32_t) const {
  cFieldWriter w(stream);
  w.I16(m_itemCount);
  return w.Ok();
}

bool cProductionInfo::Load(cFile& stream, int32_t) {
  cFieldReader r(stream);
  const int16_t count = r.I16();
  if (!r.Ok() || count != 0) return false;
  m_itemCount = 0;
  return true;
}
