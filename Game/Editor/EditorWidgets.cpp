/*
 * Gives the editor's panes and screens null-tolerant access to their widgets by name, and keeps
 * list lines paired with the ids they stand for. AddIdLine fills a list and its id vector
 * together; IdAt and ChooseLineId then turn a selected line back into an id and pass it to the
 * editor core. ClearGhost and ChooseAdd reset the placement state that the input handler and the
 * core share between panes.
 */
#include "Game/Editor/EditorWidgets.h"

#include <cstdio>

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
  // The cast makes a widget of another type count as missing, so callers have a single null case
  // to handle.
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
  // The temporary string lives until this statement ends, so its pointer is valid during the call
  // and must not be kept beyond it.
  if (menu) frontend::SetWidgetText(menu, name, Formatted(tag, values, count).c_str());
}

std::string Formatted(const char* tag, const FormatValue* values, int count) {
  char text[256];
  FormatFigure(Text(tag), values, static_cast<size_t>(count), text, sizeof text);
  return text;
}

std::string Folder(int index) { return cDirectorySupport::FolderText(index); }

const char* LineOf(cListBox* list, int index) {
  const char* line = list && index >= 0 ? list->LineText(index) : nullptr;
  return line ? line : "";
}

cDropList* FindDrop(cVorlMenu* menu, const char* name) {
  return menu ? dynamic_cast<cDropList*>(menu->FindWidget(name)) : nullptr;
}

void AddIdLine(cListBox* list, std::vector<int16_t>& ids, const char* text, int16_t id, int32_t kind, int32_t value,
               bool marks, const char* markedText) {
  if (!list) return;
  const int16_t before = list->GetLineCount();
  const cEditorInputHandler* input = cEditorInputHandler::HasInstance() ? cEditorInputHandler::GetInstance() : nullptr;
  const int32_t slot = marks && input ? input->FindShortcut(kind, value, static_cast<int32_t>(ids.size())) : -1;
  if (slot < 0) {
    list->AddLine(text);
  } else {
    char line[256];
    // A text too long for the buffer is cut at 255 characters, and the slot number at its end is
    // lost first.
    std::snprintf(line, sizeof line, "%s   [%d]", markedText ? markedText : text, static_cast<int>(slot));
    list->AddLine(line);
  }
  // The line count tells whether the list took the line. Pushing the id regardless would shift
  // later lines onto the wrong ids once a line is refused.
  if (list->GetLineCount() > before) ids.push_back(id);
}

int16_t IdAt(const std::vector<int16_t>& ids, int32_t line) {
  return line >= 0 && static_cast<size_t>(line) < ids.size() ? ids[static_cast<size_t>(line)] : -1;
}

void ChooseLineId(const std::vector<int16_t>& ids, int32_t line, void (cEditorMain::*set)(int16_t)) {
  const int16_t id = IdAt(ids, line);
  // Since -1 stands for no line, an entry whose own id is -1 can be listed but not chosen.
  if (id != -1 && cEditorMain::HasInstance()) (cEditorMain::GetInstance()->*set)(id);
}

void ClearGhost() {
  // Asking HasInstance first keeps a mere reset from creating the input handler.
  cEditorInputHandler* input = cEditorInputHandler::HasInstance() ? cEditorInputHandler::GetInstance() : nullptr;
  if (!input) return;
  input->m_placement.m_active = 0;
  input->m_placement.m_class = PLACEMENT_BUILDING;
  input->m_placement.m_displayId = -1;
  input->RemoveGhost();
}

void ChooseAdd(cVorlMenu* pane, void (cEditorMain::*setOperation)(int32_t), int32_t tool) {
  // A pane without the add radio leaves both the tool and the operation untouched.
  if (!pane || !pane->FindWidget("radio_add") || !cEditorMain::HasInstance()) return;
  SetValue(pane, "radio_add", 1);
  // The tool first: the core's setter shapes the ghost by it.
  if (tool >= 0 && cEditorInputHandler::HasInstance()) cEditorInputHandler::GetInstance()->m_tool = tool;
  (cEditorMain::GetInstance()->*setOperation)(cEditorMain::OP_ADD);
}

int16_t SelectedLine(const cListBox* list) { return list ? list->GetSelection() : -1; }

void FillShortcut(EditorShortcut* out, int32_t kind, int32_t value, int32_t line) {
  if (out) *out = EditorShortcut{kind, value, line};
}

void SelectLine(cListBox* list, int32_t line) {
  if (list) list->SetSelection(static_cast<int16_t>(line), true, false);
}

}  // namespace editor
