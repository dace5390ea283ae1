// What the options screens share: their base, finding and filling their lists and bars, the
// text of a value's label, and the run mode they open over.
#pragma once

#include <cstdint>

#include "Framework/Core/cVorlMenu.h"

class cDropList;
class cScrollbar;

// An options screen: its buttons' clicks and its bars' moves reach one handler with the widget's
// id (tests put their own in its place). Over a level each screen pauses the game at its own
// opening, and the game runs on when the screen closes.
class cOptionsScreen : public cVorlMenu {
public:
  // Resumes the game only when the screen was open over a level: only then did it pause it.
  int16_t Close() override;
  int16_t OnClick(int32_t source, int16_t, int16_t) override { return Forward(source); }
  int16_t OnScroll(int32_t source, int32_t) override { return Forward(source); }

  void (*m_Handler)(int code) = nullptr;

protected:
  cOptionsScreen(const char* screenFile, void (*handler)(int code)) : cVorlMenu(screenFile), m_Handler(handler) {}
  int16_t Forward(int32_t source) {
    if (m_Handler) m_Handler(source);
    return 0;
  }
};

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
