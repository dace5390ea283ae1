#include "Game/FrontEnd/FrontEndWidgets.h"

#include "Framework/Core/cVorlMenu.h"
#include "Framework/Core/cWindow.h"
#include "Framework/Text/cTextLibrary.h"
#include "Framework/Widgets/cEditor.h"

namespace frontend {

const char* Text(const char* tag) {
  if (!tag) return "";
  const char* text = cTextLibrary::GetInstance()->GetText(tag);
  return text ? text : tag;
}

cWindow* SetWidgetText(cVorlMenu* menu, const char* name, const char* text) {
  cWindow* w = menu->FindWidget(name);
  if (w) w->SetText(text ? text : "");
  return w;
}

cWindow* SetWidgetState(cVorlMenu* menu, const char* name, bool visible, bool active, int16_t state) {
  cWindow* w = menu->FindWidget(name);
  if (!w) return nullptr;
  w->m_Visible = visible;
  w->m_Input = active;
  w->m_State = state;
  return w;
}

void BeginEdit(cWindow* widget) {
  if (cEditor* editor = dynamic_cast<cEditor*>(widget)) editor->BeginEdit();
}

const char* WidgetText(cVorlMenu* menu, const char* name) {
  cWindow* w = menu->FindWidget(name);
  return w && w->m_Text ? w->m_Text : "";
}

}  // namespace frontend
