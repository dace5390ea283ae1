/*
 * Narrows the army's garrison building id to 16 bits, giving -1 for a null army or an id outside 0
 * to 32767.
 */
#include "Game/Armies/ArmyGarrisonBuilding.h"

#include "Game/Armies/cArmyInstance.h"

int16_t ArmyGarrisonBuilding(const cArmyInstance* army) {
  return army && army->m_garrisonBuildingId >= 0 && army->m_garrisonBuildingId <= INT16_MAX
             ? static_cast<int16_t>(army->m_garrisonBuildingId)
             : int16_t(-1);
}
