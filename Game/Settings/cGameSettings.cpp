/*
 * Opens the settings before registering them with cObjectSettings, and unregisters them on
 * destruction.
 */
#include "Game/Settings/cGameSettings.h"

#include "Platform/win32/Win32Window.h"

cGameSettings* cGameSettings::GetInstance() { return Instance(true); }

void cGameSettings::DestroyInstance() { DestroyOne(); }

cGameSettings::cGameSettings() {
  Open();
  cObjectSettings::Register(this);
}

cGameSettings::~cGameSettings() { cObjectSettings::Unregister(this); }

void cGameSettings::SavePlayerOptions() {
  SettingsWriter<cGameSettings> out(*this);
  PlayerOptions(out);
}

void cGameSettings::ApplyMouseSpeed() {
  // SPI_SETMOUSESPEED takes the speed itself in the pointer argument, not the address of a
  // variable.
  SystemParametersInfoA(SPI_SETMOUSESPEED, 0, reinterpret_cast<void*>(static_cast<intptr_t>(m_mouseSpeed)),
                        SPIF_SENDCHANGE);
}
