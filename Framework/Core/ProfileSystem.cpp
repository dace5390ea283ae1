/*
 * Keeps cycle counts for a fixed table of sections and turns them into a text table. Begin and End
 * add time to a section's frame counters; EndFrame closes section 0, and BuildReport folds those
 * counters into running totals, maxima and the shown figures, then zeroes them. Text is made
 * later: GetReport calls FormatReport only when a frame has ended since the last formatting, and
 * WriteSummary saves that text. EndFrame has to run once per frame, and its first call only opens
 * the first frame.
 */
#include "Framework/Core/ProfileSystem.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

#include "Platform/win32/Win32Path.h"
#include "Platform/win32/Win32Time.h"

#if defined(__x86_64__) || defined(__i386__)
#include <x86intrin.h>
#else
#include <chrono>
#endif

ProfileSystem g_ProfileSystem;

namespace {

// The position is the section index: the constructor gives entry i to section i, and entry 0 names
// the section that EndFrame opens and closes. A new name needs kSectionCount raised with it; a
// count larger than the list would leave null names, which FormatReport would hand to "%s".
const char* const kSectionNames[ProfileSystem::kSectionCount] = {
    "Main Loop",
    "cVorl::xMain",
    "PathFinder: Init Pathfinder",
    "PathFinder: PreProcessMap",
    "PathFinder: ConstructBeacons",
    "PathFinder: ConstructMapNodes",
    "PathFinder: CalculatingConnectedSet",
    "PathFinder: Constructing Path Solution",
    "PathFinder: CalculateWidthInGrids",
    "PathFinder: Narrow Search",
    "PathFinder: PopBestNode",
    "PathFinder: GraphGetSuccessors",
    "PathFinder: CostFunctionEvaluateCost",
    "PathFinder: HeuristicEstimateCost",
    "PathFinder: ClosedListRemoveNode",
    "PathFinder: OpenListAlterNode",
    "PathFinder: OpenList.PushNode",
    "PathFinder: Broad Search",
    "PathCache: Finding Path",
    "PathCache: Inserting Path",
    "BuildingBrainOnBuildingCreated",
    "BuildingBrainOnBuildingDestroyed",
    "BuildingBrainHandleVisibility",
    "UnitBrainOnUnitCreated",
    "UnitBrainOnUnitMove",
    "UnitBrainOnUnitDestroyed",
    "UnitBrainHandleVisibility",
    "GlobalVisibilityMapUpdateFog",
    "GlobalVisibilityMapUpdateFog_RemovingDuplicates",
    "GlobalVisibilityMapUpdateFog_Sorting",
    "GlobalVisibilityMapUpdateFog_UpdateSector",
    "StratMap::Tick()",
    "StratMap::Tick() - UpdateFog",
    "StratMap::Tick() - UpdateTerrain",
    "View3D::Render",
    "Render Shadow Volume",
    "ShadowVolume get_shadow_volume",
    "ShadowVolume update_and_get_shadow_volume",
    "ScriptCall Call()",
    "MapSector Reinitialize()",
};

const char kHeader[] =
    "  % Avg :  % Max : (Cycles/1000)/Call : (Cycles/1000)/Call (Max) : Calls/Frame : "
    "Calls/Frame (Max) : Calls(Tot) :    Name\n";

// Off x86 the counter is a steady clock in nanoseconds, so the columns headed "Cycles" then hold
// nanoseconds.
uint64_t ReadTimeStampCounter() {
#if defined(__x86_64__) || defined(__i386__)
  return __rdtsc();
#else
  return static_cast<uint64_t>(
      std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
          .count());
#endif
}

// Counter ticks per second, measured once however many profilers are built.
struct Calibration {
  uint64_t ticksPerSecond = 0;
  bool measured = false;
};
Calibration g_Calibration;

// Spins for at least 100 ms and divides by the time that really passed, so overshooting does not
// skew the rate and the divisor is never zero. With 330,000,000 ticks in 110 ms the result is
// 330,000,000 * 1000 / 110 = 3,000,000,000 per second.
uint64_t MeasureOnce() {
  const uint64_t before = ReadTimeStampCounter();
  const DWORD started = timeGetTime();
  DWORD elapsed = 0;
  do {
    elapsed = timeGetTime() - started;
  } while (elapsed < 100);
  const uint64_t ticks = ReadTimeStampCounter() - before;
  return ticks * 1000 / elapsed;
}

void Calibrate() {
  if (g_Calibration.measured) return;
  const uint64_t first = MeasureOnce();
  const uint64_t second = MeasureOnce();
  g_Calibration.ticksPerSecond = (first + second) / 2;
  g_Calibration.measured = true;
}

}  // namespace

// m_ReportFormatted starts true beside an empty text, so GetReport returns an empty string until a
// frame has been reported.
ProfileSystem::ProfileSystem()
    : m_Enabled(true),
      m_ReadCounter(ReadTimeStampCounter),
      m_FrameStart(0),
      m_ReportStart(0),
      m_PreviousFrameStart(0),
      m_FrameCount(0),
      m_ReportLength(0),
      m_Reported(false),
      m_ReportFormatted(true),
      m_FirstFramePassed(false) {
  m_Report[0] = '\0';
  for (int i = 0; i < kSectionCount; ++i) {
    Section& section = m_Sections[i];
    // The whole section is cleared first; name and index must be set afterwards or they would be
    // wiped.
    std::memset(&section, 0, sizeof(section));
    section.name = kSectionNames[i];
    section.index = i;
  }
}

// Calibrated when first asked, not when the static profiler is built: the 0.2 s it takes would
// otherwise come before main, on every start.
uint64_t ProfileSystem::GetTicksPerSecond() {
  Calibrate();
  return g_Calibration.ticksPerSecond;
}

const char* ProfileSystem::GetName(int index) const {
  if (index < 0 || index >= kSectionCount) return nullptr;
  return m_Sections[index].name;
}

// Sections are chosen by constant indices in code; one out of range is ignored rather than
// written past the table.
void ProfileSystem::Begin(int index) {
  if (!m_Enabled || index < 0 || index >= kSectionCount) return;
  Section& section = m_Sections[index];
  ++section.frameCalls;
  ++section.totalCalls;
  // The counter is read last, which keeps the bookkeeping above out of the measured time.
  section.start = m_ReadCounter();
}

void ProfileSystem::End(int index) {
  if (!m_Enabled || index < 0 || index >= kSectionCount) return;
  Section& section = m_Sections[index];
  // Several calls in one frame add up here until BuildReport takes the sum and clears it.
  section.frameCycles += m_ReadCounter() - section.start;
}

void ProfileSystem::EndFrame() {
  if (!m_Enabled) return;
  // Section 0 spans whole frames: it ends here and begins again for the next frame.
  if (m_FirstFramePassed) {
    // Section 0 is closed before the report is built, so that the frame just ended counts its own
    // time in it.
    End(0);
    BuildReport(m_ReadCounter() - m_FrameStart);
  }
  m_FirstFramePassed = true;
  m_PreviousFrameStart = m_FrameStart;
  // Read anew after BuildReport, so the cost of keeping the statistics falls into neither the old
  // frame nor the new one.
  m_FrameStart = m_ReadCounter();
  Begin(0);
}

void ProfileSystem::Append(const char* format, ...) const {
  const int room = kReportSize - m_ReportLength;
  // With one byte left only the terminator fits, so a full report takes no more text.
  if (room <= 1) return;
  va_list args;
  va_start(args, format);
  const int written = vsnprintf(m_Report + m_ReportLength, room, format, args);
  va_end(args);
  if (written < 0) return;
  // vsnprintf returns the length the text would have needed. With room for 10 bytes and 25 wanted,
  // 9 characters are stored, the length grows by 9, and later calls find a room of 1 and stop.
  m_ReportLength += written < room ? written : room - 1;
}

// Every frame moves the running figures on; the text is made only when read, as formatting
// forty lines of numbers each frame would cost the game a large share of a fast frame.
void ProfileSystem::BuildReport(uint64_t frameLength) {
  // Counted before the loop, so the average below never divides by zero.
  ++m_FrameCount;
  m_ReportStart = m_ReadCounter();
  for (Section& section : m_Sections) {
    if (section.frameCycles) ++section.framesWithTime;
    section.totalCycles += section.frameCycles;
    // This is the frame's mean per call, so the maximum taken from it is the largest such mean and
    // not the longest single call. Four calls with 8,000,000 cycles give 2,000,000, shown as 2000.
    const uint64_t perCall = section.frameCalls ? section.frameCycles / section.frameCalls : section.frameCycles;
    if (perCall > section.maxCallCycles) section.maxCallCycles = perCall;
    const double percent = frameLength ? static_cast<double>(section.frameCycles) * 100.0 / frameLength : 0.0;
    section.percentSum += percent;
    if (percent > section.percentMax) section.percentMax = percent;
    if (section.frameCalls > section.maxFrameCalls) section.maxFrameCalls = section.frameCalls;

    Section::Shown& shown = section.shown;
    // Averages over every reported frame, idle ones included: a section that takes 50% of one
    // frame in four shows 12.5.
    shown.average = section.percentSum / m_FrameCount;
    shown.maximum = section.percentMax;
    shown.cyclesPerCall = section.totalCalls ? static_cast<int>(section.totalCycles / section.totalCalls / 1000) : 0;
    shown.maxCycles = static_cast<int>(section.maxCallCycles / 1000);
    // Unlike the average, this divides only by frames in which the section gathered time: 12 calls
    // over 4 such frames show 3, however many idle frames lie between.
    shown.callsPerFrame = section.framesWithTime ? static_cast<int>(section.totalCalls / section.framesWithTime) : 0;
    shown.maxCalls = static_cast<int>(section.maxFrameCalls);
    shown.total = static_cast<int>(section.totalCalls);

    section.frameCycles = 0;
    section.frameCalls = 0;
  }
  m_Reported = true;
  m_ReportFormatted = false;
}

void ProfileSystem::FormatReport() const {
  // Set first, so the early return for an unreported profiler also counts as formatted.
  m_ReportFormatted = true;
  m_ReportLength = 0;
  m_Report[0] = '\0';
  if (!m_Reported) return;
  Append("%s", kHeader);
  char dashes[119];
  std::memset(dashes, '-', 118);
  dashes[118] = '\0';
  Append("%s\n", dashes);
  for (const Section& section : m_Sections) {
    const Section::Shown& shown = section.shown;
    char average[32], maximum[32], cyclesPerCall[32], maxCycles[32], callsPerFrame[32], maxCalls[32], total[32];
    snprintf(average, sizeof(average), "%3.2f", shown.average);
    snprintf(maximum, sizeof(maximum), "%3.2f", shown.maximum);
    snprintf(cyclesPerCall, sizeof(cyclesPerCall), "%d", shown.cyclesPerCall);
    snprintf(maxCycles, sizeof(maxCycles), "%20d", shown.maxCycles);
    snprintf(callsPerFrame, sizeof(callsPerFrame), "%d", shown.callsPerFrame);
    snprintf(maxCalls, sizeof(maxCalls), "%d", shown.maxCalls);
    snprintf(total, sizeof(total), "%d", shown.total);
    Append("%7s | %6s | %18s | %24s | %11s | %17s | %10s | %s\n", average, maximum, cyclesPerCall, maxCycles,
           callsPerFrame, maxCalls, total, section.name);
  }
}

const char* ProfileSystem::GetReport() const {
  if (!m_ReportFormatted) FormatReport();
  return m_Report;
}

bool ProfileSystem::WriteSummary() {
  // The running totals take in this last piece only at a frame's end, so the text written is still
  // that of the last reported frame.
  End(0);
  FILE* file = win32::OpenStdioFile("ProfileSummary.txt", "w");
  if (!file) return false;
  const char* report = GetReport();
  const size_t length = std::strlen(report);
  const bool written = fwrite(report, 1, length, file) == length;
  // fclose stands first so that the file is closed even after a short write; its own failure
  // counts too, since buffered text may only reach the disk there.
  return fclose(file) == 0 && written;
}
