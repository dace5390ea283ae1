// Short messages across the middle of the screen, one at a time from a queue: each rises 50
// pixels over its time and fades out at the end.
#pragma once

#include <cstdint>
#include <deque>
#include <string>

#include "Game/Hud/GamePanelInstance.h"
#include "Game/Hud/cFloatingPanel.h"

class cFloatingText;

class cMessagePanel : public cFloatingPanel, public GameOnlyPanelInstance<cMessagePanel> {
public:
  enum { kTextY = 300, kTextHeight = 30, kFont = 12, kRise = 50, kFadeTime = 500, kPriority = 20 };

  ~cMessagePanel() override;
  // Queues the message while a game runs that is not over and the local side has not lost;
  // false, nothing queued, otherwise and for a duration of 0 or less (its rise divides by it).
  bool PostMessage(const char* text, int32_t durationMs);
  // The message on screen rises and fades; once it is gone the next one takes its place.
  void Update(uint32_t now) override;
  // It lies over the whole screen and never takes the mouse from what is below.
  bool OnMouse(int32_t position, int32_t button) override;
  // The HUD's teardown takes the panel with it.
  void OnClose() override;

  // The line the message is written on.
  cFloatingText* Text() const;
  bool IsShowing() const { return m_showing != 0; }
  size_t QueuedCount() const { return m_queue.size(); }

private:
  struct Queued {
    std::string text;
    int32_t duration;
  };
  friend class Singleton<cMessagePanel>;
  cMessagePanel();

  int16_t m_textChild = -1;
  uint8_t m_showing = 0;
  int32_t m_endTime = 0;
  int32_t m_fadeStart = 0;
  int32_t m_startTime = 0;
  std::deque<Queued> m_queue;
};
