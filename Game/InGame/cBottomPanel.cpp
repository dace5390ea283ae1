/*
 * Opens the panel at its default position and then stores the caller's value for others to read.
 */
#include "Game/InGame/cBottomPanel.h"

cBottomPanel::cBottomPanel() : cVorlMenu("Assets\\Screens\\RTSPanel.xml") {}
cBottomPanel::~cBottomPanel() = default;

void cBottomPanel::Open(int32_t value) {
  cVorlMenu::Open(-1, -1);
  m_value = value;
}

int16_t cBottomPanel::Close() { return cVorlMenu::Close(); }
int16_t cBottomPanel::OnOpen() { return 0; }
