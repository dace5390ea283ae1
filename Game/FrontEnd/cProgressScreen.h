// The loading screen, shown while a game, a saved game or the editor loads: a random picture, a
// random tip of the day, a step text and a bar that the named callback "ProgressScreenDrawBar"
// fills. The loaders report through the application, which moves the bar and draws a frame.
#pragma once

#include <cstdint>
#include <string>

#include "Framework/Base/Singleton.h"
#include "Framework/Core/cVorlMenu.h"

struct UserDrawRecord;
class cGraphicAsset;
template <class T>
class Singleton;

class cProgressScreen : public cVorlMenu, public SingletonBase<cProgressScreen> {
public:
  enum { kPictureCount = 5, kMaxTip = 1023, kGlowLeft = 11, kGlowAbove = 22 };

  ~cProgressScreen() override;
  // Picks the picture and the tip, sets the maximum, puts the bar at 0 and opens centred.
  void Open(int32_t maximum);
  using cVorlMenu::Open;
  // Held between 0 and the maximum.
  void SetProgress(int32_t value);
  // The tag's text in the step line.
  void SetText(const char* tag);
  int16_t Close() override;
  void Show() override;
  int16_t OnTimer(uint32_t time) override;
  int16_t OnClick(int32_t source, int16_t x, int16_t y) override;
  int16_t OnOpen() override;

  // Of a bar this wide, the part the current value fills; 0 when the maximum is 0 or less.
  int32_t FilledWidth(int32_t width) const;
  void DrawBar(const UserDrawRecord& record);

  // The tip of the day of the current language's "TipOfTheDay.xml", empty without one; the
  // index among the tips comes from the screen's own stream.
  std::string PickTip();
  // The screen's own random stream: the picture and the tip are drawn from it, never from the
  // shared dice, which the machines of a game have seeded alike before the screen opens.
  int32_t NextRandom(int32_t count);
  void SeedRandom(uint32_t seed) { m_random = seed ? seed : 1; }
  // The picture chosen last, "Assets\VQR\LoadImage%02d.tga".
  const char* PictureFile() const { return m_picture; }

  cGraphicAsset* m_full = nullptr;
  cGraphicAsset* m_glow = nullptr;
  int16_t m_current = 0;
  int16_t m_maximum = 0;
  char m_picture[32] = {};
  uint32_t m_random = 1;

private:
  friend class Singleton<cProgressScreen>;
  cProgressScreen();
  void LoadPicture();
};

// The screen's bar, drawn into its widget's rectangle.
void ProgressScreenDrawBar(int32_t value, UserDrawRecord* record);
