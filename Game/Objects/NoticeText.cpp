#include "Game/Objects/NoticeText.h"

#include "Framework/Text/cTextLibrary.h"
#include "Game/Objects/cObjectListener.h"
#include "Game/Scenario/cGameScenarioData.h"
#include "Game/Scenario/GameMode.h"
#include "Game/Scenario/cGameSide.h"

const char* NoticeTagText(const char* tag) { return cTextLibrary::Text(tag); }

NoticeSide NoticeSideName(int16_t side) {
  // A computer side carries a name of its own ("AI"), which no screen shows. Outside a network
  // game the one player is known by no name: his side carries the battle's ("Campaign",
  // "Scenario", "Tutorial"), which would read as a rival's.
  const cGameSide* record = cGameScenarioData::SideInGame(side);
  if (record && record->m_controller == cSide::kHuman && !record->m_name.IsEmpty() && cGameMode::Get().IsMultiplayer())
    return {true, record->m_name.GetText()};
  return {false, std::to_string(side + 1)};
}

void PostNotice(const char* text, const GridPos* cell) {
  if (text) cObjectListeners::NoticePosted(text, cell);
}
