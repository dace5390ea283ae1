// The notice box of diplomacy: the outcome or news of a diplomatic event in three lines, with a
// button that moves the camera to the site concerned when the notice has one to offer. It does
// not stop the game clock.
#pragma once

#include <cstdint>

#include "Framework/Base/Singleton.h"
#include "Framework/Core/cVorlMenu.h"

class cDiplomacyActionNotify : public cVorlMenu, public SingletonBase<cDiplomacyActionNotify> {
public:
  ~cDiplomacyActionNotify() override;
  // Opens centred with the texts as given (null is empty); mode 2 offers the go-to-site button.
  void ShowMessage(const char* heading, const char* text, const char* third, int32_t mode, int32_t siteId);
  int32_t GetSite() const { return m_site; }

  int16_t Close() override;
  int16_t OnClick(int32_t source, int16_t x, int16_t y) override;
  int16_t OnOpen() override;

private:
  friend class Singleton<cDiplomacyActionNotify>;
  cDiplomacyActionNotify();
  // An instance id travels as 32 bits: a smaller field would name another object.
  int32_t m_site = -1;
};
