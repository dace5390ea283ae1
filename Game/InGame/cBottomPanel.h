// The shell of the bottom panel: a screen that keeps the value it was opened with.
#pragma once

#include <cstdint>

#include "Framework/Base/Singleton.h"
#include "Framework/Core/cVorlMenu.h"

class cBottomPanel : public cVorlMenu, public SingletonBase<cBottomPanel> {
public:
  ~cBottomPanel() override;
  virtual void Open(int32_t value);
  int16_t Close() override;
  int16_t OnOpen() override;

  int32_t m_value = 0;

private:
  friend class Singleton<cBottomPanel>;
  cBottomPanel();
  using cVorlMenu::Open;
};
