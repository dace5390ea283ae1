#include "Game/InGame/cBottomPanel.h"

cBottomPanel::cBottomPanel() : cVorlMenu("Assets\\Screens\\RTSPanel.xml") {}
cBottomPanel::~cBottomPanel() = default;

cBottomPanel* cBottomPanel::GetInstance() { return Singleton<cBottomPanel>::Get(); }
bool cBottomPanel::HasInstance() { return Singleton<cBottomPanel>::Has(); }
void cBottomPanel::DestroyInstance() { Singleton<cBottomPanel>::Destroy(); }

void cBottomPanel::Open(int32_t value) {
  cVorlMenu::Open(-1, -1);
  m_value = value;
}

int16_t cBottomPanel::Close() { return cVorlMenu::Close(); }
int16_t cBottomPanel::OnOpen() { return 0; }
