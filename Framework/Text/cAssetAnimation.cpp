/*
 * Picks an animation's frame from the clock alone, with no playback position stored, so animations
 * of equal period run in step. Init sizes the frames, SetFrame gives each a tag and a time,
 * Resolve turns these into graphics and time spans, and Draw uses the result. A later SetFrame
 * shows only after another Resolve.
 */
#include "Framework/Text/cAssetAnimation.h"

#include <new>

#include "Framework/Text/cVorlAssetSystem.h"
#include "Platform/win32/Win32Time.h"

namespace {
DWORD (*s_Clock)() = nullptr;
}

void cAssetAnimation::SetClock(DWORD (*clock)()) { s_Clock = clock; }

cAssetAnimation::cAssetAnimation() : m_FrameCount(0), m_Width(0), m_Height(0), m_Period(1000), m_Frames(nullptr) {}

cAssetAnimation::~cAssetAnimation() { delete[] m_Frames; }

bool cAssetAnimation::Init(const char* tag, int32_t frameCount, int32_t width, int32_t height) {
  cAsset::Init(tag, kAssetAnimation);
  m_Width = width;
  m_Height = height;
  delete[] m_Frames;
  m_Frames = nullptr;
  // The count stays 0 until the new frames are filled, so a failed Init leaves nothing to index.
  m_FrameCount = 0;
  if (frameCount <= 0) return true;
  if (frameCount > kMaxFrames) return false;
  m_Frames = new (std::nothrow) Frame[frameCount];
  if (!m_Frames) return false;
  for (int32_t i = 0; i < frameCount; ++i) {
    m_Frames[i].imageTag = "";
    m_Frames[i].time = 0;
    m_Frames[i].start = 0;
    m_Frames[i].end = 0;
    m_Frames[i].image = nullptr;
  }
  m_FrameCount = frameCount;
  return true;
}

void cAssetAnimation::SetFrame(int32_t sequence, const char* imageTag, int32_t time) {
  if (sequence < 0 || sequence >= m_FrameCount) return;
  m_Frames[sequence].imageTag = imageTag ? imageTag : "";
  m_Frames[sequence].time = time;
}

const cAssetAnimation::Frame* cAssetAnimation::GetFrame(int32_t sequence) const {
  return sequence >= 0 && sequence < m_FrameCount ? &m_Frames[sequence] : nullptr;
}

bool cAssetAnimation::Resolve() {
  if (m_FrameCount == 0) return true;
  cVorlAssetSystem* assets = cVorlAssetSystem::GetInstance();
  m_Period = 0;
  for (int32_t i = 0; i < m_FrameCount; ++i) {
    Frame& f = m_Frames[i];
    f.start = m_Period;
    m_Period += f.time;
    // Times of 100 and 50 give spans 0 to 99 and 100 to 149 and a period of 150; at clock 1030 the
    // remainder is 130, the second frame. A time of 0 ends before it starts and is never shown.
    f.end = m_Period - 1;
    cAsset* image = assets->FindAsset(f.imageTag.GetText());
    f.image = image && image->IsGraphic() ? static_cast<cGraphicAsset*>(image) : nullptr;
    if (!f.image) return false;
  }
  return true;
}

void cAssetAnimation::Draw(int32_t x, int32_t y, int32_t value, int32_t width, int32_t height) {
  // Also keeps the remainder below from dividing by zero.
  if (m_Period < 1) return;
  // Counts this draw until the function returns, by whichever path.
  AssetDrawNesting nesting;
  if (nesting.TooDeep()) return;
  const DWORD now = s_Clock ? s_Clock() : timeGetTime();
  const int32_t t = static_cast<int32_t>(now % static_cast<DWORD>(m_Period));
  for (int32_t i = 0; i < m_FrameCount; ++i) {
    const Frame& f = m_Frames[i];
    if (f.start <= t && t <= f.end) {
      if (f.image) f.image->Draw(x, y, value, width, height);
      return;
    }
  }
}
