#include "Game/Objects/cStrategicPointInstance.h"

#include <cassert>
#include <string>

#include "Game/GameData/cActiveObjectManager.h"
#include "Game/Multiplayer/cHostOutbox.h"
#include "Game/Objects/BuildingLookup.h"
#include "Game/Objects/NoticeText.h"
#include "Game/Objects/cBuildingInstance.h"
#include "Game/Scenario/cGameSide.h"
#include "Game/Rules/cVictoryConditions.h"

namespace {

// Games of the other victory types show the domination texts.
const uint8_t kKingOfTheHill = 1;

}  // namespace

cStrategicPointInstance::cStrategicPointInstance() : cBuildingInstance(BK_STRATEGIC_POINT) { m_attachFlag = 0; }

cStrategicPointInstance::cStrategicPointInstance(const cBuildingStart& start)
    : cBuildingInstance(BK_STRATEGIC_POINT, start) {
  m_attachFlag = 0;
}

void cStrategicPointInstance::AttachActors() {
  m_destroyOnDeath = 0;
  cBuildingInstance::AttachActors();
  m_holderSide = -1;
}

void cStrategicPointInstance::Update(int32_t gameTime, int32_t realTime) {
  // The points a held point earns are the host's to count, on its clock; the others learn the
  // scores from it.
  if (cHostOutbox::Level().Decides() && m_side != 8) {
    if (m_holderSide != m_side) {
      m_holderSide = m_side;
      m_periodStart = gameTime;
    } else {
      const cActiveObjectManager* data = cActiveObjectManager::GetInstance();
      const float period = data->m_strategicPointGenerateTime;
      // One period at a time: a lag is made up over the following updates.
      if (static_cast<float>(gameTime - m_periodStart) > period && !cVictoryConditions::IsGameOver()) {
        if (cGameSide* owner = cGameScenarioData::SideInGame(m_side))
          owner->m_victoryPoints =
              static_cast<int32_t>(static_cast<float>(owner->m_victoryPoints) + data->m_strategicPointPerTime);
        m_periodStart = static_cast<int32_t>(static_cast<float>(m_periodStart) + period);
      }
    }
  }
  cBuildingInstance::Update(gameTime, realTime);
}

void cStrategicPointInstance::PostCaptureNotices(cMapObjectActiveInstance* killer) {
  // The game's scenario is made with a game's level (cScenarioLoader::MakeLevel).
  assert(cGameScenarioData::HasInstance());
  const uint8_t victory = cGameScenarioData::GetInstance()->m_victoryType;
  const bool hill = victory == kKingOfTheHill;
  const GridPos cell = m_gridPos;
  auto notice = [&](int16_t side, const char* aiTag, const char* playerTag) {
    const NoticeSide by = NoticeSideName(side);
    PostNotice(FormatText(NoticeTagText(by.named ? playerTag : aiTag), {by.text}).c_str(), &cell);
  };
  if (killer) {
    const int16_t k = killer->m_side;
    notice(k, hill ? "[AI_CAPTURED_HILL]" : "[AI_CAPTURED_SP]",
           hill ? "[PLAYER_CAPTURED_HILL]" : "[PLAYER_CAPTURED_SP]");
  }
  if (m_side != 8)
    notice(m_side, hill ? "[AI_LOST_HILL]" : "[AI_LOST_SP]", hill ? "[PLAYER_LOST_HILL]" : "[PLAYER_LOST_SP]");
}

void cStrategicPointInstance::Die(cMapObjectActiveInstance* killer) {
  if (m_destroyOnDeath) return;
  PostCaptureNotices(killer);
  m_stats.m_life = m_stats.m_maxLife[cObjectStats::FINAL];
  // Who takes the point is the host's decision, which its capture tells everyone.
  if (!cHostOutbox::Level().Decides()) return;
  if (killer) {
    Capture(killer->m_side, killer);
  } else {
    m_alive = 1;
    m_noAutoSpawn = 0;
    Capture(8, nullptr);
  }
}
