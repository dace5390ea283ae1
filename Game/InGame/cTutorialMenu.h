// The tutorial panel: pages of a heading and a message that scripts add one by one, each with
// the voice that reads it; the panel slides in from the left edge, the player pages back and
// forth, and continuing calls the script's function. It lives for one level.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Framework/Base/Singleton.h"
#include "Framework/Core/cVorlMenu.h"

class cTutorialMenu : public cVorlMenu, public SingletonBase<cTutorialMenu> {
public:
  enum { kPrevious = 40, kNext = 41, kClose = 42, kContinue = 900 };
  enum { kSlideInMs = 1000, kSlideOutMs = 400 };

  struct Page {
    std::string heading;
    std::string message;
  };

  ~cTutorialMenu() override;

  // Appends the page and shows it: a panel already open shows it at once, a closed one opens
  // (sliding in when asked). An empty continue function calls nothing.
  void AddPage(const char* heading, const char* message, const char* continueFunction, bool slideIn,
               bool slideOutOnContinue);
  // Only while the panel is open.
  void SetPageFunctions(const char* previous, const char* next);
  void SetContent(const char* heading, const char* message);
  // Opens the panel again in place, without sliding.
  void Reopen();
  void SlideIn();
  void SlideOut();
  bool IsPointerInside(int16_t px, int16_t py) const;
  // A new level: the panel is no longer in use.
  void NewScenario() { m_inUse = false; }
  bool InUse() const { return m_inUse; }
  // Whether the current page's voice is still playing.
  bool CurrentPageHasVoice() const;

  int16_t Close() override;
  int16_t Update(uint32_t time) override;
  int16_t OnClick(int32_t source, int16_t x, int16_t y) override;
  int16_t OnOpen() override;

  const std::vector<Page>& Pages() const { return m_pages; }
  int32_t CurrentPage() const { return m_current; }
  bool Moving() const { return m_moving; }

private:
  friend class Singleton<cTutorialMenu>;
  cTutorialMenu();

  void Step(int32_t by);
  void ShowPage();
  void LayOutButtons();
  void StopVoice();
  void CallContinue();
  void Place(int32_t x);
  void StartSlide(int32_t from, int32_t to, uint32_t length, bool closeAfter);

  std::string m_continue;
  bool m_callContinue = false;
  std::string m_previousFunction;
  std::string m_nextFunction;
  bool m_inUse = false;
  bool m_slideIn = false;
  bool m_slideOutOnContinue = false;
  bool m_moving = false;
  bool m_closeAfterMove = false;
  int32_t m_slideFrom = 0, m_slideTo = 0;
  uint32_t m_slideStart = 0, m_slideEnd = 0;
  int32_t m_voiceSample = -1, m_voiceChannel = -1;
  std::vector<Page> m_pages;
  int32_t m_current = 0;
  // From the screen description: where the panel stands and how far off the edge it hides.
  int16_t m_panelY = 0;
  int32_t m_hiddenX = 0;
};
