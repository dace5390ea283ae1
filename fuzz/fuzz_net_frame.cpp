// The session manager's reader of every received message: the framing, the session messages
// (player table, greeting, table request, refusal, mismatch notice) and the bundles of small
// messages, as they arrive from a peer. The first byte picks who sent the rest: this machine
// (the host of a one-player session) or a player it does not know.
#include <cstdint>
#include <cstdlib>

#include "Game/Multiplayer/cMultiplayerManager.h"
#include "Game/Multiplayer/cNetContext.h"
#include "fuzz/FuzzSupport.h"
#include "Platform/win32/LittleEndian.h"

namespace {

const uint8_t* g_begin = nullptr;
size_t g_size = 0;

// Whatever reaches the game lies inside what arrived, or is a message this machine made.
// Only a game message may be longer than the usual buffer, and none past the longest.
void Dispatch(uint32_t, const uint8_t* message, uint16_t size) {
  if (size < 2 || size > cMultiplayerManager::MAX_LONG_MESSAGE) std::abort();
  bool inside = message >= g_begin && message + size <= g_begin + g_size;
  int16_t id = le_i16(message);
  if (size > cMultiplayerManager::MAX_MESSAGE &&
      (id < cMultiplayerManager::MSG_GAME_FIRST || id > cMultiplayerManager::MSG_GAME_LAST))
    std::abort();
  if (!inside && id != cMultiplayerManager::MSG_PLAYER_TABLE) std::abort();
}

void DropLine(void*, const char*) {}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > 0xFFFF + 1) return 0;
  fuzz::InFolder folder;
  // One machine for every input: each starts its one-player session afresh.
  static cNetContext* context = nullptr;
  if (context == nullptr) {
    context = new cNetContext;
    context->Machine().log = &DropLine;
  }
  cNetContext::SetCurrent(context);
  cMultiplayerManager* manager = cMultiplayerManager::GetInstance();
  cConnectionSettings settings;
  settings.protocol = 2;
  manager->Initialize(&settings, true);
  manager->Update(&Dispatch, false);
  static const uint32_t kSenders[4] = {1, 2, 0, 0xFFFFFFFFu};
  uint32_t sender = kSenders[data[0] & 3];
  g_begin = data + 1;
  g_size = size - 1;
  manager->Receive(sender, data + 1, static_cast<uint16_t>(size - 1));
  int16_t count = manager->GetTableCount();
  if (count < 0 || count > cMultiplayerManager::MAX_PLAYERS) std::abort();
  if (manager->GetLocalIndex() >= count || manager->GetHostIndex() >= count) std::abort();
  return 0;
}
