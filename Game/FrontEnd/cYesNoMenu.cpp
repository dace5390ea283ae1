/*
 * Asks a question and reports the answer through a callback. The constructor records where the two
 * buttons stand, Ask fills the box and exchanges their places, and OnClick closes the box before
 * it reports true for source 1 or false for source 0.
 */
#include "Game/FrontEnd/cYesNoMenu.h"

#include <cstring>
#include <new>

#include "Framework/Core/cWindow.h"
#include "Game/FrontEnd/FrontEndWidgets.h"
#include "Platform/win32/LittleEndian.h"

cYesNoMenu::cYesNoMenu() : cVorlMenu("Assets\\Screens\\YesNoMenu.xml") {
  // The request slot starts empty: a 32-character text, then 0, -1, -1, -1 and two zero bytes.
  std::memset(m_Request, 0, sizeof(m_Request));
  // Four values of four bytes fill offsets 32 to 47; the last two of the 50 bytes keep the zero
  // from the memset.
  put_le32(m_Request + 32, 0);
  put_le32(m_Request + 36, -1);
  put_le32(m_Request + 40, -1);
  put_le32(m_Request + 44, -1);
  cWindow* yes = FindWidget("butt_yes");
  cWindow* no = FindWidget("butt_no");
  if (yes && no) {
    m_YesX = yes->m_X;
    m_YesY = yes->m_Y;
    m_NoX = no->m_X;
    m_NoY = no->m_Y;
  }
}

void cYesNoMenu::Ask(const char* heading, const char* message, YesNoCallback callback, const char* yesText,
                     const char* noText, int smallHeading) {
  Open(-1, -1);
  const char* shown = smallHeading ? "str_smaller_heading" : "str_heading";
  const char* other = smallHeading ? "str_heading" : "str_smaller_heading";
  // Both headings are set each time, because the box is reused and the previous question may have
  // shown the other one.
  if (cWindow* w = frontend::SetWidgetText(this, shown, heading)) w->m_Visible = true;
  if (cWindow* w = FindWidget(other)) w->m_Visible = false;
  frontend::SetWidgetText(this, "str_message", message);
  m_Callback = callback;
  frontend::SetWidgetText(this, "butt_yes", yesText ? yesText : frontend::Text("[YES]"));
  frontend::SetWidgetText(this, "butt_no", noText ? noText : frontend::Text("[NO]"));
  cWindow* yes = FindWidget("butt_yes");
  cWindow* no = FindWidget("butt_no");
  if (yes && no) {
    // Placed from the recorded positions every time, so asking again keeps them swapped.
    yes->SetPos(m_NoX, m_NoY);
    no->SetPos(m_YesX, m_YesY);
  }
}

int16_t cYesNoMenu::Close() { return cVorlMenu::Close(); }

int16_t cYesNoMenu::OnClick(int32_t source, int16_t, int16_t) {
  if (source != 0 && source != 1) return 0;
  YesNoCallback callback = m_Callback;
  // Closing comes before the callback, so that a callback may ask the next question in this same
  // box; closing afterwards would shut it again.
  Close();
  if (callback) callback(source == 1);
  return 0;
}

int16_t cYesNoMenu::OnOpen() { return 0; }
