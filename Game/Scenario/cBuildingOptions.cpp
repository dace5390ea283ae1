#include "Game/Scenario/cBuildingOptions.h"

#include "Game/GameData/cLiveObjects.h"

void cBuildingOptions::ResetOwner() {
  m_owner = cScenarioData::kNeutralSide;
  // Negative ids are marks, not buildings; 16 bits never reach past the object table.
  if (m_instanceId < 0) return;
  if (cLiveObjects* objects = cLiveObjects::Get()) objects->MakeNeutral(m_instanceId);
}

void cStartOptions::ResetOwner() {
  cBuildingOptions::ResetOwner();
  m_aligned = 0;
  m_alignedSide = kNoSide;
  m_startCandidate = 0;
  m_typeMode = 0;
}

void cVillageOptions::ResetOwner() {
  cBuildingOptions::ResetOwner();
  m_typeMode = 0;
}

void cAttachedOptions::ResetOwner() {
  cBuildingOptions::ResetOwner();
  m_randomType = 0;
}
