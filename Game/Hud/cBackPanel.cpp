#include "Game/Hud/cBackPanel.h"

#include "Game/Objects/cListManager.h"
#include "Game/Scenario/GameMode.h"

namespace {
cBackPanel* s_instance = nullptr;
// Armies and buildings: what the bottom strip's panels are about.
constexpr int16_t kArmiesAndBuildings = 3;
}  // namespace

cBackPanel* cBackPanel::GetInstance() {
  if (!cGameMode::Get().IsGame()) return nullptr;
  if (!s_instance) s_instance = new cBackPanel();
  return s_instance;
}

bool cBackPanel::HasInstance() { return s_instance != nullptr; }

void cBackPanel::DestroyInstance() {
  cBackPanel* panel = s_instance;
  s_instance = nullptr;
  delete panel;
}

void cBackPanel::ShowInstance() {
  if (cBackPanel* panel = GetInstance()) panel->Show();
}

void cBackPanel::HideInstance() {
  if (cBackPanel* panel = GetInstance()) panel->Hide();
}

cBackPanel::cBackPanel() : cFloatingPanel(PackPosition(kX, kY), kWidth, kHeight, 0) {}

cBackPanel::~cBackPanel() {
  if (s_instance == this) s_instance = nullptr;
}

void cBackPanel::Update(uint32_t now) {
  cFloatingPanel::Update(now);
  bool selected = false;
  if (cListManager::HasInstance()) {
    cListIterator it;
    it.Init(cListManager::LIST_SELECTION, kArmiesAndBuildings, -1);
    selected = it.First() != nullptr;
  }
  m_visible = selected ? 1 : 0;
}

void cBackPanel::OnClose() { DestroyInstance(); }
