/*
 * Adds seven lock bytes to what cSide stores, and clears, reads and writes them along with it.
 * Each override runs the cSide version first, so the lock bytes follow the base fields in the
 * stream.
 */
#include "Game/Session/cEditorSide.h"

int16_t cEditorSide::Load(cFile& stream, int32_t version) { return LoadWhole(*this, stream, version); }

int16_t cEditorSide::Save(cFile& stream, int32_t version) const { return SaveWhole(*this, stream, version); }

void cEditorSide::Init() {
  cSide::Init();
  m_lockReserved1 = m_civilisationLocked = m_lockReserved2 = m_lockReserved3 = 0;
  m_resourceLevelLocked = m_startingUnitsLocked = m_teamLocked = 0;
}

// The order must match WriteFields byte for byte. The version matters only to the base part: the
// lock bytes are read whatever it is.
void cEditorSide::ReadFields(FieldReader& in, int32_t version) {
  cSide::ReadFields(in, version);
  m_lockReserved1 = in.U8();
  m_civilisationLocked = in.U8();
  m_lockReserved2 = in.U8();
  m_lockReserved3 = in.U8();
  m_resourceLevelLocked = in.U8();
  m_startingUnitsLocked = in.U8();
  m_teamLocked = in.U8();
}

void cEditorSide::WriteFields(FieldWriter& out, int32_t version) const {
  cSide::WriteFields(out, version);
  out.U8(m_lockReserved1);
  out.U8(m_civilisationLocked);
  out.U8(m_lockReserved2);
  out.U8(m_lockReserved3);
  out.U8(m_resourceLevelLocked);
  out.U8(m_startingUnitsLocked);
  out.U8(m_teamLocked);
}
