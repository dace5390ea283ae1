/*
 * Small helpers for the in-game screens. Most find a widget of a menu by name, change its picture,
 * look, text or colour, and return false when it is missing or of the wrong kind; the menu itself
 * must not be null.
 */
#include "Game/InGame/InGameWidgets.h"

#include "Framework/Core/cVorlMenu.h"
#include "Framework/Text/cAsset.h"
#include "Framework/Text/cVorlAssetSystem.h"
#include "Framework/Core/cWindow.h"
#include "Framework/Text/cTextLibrary.h"
#include "Framework/Widgets/cStaticIcon.h"
#include "Framework/Widgets/cStaticString.h"
#include "Game/Input/cGameInputHandler.h"
#include "Game/Rules/cStatisticsManager.h"
#include "Game/Scenario/GameMode.h"

namespace ingame {

// The range check comes first, so a local side outside 0 to 7 counts as not demon and is never
// looked up.
bool LocalSideIsDemon() {
  const int16_t side = cGameMode::Get().GetLocalSide();
  return side >= 0 && side < 8 && cStatisticsManager::IsDemonSide(side);
}

bool SetIcon(cVorlMenu* menu, const char* widget, const char* picture) {
  cStaticIcon* icon = dynamic_cast<cStaticIcon*>(menu->FindWidget(widget));
  cAsset* asset = cVorlAssetSystem::GetInstance()->FindAsset(picture);
  // A cast of a missing widget gives null too, so one test covers both cases. IsGraphic must hold
  // before the unchecked cast below.
  if (!icon || !asset || !asset->IsGraphic()) return false;
  icon->SetImage(static_cast<cGraphicAsset*>(asset));
  return true;
}

}  // namespace ingame

namespace ingame {

bool SetLook(cVorlMenu* menu, const char* widget, WidgetLook look) {
  cWindow* w = menu->FindWidget(widget);
  if (!w) return false;
  w->m_Visible = look != WidgetLook::kHidden;
  w->m_Input = look == WidgetLook::kEnabled;
  // Only an enabled widget gets state 0 and input; a hidden one also takes state 3.
  w->m_State = look == WidgetLook::kEnabled ? 0 : 3;
  return true;
}

bool SetTagText(cVorlMenu* menu, const char* widget, const char* tag) {
  cWindow* w = menu->FindWidget(widget);
  if (!w) return false;
  w->SetText(cTextLibrary::GetInstance()->GetText(tag ? tag : ""));
  return true;
}

bool SetTextColor(cVorlMenu* menu, const char* widget, int16_t red, int16_t green, int16_t blue) {
  cStaticString* text = dynamic_cast<cStaticString*>(menu->FindWidget(widget));
  if (!text) return false;
  text->SetColor(red, green, blue);
  return true;
}

// Each opening needs one matching close. A close at 0 is ignored, so an opening that was not
// counted for want of a handler cannot drive the count negative.
void CountOpenScreen(bool opened) {
  if (!cGameInputHandler::HasInstance()) return;
  int32_t& open = cGameInputHandler::GetInstance()->m_openScreens;
  if (opened)
    ++open;
  else if (open > 0)
    --open;
}

}  // namespace ingame
