// The sound output belongs to the engine's window: tests of sound open a small window of their
// own as the engine's and choose the manual null output, whose clock they move by hand.
#pragma once

#include <cstdlib>

#include "Engine/ar3d/Sysar.h"
#include "Framework/Services/cSoundSystem.h"
#include "Platform/win32/Win32Window.h"

inline HWND OpenSoundTestWindow(const char* className) {
  WNDCLASSA wc{};
  wc.lpfnWndProc = DefWindowProcA;
  wc.lpszClassName = className;
  RegisterClassA(&wc);
  HWND window = CreateWindowExA(0, className, "", 0, 0, 0, 64, 64, nullptr, nullptr, nullptr, nullptr);
  if (window) sys.window = window;
  setenv("QUELMARCH_SOUND", "manual", 1);
  return window;
}

// Drops a sound system an earlier test left behind, so the next one opens with this test's
// window and manual output. Shutdown deletes only a system that opened.
inline void DropSoundSystem() {
  if (!cSoundSystem::HasInstance()) return;
  cSoundSystem* stale = cSoundSystem::GetInstance();
  stale->Shutdown();
  if (cSoundSystem::HasInstance()) delete stale;
}

// A sound system of this test's own on that clock: any system an earlier test left is dropped
// first. Null when none opened.
inline cSoundSystem* StartSoundSystemOn(DWORD (*clock)()) {
  DropSoundSystem();
  cSoundSystem::SetClock(clock);
  return cSoundSystem::GetInstance();
}

// The counterpart of OpenSoundTestWindow: the sound system shut down and its clock given back, the
// manual output no longer chosen, and the window gone.
inline void CloseSoundTestWindow(HWND window) {
  if (cSoundSystem::HasInstance()) cSoundSystem::GetInstance()->Shutdown();
  cSoundSystem::SetClock(nullptr);
  unsetenv("QUELMARCH_SOUND");
  sys.window = nullptr;
  if (window) DestroyWindow(window);
}
