/*
 * Adds a kept on/off value to the text button. A click or hot key first passes through Choose,
 * then through the cButton handler that sends the event, so a screen reading m_Value in its
 * handler finds the new value. Drawing picks one of two sets of four graphics by that value and
 * places the caption to the right of the box.
 */
#include "Framework/Widgets/cCheckBox.h"

#include "Framework/Widgets/WidgetAssets.h"

cCheckBox::cCheckBox() {
  Init(0, 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
       nullptr, nullptr);
}

cCheckBox::cCheckBox(int16_t id, int16_t x, int16_t y, int16_t width, int16_t height, int16_t boxWidth,
                     const char* text, cAssetFont* font, cGraphicAsset* active, cGraphicAsset* highlight,
                     cGraphicAsset* pressed, cGraphicAsset* grayed, cGraphicAsset* checkedActive,
                     cGraphicAsset* checkedHighlight, cGraphicAsset* checkedPressed, cGraphicAsset* checkedGrayed,
                     cAudioAsset* pressSound, cAudioAsset* releaseSound) {
  Init(id, x, y, width, height, boxWidth, text, font, active, highlight, pressed, grayed, checkedActive,
       checkedHighlight, checkedPressed, checkedGrayed, pressSound, releaseSound);
}

cCheckBox::cCheckBox(int16_t id, int16_t x, int16_t y, int16_t width, int16_t height, int16_t boxWidth,
                     const char* text, const char* font, const char* active, const char* highlight, const char* pressed,
                     const char* grayed, const char* checkedActive, const char* checkedHighlight,
                     const char* checkedPressed, const char* checkedGrayed, const char* pressSound,
                     const char* releaseSound) {
  Init(id, x, y, width, height, boxWidth, text, FindFontAsset(font), FindGraphicAsset(active),
       FindGraphicAsset(highlight), FindGraphicAsset(pressed), FindGraphicAsset(grayed),
       FindGraphicAsset(checkedActive), FindGraphicAsset(checkedHighlight), FindGraphicAsset(checkedPressed),
       FindGraphicAsset(checkedGrayed), FindAudioAsset(pressSound), FindAudioAsset(releaseSound));
}

cCheckBox::~cCheckBox() = default;

void cCheckBox::Init(int16_t id, int16_t x, int16_t y, int16_t width, int16_t height, int16_t boxWidth,
                     const char* text, cAssetFont* font, cGraphicAsset* active, cGraphicAsset* highlight,
                     cGraphicAsset* pressed, cGraphicAsset* grayed, cGraphicAsset* checkedActive,
                     cGraphicAsset* checkedHighlight, cGraphicAsset* checkedPressed, cGraphicAsset* checkedGrayed,
                     cAudioAsset* pressSound, cAudioAsset* releaseSound) {
  // The base Init runs first; the caption format and m_Click set below are this class's own choice
  // and must come after it.
  cTextButton::Init(id, x, y, width, height, text, font, active, highlight, pressed, grayed, pressSound, releaseSound);
  m_TextFormat = kJustifySingleLine | kJustifyVCenter | kJustifyLeft;
  m_BoxWidth = boxWidth;
  m_CheckedGraphics[kButtonActive] = checkedActive;
  m_CheckedGraphics[kButtonHighlight] = checkedHighlight;
  m_CheckedGraphics[kButtonPressed] = checkedPressed;
  m_CheckedGraphics[kButtonGrayed] = checkedGrayed;
  // Every Init starts unchecked, so a screen that wants the box checked sets m_Value afterwards.
  m_Value = 0;
  m_Click = true;
}

// Any nonzero value counts as checked and turns to 0. An override can give a click another
// meaning, as both input paths call this method.
void cCheckBox::Choose() { m_Value = m_Value ? 0 : 1; }

int16_t cCheckBox::OnLUp(int16_t x, int16_t y) {
  // The test covers the whole widget, caption included, and is the same one cButton::OnLUp makes,
  // so the value changes exactly when a click is sent. A release outside must still reach the
  // base, which gives up the mouse capture.
  if (IsInside(x, y)) Choose();
  return cButton::OnLUp(x, y);
}

int16_t cCheckBox::OnKey(int16_t code) {
  // The button answers an ignored or swallowed key alike; only a taken one changes the value.
  if (CheckHotKey(code) == kHotKeyTaken) Choose();
  // The base runs CheckHotKey again. Choose must therefore leave the state, visibility and input
  // flag alone, or the value could change without a click following.
  return cButton::OnKey(code);
}

int16_t cCheckBox::Draw() {
  if (!m_Visible) return 0;
  const int x = GetAbsX(), y = GetAbsY();
  // The state graphic is stretched to the box only, not the full width. The caption starts 4 units
  // after it and gets the rest: with width 200 and box 24 it starts at 28 and is 172 wide.
  DrawStateGraphic(m_Value ? m_CheckedGraphics : m_Graphics, x, y, m_BoxWidth, m_Height);
  // The caption neither sinks nor fades.
  DrawCaption(x + m_BoxWidth + 4, y, m_Width - m_BoxWidth - 4, m_Height, 255);
  return 0;
}
