// The saving popup: a short notice drawn once, then the saved game written over the next
// frame with the clock stopped, then the result in the HUD notices. One save at a time: a save
// asked for while one runs is dropped.
#pragma once

#include <cstdint>
#include <string>

#include "Framework/Base/Singleton.h"
#include "Framework/Core/cVorlMenu.h"

class cPopupInfo : public cVorlMenu, public SingletonBase<cPopupInfo> {
public:
  enum Mode { kIdle = 0, kSave = 1, kQuickSave = 2, kFailed = 3 };
  enum { kPathSize = 260 };

  // The game speed in force when the writing began.
  static int32_t s_speed;
  // The game keys' quick save: the quick save's file in the saved-games folder, written over
  // each time; not while a tutorial runs or the HUD shows a conversation. False when dropped.
  static bool QuickSave();
  // The quick save's file name from its translated text: one plain name in the saved-games
  // folder whatever the translation holds (no separators, drive colons, control characters or
  // leading, trailing or doubled dots); "QuickSave" when nothing is left.
  static std::string QuickSaveName(const char* translated);

  ~cPopupInfo() override;
  // Starts a save (mode 1) or quick save (mode 2) to the path when none runs; false when the
  // request is dropped. A path that does not fit is refused with the failure notice.
  bool Start(int32_t mode, const char* path);
  int16_t Update(uint32_t time) override;
  int16_t OnOpen() override;
  int16_t OnClose() override;

  int32_t m_mode = kIdle;
  uint8_t m_step = 0;
  char m_path[kPathSize] = {};

private:
  friend class Singleton<cPopupInfo>;
  cPopupInfo();
};
