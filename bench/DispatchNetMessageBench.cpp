// The dispatcher on a running game's frame: each received message is checked against its
// catalogue row, read into its record and handed to its handler. Nothing is allocated per
// message.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "Game/Multiplayer/DispatchNetMessage.h"
#include "Game/Multiplayer/NetMessages.h"
#include "Game/Multiplayer/cMultiplayerManager.h"
#include "Game/Multiplayer/cNetContext.h"
#include "Platform/win32/LittleEndian.h"

namespace QM_FILE_LOCAL {

template <class R>
std::vector<uint8_t> Framed(int16_t id, const R& record) {
  std::vector<uint8_t> m(2048);
  put_le16(m.data(), static_cast<uint16_t>(id));
  m.resize(2 + EncodeNet(record, m.data() + 2));
  return m;
}

// A frame's typical mix: path steps, an attack, damage, a path of forty runs, and one message
// of the wrong size that is dropped.
void BM_DispatchAFramesMessages(benchmark::State& state) {
  cNetContext context;
  context.Machine().log = [](void*, const char*) {};
  cNetContext::SetCurrent(&context);
  cMultiplayerManager* manager = cMultiplayerManager::GetInstance();
  cConnectionSettings settings;
  settings.protocol = 2;
  manager->Initialize(&settings, true);
  manager->Host("Single", 8);
  const uint32_t self = manager->GetLocalPlayerId();

  cPathMessage path;
  path.army = 7;
  path.count = 40;
  cDamageMessage hit;
  hit.time = 0;
  std::vector<std::vector<uint8_t>> frame = {
      Framed(302, cPathTickMessage()),
      Framed(302, cPathTickMessage()),
      Framed(330, cAttackMessage()),
      Framed(331, hit),
      Framed(300, path),
  };
  std::vector<uint8_t> wrong = Framed(331, cDamageMessage());
  wrong.pop_back();
  frame.push_back(wrong);
  for (auto _ : state)
    for (const std::vector<uint8_t>& m : frame) DispatchNetMessage(self, m.data(), static_cast<uint16_t>(m.size()));
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(frame.size()));
  cMultiplayerManager::DestroyInstance();
  cNetContext::SetCurrent(nullptr);
}
BENCHMARK(BM_DispatchAFramesMessages);

}  // namespace QM_FILE_LOCAL
