// The conversation banner across the top of the game screen: a portrait, the speaker and the
// body text, stage after stage, each shown for a time that follows from its text or until the
// player clicks it or presses Enter. It fades in and out, may pause the game and block its input
// while open, hides the resource bar and the menu button, plays a sound per stage and calls a
// script function when it ends, after which it disposes of itself.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Game/Hud/GamePanelInstance.h"
#include "Game/Hud/ConversationFile.h"
#include "Game/Hud/cFloatingPanel.h"
#include "Game/Scripting/ScriptCall.h"

class cFloatingGraphic;
class cFloatingText;

class cConversationPanel final : public cFloatingPanel, public HudPanelInstance<cConversationPanel> {
public:
  using EndCallback = int16_t (*)(cConversationPanel* panel, int32_t value);
  enum { kFadePeriod = 50, kFadeStep = 10, kPortraitCell = 128, kPortraitsPerRow = 4, kPortraitSize = 70 };

  struct Request {
    std::string endFunction;
    bool superseded = false;
  };

  // True while a banner is shown (from its start until it has ended).
  static bool IsShown();
  // True while a shown banner blocks the game's input: then only Enter acts, and on the banner.
  static bool BlocksInput();
  // Enter presses a shown banner as a left click.
  static void PressFromKey();

  // Replaces the stages with those of the named file (see ResolveConversationFile); false, with
  // no stages, when the name is refused or the file cannot be read.
  bool LoadConversation(const char* name);
  void SetEndFunction(const char* function);
  void SetFadeIn(uint8_t enabled) { m_fadeInEnabled = enabled; }
  void SetFadeOut(uint8_t enabled) { m_fadeOutEnabled = enabled; }
  // Shows the first stage. Over a running conversation the stages start again and the running
  // one's end function waits until this one ends; without stages the conversation ends at once.
  void Start(uint8_t pauseGame, uint8_t blockInput);

  void Update(uint32_t now) override;
  void OnClose() override;

  static void OnClick(int16_t id, int32_t pressed, int32_t button);
  static int16_t CallEndFunction(cConversationPanel* panel, int32_t value);

  // The panel's clock: game time, or the system's while the banner's own pause holds the game.
  uint32_t ClockNow() const;
  // The portrait sheet's source rectangle for a portrait id; false when the id lies outside the
  // sheet, which then shows no portrait.
  bool PortraitCell(int32_t portrait, int16_t* x, int16_t* y) const;

  ScriptCall m_endCall;
  cFloatingGraphic* m_background = nullptr;
  cFloatingGraphic* m_portrait = nullptr;
  cFloatingText* m_heading = nullptr;
  cFloatingText* m_body = nullptr;
  int16_t m_skin = -1;
  int16_t m_portraits = -1;
  uint8_t m_fadingIn = 0, m_fadingOut = 0;
  uint8_t m_fadeInEnabled = 1, m_fadeOutEnabled = 1;
  int32_t m_alpha = 0;
  uint32_t m_lastFadeStep = 0;
  std::vector<ConversationStage> m_stages;
  int32_t m_currentStage = 0;
  uint32_t m_stageEnd = 0;
  uint8_t m_running = 0;
  uint8_t m_pauseGame = 0, m_blockInput = 0;
  EndCallback m_endCallback = CallEndFunction;
  std::vector<Request> m_requests;
  std::string m_file;

private:
  cConversationPanel();
  ~cConversationPanel() override;
  friend class Singleton<cConversationPanel>;
  void ShowStage(bool first);
  void NextStage();
  void ApplyAlpha();
  void FadeInStep(uint32_t now);
  // True when the conversation has ended and the panel is gone.
  bool FadeOutStep(uint32_t now);
  // Ends the conversation; true when the panel is gone (no end function started another).
  bool End();
  void TakeHolds(uint8_t pauseGame, uint8_t blockInput);
  void GiveBackHolds();

  // The pause and the open-screen count this panel holds, each taken once and given back once.
  bool m_holdsPause = false;
  bool m_holdsInput = false;
};
