/*
 * Clears all seven scenario locks after the base side's own Init.
 */
#include "Game/Scenario/cEditorSide.h"

void cEditorSide::Init() {
  cSide::Init();
  m_lockReserved1 = m_civilisationLocked = m_lockReserved2 = m_lockReserved3 = 0;
  m_resourceLevelLocked = m_startingUnitsLocked = m_teamLocked = 0;
}
