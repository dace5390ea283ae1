// The game's mode as one value: what the program is running (the front end, a game or the
// editor, and the loading and closing between them), whether the game is a single-player one or
// which end of a network session this machine is, and the side this computer's player
// controls. The application object and the level loader set it as a level opens and closes;
// every other part of the game reads it here, so none needs the application object to know
// what it is running in.
#pragma once

#include <cstdint>

class cGameMode {
public:
  enum RunMode {
    MODE_FRONT_END = 0,
    MODE_EDITOR = 1,
    MODE_GAME = 2,
    MODE_LOADING_GAME = 3,
    MODE_CLOSING_GAME = 4,
    MODE_LOADING_EDITOR = 5,
    MODE_CLOSING_EDITOR = 6,
  };
  enum Role { ROLE_SINGLE = 0, ROLE_HOST = 1, ROLE_CLIENT = 2 };

  // The process's one value; the front end's until a level opens.
  static const cGameMode& Get();
  // For the application object, the level loader and tests that stand where they stand.
  static void SetRunMode(int32_t mode);
  static void SetRole(Role role);
  // A network game runs from its start until it ends for this machine.
  static void SetSessionRunning(bool running);
  static void SetLocalSide(int16_t side);
  // Back to the front end's value: no level, single player, no local side.
  static void Reset();

  int32_t GetRunMode() const { return m_runMode; }
  bool IsFrontEnd() const { return m_runMode == MODE_FRONT_END; }
  // A game that is running, not loading or closing.
  bool IsRunningGame() const { return m_runMode == MODE_GAME; }
  // A game, running or loading.
  bool IsGame() const { return m_runMode == MODE_GAME || m_runMode == MODE_LOADING_GAME; }
  bool IsLoadingGame() const { return m_runMode == MODE_LOADING_GAME; }
  // The editor that is open, not loading or closing.
  bool IsRunningEditor() const { return m_runMode == MODE_EDITOR; }
  // The editor, open or loading.
  bool IsEditor() const { return m_runMode == MODE_EDITOR || m_runMode == MODE_LOADING_EDITOR; }
  bool IsLoadingEditor() const { return m_runMode == MODE_LOADING_EDITOR; }

  Role GetRole() const { return m_role; }
  bool IsMultiplayer() const { return m_role != ROLE_SINGLE; }
  // This machine decides what the game's state becomes: the host, or any single-player game.
  bool IsHost() const { return m_role != ROLE_CLIENT; }
  // A network game that has ended for this machine: the machines no longer agree to change it.
  bool IsSessionEnded() const { return m_role != ROLE_SINGLE && !m_sessionRunning; }
  bool IsSessionRunning() const { return m_sessionRunning; }

  // -1: no side is this computer's.
  int16_t GetLocalSide() const { return m_localSide; }

private:
  int32_t m_runMode = MODE_FRONT_END;
  Role m_role = ROLE_SINGLE;
  bool m_sessionRunning = false;
  int16_t m_localSide = -1;
};

// The side this machine plays.
inline int16_t LocalSide() { return cGameMode::Get().GetLocalSide(); }
