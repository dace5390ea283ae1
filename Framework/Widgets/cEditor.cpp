#include "Framework/Widgets/cEditor.h"

#include <cstring>
#include <unordered_map>

#include "Engine/ilib/TextPtr.h"
#include "Framework/Core/RootWindow.h"
#include "Framework/Widgets/WidgetAssets.h"

namespace {

// Live editors by the value their events carry. Values are never reused, so a stale one
// finds nothing rather than another editor's text.
std::unordered_map<int32_t, cEditor*>& LiveEditors() {
  static std::unordered_map<int32_t, cEditor*> editors;
  return editors;
}

int32_t NextEventValue() {
  static int32_t next = 0;
  if (++next <= 0) next = 1;
  return next;
}

}  // namespace

cEditor::cEditor() : m_EventValue(NextEventValue()) {
  LiveEditors()[m_EventValue] = this;
  Init(0, 0, 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, 0);
}

cEditor::cEditor(int16_t id, int16_t x, int16_t y, int16_t width, int16_t height, int16_t caretWidth,
                 int16_t caretHeight, cAssetFont* font, cGraphicAsset* background, cGraphicAsset* caret,
                 int16_t textXOffset)
    : m_EventValue(NextEventValue()) {
  LiveEditors()[m_EventValue] = this;
  Init(id, x, y, width, height, caretWidth, caretHeight, font, background, caret, textXOffset);
}

cEditor::cEditor(int16_t id, int16_t x, int16_t y, int16_t width, int16_t height, int16_t caretWidth,
                 int16_t caretHeight, const char* font, const char* background, const char* caret, int16_t textXOffset)
    : m_EventValue(NextEventValue()) {
  LiveEditors()[m_EventValue] = this;
  Init(id, x, y, width, height, caretWidth, caretHeight, FindFontAsset(font), FindGraphicAsset(background),
       FindGraphicAsset(caret), textXOffset);
}

cEditor::~cEditor() { LiveEditors().erase(m_EventValue); }

void cEditor::Init(int16_t id, int16_t x, int16_t y, int16_t width, int16_t height, int16_t caretWidth,
                   int16_t caretHeight, cAssetFont* font, cGraphicAsset* background, cGraphicAsset* caret,
                   int16_t textXOffset) {
  m_Id = id;
  m_CaretWidth = caretWidth;
  m_CaretHeight = caretHeight;
  m_Font = font;
  m_Background = background;
  m_Caret = caret;
  m_TextXOffset = textXOffset;
  SetPos(x, y);
  SetSize(width, height);
  m_State = kEditorIdle;
  m_Input = true;
  m_Click = true;
  m_MarginX = static_cast<int16_t>(height / 4);
  m_MarginY = 4;
  m_MaxChars = kDefaultMaxChars;
  EnsureTextCapacity(m_MaxChars);
  m_SavedText.clear();
  SetText("");
  m_LastKey = 0;
  m_Password = 0;
  m_Selected = 0;
  m_TextYOffset = 0;
  m_TextFormat = kJustifySingleLine | kJustifyVCenter | kJustifyLeft;
}

const char* cEditor::TextOfEvent(int32_t value) {
  auto found = LiveEditors().find(value);
  if (found == LiveEditors().end()) return nullptr;
  const char* text = found->second->m_Text;
  return text ? text : "";
}

void cEditor::SetMaxChars(int16_t count) {
  m_MaxChars = count;
  EnsureTextCapacity(count);
}

void cEditor::BeginEdit() {
  m_SavedText = m_Text ? m_Text : "";
  m_State = kEditorEditing;
  m_Selected = TextLength() > 0 ? 1 : 0;
  InputState::SetFocus(this);
}

void cEditor::EndEdit() {
  m_Selected = 0;
  if (!IsEditing()) return;
  m_State = kEditorIdle;
  InputState::SetFocus(nullptr);
}

void cEditor::Notify() {
  WidgetEvent event;
  event.Set(kEventEdit, m_Id, m_EventValue, -1, -1, -1, -1, 0);
  SendEvent(&event);
}

int cEditor::TextWidth(const char* text) const {
  if (m_Font == nullptr || m_Font->m_Font == nullptr) return 0;
  return m_Font->m_Font->GetTextWidth(text);
}

int cEditor::TextLength() const { return m_Text ? static_cast<int>(std::strlen(m_Text)) : 0; }

int cEditor::LastCharacterStart() const {
  const int length = TextLength();
  if (length == 0) return -1;
  const char* end = m_Text + length;
  const char* last = m_Text;
  for (TextPtr p(m_Text); p.ptr() < end; p.next()) last = p.ptr();
  return static_cast<int>(last - m_Text);
}

void cEditor::TypeByte(uint8_t byte) {
  if (m_Selected && m_Text) m_Text[0] = '\0';
  m_Selected = 0;
  const int length = TextLength();
  // The buffer is checked as well as the limit: it may have stayed smaller than a huge limit.
  if (m_Text && length < m_MaxChars && length + 1 < m_TextCapacity) {
    m_Text[length] = static_cast<char>(byte);
    m_Text[length + 1] = '\0';
    const int room = m_Width - m_TextXOffset - 2 * m_MarginX - 1 - m_Height / 2;
    if (TextWidth(m_Text) > room) m_Text[LastCharacterStart()] = '\0';
    Notify();
    return;
  }
  // Full: a byte that would complete a two-byte character takes its lone lead byte away.
  const int last = LastCharacterStart();
  if (last < 0 || last != length - 1) return;
  char pair[3] = {m_Text[last], static_cast<char>(byte), '\0'};
  if (TextPtr(pair).next().ptr() != pair + 2) return;
  m_Text[last] = '\0';
  Notify();
}

int16_t cEditor::OnLDown(int16_t, int16_t) {
  InputState::SetCapture(this);
  return 0;
}

int16_t cEditor::OnLUp(int16_t x, int16_t y) {
  InputState::SetCapture(nullptr);
  // A click into the box being edited only drops the selection: the text stays as typed.
  const bool wasEditing = IsEditing() && InputState::GetFocus() == this;
  m_State = kEditorIdle;
  m_Selected = 0;
  if (x >= 0 && x <= m_Width - 1 && y >= 0 && y <= m_Height - 1) {
    if (wasEditing) {
      m_State = kEditorEditing;
    } else {
      BeginEdit();
    }
  }
  return 0;
}

int16_t cEditor::Finish(int16_t code) {
  m_State = kEditorIdle;
  m_Selected = 0;
  InputState::SetFocus(nullptr);
  if (code == 27) SetText(m_SavedText.c_str());
  Notify();
  // The screen may have answered the key already by starting another edit (the next box, or
  // the same one again for a further chat line): then the key is used up.
  if (InputState::GetFocus() != nullptr) return 1;
  // The screen is the outermost window below the root: its buttons and its own key handler.
  cWindow* screen = m_Parent;
  while (screen != nullptr && screen->m_Parent != nullptr && screen->m_Parent->m_Parent != nullptr)
    screen = screen->m_Parent;
  if (screen != nullptr) screen->OnKey(code);
  return 1;
}

int16_t cEditor::OnKey(int16_t code) {
  if (InputState::GetFocus() != this) return 0;
  m_LastKey = code;
  if (code >= 32 && code <= 255) {
    TypeByte(static_cast<uint8_t>(code));
    return 1;
  }
  switch (code) {
    case 8: {
      const int last = m_Selected ? 0 : LastCharacterStart();
      m_Selected = 0;
      if (last >= 0 && m_Text && m_Text[0] != '\0') {
        m_Text[last] = '\0';
        Notify();
      }
      return 1;
    }
    case 13:
    case 27: return Finish(code);
    case 9: Notify(); return 1;
    case KEY_HOME:
      m_Selected = 0;
      if (m_Text) m_Text[0] = '\0';
      Notify();
      return 1;
    case kCtrlA: m_Selected = TextLength() > 0 ? 1 : 0; return 1;
    default: return 0;
  }
}

std::string cEditor::GetShownText() const {
  if (m_Text == nullptr) return std::string();
  if (m_Password) return std::string(std::strlen(m_Text), '*');
  return std::string(m_Text);
}

int16_t cEditor::Draw() {
  if (!m_Visible || m_Background == nullptr) return 0;
  const int x = GetAbsX(), y = GetAbsY();
  m_Background->Draw(x, y, 0, m_Width, m_Height);
  // Built to the text's own size: no limit is too long for it.
  const std::string shown = GetShownText();
  // A selected text stands dark on a band of the caret's colour, as selections do elsewhere.
  const bool selected = m_Selected && m_State == kEditorEditing && !shown.empty();
  if (selected && m_Caret) {
    m_Caret->Draw(x + m_MarginX + m_TextXOffset - 1, y + m_Height / 2 - m_CaretHeight / 2, 0,
                  TextWidth(shown.c_str()) + 2, m_CaretHeight);
  }
  if (m_Font && m_Font->m_Font && m_Text) {
    const int16_t shade = selected ? 40 : -1;
    m_Font->m_Font->DrawTextBox(
        static_cast<int16_t>(x + m_MarginX + m_TextXOffset), static_cast<int16_t>(y + m_MarginY + m_TextYOffset),
        static_cast<int16_t>(m_Width - 2 * m_MarginX), static_cast<int16_t>(m_Height - 2 * m_MarginY), shown.c_str(),
        m_TextFormat | kJustifySingleLine, m_State == kEditorFaded ? 128 : 255, shade, shade, shade);
  }
  if (m_State == kEditorEditing && m_Caret) {
    m_Caret->Draw(x + TextWidth(shown.c_str()) + m_MarginX + 1 + m_TextXOffset, y + m_Height / 2 - m_CaretHeight / 2, 0,
                  m_CaretWidth, m_CaretHeight);
  }
  return 0;
}
