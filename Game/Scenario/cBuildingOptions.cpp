#include "Game/Scenario/cBuildingOptions.h"

#include "Game/Objects/cActiveObjectInstanceManager.h"

void cBuildingOptions::ResetOwner() {
  m_owner = kNeutralSide;
  // Negative ids are marks, not buildings; 16 bits never reach past the object table.
  if (m_instanceId < 0) return;
  cMapObjectActiveInstance* building = cActiveObjectInstanceManager::GetInstance()->GetObject(m_instanceId);
  if (building && building->GetSide() != kNeutralSide) building->ChangeSide(kNeutralSide, -1, 1);
}

void cCityOptions::ResetOwner() {
  cBuildingOptions::ResetOwner();
  m_aligned = 0;
  m_alignedSide = kNoSide;
  m_startCandidate = 0;
  m_typeMode = kFixedType;
}

void cLairOptions::ResetOwner() {
  cBuildingOptions::ResetOwner();
  m_aligned = 0;
  m_alignedSide = kNoSide;
  m_startCandidate = 0;
  m_typeMode = kFixedType;
}

void cVillageOptions::ResetOwner() {
  cBuildingOptions::ResetOwner();
  m_typeMode = 0;
}

void cSiteOptions::ResetOwner() {
  cBuildingOptions::ResetOwner();
  m_randomType = 0;
}

void cPortalOptions::ResetOwner() {
  cBuildingOptions::ResetOwner();
  m_randomType = 0;
}
