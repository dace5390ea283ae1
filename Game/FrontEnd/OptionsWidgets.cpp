/*
 * Shared plumbing for the options screens: typed widget lookup, list filling, reading choices back
 * and turning stored numbers into bar positions and label text. The readers go through the Find
 * functions, so a missing menu, widget or selection ends in the caller's fallback. Closing a
 * screen over a level also sets the paused game running again.
 */
#include "Game/FrontEnd/OptionsWidgets.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "Framework/Core/cVorlMenu.h"
#include "Framework/Widgets/cDropList.h"
#include "Framework/Widgets/cScrollbar.h"
#include "Game/FrontEnd/FrontEndWidgets.h"
#include "Game/InGame/cPauseMenu.h"
#include "Game/Scenario/GameMode.h"

cScrollbar* FindScrollbar(cVorlMenu* menu, const char* name) {
  return menu ? dynamic_cast<cScrollbar*>(menu->FindWidget(name)) : nullptr;
}

cDropList* FindDropList(cVorlMenu* menu, const char* name) {
  return menu ? dynamic_cast<cDropList*>(menu->FindWidget(name)) : nullptr;
}

void FillDropList(cDropList* list, const char* const* tags, int count, int selected) {
  if (!list) return;
  list->Clear();
  for (int i = 0; i < count; ++i) list->AddItem(frontend::Text(tags[i]));
  list->SetSelection(static_cast<int16_t>(selected));
}

int32_t DropChoice(cVorlMenu* menu, const char* name, int32_t fallback) {
  cDropList* list = FindDropList(menu, name);
  if (!list || list->GetSelection() < 0) return fallback;
  return list->GetSelection();
}

int32_t ScrollPosition(cVorlMenu* menu, const char* name, int32_t fallback) {
  cScrollbar* bar = FindScrollbar(menu, name);
  return bar ? bar->m_Position : fallback;
}

// The first test is negated because every comparison with NaN is false, which sends NaN to low.
// Both bounds are tested before the cast, since converting an out-of-range float to an integer is
// undefined. With 0 to 100, 37.9 gives 37.
int32_t BarPosition(float value, int32_t low, int32_t high) {
  if (!(value >= static_cast<float>(low))) return low;
  if (value >= static_cast<float>(high)) return high;
  return static_cast<int32_t>(value);
}

void FormatValueLabel(const char* format, float value, char* out, int size) {
  const FormatValue number = FormatValue::Real(value);
  if (size > 0) FormatChecked(format, &number, 1, out, static_cast<size_t>(size));
}

bool OptionsOverLevel() { return cGameMode::Get().IsRunningGame() || cGameMode::Get().IsRunningEditor(); }

int16_t cOptionsScreen::Close() {
  // Taken before the base class closes the screen, so closing one that was not open leaves the
  // game's speed alone.
  const bool wasOpen = m_Open;
  const int16_t result = cVorlMenu::Close();
  if (wasOpen && OptionsOverLevel()) cPauseMenu::GetInstance()->ResumeGame();
  return result;
}
