// Small helpers the front-end screens share: widgets are found by name each time they are
// needed, and a widget the screen description lacks is skipped without a message.
#pragma once

#include <cstdint>
#include <string>

#include "Framework/Text/TextFormat.h"

class cVorlMenu;
class cWindow;

namespace frontend {

// The text library's text for a tag; a text that is no tag comes back unchanged.
const char* Text(const char* tag);
// Writes the text into the named widget when it exists; returns the widget.
cWindow* SetWidgetText(cVorlMenu* menu, const char* name, const char* text);
// Visible flag, active flag and button state (0 up, 3 disabled) of the named widget.
cWindow* SetWidgetState(cVorlMenu* menu, const char* name, bool visible, bool active, int16_t state);
// "butt_continue" stays shown, usable (state 0) only while the text is not empty (else state 3):
// the screens that ask for a name or an address go on only with something typed.
void ContinueNeedsText(cVorlMenu* menu, const char* text);
// A widget's active flag and button state (0 up, 3 disabled) together; nothing for null.
void SetEnabled(cWindow* widget, bool enabled);
// Gives a text entry box the keyboard focus in editing state; other widgets are left alone.
void BeginEdit(cWindow* widget);
// The named widget's text, "" when it is missing or empty.
const char* WidgetText(cVorlMenu* menu, const char* name);
// The screens that ask for a name keep it in a fixed field of the given size beside their
// "name_box", cut to size - 1 characters (null is empty). ShowName puts the name in the field and
// the box and returns the box; TakeName, on an edit from the box (its id), takes the box's text
// and answers true; any other source leaves the field alone.
cWindow* ShowName(cVorlMenu* menu, char* field, int size, const char* name);
bool TakeName(cVorlMenu* menu, int32_t source, int32_t boxId, char* field, int size);

// The application's waiting cursor on or off; nothing before the application exists.
void SetWaitingCursor(bool on);

// The text of a tag used as a format for one number, through the checked formatter; empty when
// the text's conversions do not take exactly an integer.
std::string FormatNumber(const char* tag, int number);

}  // namespace frontend
