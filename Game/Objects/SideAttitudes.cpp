/*
 * Walks the eight side slots and writes a starting standing for each from its race and
 * civilisation, leaving zero where there is no scenario or side record.
 */
#include "Game/Objects/SideAttitudes.h"

#include "Framework/Services/cDice.h"
#include "Game/Scenario/cGameScenarioData.h"
#include "Game/Scenario/cGameSide.h"

void RollSideAttitudes(int32_t (&disposition)[8], const AttitudeRoll& roll) {
  cGameScenarioData* scenario = cGameScenarioData::InGame();
  for (int16_t side = 0; side < 8; ++side) {
    disposition[side] = 0;
    const cGameSide* record = scenario ? scenario->GetGameSide(side) : nullptr;
    if (!record) continue;
    if (record->m_race == roll.rollingRace) {
      cDice* dice = cDice::GetInstance();
      // Without dice the roll counts as 0, but the bonus below is still added.
      int32_t standing = dice ? dice->RandomRange(roll.low, roll.high) : 0;
      standing +=
          roll.haveCivilisation && record->m_civilisation == roll.civilisation ? roll.matchBonus : roll.otherBonus;
      disposition[side] = standing;
    } else if (record->m_race == roll.hostileRace) {
      disposition[side] = kHostileAttitude;
    }
  }
}
