// The chat of a network game: nine lines over the game, each with its sender's colour, that age
// out one by one, and a box in which Enter starts a line of the player's own.
#pragma once

#include <cstdint>
#include <string>

#include "Framework/Base/Singleton.h"
#include "Framework/Core/cVorlMenu.h"
#include "Game/Multiplayer/ChatLines.h"

template <class T>
class Singleton;
class cAssetFont;

class cMultiplayerChat : public cVorlMenu, public cChatLineListener, public SingletonBase<cMultiplayerChat> {
public:
  enum { kLines = 9, kEditId = 10, kEnterKey = 13, kEscapeKey = 27 };
  // Frames a line stays after the last change before the oldest goes.
  enum { kAgeFrames = 362 };

  // With the game's panels, at the default position; closed with them.
  static void OpenOverlay();
  static void CloseOverlay();
  // The listener the program registers once at start: lines reach the overlay while it exists.
  static cChatLineListener* LineListener();

  // A new line at the bottom; with nine lines the oldest goes.
  void AddLine(const char* text, int32_t colour);
  // Once a frame in a network game: after kAgeFrames frames without a change the oldest goes.
  void Age();
  // The colour of the first side whose player has this name, -1 when none.
  static int32_t ColourOfPlayer(const char* name);

  int16_t OnKey(int16_t code) override;
  int16_t OnEdit(int32_t source, int32_t value) override;
  int16_t OnOpen() override;

  std::string m_Text[kLines];
  int32_t m_Colour[kLines] = {};
  int32_t m_Width[kLines] = {};
  int32_t m_LineCount = 0;
  int32_t m_AgeCount = 0;
  // The key that closed the line box this frame: used up for the rest of the frame.
  int16_t m_KeyUsed = 0;

private:
  friend class Singleton<cMultiplayerChat>;
  cMultiplayerChat();
  void ChatLineReceived(const char* text, int32_t colour) override { AddLine(text, colour); }
  void ScrollUp();
  void Layout();

  cAssetFont* m_Font = nullptr;
};
