/*
 * Measures sections in milliseconds from times the caller passes in. Begin and End gather a
 * frame's time and calls, EndFrame moves them to the last-frame values and raises the window's
 * maxima, and once the window is long enough those maxima are published and restarted. Times have
 * to come from one clock.
 */
#include "Framework/Core/QuickProfileSystem.h"

#include <cstring>

#include "Platform/win32/Win32Time.h"

QuickProfileSystem g_QuickProfileSystem;

namespace {

const char kUnknown[] = "(unknown)";

const char* const kQuickSectionNames[QuickProfileSystem::kSectionCount] = {
    "Root",
    "ArmyHouseKeep",
    "Anim_CheckMoving",
    "Anim_CheckAttacking",
    "Action_CheckMoving",
    "Action_CheckAttacking",
    "UnitBrainThreadAssess",
    "FindValidAttack",
    "UpdateFog",
    "FirstSearch",
    "PathReuse",
    "Anim_Attack script",
    "Anim_Attack particle",
    "Anim_Attack nextAction",
};

}  // namespace

QuickProfileSystem::QuickProfileSystem() {
  std::memset(&m_Window, 0, sizeof(m_Window));
  m_Window.length = kWindowLength;
  for (int i = 0; i < kSectionCount; ++i) {
    std::memset(&m_Sections[i], 0, sizeof(m_Sections[i]));
    m_Sections[i].index = i;
    m_Sections[i].name = kQuickSectionNames[i];
  }
}

uint32_t QuickProfileSystem::GetTime() { return timeGetTime(); }

const char* QuickProfileSystem::GetName(int index) const {
  if (index < 0 || index >= kSectionCount) return kUnknown;
  return m_Sections[index].name;
}

void QuickProfileSystem::Begin(int index, uint32_t time) {
  if (index < 0 || index >= kSectionCount) return;
  Section& section = m_Sections[index];
  // Only the outermost begin sets the start. Begins at 100 and 120 with ends at 130 and 150 count
  // as one call of 50 ms.
  if (section.openCount == 0) section.start = time;
  ++section.openCount;
}

void QuickProfileSystem::End(int index, uint32_t time) {
  if (index < 0 || index >= kSectionCount) return;
  Section& section = m_Sections[index];
  // A stray end is ignored; a negative count would keep the next Begin from storing its start.
  if (section.openCount <= 0) return;
  if (--section.openCount == 0) {
    section.frameTime += time - section.start;
    ++section.frameCalls;
  }
}

void QuickProfileSystem::EndFrame(uint32_t time) {
  for (int i = 0; i < kSectionCount; ++i) {
    Section& section = m_Sections[i];
    if (section.openCount > 0) {
      // Dropping the depth to 1 makes the single End below close the section whatever its nesting.
      // Ends that arrive later find a count of 0 and do nothing.
      section.openCount = 1;
      End(i, time);
    }
    section.lastTime = section.frameTime;
    section.lastCalls = section.frameCalls;
    if (section.lastTime > section.maxTime) section.maxTime = section.lastTime;
    if (section.lastCalls > section.maxCalls) section.maxCalls = section.lastCalls;
    section.frameTime = 0;
    section.frameCalls = 0;
  }
  ++m_Window.frames;

  if (time - m_Window.start >= m_Window.length) {
    // The real length is kept, since a window ends only at a frame's end: one started at 5000 and
    // closed at 6016 publishes 1016.
    m_Window.publishedLength = time - m_Window.start;
    m_Window.publishedFrames = m_Window.frames;
    for (Section& section : m_Sections) {
      section.publishedTime = section.maxTime;
      section.publishedCalls = section.maxCalls;
      section.maxTime = 0;
      section.maxCalls = 0;
    }
    m_Window.start = time;
    m_Window.frames = 0;
  }
}
