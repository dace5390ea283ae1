// What the end of the program's process would free or put back, for the tests that run the game in
// a process that goes on to the next test.
#pragma once

#include <cstdint>

#include "Engine/ar3d/Sysar.h"
#include "Engine/ilib/ErrorHandler.h"
#include "Framework/Core/cVorl.h"
#include "Framework/Services/cSoundSystem.h"
#include "Game/Settings/cGameSettings.h"
#include "Game/Settings/cSoundSettings.h"
#include "Game/Settings/cVideoSettings.h"

// The settings read this run's registry store, and the next run has its own; a sound system left
// behind (a volume change makes one) would be taken over by the next start and outlive its close.
inline void FreeSettingsAndSound() {
  cGameSettings::DestroyInstance();
  cSoundSettings::DestroyInstance();
  cVideoSettings::DestroyInstance();
  if (cSoundSystem::HasInstance()) cSoundSystem::GetInstance()->Shutdown();
  if (cSoundSystem::HasInstance()) delete cSoundSystem::GetInstance();
}

// The framework's static object back in the display mode it had before the run, and no longer
// closing: a window destroyed marks the process's end, which here is not (the next run's menus
// would leave their frames behind on closing, and a closed screen's frame swallows its hot keys).
// The error callbacks and the window's flags go with it.
inline void PutBackWindowState(bool windowed, int16_t resolution) {
  if (g_Vorl) {
    g_Vorl->m_Windowed = windowed;
    g_Vorl->m_Resolution = resolution;
    g_Vorl->m_Closing = false;
  }
  for (auto& callback : ErrorHandler::callback) callback = nullptr;
  sys.is_active = sys.suspended = sys.redraw_pending = 0;
  sys.window_gone = 0;
}
