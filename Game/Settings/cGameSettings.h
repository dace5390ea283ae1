// The player's game options and what the front-end screens remember between runs, in the
// registry section "GameSettings". Every Load hands the stored mouse speed to the system; the
// system's own speed of start-up is kept so that the exit can put it back.
#pragma once

#include <cstdint>

#include "Framework/Base/cString.h"
#include "Game/Objects/cObjectSettings.h"
#include "Game/Settings/Settings.h"
#include "Game/Settings/SettingsFields.h"

// The objects read the player's display choices through cObjectSettings while the settings exist.
class cGameSettings : public SettingsImp<cGameSettings, RegistryStoragePolicy<cGameSettings>, SaveOnCommand>,
                      public cObjectSettings {
public:
  static cGameSettings* GetInstance();
  static void DestroyInstance();
  int32_t GetBuildingVisibility() const override { return m_check_building_visibility; }
  bool ShowsBlood() const override { return m_blood != 0; }
  int32_t GetAiDebugLevel() const override { return m_ai_debug_level; }
  static const char* SectionName() { return "GameSettings"; }

  void Save() override { SaveSettingsFields(*this); }
  void Load() override { LoadSettingsFields(*this); }
  template <class F>
  void Fields(F& f) {
    f.Text("PreviousGameName", m_previousGameName, "");
    f.Text("PreviousIP", m_previousIP);
    f.Text("PreviousPlayerName", m_previousPlayerName, "");
    f.Int("NumPlayers", m_numPlayers, 2);
    f.Int("ConnectionMethod", m_connectionMethod, 2);
    f.Float("scrollSpeed", m_scrollSpeed, 2.0f);
    f.Float("zoomSpeed", m_zoomSpeed, 2.0f);
    f.Float("rotateSpeed", m_rotateSpeed, 2.0f);
    f.Int("mouseSpeed", m_mouseSpeed, 10);
    if (F::kReading) ApplyMouseSpeed();
    f.KeepText("playerName", m_playerName);
    // A built-in key: it enters the registry only once someone has set it there.
    if (F::kReading || f.Has("cheatKeyword")) f.KeepText("cheatKeyword", m_cheatKeyword);
    f.KeepInt("gameSpeed", m_gameSpeed);
    f.KeepInt("campaign", m_campaign);
    f.KeepInt("unit_behind_building", m_unit_behind_building);
    f.KeepInt("blood", m_blood);
    f.KeepInt("show_groupid", m_show_groupid);
    f.KeepInt("show_namebar", m_show_namebar);
    f.KeepInt("show_promotebox", m_show_promotebox);
    f.KeepInt("check_building_visibility", m_check_building_visibility);
    // The half-transparent drawing is retired: such a setting is shown with the render flag.
    if (F::kReading && m_check_building_visibility == 1) m_check_building_visibility = 2;
    f.KeepInt("write_comms_log", m_write_comms_log);
    // A developer switch: it enters the key only once someone has set it.
    if (F::kReading || m_no_camera_limit != 0 || f.Has("no_camera_limit"))
      f.KeepInt("no_camera_limit", m_no_camera_limit);
    f.KeepInt("script_debug_level", m_script_debug_level);
    f.KeepInt("ai_debug_level", m_ai_debug_level);
    f.KeepInt("developer", m_developer);
    PlayerOptions(f);
  }
  // The rules the player last chose on the map selection, also saved by themselves.
  template <class F>
  void PlayerOptions(F& f) {
    f.KeepBool("playerHiddenMap", m_playerHiddenMap);
    f.KeepBool("playerFogOfWar", m_playerFogOfWar);
    f.KeepBool("playerAIResigns", m_playerAIResigns);
  }
  // Only the three skirmish flags.
  void SavePlayerOptions();

  int32_t GetGameSpeed() const { return m_gameSpeed; }
  float GetScrollSpeed() const { return m_scrollSpeed; }
  float GetZoomSpeed() const { return m_zoomSpeed; }
  float GetRotateSpeed() const { return m_rotateSpeed; }
  int32_t GetMouseSpeed() const { return m_mouseSpeed; }
  int32_t GetSystemMouseSpeed() const { return m_systemMouseSpeed; }
  int32_t GetCampaign() const { return m_campaign; }
  int32_t GetNumPlayers() const { return m_numPlayers; }
  int32_t GetConnectionMethod() const { return m_connectionMethod; }
  bool GetPlayerHiddenMap() const { return m_playerHiddenMap; }
  bool GetPlayerFogOfWar() const { return m_playerFogOfWar; }
  bool GetPlayerAIResigns() const { return m_playerAIResigns; }
  const cString& GetPlayerName() const { return m_playerName; }
  const cString& GetPreviousGameName() const { return m_previousGameName; }
  const cString& GetPreviousIP() const { return m_previousIP; }
  const cString& GetPreviousPlayerName() const { return m_previousPlayerName; }
  // Typed newest first in the main menu, so the player types it backwards.
  const char* GetCheatKeyword() const { return m_cheatKeyword.GetText(); }

  void SetGameSpeed(int32_t v) { m_gameSpeed = v; }
  void SetScrollSpeed(float v) { m_scrollSpeed = v; }
  void SetZoomSpeed(float v) { m_zoomSpeed = v; }
  void SetRotateSpeed(float v) { m_rotateSpeed = v; }
  void SetMouseSpeed(int32_t v) { m_mouseSpeed = v; }
  void SetSystemMouseSpeed(int32_t v) { m_systemMouseSpeed = v; }
  void SetCampaign(int32_t v) { m_campaign = v; }
  void SetNumPlayers(int32_t v) { m_numPlayers = v; }
  void SetConnectionMethod(int32_t v) { m_connectionMethod = v; }
  void SetPlayerHiddenMap(bool v) { m_playerHiddenMap = v; }
  void SetPlayerFogOfWar(bool v) { m_playerFogOfWar = v; }
  void SetPlayerAIResigns(bool v) { m_playerAIResigns = v; }
  void SetPlayerName(const cString& v) { m_playerName = v; }
  void SetPreviousGameName(const cString& v) { m_previousGameName = v; }
  void SetPreviousIP(const cString& v) { m_previousIP = v; }
  void SetPreviousPlayerName(const cString& v) { m_previousPlayerName = v; }

  int32_t m_gameSpeed = 3;
  float m_scrollSpeed = 1.0f;
  float m_zoomSpeed = 1.0f;
  float m_rotateSpeed = 1.0f;
  int32_t m_mouseSpeed = 1;
  int32_t m_systemMouseSpeed = 1;
  int32_t m_numPlayers = 2;
  int32_t m_connectionMethod = 2;
  cString m_playerName;
  cString m_previousGameName;
  cString m_previousIP;
  cString m_previousPlayerName;
  cString m_cheatKeyword = "plimbrax";
  int32_t m_campaign = 0;
  // Switches without accessors: their readers take the fields.
  int32_t m_script_debug_level = 0;
  int32_t m_ai_debug_level = 0;
  int32_t m_developer = 0;
  int32_t m_unit_behind_building = 0;
  int32_t m_blood = 1;
  int32_t m_show_groupid = 0;
  int32_t m_show_namebar = 1;
  int32_t m_show_promotebox = 1;
  int32_t m_check_building_visibility = 2;  // 1 half transparent, 2 marked by a render flag
  int32_t m_write_comms_log = 0;
  int32_t m_no_camera_limit = 0;
  bool m_playerHiddenMap = false;
  bool m_playerFogOfWar = true;
  bool m_playerAIResigns = true;

private:
  // The system's pointer speed follows the stored one.
  void ApplyMouseSpeed();
  friend class SettingsImp<cGameSettings, RegistryStoragePolicy<cGameSettings>, SaveOnCommand>;
  cGameSettings();
  ~cGameSettings() override;
};
