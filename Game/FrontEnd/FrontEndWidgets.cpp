/*
 * Gives the screens access to widgets by name, so that a missing widget yields null or an empty
 * text. The menu passed in must itself not be null. ShowName and TakeName keep a screen's fixed
 * name field and its box in step, both through CopyName, so the same cut applies in either
 * direction.
 */
#include "Game/FrontEnd/FrontEndWidgets.h"

#include "Framework/Text/TextFormat.h"

#include "Framework/Core/cVorlMenu.h"
#include "Framework/Core/cWindow.h"
#include "Framework/Text/cTextLibrary.h"
#include "Framework/Widgets/cEditor.h"
#include "Game/VQRMain/ORVMain.h"

#include <algorithm>
#include <cstring>

namespace frontend {

const char* Text(const char* tag) { return cTextLibrary::Text(tag); }

void SetEnabled(cWindow* widget, bool enabled) {
  if (!widget) return;
  widget->m_Input = enabled;
  widget->m_State = enabled ? 0 : 3;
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

// The cast also yields null for a null widget, so the result of ShowName can be passed straight
// in.
void BeginEdit(cWindow* widget) {
  if (cEditor* editor = dynamic_cast<cEditor*>(widget)) editor->BeginEdit();
}

// The pointer is the widget's own text; copy it if it must outlive a change to that widget.
const char* WidgetText(cVorlMenu* menu, const char* name) {
  cWindow* w = menu->FindWidget(name);
  return w && w->m_Text ? w->m_Text : "";
}

namespace {
// strncpy writes no terminator when the name fills the space, so the last byte is set by hand:
// with size 8, "Campaign" becomes "Campaig". The size must be at least 1.
void CopyName(char* field, int size, const char* name) {
  std::strncpy(field, name ? name : "", static_cast<size_t>(size - 1));
  field[size - 1] = '\0';
}
}  // namespace

cWindow* ShowName(cVorlMenu* menu, char* field, int size, const char* name) {
  CopyName(field, size, name);
  // The box gets the cut field, not the full name, so the player sees exactly what is kept.
  return SetWidgetText(menu, "name_box", field);
}

// If the box is missing, a matching id still answers true and leaves the field empty.
bool TakeName(cVorlMenu* menu, int32_t source, int32_t boxId, char* field, int size) {
  if (source != boxId) return false;
  CopyName(field, size, WidgetText(menu, "name_box"));
  return true;
}

void ContinueNeedsText(cVorlMenu* menu, const char* text) {
  // Any character counts as typed, even a single space.
  const bool typed = text && *text;
  SetWidgetState(menu, "butt_continue", true, typed, typed ? 0 : 3);
}

void SetWaitingCursor(bool on) {
  if (ORVMain::HasInstance()) ORVMain::GetInstance()->SetWaitingCursor(on);
}

std::string FormatNumber(const char* tag, int number) {
  char text[160];
  const FormatValue value = FormatValue::Int(number);
  // A text whose conversions do not fit the one number shows nothing rather than garbage.
  FormatFigure(Text(tag), &value, 1, text, sizeof(text));
  return text;
}

}  // namespace frontend
