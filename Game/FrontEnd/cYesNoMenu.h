// The question box: yes or no. The multiplayer alliance request keeps its incoming request and
// request value in the box while it asks, and reads them back in its answer callback.
#pragma once

#include <cstdint>

#include "Framework/Base/Singleton.h"
#include "Framework/Core/cVorlMenu.h"

typedef void (*YesNoCallback)(bool yes);

class cYesNoMenu : public cVorlMenu, public SingletonBase<cYesNoMenu> {
public:
  enum { kRequestSize = 50 };

  // Without yes or no texts the buttons show "[YES]" and "[NO]".
  void Ask(const char* heading, const char* message, YesNoCallback callback, const char* yesText, const char* noText,
           int smallHeading);

  int16_t Close() override;
  int16_t OnClick(int32_t source, int16_t x, int16_t y) override;
  int16_t OnOpen() override;

  uint8_t m_Request[kRequestSize];
  int16_t m_RequestValue = 0;
  YesNoCallback m_Callback = nullptr;
  int16_t m_YesX = 0, m_YesY = 0, m_NoX = 0, m_NoY = 0;

private:
  cYesNoMenu();
  friend class Singleton<cYesNoMenu>;
};
