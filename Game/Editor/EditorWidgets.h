// What the editor's panes and file screens share: widgets found by name each time, a missing
// widget skipped, and data-given labels filled only through the checked formatter.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Framework/Text/TextFormat.h"

struct EditorShortcut;
class cEditorMain;
class cCheckBox;
class cDropList;
class cListBox;
class cScrollbar;
class cVorlMenu;
class cWindow;

namespace editor {

// The text library's text for a tag; a text that is no tag comes back as it stands.
const char* Text(const char* tag);
cListBox* FindList(cVorlMenu* menu, const char* name);
// The widget's value (a check box's or radio button's state, a bar's position), or the
// fallback without the widget.
int32_t ValueOf(cVorlMenu* menu, const char* name, int32_t fallback);
void SetValue(cVorlMenu* menu, const char* name, int32_t value);
// Shown and active in state 0, or shown greyed: inactive in state 3.
void SetEnabled(cVorlMenu* menu, const char* name, bool enabled);
bool IsActive(cVorlMenu* menu, const char* name);
// A check box's state as a stored flag: 1 checked, 0 not or missing.
uint8_t IsChecked(cVorlMenu* menu, const char* name);
// The editor input handler and the editor core, made when missing: the panes' refresh needs both.
bool EditorReady();
// Clears the drop list and adds the texts of the tags.
void FillTags(cDropList* list, const char* const* tags, int count);
// The tag's text used as a format with the values; a text whose conversions do not match the
// values shows nothing rather than reading what was not given.
void ShowFormatted(cVorlMenu* menu, const char* name, const char* tag, const FormatValue* values, int count);
// The same text for a list line; "" when the conversions do not match.
std::string Formatted(const char* tag, const FormatValue* values, int count);
// A folder of the user's (cDirectorySupport's index), ending with its separator; "" without.
std::string Folder(int index);
// The text of a list line, "" for none.
const char* LineOf(cListBox* list, int index);
cDropList* FindDrop(cVorlMenu* menu, const char* name);

// The placement panes' lists: each line keeps the id of what it offers, so a line names its
// type even where the data leaves gaps. A line for which the editor input handler holds a
// shortcut (pane kind, category, line) reads "text   [slot]" when marks is set. A full list
// takes no line and no id, so lines and ids stay in step.
// A marked line may read another text (markedText) than the plain one.
void AddIdLine(cListBox* list, std::vector<int16_t>& ids, const char* text, int16_t id, int32_t kind, int32_t value,
               bool marks, const char* markedText = nullptr);
// The id of the line, -1 for no line.
int16_t IdAt(const std::vector<int16_t>& ids, int32_t line);
// The line's id handed to the core's setter; no line leaves the core's choice as it was.
void ChooseLineId(const std::vector<int16_t>& ids, int32_t line, void (cEditorMain::*set)(int16_t));
// The input handler's ghost hidden and forgotten, so the next choice builds it afresh.
void ClearGhost();
// With the pane's "radio_add": the radio set, the input handler's tool made `tool` (unless it is
// -1) and the tool's operation (through the core's setter) made add.
void ChooseAdd(cVorlMenu* pane, void (cEditorMain::*setOperation)(int32_t), int32_t tool = -1);

int16_t SelectedLine(const cListBox* list);
void FillShortcut(EditorShortcut* out, int32_t kind, int32_t value, int32_t line);
// Chosen and scrolled into view, without an event.
void SelectLine(cListBox* list, int32_t line);

// A placement pane's shortcut record of the list's chosen line; the pane is then refreshed, so
// the line shows its mark, and the line chosen again.
template <class Pane>
void RecordListShortcut(Pane* pane, const char* listName, EditorShortcut* out, int32_t kind, int32_t value) {
  cListBox* list = FindList(pane, listName);
  if (!list || !out) return;
  const int16_t line = SelectedLine(list);
  FillShortcut(out, kind, value, line);
  pane->Refresh();
  SelectLine(list, line);
}

}  // namespace editor
