/*
 * Moves the player's settings between the fields of cGameSettings and named values in the
 * registry. The constructor only opens the store; Load fills the fields and also applies the mouse
 * speed to the system. Save writes nearly all fields back without asking whether they changed, so
 * Load should come first, or the initial field values replace the stored ones.
 */
#include "Game/Session/cGameSettings.h"

#include "Platform/win32/Win32Window.h"

cGameSettings* cGameSettings::GetInstance() { return Instance(true); }

void cGameSettings::DestroyInstance() { DestroyOne(); }

cGameSettings::cGameSettings() { Open(); }

void cGameSettings::Save() {
  SetString("PreviousGameName", m_previousGameName);
  SetString("PreviousIP", m_previousIP);
  SetString("PreviousPlayerName", m_previousPlayerName);
  SetInt("NumPlayers", m_numPlayers);
  SetInt("ConnectionMethod", m_connectionMethod);
  SetInt("script_debug_level", m_script_debug_level);
  SetInt("ai_debug_level", m_ai_debug_level);
  SetInt("developer", m_developer);
  SetString("playerName", m_playerName);
  SetInt("gameSpeed", m_gameSpeed);
  SetFloat("scrollSpeed", m_scrollSpeed);
  SetFloat("zoomSpeed", m_zoomSpeed);
  SetFloat("rotateSpeed", m_rotateSpeed);
  SetInt("mouseSpeed", m_mouseSpeed);
  SetInt("campaign", m_campaign);
  SetInt("unit_behind_building", m_unit_behind_building);
  SetInt("blood", m_blood);
  SetInt("show_groupid", m_show_groupid);
  SetInt("show_namebar", m_show_namebar);
  SetInt("show_promotebox", m_show_promotebox);
  SetInt("check_building_visibility", m_check_building_visibility);
  SetInt("write_comms_log", m_write_comms_log);
  // A developer switch: it enters the key only once someone has set it.
  if (m_no_camera_limit != 0 || HasValue("no_camera_limit")) SetInt("no_camera_limit", m_no_camera_limit);
  // A built-in key: it enters the registry only once someone has set it there.
  if (HasValue("cheatKeyword")) SetString("cheatKeyword", m_cheatKeyword);
  SetBool("playerHiddenMap", m_playerHiddenMap);
  SetBool("playerFogOfWar", m_playerFogOfWar);
  SetBool("playerAIResigns", m_playerAIResigns);
}

// Writes just the three player options, so other fields changed in memory do not reach the store
// through this call.
void cGameSettings::SavePlayerOptions() {
  SetBool("playerHiddenMap", m_playerHiddenMap);
  SetBool("playerFogOfWar", m_playerFogOfWar);
  SetBool("playerAIResigns", m_playerAIResigns);
}

// Missing values are handled in two ways. The connection, speed and previous-game settings take a
// fixed default, such as 2 for NumPlayers, whatever the field held before. Those read through
// intOr and boolOr, like playerName and cheatKeyword, keep the value already in the field.
void cGameSettings::Load() {
  auto intOr = [this](const char* name, int32_t& field) {
    if (HasValue(name)) field = GetInt(name);
  };
  auto boolOr = [this](const char* name, bool& field) {
    if (HasValue(name)) field = GetBool(name);
  };

  m_previousGameName = HasValue("PreviousGameName") ? GetString("PreviousGameName") : cString("");
  // Unlike its neighbours this one is read without a presence test, so a missing value gives
  // whatever GetString returns for it.
  m_previousIP = GetString("PreviousIP");
  m_previousPlayerName = HasValue("PreviousPlayerName") ? GetString("PreviousPlayerName") : cString("");
  m_numPlayers = HasValue("NumPlayers") ? GetInt("NumPlayers") : 2;
  m_connectionMethod = HasValue("ConnectionMethod") ? GetInt("ConnectionMethod") : 2;
  m_scrollSpeed = HasValue("scrollSpeed") ? GetFloat("scrollSpeed") : 2.0f;
  m_zoomSpeed = HasValue("zoomSpeed") ? GetFloat("zoomSpeed") : 2.0f;
  m_rotateSpeed = HasValue("rotateSpeed") ? GetFloat("rotateSpeed") : 2.0f;
  m_mouseSpeed = HasValue("mouseSpeed") ? GetInt("mouseSpeed") : 10;
  // For SPI_SETMOUSESPEED the pointer argument carries the speed itself, from 1 to 20, not an
  // address, hence the cast. The change affects the pointer of the whole desktop, not just the
  // game. Without SPIF_UPDATEINIFILE it is not written to the user's profile.
  SystemParametersInfoA(SPI_SETMOUSESPEED, 0, reinterpret_cast<void*>(static_cast<intptr_t>(m_mouseSpeed)),
                        SPIF_SENDCHANGE);

  if (HasValue("playerName")) m_playerName = GetString("playerName");
  if (HasValue("cheatKeyword")) m_cheatKeyword = GetString("cheatKeyword");
  intOr("gameSpeed", m_gameSpeed);
  intOr("campaign", m_campaign);
  intOr("unit_behind_building", m_unit_behind_building);
  intOr("blood", m_blood);
  intOr("show_groupid", m_show_groupid);
  intOr("show_namebar", m_show_namebar);
  intOr("show_promotebox", m_show_promotebox);
  // A stored 1 is turned into 2 right after this read, so the next Save writes 2 back.
  intOr("check_building_visibility", m_check_building_visibility);
  // The half-transparent drawing is retired: such a setting is shown with the render flag.
  if (m_check_building_visibility == 1) m_check_building_visibility = 2;
  intOr("write_comms_log", m_write_comms_log);
  intOr("no_camera_limit", m_no_camera_limit);
  intOr("script_debug_level", m_script_debug_level);
  intOr("ai_debug_level", m_ai_debug_level);
  intOr("developer", m_developer);
  boolOr("playerHiddenMap", m_playerHiddenMap);
  boolOr("playerFogOfWar", m_playerFogOfWar);
  boolOr("playerAIResigns", m_playerAIResigns);
}
