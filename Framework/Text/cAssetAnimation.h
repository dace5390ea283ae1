// A sequence of graphic assets shown in turn, each for its own time, looping over the sum of
// the times (the period) on the millisecond clock.
#pragma once

#include "Framework/Text/cAsset.h"
#include "Platform/win32/Win32Types.h"

class cAssetAnimation : public cGraphicAsset {
public:
  struct Frame {
    cString imageTag;
    int32_t time;   // ms
    int32_t start;  // ms within the period
    int32_t end;
    cGraphicAsset* image;  // not owned
  };

  cAssetAnimation();
  ~cAssetAnimation() override;

  // A library asks for no more frames than this.
  enum { kMaxFrames = 0xFFFF };
  // False for a frame count beyond the limit or frames that cannot be allocated; the
  // animation then has none.
  bool Init(const char* tag, int32_t frameCount, int32_t width, int32_t height);
  // A sequence outside the frames is ignored.
  void SetFrame(int32_t sequence, const char* imageTag, int32_t time);

  bool Resolve() override;
  void Draw(int32_t x, int32_t y, int32_t value, int32_t width, int32_t height) override;
  int32_t GetWidth() override { return m_Width; }
  int32_t GetHeight() override { return m_Height; }

  int32_t GetFrameCount() const { return m_FrameCount; }
  const Frame* GetFrame(int32_t sequence) const;
  int32_t GetPeriod() const { return m_Period; }

  // Where the frame time comes from; null restores timeGetTime. Tests set the time by hand.
  static void SetClock(DWORD (*clock)());

private:
  int32_t m_FrameCount;
  int32_t m_Width;
  int32_t m_Height;
  int32_t m_Period;
  Frame* m_Frames;
};
