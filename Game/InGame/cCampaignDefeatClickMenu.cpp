/*
 * Holds a defeat's reason and winner while the box is up, then hands both to the victory/defeat
 * notice. The input handlers all lead to Dismiss, the mouse ones only for a flag of 0.
 */
#include "Game/InGame/cCampaignDefeatClickMenu.h"

#include "Game/InGame/cVictoryDefeatClickMeMenu.h"

cCampaignDefeatClickMenu::cCampaignDefeatClickMenu() : cVorlMenu("Assets\\Screens\\CampaignDefeatClickMenu.xml") {}
cCampaignDefeatClickMenu::~cCampaignDefeatClickMenu() = default;

void cCampaignDefeatClickMenu::Open(const char* reason) {
  m_reason = reason ? reason : "";
  // Without a notice to ask, the winner is -1.
  m_winner = cVictoryDefeatClickMeMenu::HasInstance() ? cVictoryDefeatClickMeMenu::GetInstance()->m_winner : -1;
  cVorlMenu::Open(-1, -1);
}

int16_t cCampaignDefeatClickMenu::Close() { return cVorlMenu::Close(); }

void cCampaignDefeatClickMenu::Dismiss() {
  cVictoryDefeatClickMeMenu* notice = cVictoryDefeatClickMeMenu::GetInstance();
  // A notice that is already open is left as it is; this box closes either way.
  if (notice && !notice->m_Open) notice->Open(false, m_winner, m_reason.IsEmpty() ? "" : m_reason.GetText());
  Close();
}

int16_t cCampaignDefeatClickMenu::OnKey(int16_t) {
  Dismiss();
  return 1;
}
int16_t cCampaignDefeatClickMenu::OnLBtn(int32_t, int16_t, int16_t, int16_t flag) {
  if (flag == 0) Dismiss();
  return 1;
}
int16_t cCampaignDefeatClickMenu::OnRBtn(int32_t, int16_t, int16_t, int16_t flag) {
  if (flag == 0) Dismiss();
  return 1;
}
int16_t cCampaignDefeatClickMenu::OnMBtn(int32_t, int16_t, int16_t, int16_t flag) {
  if (flag == 0) Dismiss();
  return 1;
}
