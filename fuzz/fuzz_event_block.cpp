// The events' block of a saved game. The first byte is the file version, the rest the stream. A
// refused block adds nothing to the table; a taken one ends inside the stream, holds no more
// slots than it had bytes, and saves again to a block that reads back to the same bytes.
#include "FuzzSupport.h"
#include "MemoryStream.h"

#include <cstdlib>
#include <vector>

#include "Game/Rules/EventManager.h"
#include "Game/Scenario/cGameTimer.h"

namespace {
std::vector<uint8_t> Saved(EventManager* events) {
  return fuzz::Written([&](cFile& out) { return events->Save(out, SavedGameAt(92)); });
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  int32_t version = 0;
  cMemoryFile in;
  if (!fuzz::FillVersioned(in, data, size, &version)) return 0;
  // The level's clock, which a level always has when its events are read: their times are kept
  // as the time left.
  cGameTimer::GetInstance()->m_total = 5000;
  EventManager* events = EventManager::GetInstance();
  if (events->Load(in, SavedGameAt(version)) != kStoredOk) {
    if (events->GetSlotCount() != 0) std::abort();
  } else {
    if (in.Seek(0, 1) > in.GetSize() || events->GetSlotCount() > in.GetSize()) std::abort();
    // What was taken is today's block, whatever the version it came from.
    const std::vector<uint8_t> first = Saved(events);
    EventManager::DestroyInstance();
    cMemoryFile again;
    fuzz::Fill(again, first.data(), first.size());
    events = EventManager::GetInstance();
    if (events->Load(again, SavedGameAt(92)) != kStoredOk || Saved(events) != first) std::abort();
  }
  EventManager::DestroyInstance();
  cGameTimer::DestroyInstance();
  return 0;
}
