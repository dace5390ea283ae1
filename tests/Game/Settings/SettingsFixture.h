// A scratch user folder, so the settings read and write a registry store of their own, and
// raw access to a section's key for values written by hand.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "Game/Settings/cGameSettings.h"
#include "Game/Settings/cSoundSettings.h"
#include "Game/Settings/cVideoSettings.h"
#include "Platform/win32/Win32Path.h"
#include "Platform/win32/Win32Registry.h"
#include "TempFolder.h"

class SettingsFixture : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_FALSE(temp_.Path().empty());
    home_ = temp_.Path();
    temp_.SetHome();
    win32::ClearPathCache();
    // Settings an earlier test made (a level load reads them) were read from that test's store.
    cGameSettings::DestroyInstance();
    cSoundSettings::DestroyInstance();
    cVideoSettings::DestroyInstance();
    win32::ForgetRegistry();
  }

  void TearDown() override {
    cGameSettings::DestroyInstance();
    cSoundSettings::DestroyInstance();
    cVideoSettings::DestroyInstance();
    win32::ForgetRegistry();
    unsetenv("QUELMARCH_HOME");
    win32::ClearPathCache();
  }

  static std::string KeyPath(const char* section) { return std::string("Software\\Tessaly\\Quelmarch\\") + section; }

  // Writes a value of any type and size, as a user with a registry editor might.
  static void WriteRaw(const char* section, const char* name, DWORD type, const void* data, DWORD size) {
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, KeyPath(section).c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                              nullptr),
              ERROR_SUCCESS);
    ASSERT_EQ(RegSetValueExA(key, name, 0, type, static_cast<const BYTE*>(data), size), ERROR_SUCCESS);
    RegCloseKey(key);
  }

  // The value's type and size; type 0 when absent.
  static DWORD RawType(const char* section, const char* name, DWORD* size = nullptr) {
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, KeyPath(section).c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return 0;
    DWORD type = 0, bytes = 0;
    const LONG result = RegQueryValueExA(key, name, nullptr, &type, nullptr, &bytes);
    RegCloseKey(key);
    if (size) *size = bytes;
    return result == ERROR_SUCCESS ? type : 0;
  }

  static int32_t RawInt(const char* section, const char* name) {
    HKEY key = nullptr;
    int32_t value = -12345;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, KeyPath(section).c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return value;
    DWORD type = 0, bytes = 4;
    RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<BYTE*>(&value), &bytes);
    RegCloseKey(key);
    return value;
  }

  TempFolder temp_;
  std::string home_;
};
