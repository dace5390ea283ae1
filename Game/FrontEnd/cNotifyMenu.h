// The notification box: two message lines and an okay button; closing it runs the stored
// script function, every time, until the next Show replaces it.
#pragma once

#include <cstdint>

#include "Framework/Base/Singleton.h"
#include "Framework/Base/cString.h"
#include "Framework/Core/cVorlMenu.h"

template <class T>
class Singleton;

class cNotifyMenu : public cVorlMenu, public SingletonBase<cNotifyMenu> {
public:
  using cVorlMenu::Show;
  void Show(const char* heading, const char* message, const char* message2, const char* function);

  int16_t Close() override;
  int16_t OnClick(int32_t source, int16_t x, int16_t y) override;
  int16_t OnOpen() override;

  cString m_Function;

private:
  friend class Singleton<cNotifyMenu>;
  cNotifyMenu();
};

// The script host's "HOST_NOTIFY_MESSAGE": the three tags resolved through the text library.
void HostNotifyMessage(const char* headingTag, const char* messageTag, const char* message2Tag, const char* function);
