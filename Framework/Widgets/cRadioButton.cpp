/*
 * Makes a check box exclusive among the windows linked through m_Prev and m_Next that share its
 * group number. SetValue with a non-zero value and Choose both run ClearGroup first and then store
 * their own value. The constructors all end in Init, which lets cCheckBox set itself up before the
 * radio button's own settings go on top.
 */
#include "Framework/Widgets/cRadioButton.h"

#include "Framework/Widgets/WidgetAssets.h"

cRadioButton::cRadioButton() {
  Init(0, 0, 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
       nullptr, nullptr);
}

cRadioButton::cRadioButton(int16_t id, int16_t x, int16_t y, int16_t width, int16_t height, int16_t boxWidth,
                           int16_t group, const char* text, cAssetFont* font, cGraphicAsset* active,
                           cGraphicAsset* highlight, cGraphicAsset* pressed, cGraphicAsset* grayed,
                           cGraphicAsset* checkedActive, cGraphicAsset* checkedHighlight, cGraphicAsset* checkedPressed,
                           cGraphicAsset* checkedGrayed, cAudioAsset* pressSound, cAudioAsset* releaseSound) {
  Init(id, x, y, width, height, boxWidth, group, text, font, active, highlight, pressed, grayed, checkedActive,
       checkedHighlight, checkedPressed, checkedGrayed, pressSound, releaseSound);
}

cRadioButton::cRadioButton(int16_t id, int16_t x, int16_t y, int16_t width, int16_t height, int16_t boxWidth,
                           int16_t group, const char* text, const char* font, const char* active, const char* highlight,
                           const char* pressed, const char* grayed, const char* checkedActive,
                           const char* checkedHighlight, const char* checkedPressed, const char* checkedGrayed,
                           const char* pressSound, const char* releaseSound) {
  Init(id, x, y, width, height, boxWidth, group, text, FindFontAsset(font), FindGraphicAsset(active),
       FindGraphicAsset(highlight), FindGraphicAsset(pressed), FindGraphicAsset(grayed),
       FindGraphicAsset(checkedActive), FindGraphicAsset(checkedHighlight), FindGraphicAsset(checkedPressed),
       FindGraphicAsset(checkedGrayed), FindAudioAsset(pressSound), FindAudioAsset(releaseSound));
}

cRadioButton::~cRadioButton() = default;

void cRadioButton::Init(int16_t id, int16_t x, int16_t y, int16_t width, int16_t height, int16_t boxWidth,
                        int16_t group, const char* text, cAssetFont* font, cGraphicAsset* active,
                        cGraphicAsset* highlight, cGraphicAsset* pressed, cGraphicAsset* grayed,
                        cGraphicAsset* checkedActive, cGraphicAsset* checkedHighlight, cGraphicAsset* checkedPressed,
                        cGraphicAsset* checkedGrayed, cAudioAsset* pressSound, cAudioAsset* releaseSound) {
  cCheckBox::Init(id, x, y, width, height, boxWidth, text, font, active, highlight, pressed, grayed, checkedActive,
                  checkedHighlight, checkedPressed, checkedGrayed, pressSound, releaseSound);
  // Set after cCheckBox::Init so that the base setup cannot overwrite it.
  m_TextFormat = kJustifySingleLine | kJustifyVCenter | kJustifyLeft;
  m_Value = 0;
  m_Group = group;
}

void cRadioButton::ClearGroup() {
  // Without this return, a button outside any group would clear each sibling whose group number is
  // also 0.
  if (m_Group == 0) return;
  // The two walks start at the neighbours, so this window is skipped and its own value is left to
  // the caller. With A, B and C in group 2, choosing C clears B and A and then sets C.
  for (cWindow* w = m_Prev; w; w = w->m_Prev)
    if (w->m_Group == m_Group) w->SetValue(0);
  for (cWindow* w = m_Next; w; w = w->m_Next)
    if (w->m_Group == m_Group) w->SetValue(0);
}

void cRadioButton::SetValue(int32_t value) {
  // Zero must not clear the group: ClearGroup itself calls SetValue(0) on siblings, and radio
  // buttons among them would otherwise call back without end.
  if (value != 0) ClearGroup();
  m_Value = value;
}

void cRadioButton::Choose() {
  ClearGroup();
  m_Value = 1;
}
