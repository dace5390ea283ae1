// The first screen of the front end. A button click becomes the event code the screen
// description gives the button; the code is handed one frame later to the click callback the
// application installed, so that the waiting cursor is drawn in between. While open it listens
// for the typed cheat keyword and opens the credits on Ctrl+C.
#pragma once

#include <cstdint>

#include "Framework/Base/Singleton.h"
#include "Framework/Core/cVorlMenu.h"

typedef void (*MainMenuCallback)(int event);

// 0 off, 3 once the keyword was typed; the game's key handling reads and switches it.
extern int8_t CheatLevel;

template <class T>
class Singleton;

class cGraphicAsset;

class cMainMenu : public cVorlMenu, public SingletonBase<cMainMenu> {
public:
  enum { kKeyBufferSize = 10, kKeywordLength = 8, kCtrlC = 467, kCheatOn = 3 };
  static constexpr const char* kScreenFile = "Assets\\Screens\\MainMenu.xml";

  ~cMainMenu() override;
  int16_t Close() override;
  int16_t Update(uint32_t time) override;
  int16_t OnKey(int16_t code) override;
  int16_t OnClick(int32_t source, int16_t x, int16_t y) override;
  int16_t OnHover(int32_t source, int16_t x, int16_t y, int16_t value) override;
  int16_t OnOpen() override;
  // Opens the screen centred; a null callback keeps the one installed before.
  virtual void OpenWithCallback(MainMenuCallback callback);

  MainMenuCallback m_Callback = nullptr;
  // The screen's own picture, kept aside while the background scene shows through.
  cGraphicAsset* m_Backdrop = nullptr;
  uint8_t m_ClickPending = 0;
  int32_t m_PendingCode = 0;
  char m_KeyBuffer[kKeyBufferSize] = {};

  // A lobby start, run by the opening: these block, drawing frames and pumping the network
  // themselves while they wait.
  void HostLobbyGame();
  void JoinLobbyGame();

private:
  friend class Singleton<cMainMenu>;
  cMainMenu();
};

// How long a lobby join waits: before the search, for the game to be found, and after the
// connection for the host's player list.
enum { kLobbyJoinDelay = 5000, kLobbyFindTimeout = 60000 };

// The OK of every lobby error box: the session closes, every screen closes and the program
// ends with exit code 0.
void LobbyErrorQuit(bool yes);

// "[VERSION2]"'s text with the version in place of its first "%s"; "%%" gives "%", and any
// other placeholder is kept as it stands.
void FormatVersionLine(const char* format, const char* version, char* out, int size);
