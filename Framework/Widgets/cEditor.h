// The single-line text entry box. It shows the window's text on a background graphic; while
// it has the keyboard focus it shows a caret after the text and takes typed bytes, Backspace,
// Enter, Escape, Tab, Home and Ctrl+A, and it reports every change and every ending key to its
// screen. Focus selects the whole old text, as Ctrl+A does: the first typed byte replaces it and
// Backspace clears it. Enter and Escape end the edit and, unless the screen gave the focus to
// another widget meanwhile, go on to the screen's own keys, so that one press confirms or leaves it.
// Texts are byte strings in the code page chosen at start-up; a character is removed whole,
// as the character-set layer counts it.
#pragma once

#include <cstdint>
#include <string>

#include "Framework/Core/cWindow.h"
#include "Framework/Widgets/WidgetNeeds.h"

// Editor states.
enum EditorState : int16_t {
  kEditorIdle = 0,
  kEditorFaded = 1,  // a screen sets it to draw the text at half alpha
  kEditorEditing = 2,
};

// The editor's event kind.
enum : int16_t { kEventEdit = 6 };

class cEditor : public cWindow {
public:
  enum { kDefaultMaxChars = 255 };
  // Ctrl with a letter arrives as the letter's code plus 400.
  enum : int16_t { kCtrlA = 'A' + 400 };

  cEditor();
  cEditor(int16_t id, int16_t x, int16_t y, int16_t width, int16_t height, int16_t caretWidth, int16_t caretHeight,
          cAssetFont* font, cGraphicAsset* background, cGraphicAsset* caret, int16_t textXOffset);
  cEditor(int16_t id, int16_t x, int16_t y, int16_t width, int16_t height, int16_t caretWidth, int16_t caretHeight,
          const char* font, const char* background, const char* caret, int16_t textXOffset);
  ~cEditor() override;

  void Init(int16_t id, int16_t x, int16_t y, int16_t width, int16_t height, int16_t caretWidth, int16_t caretHeight,
            cAssetFont* font, cGraphicAsset* background, cGraphicAsset* caret, int16_t textXOffset);

  int16_t OnLDown(int16_t x, int16_t y) override;
  int16_t OnLUp(int16_t x, int16_t y) override;
  int16_t OnKey(int16_t code) override;
  int16_t Draw() override;

  // Keeps the text for Escape, takes the keyboard focus, shows the caret and selects the text.
  void BeginEdit();
  void EndEdit();
  bool IsEditing() const { return m_State == kEditorEditing; }
  // While editing: the whole text is selected, and the next typed byte replaces it.
  bool IsTextSelected() const { return m_Selected != 0; }
  // The most bytes the text may hold. A text buffer that has to grow starts empty.
  void SetMaxChars(int16_t count);

  // The value of this editor's events. Events carry it in place of the text's address, which
  // does not fit their 32-bit value on every platform; TextOfEvent turns it back into the
  // text while the editor lives.
  int32_t GetEventValue() const { return m_EventValue; }
  // The current text of the editor whose events carry this value; null when it is gone.
  static const char* TextOfEvent(int32_t value);

  // The text as it is drawn: the text, or one "*" per byte for passwords.
  std::string GetShownText() const;

  cGraphicAsset* m_Background;  // without it the box draws nothing
  cGraphicAsset* m_Caret;
  int16_t m_CaretWidth, m_CaretHeight;
  int16_t m_Id;
  int16_t m_LastKey;  // the last key taken while focused: why the latest event came
  int16_t m_MarginX, m_MarginY;
  int16_t m_MaxChars;
  cAssetFont* m_Font;
  uint32_t m_TextFormat;
  std::string m_SavedText;  // the text as it was when editing began
  uint8_t m_Password;
  uint8_t m_Selected;
  int16_t m_TextXOffset, m_TextYOffset;

private:
  void Notify();
  int TextWidth(const char* text) const;
  int TextLength() const;
  // Byte offset of the last character of the text; -1 for an empty text.
  int LastCharacterStart() const;
  void TypeByte(uint8_t byte);
  // Ends the edit by Enter or Escape, tells the screen, and hands the key on to the screen's
  // own keys unless the screen moved the focus elsewhere.
  int16_t Finish(int16_t code);

  int32_t m_EventValue;
};
