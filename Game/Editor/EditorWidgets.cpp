#include "Game/Editor/EditorWidgets.h"

#include "Framework/Base/cDirectorySupport.h"
#include "Framework/Core/cVorlMenu.h"
#include "Framework/Core/cWindow.h"
#include "Framework/Widgets/cDropList.h"
#include "Framework/Widgets/cListBox.h"
#include "Game/Editor/cEditorMain.h"
#include "Game/FrontEnd/FrontEndWidgets.h"
#include "Game/Input/cEditorInputHandler.h"

namespace editor {

const char* Text(const char* tag) { return frontend::Text(tag); }

cListBox* FindList(cVorlMenu* menu, const char* name) {
  return menu ? dynamic_cast<cListBox*>(menu->FindWidget(name)) : nullptr;
}

int32_t ValueOf(cVorlMenu* menu, const char* name, int32_t fallback) {
  cWindow* w = menu ? menu->FindWidget(name) : nullptr;
  return w ? w->m_Value : fallback;
}

void SetValue(cVorlMenu* menu, const char* name, int32_t value) {
  if (cWindow* w = menu ? menu->FindWidget(name) : nullptr) w->SetValue(value);
}

void SetEnabled(cVorlMenu* menu, const char* name, bool enabled) {
  if (menu) frontend::SetWidgetState(menu, name, true, enabled, enabled ? 0 : 3);
}

bool IsActive(cVorlMenu* menu, const char* name) {
  cWindow* w = menu ? menu->FindWidget(name) : nullptr;
  return w && w->m_Input;
}

uint8_t IsChecked(cVorlMenu* menu, const char* name) { return ValueOf(menu, name, 0) != 0 ? 1 : 0; }

bool EditorReady() { return cEditorInputHandler::GetInstance() && cEditorMain::GetInstance(); }

void FillTags(cDropList* list, const char* const* tags, int count) {
  if (!list) return;
  list->Clear();
  for (int i = 0; i < count; ++i) list->AddItem(Text(tags[i]));
}

void ShowFormatted(cVorlMenu* menu, const char* name, const char* tag, const FormatValue* values, int count) {
  if (!menu) return;
  char text[256];
  if (!FormatChecked(Text(tag), values, count, text, sizeof text)) text[0] = 0;
  frontend::SetWidgetText(menu, name, text);
}

std::string Folder(int index) {
  const cString* folder = cDirectorySupport::GetInstance()->GetDirectory(index);
  return folder && folder->GetText() ? folder->GetText() : "";
}

const char* LineOf(cListBox* list, int index) {
  const char* line = list && index >= 0 ? list->LineText(index) : nullptr;
  return line ? line : "";
}

}  // namespace editor
