// Small helpers the front-end screens share: widgets are found by name each time they are
// needed, and a widget the screen description lacks is skipped without a message.
#pragma once

#include <cstdint>

class cVorlMenu;
class cWindow;

namespace frontend {

// The text library's text for a tag; a text that is no tag comes back unchanged.
const char* Text(const char* tag);
// Writes the text into the named widget when it exists; returns the widget.
cWindow* SetWidgetText(cVorlMenu* menu, const char* name, const char* text);
// Visible flag, active flag and button state (0 up, 3 disabled) of the named widget.
cWindow* SetWidgetState(cVorlMenu* menu, const char* name, bool visible, bool active, int16_t state);
// Gives a text entry box the keyboard focus in editing state; other widgets are left alone.
void BeginEdit(cWindow* widget);
// The named widget's text, "" when it is missing or empty.
const char* WidgetText(cVorlMenu* menu, const char* name);

}  // namespace frontend
