/*
 * Shows the bottom strip while the selection list holds an army or a building. The static steps
 * reach the panel through GetInstance, which gives null outside a game, and their effect lasts
 * until the next Update sets visibility from the selection.
 */
#include "Game/Hud/cBackPanel.h"

#include "Game/Objects/cListManager.h"

namespace {
// Armies and buildings: what the bottom strip's panels are about.
constexpr int16_t kArmiesAndBuildings = 3;
}  // namespace

void cBackPanel::ShowInstance() {
  if (cBackPanel* panel = GetInstance()) panel->Show();
}

void cBackPanel::HideInstance() {
  if (cBackPanel* panel = GetInstance()) panel->Hide();
}

cBackPanel::cBackPanel() : cFloatingPanel(PackPosition(kX, kY), kWidth, kHeight, 0) {}

// Clears the instance pointer when the panel is deleted directly, not through DestroyInstance.
cBackPanel::~cBackPanel() { ForgetInstance(this); }

void cBackPanel::Update(uint32_t now) {
  cFloatingPanel::Update(now);
  cListIterator it;
  it.Init(cListManager::LIST_SELECTION, kArmiesAndBuildings, -1);
  m_visible = it.First() != nullptr ? 1 : 0;
}

void cBackPanel::OnClose() { DestroyInstance(); }
