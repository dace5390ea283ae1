// The popup: one message line and a close button.
#pragma once

#include <cstdint>

#include "Framework/Base/Singleton.h"
#include "Framework/Core/cVorlMenu.h"

class cPopupMenu;
typedef void (*PopupCallback)(cPopupMenu* popup);

template <class T>
class Singleton;

class cPopupMenu : public cVorlMenu, public SingletonBase<cPopupMenu> {
public:
  enum { kCloseId = 21 };

  using cVorlMenu::Show;
  void Show(const char* message, PopupCallback callback = nullptr);
  // Shows or hides the close button ("butt"): a notice the program takes away itself
  // has none.
  void SetButtonVisible(bool visible);

  int16_t OnClick(int32_t source, int16_t x, int16_t y) override;
  int16_t OnOpen() override;
  int16_t OnClose() override;
  virtual int16_t OpenCentred();

  PopupCallback m_Callback = nullptr;

private:
  friend class Singleton<cPopupMenu>;
  cPopupMenu();
};
