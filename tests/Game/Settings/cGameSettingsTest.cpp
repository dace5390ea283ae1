/*
 * Checks how the game and sound settings pass between their fields and the registry store.
 * GetInstance creates the object and loads it, setters change only memory, and Save writes the
 * fields out. Tests therefore write raw values before the first GetInstance, and destroy the
 * instance to force a fresh read. RawType and RawInt look at the store directly, past the settings
 * objects.
 */
#include "tests/Game/Settings/SettingsFixture.h"

#include "Platform/win32/Win32Window.h"

namespace QM_FILE_LOCAL {

class GameSettingsTest : public SettingsFixture {};

// The names Save must write even at first-run values. no_camera_limit is left out because it
// follows a rule of its own, checked separately.
const char* const kSavedValues[] = {"PreviousGameName",
                                    "PreviousIP",
                                    "PreviousPlayerName",
                                    "NumPlayers",
                                    "ConnectionMethod",
                                    "script_debug_level",
                                    "ai_debug_level",
                                    "developer",
                                    "playerName",
                                    "gameSpeed",
                                    "scrollSpeed",
                                    "zoomSpeed",
                                    "rotateSpeed",
                                    "mouseSpeed",
                                    "campaign",
                                    "unit_behind_building",
                                    "blood",
                                    "show_groupid",
                                    "show_namebar",
                                    "show_promotebox",
                                    "check_building_visibility",
                                    "write_comms_log",
                                    "playerHiddenMap",
                                    "playerFogOfWar",
                                    "playerAIResigns"};

TEST_F(GameSettingsTest, AnEmptyStoreGivesTheFirstRunValuesAndSavesAllButTheCameraSwitch) {
  cGameSettings* s = cGameSettings::GetInstance();
  EXPECT_EQ(s->GetGameSpeed(), 3);
  EXPECT_FLOAT_EQ(s->GetScrollSpeed(), 2.0f);
  EXPECT_FLOAT_EQ(s->GetZoomSpeed(), 2.0f);
  EXPECT_FLOAT_EQ(s->GetRotateSpeed(), 2.0f);
  EXPECT_EQ(s->GetMouseSpeed(), 10);
  EXPECT_EQ(s->GetNumPlayers(), 2);
  EXPECT_EQ(s->GetConnectionMethod(), 2);
  EXPECT_EQ(s->m_check_building_visibility, 2);
  EXPECT_EQ(s->m_blood, 1);
  EXPECT_EQ(s->m_show_namebar, 1);
  EXPECT_EQ(s->m_show_promotebox, 1);
  EXPECT_EQ(s->m_show_groupid, 0);
  EXPECT_EQ(s->m_no_camera_limit, 0);
  EXPECT_FALSE(s->GetPlayerHiddenMap());
  EXPECT_TRUE(s->GetPlayerFogOfWar());
  EXPECT_TRUE(s->GetPlayerAIResigns());
  EXPECT_TRUE(s->GetPlayerName().IsEmpty());
  EXPECT_TRUE(s->GetPreviousIP().IsEmpty());
  // The key exists, empty, before anything is saved.
  HKEY key = nullptr;
  // Opened directly because RawType gives 0 for a missing key and for a missing value alike, so it
  // could not show that the key is there.
  ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, KeyPath("GameSettings").c_str(), 0, KEY_READ, &key), ERROR_SUCCESS);
  RegCloseKey(key);
  EXPECT_EQ(RawType("GameSettings", "gameSpeed"), 0u);

  s->Save();
  for (const char* name : kSavedValues) EXPECT_NE(RawType("GameSettings", name), 0u) << name;
  // At 0 and with nothing stored, the switch is not written. Once a value is in the store, Save
  // does write it, as the load rules test shows.
  EXPECT_EQ(RawType("GameSettings", "no_camera_limit"), 0u);
  DWORD size = 0;
  EXPECT_EQ(RawType("GameSettings", "gameSpeed", &size), REG_BINARY);
  EXPECT_EQ(size, 4u);
  // Flags take one byte and integers four. The width matters on reading: a flag stored in four
  // bytes is not accepted.
  EXPECT_EQ(RawType("GameSettings", "playerFogOfWar", &size), REG_BINARY);
  EXPECT_EQ(size, 1u);
  EXPECT_EQ(RawType("GameSettings", "playerName"), REG_SZ);
  EXPECT_EQ(RawInt("GameSettings", "mouseSpeed"), 10);
}

// A value that is present but has the wrong width does not count as missing. NumPlayers in eight
// bytes gives 0, where an absent one gives 2, and the fog flag in four bytes gives false, where an
// absent one gives true. For integers only the width decides, so the REG_DWORD of four bytes is
// read as 7.
TEST_F(GameSettingsTest, ValuesOfAnotherWidthReadAsTheKindsDefault) {
  const int64_t wide = 7;
  const int32_t dword = 7;
  const int32_t four = 1;
  WriteRaw("GameSettings", "NumPlayers", REG_BINARY, &wide, 8);        // present: 0, not Load's 2
  WriteRaw("GameSettings", "ConnectionMethod", REG_DWORD, &dword, 4);  // the type is not checked
  WriteRaw("GameSettings", "playerFogOfWar", REG_BINARY, &four, 4);    // a flag written as an integer
  WriteRaw("GameSettings", "playerName", REG_BINARY, "abc", 4);        // a text of the wrong type
  cGameSettings* s = cGameSettings::GetInstance();
  EXPECT_EQ(s->GetNumPlayers(), 0);
  EXPECT_EQ(s->GetConnectionMethod(), 7);
  EXPECT_FALSE(s->GetPlayerFogOfWar());
  EXPECT_TRUE(s->GetPlayerName().IsEmpty());
  EXPECT_EQ(s->GetInt("NumPlayers"), 0);
  EXPECT_FALSE(s->GetBool("playerFogOfWar"));
  EXPECT_EQ(s->GetInt("missing"), 0);
  EXPECT_FLOAT_EQ(s->GetFloat("missing"), 0.0f);
}

TEST_F(GameSettingsTest, LoadRulesAndTheCameraSwitchOnceSet) {
  const int32_t one = 1;
  WriteRaw("GameSettings", "check_building_visibility", REG_BINARY, &one, 4);
  WriteRaw("GameSettings", "mouseSpeed", REG_BINARY, &one, 4);
  WriteRaw("GameSettings", "no_camera_limit", REG_BINARY, &one, 4);
  // The system speed starts at 14, so the 1 read back below can only come from loading. This call
  // takes the speed itself in the pointer argument, while SPI_GETMOUSESPEED takes the address of
  // an int.
  SystemParametersInfoA(SPI_SETMOUSESPEED, 0, reinterpret_cast<void*>(static_cast<intptr_t>(14)), 0);
  cGameSettings* s = cGameSettings::GetInstance();
  EXPECT_EQ(s->m_check_building_visibility, 2);
  // Loading hands the stored speed to the system at once.
  int speed = 0;
  SystemParametersInfoA(SPI_GETMOUSESPEED, 0, &speed, 0);
  EXPECT_EQ(speed, 1);
  EXPECT_EQ(s->m_no_camera_limit, 1);
  // Going back to 0 must still reach the store, or the old 1 would return with the next load.
  s->m_no_camera_limit = 0;
  s->Save();
  EXPECT_EQ(RawInt("GameSettings", "check_building_visibility"), 2);
  EXPECT_EQ(RawType("GameSettings", "no_camera_limit"), REG_BINARY);
  EXPECT_EQ(RawInt("GameSettings", "no_camera_limit"), 0);
}

TEST_F(GameSettingsTest, SettersWaitForSaveAndPlayerOptionsSaveOnlyTheFlags) {
  cGameSettings* s = cGameSettings::GetInstance();
  s->Save();
  s->SetGameSpeed(5);
  s->SetPlayerHiddenMap(true);
  s->SetPlayerFogOfWar(false);
  EXPECT_EQ(RawInt("GameSettings", "gameSpeed"), 3);
  s->SavePlayerOptions();
  EXPECT_EQ(RawInt("GameSettings", "gameSpeed"), 3);
  // Destroying the instance does not save it, so the unsaved speed of 5 is lost and 3 is read
  // again, while the flags come back as SavePlayerOptions wrote them.
  cGameSettings::DestroyInstance();
  s = cGameSettings::GetInstance();
  EXPECT_EQ(s->GetGameSpeed(), 3);
  EXPECT_TRUE(s->GetPlayerHiddenMap());
  EXPECT_FALSE(s->GetPlayerFogOfWar());
  EXPECT_TRUE(s->GetPlayerAIResigns());
}

TEST_F(GameSettingsTest, TextsUpTo254CharactersAreKept) {
  cGameSettings* s = cGameSettings::GetInstance();
  const std::string longest(254, 'n');
  s->SetPlayerName(longest.c_str());
  s->Save();
  // One character more is refused with false, and the refusal leaves the stored name alone: the
  // next instance still reads the 254 characters.
  EXPECT_FALSE(s->SetString("playerName", std::string(255, 'x').c_str()));
  cGameSettings::DestroyInstance();
  EXPECT_STREQ(cGameSettings::GetInstance()->GetPlayerName().GetText(), longest.c_str());
}

TEST_F(GameSettingsTest, SoundSettingsStartAt127AndKeepFieldsForMissingValues) {
  cSoundSettings* s = cSoundSettings::GetInstance();
  EXPECT_EQ(s->GetSoundVolume(), 127);
  EXPECT_EQ(s->GetMusicVolume(), 127);
  EXPECT_EQ(s->GetVoiceVolume(), 127);
  EXPECT_EQ(s->Get3DSound(), 0);
  s->SetMusicVolume(0);
  s->Save();
  for (const char* name : {"soundVol", "musicVol", "voiceVol", "b3DSound"})
    EXPECT_EQ(RawType("SoundSettings", name), REG_BINARY) << name;
  // Memory now differs from the store in both volumes. Load must replace 90 with the stored 0,
  // which is a real value and not a missing one. The voice volume is deleted from the store, so
  // its field stays at 12 and does not go back to 127.
  s->SetMusicVolume(90);
  s->SetVoiceVolume(12);
  HKEY key = nullptr;
  RegOpenKeyExA(HKEY_CURRENT_USER, KeyPath("SoundSettings").c_str(), 0, KEY_ALL_ACCESS, &key);
  RegDeleteValueA(key, "voiceVol");
  RegCloseKey(key);
  s->Load();
  EXPECT_EQ(s->GetMusicVolume(), 0);
  EXPECT_EQ(s->GetVoiceVolume(), 12);
}

}  // namespace QM_FILE_LOCAL
