// The framework's cycle profiler: 40 fixed sections timed with the processor's time-stamp
// counter, per-frame and running statistics, and a text table of them that the game writes
// to "ProfileSummary.txt" at exit. Code opens and closes sections by index; the framework's
// frame function closes each frame.
#pragma once

#include <cstdint>

class ProfileSystem {
public:
  enum { kSectionCount = 40, kReportSize = 10000 };

  typedef uint64_t (*CounterReader)();

  // Calibrates the counter once per process and names the sections.
  ProfileSystem();

  void Begin(int index);
  void End(int index);
  // Closes section 0 and reports the frame from the second frame on, then opens the next.
  void EndFrame();
  // Closes section 0 and writes the report as it stands to "ProfileSummary.txt" in the
  // current folder, emptying the file first. False when the file cannot be created.
  bool WriteSummary();

  // The table as of the last frame's end, formatted when asked: frames only keep the figures.
  const char* GetReport() const;
  const char* GetName(int index) const;
  uint32_t GetFrameCount() const { return m_FrameCount; }
  // Counter ticks per second, measured once at start-up.
  static uint64_t GetTicksPerSecond();

  bool m_Enabled;
  // The counter every stamp is read from; the processor's time-stamp counter by default.
  CounterReader m_ReadCounter;

private:
  struct Section {
    const char* name;
    int index;
    uint64_t start;
    uint32_t frameCalls;
    uint32_t totalCalls;
    uint64_t frameCycles;
    uint64_t totalCycles;
    uint64_t maxCallCycles;
    uint32_t framesWithTime;
    double percentSum;
    double percentMax;
    uint32_t maxFrameCalls;
    // The report's figures as the last frame's end left them.
    struct Shown {
      double average, maximum;
      int cyclesPerCall, maxCycles, callsPerFrame, maxCalls, total;
    } shown;
  };

  void BuildReport(uint64_t frameLength);
  void FormatReport() const;
  void Append(const char* format, ...) const __attribute__((format(printf, 2, 3)));

  uint64_t m_FrameStart;
  uint64_t m_ReportStart;
  uint64_t m_PreviousFrameStart;
  uint32_t m_FrameCount;
  // Filled from the sections' shown figures when read after a frame's end.
  mutable char m_Report[kReportSize];
  mutable int m_ReportLength;
  bool m_Reported;
  mutable bool m_ReportFormatted;
  bool m_FirstFramePassed;
  Section m_Sections[kSectionCount];
};

// The one profiler the engine, the framework and the game time their sections with.
extern ProfileSystem g_ProfileSystem;

// A section of the one profiler open for the span of a scope, closed on every way out of it.
class ProfileScope {
public:
  explicit ProfileScope(int index) : m_index(index) { g_ProfileSystem.Begin(index); }
  ~ProfileScope() { g_ProfileSystem.End(m_index); }
  ProfileScope(const ProfileScope&) = delete;
  ProfileScope& operator=(const ProfileScope&) = delete;

private:
  int m_index;
};
