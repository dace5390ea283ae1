// The session's per-frame message paths: packing a frame's small messages into bundles on
// their way to the network, reading a received bundle, and a one-player session's send to its
// host. None of them allocates once running.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "Game/Multiplayer/cMessageSender.h"
#include "Game/Multiplayer/cMultiplayerManager.h"
#include "Game/Multiplayer/cNetContext.h"
#include "tests/Game/Multiplayer/InertPeer.h"

namespace QM_FILE_LOCAL {

// Takes every send and keeps nothing: what the network costs is not measured here.
class DiscardingPeer : public InertPeer {
public:
  uint64_t bytes = 0;
  HRESULT SendTo(DPNID, const DPN_BUFFER_DESC* buffers, DWORD, DWORD, void*, DPNHANDLE*, DWORD) override {
    bytes += buffers[0].dwBufferSize;
    return DPN_OK;
  }
};

// One frame of a running game: this many small orders to the host, then the poll's flush
// check, 16 ms later each frame.
void BM_BundleAFramesMessages(benchmark::State& state) {
  DiscardingPeer peer;
  cMessageSender sender;
  sender.Bind(&peer, 0);
  sender.SetGameStarted(true);
  uint8_t message[24] = {44, 1};
  uint32_t now = 0;
  const int perFrame = static_cast<int>(state.range(0));
  for (auto _ : state) {
    now += 16;
    sender.NoteTime(now);
    for (int i = 0; i < perFrame; ++i) sender.Add(7, sizeof(message), message, DPNSEND_NOLOOPBACK);
    sender.Tick();
  }
  benchmark::DoNotOptimize(peer.bytes);
  state.SetItemsProcessed(state.iterations() * perFrame);
}
BENCHMARK(BM_BundleAFramesMessages)->Arg(1)->Arg(8)->Arg(40);

// A session this machine hosts alone, on a context of its own, taken down at the end.
struct OnePlayerSession {
  cNetContext context;
  cMultiplayerManager* manager;
  OnePlayerSession() {
    cNetContext::SetCurrent(&context);
    manager = cMultiplayerManager::GetInstance();
    cConnectionSettings settings;
    settings.protocol = 2;
    manager->Initialize(&settings, true);
  }
  ~OnePlayerSession() {
    cMultiplayerManager::DestroyInstance();
    cNetContext::SetCurrent(nullptr);
  }
};

uint64_t g_dispatched = 0;
void Count(uint32_t, const uint8_t*, uint16_t size) { g_dispatched += size; }

// A received bundle of twelve orders, checked whole and handed to the game entry by entry.
void BM_ReadABundle(benchmark::State& state) {
  OnePlayerSession session;
  cMultiplayerManager* manager = session.manager;
  manager->Update(&Count, false);
  std::vector<uint8_t> bundle{101, 0, 12};
  for (int i = 0; i < 12; ++i) {
    bundle.push_back(22);
    bundle.push_back(44);
    bundle.push_back(1);
    bundle.insert(bundle.end(), 20, static_cast<uint8_t>(i));
  }
  for (auto _ : state) manager->Receive(1, bundle.data(), static_cast<uint16_t>(bundle.size()));
  benchmark::DoNotOptimize(g_dispatched);
}
BENCHMARK(BM_ReadABundle);

// A one-player game's message to its host: framed, delivered at once, and the poll after it.
void BM_SendToTheHostOfAOnePlayerSession(benchmark::State& state) {
  OnePlayerSession session;
  cMultiplayerManager* manager = session.manager;
  uint8_t payload[16] = {};
  for (auto _ : state)
    manager->Send(cMultiplayerManager::TARGET_HOST, 300, payload, sizeof(payload), &Count, true, false, true);
  benchmark::DoNotOptimize(g_dispatched);
}
BENCHMARK(BM_SendToTheHostOfAOnePlayerSession);

}  // namespace QM_FILE_LOCAL
