/*
 * Draws a list box's background and then calls a function for each shown line, giving it the
 * line's place, number and selection state. The constructors that take a rectangle hand cListBox a
 * null font, since the text is left to that function, which is null until it is set.
 */
#include "Framework/Widgets/cUserDrawListBox.h"

#include "Framework/Widgets/WidgetAssetLookup.h"

cUserDrawListBox::cUserDrawListBox() : m_DrawFunction(nullptr) {}

cUserDrawListBox::cUserDrawListBox(int16_t id, int16_t x, int16_t y, int16_t width, int16_t height, int16_t edge,
                                   int16_t lineHeight, cGraphicAsset* background)
    : cListBox(id, x, y, width, height, edge, lineHeight, static_cast<cAssetFont*>(nullptr), nullptr, background),
      m_DrawFunction(nullptr) {}

cUserDrawListBox::cUserDrawListBox(int16_t id, int16_t x, int16_t y, int16_t width, int16_t height, int16_t edge,
                                   int16_t lineHeight, const char* background)
    : cListBox(id, x, y, width, height, edge, lineHeight, static_cast<cAssetFont*>(nullptr), nullptr,
               FindGraphicAsset(background)),
      m_DrawFunction(nullptr) {}

cUserDrawListBox::~cUserDrawListBox() {}

int16_t cUserDrawListBox::Draw() {
  if (!m_Visible) return 0;
  const int x = GetAbsX(), y = GetAbsY();
  DrawGraphic(m_Background, x, y, m_Width, m_Height);
  if (m_DrawFunction == nullptr) return 0;
  const int shown = ShownLines();
  for (int i = 0; i < shown; ++i) {
    const int line = m_TopLine + i;
    m_DrawFunction(static_cast<int16_t>(x + m_Edge), static_cast<int16_t>(y + m_Edge + i * m_LineHeight),
                   static_cast<int16_t>(line), line == m_Selection);
  }
  return 0;
}
