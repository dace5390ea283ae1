// What the options screens share: finding and filling their lists and bars, the text of a
// value's label, and the run mode they open over.
#pragma once

#include <cstdint>

class cDropList;
class cScrollbar;
class cVorlMenu;

// The named widget of that kind, null when the description lacks it or names another kind.
cScrollbar* FindScrollbar(cVorlMenu* menu, const char* name);
cDropList* FindDropList(cVorlMenu* menu, const char* name);
// Clears the list, adds the texts of the tags and selects one (no event).
void FillDropList(cDropList* list, const char* const* tags, int count, int selected);
// The selected entry, or the fallback without the widget or a selection.
int32_t DropChoice(cVorlMenu* menu, const char* name, int32_t fallback);
// The bar's position, or the fallback without the widget.
int32_t ScrollPosition(cVorlMenu* menu, const char* name, int32_t fallback);
// A bar position from a stored value: truncated toward zero within low to high; a value that
// is no number (a hand-edited store may hold one) gives low.
int32_t BarPosition(float value, int32_t low, int32_t high);
// A label's text: the format (a text of the library) with the value in place of its first
// number conversion (%f, %.2f, %g, %e and the like); "%%" gives "%", and any other
// conversion, %s among them, is kept as it stands, so a text can never read a missing
// argument. Always terminated within size.
void FormatValueLabel(const char* format, float value, char* out, int size);
// A game (mode 2) or the editor (mode 1) runs under the screen.
bool OptionsOverLevel();
