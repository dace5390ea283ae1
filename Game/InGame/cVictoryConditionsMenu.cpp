/*
 * Shows the current victory-condition text in a box: Open takes the base's opening with the clock
 * stopped, OnOpen also pauses through the pause menu and fills in the message, and a click from
 * source 0 closes the box.
 */
#include "Game/InGame/cVictoryConditionsMenu.h"

#include "Game/FrontEnd/FrontEndWidgets.h"
#include "Game/InGame/cPauseMenu.h"
#include "Game/Rules/cVictoryConditions.h"

namespace {

// The text tag the victory conditions hold; "" for none.
const char* VictoryConditionText() {
  const char* tag = cVictoryConditions::GetInstance()->m_victoryText.GetText();
  return tag ? tag : "";
}

}  // namespace

cVictoryConditionsMenu::cVictoryConditionsMenu() : cClockStoppingMenu("Assets\\Screens\\VictoryConditions.xml") {}
cVictoryConditionsMenu::~cVictoryConditionsMenu() = default;

void cVictoryConditionsMenu::Open() { OpenStopped(); }

int16_t cVictoryConditionsMenu::OnOpen() {
  if (cPauseMenu* pause = cPauseMenu::GetInstance()) pause->PauseGame();
  const char* tag = VictoryConditionText();
  // With no tag the message is set to empty, so text from an earlier opening does not stay.
  frontend::SetWidgetText(this, "str_message", *tag ? frontend::Text(tag) : "");
  return 0;
}

int16_t cVictoryConditionsMenu::OnClick(int32_t source, int16_t, int16_t) {
  if (source == 0) Close();
  return 0;
}
