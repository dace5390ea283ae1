/*
 * Reports settings that cannot be stored, by log and message box, and stored values out of range,
 * by log alone.
 */
#include "Game/Settings/Settings.h"

#include <cstdio>
#include <string>

#include "Game/VQRMain/Globals.h"
#include "Platform/win32/Win32MessageBox.h"
#include "Platform/win32/Win32Shell.h"

namespace {

bool s_NotStoredTold = false;

}  // namespace

void ReportSettingsNotStored() {
  if (s_NotStoredTold) return;
  // Set before the box opens, so another failed store while it is showing returns at once instead
  // of opening a second one.
  s_NotStoredTold = true;
  const std::string folder = win32::GetUserConfigFolder();
  StartupLogLine("Quelmarch: Settings cannot be stored in %s; changes last until the game ends", folder.c_str());
  const std::string text = "The settings cannot be stored in the folder " + folder +
                           ".\nChanges to the settings will be lost when the game ends.";
  MessageBoxA(nullptr, text.c_str(), "Quelmarch", MB_OK | MB_ICONWARNING);
}

// Logs on every call and changes nothing; the caller itself puts the used value in place.
void ReportSettingOutOfRange(const char* section, const char* name, int32_t stored, int32_t used) {
  StartupLogLine("Quelmarch: %s \"%s\" = %d is out of range; %d is used", section, name, static_cast<int>(stored),
                 static_cast<int>(used));
}

void ResetSettingsReportsForTesting() { s_NotStoredTold = false; }
