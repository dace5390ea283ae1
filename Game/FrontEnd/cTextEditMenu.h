// The text entry box: a heading, a message, an edit field ("name_box") and two buttons. The
// button with id 1 hands the text to the entry callback, which closes the box when it takes it.
#pragma once

#include <cstdint>

#include "Framework/Base/Singleton.h"
#include "Framework/Core/cVorlMenu.h"

typedef void (*TextEditCallback)(const char* text);

template <class T>
class Singleton;

class cTextEditMenu : public cVorlMenu, public SingletonBase<cTextEditMenu> {
public:
  // The button texts replace the description's only when both are given.
  using cVorlMenu::Show;
  void Show(const char* heading, const char* message, TextEditCallback callback, const char* leftText,
            const char* rightText);

  int16_t Close() override;
  int16_t OnClick(int32_t source, int16_t x, int16_t y) override;

  TextEditCallback m_Callback = nullptr;

private:
  friend class Singleton<cTextEditMenu>;
  cTextEditMenu();
};
