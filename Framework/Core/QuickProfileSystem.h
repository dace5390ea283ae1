// The quick profiler: 14 named sections timed in milliseconds; once a second it publishes
// each section's largest per-frame time and call count of that second.
#pragma once

#include <cstdint>

class QuickProfileSystem {
public:
  enum { kSectionCount = 14, kWindowLength = 1000 };

  QuickProfileSystem();
  virtual ~QuickProfileSystem() = default;

  // The clock the callers read their times from: timeGetTime.
  virtual uint32_t GetTime();

  // Nested begins of one section make one interval, from the outermost begin to the
  // outermost end.
  void Begin(int index, uint32_t time);
  void End(int index, uint32_t time);
  // Closes what is still open, keeps the frame's values and publishes the window when a
  // second has passed.
  void EndFrame(uint32_t time);
  const char* GetName(int index) const;

  struct Section {
    int32_t index;
    const char* name;
    uint32_t start;
    int32_t openCount;
    uint32_t frameTime, frameCalls;
    uint32_t lastTime, lastCalls;
    uint32_t maxTime, maxCalls;
    uint32_t publishedTime, publishedCalls;
  };
  struct Window {
    uint32_t length;  // the publishing period
    uint32_t start;
    uint32_t frames;
    uint32_t publishedLength, publishedFrames;
  };

  const Section& GetSection(int index) const { return m_Sections[index]; }
  const Window& GetWindow() const { return m_Window; }

private:
  Section m_Sections[kSectionCount];
  Window m_Window;
};

extern QuickProfileSystem g_QuickProfileSystem;
