// The message box: a heading, a message and none, one or two buttons. A box without buttons
// (a wait notice) stays until its caller closes it.
#pragma once

#include <cstdint>

#include "Framework/Base/Singleton.h"
#include "Framework/Core/cVorlMenu.h"

typedef void (*MessageBoxCallback)(bool yes);

template <class T>
class Singleton;

class cMessageBoxMenu : public cVorlMenu, public SingletonBase<cMessageBoxMenu> {
public:
  enum { kNoButtons = 0, kOneButton = 1, kTwoButtons = 2 };
  static constexpr const char* kScreenFile = "Assets\\Screens\\MessageBox.xml";

  // A null or empty button text counts as no button.
  using cVorlMenu::Show;
  void Show(const char* heading, const char* message, MessageBoxCallback callback, const char* leftText,
            const char* rightText);

  int16_t Close() override;
  int16_t OnClick(int32_t source, int16_t x, int16_t y) override;
  // Escape answers a box of one button, whose button is its cancel as well as its default (the
  // screen description gives each button its key; one button holds one).
  int16_t OnKey(int16_t code) override;

  MessageBoxCallback m_Callback = nullptr;
  int32_t m_ButtonMode = kNoButtons;

private:
  friend class Singleton<cMessageBoxMenu>;
  cMessageBoxMenu();
};
