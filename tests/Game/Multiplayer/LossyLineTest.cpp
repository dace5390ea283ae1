// A game of three whose clients reach the host over a bad line: a twentieth of the datagrams
// lost, the rest late by 50 to 150 ms and out of order. Every guaranteed message still arrives
// once and in the order it was sent, between the host and a client and between two clients
// through the host; the unguaranteed ones may be lost but never doubled.
#include <map>
#include <utility>
#include <vector>

#include "Game/Multiplayer/LossyRelay.h"
#include "Game/Multiplayer/NetMachines.h"

namespace QM_FILE_LOCAL {

const int16_t kGuaranteed = 497, kUnguaranteed = 498;
const uint32_t kCount = 150;

TEST(LossyLine, GuaranteedMessagesArriveOnceAndInOrder) {
  NetMachine h, a, b;
  ASSERT_NO_FATAL_FAILURE(HostGame(h, "Hal"));
  LossyRelay relay(h.context.Machine().listenPort, 142);
  ASSERT_NE(relay.Port(), 0);
  // The search has no time-out of its own on the tests' still clocks: the line turns bad once
  // the players have met.
  ASSERT_TRUE(JoinGame(a, h, "Ann", {}, relay.Port()));
  ASSERT_TRUE(JoinGame(b, h, "Bob", {&a}, relay.Port()));
  const std::vector<NetMachine*> all{&h, &a, &b};
  ASSERT_TRUE(PumpUntil(
      [&] {
        for (NetMachine* m : all)
          if (m->Use()->GetTableCount() != 3 || !m->Use()->AllPlayersKnown()) return false;
        return true;
      },
      [&] { UpdateAll(all); }));
  relay.SetLine(0.05, 50, 150);

  // Each of these sends the numbers 0.. to its target, each guaranteed one beside one that is not.
  const std::pair<NetMachine*, NetMachine*> routes[] = {{&h, &a}, {&a, &h}, {&a, &b}, {&b, &a}};
  for (uint32_t n = 0; n < kCount; ++n) {
    for (auto [from, to] : routes) {
      const uint32_t target = to->Id();
      uint8_t number[4];
      put_le32(number, n);
      ASSERT_EQ(0, from->Use()->Send(target, kGuaranteed, number, 4, nullptr, true, false, false));
      ASSERT_EQ(0, from->Use()->Send(target, kUnguaranteed, number, 4, nullptr, false, false, false));
    }
    UpdateAll(all);
  }
  // What each machine got from each sender, by id.
  auto numbers = [](const NetMachine& m, uint32_t sender, int16_t id) {
    std::vector<uint32_t> got;
    for (const NetMachine::Got& g : m.got)
      if (g.sender == sender && g.id == id && g.bytes.size() == 6) got.push_back(le32(g.bytes.data() + 2));
    return got;
  };
  std::map<NetMachine*, uint32_t> ids;
  for (NetMachine* m : all) ids[m] = m->Id();
  ASSERT_TRUE(PumpUntil(
      [&] {
        for (auto [from, to] : routes)
          if (numbers(*to, ids[from], kGuaranteed).size() < kCount) return false;
        return true;
      },
      [&] { UpdateAll(all); }, 120000));
  for (auto [from, to] : routes) {
    SCOPED_TRACE(std::to_string(ids[from]) + " to " + std::to_string(ids[to]));
    std::vector<uint32_t> in = numbers(*to, ids[from], kGuaranteed);
    ASSERT_EQ(in.size(), kCount);
    for (uint32_t n = 0; n < kCount; ++n) EXPECT_EQ(in[n], n);
    std::vector<uint32_t> loose = numbers(*to, ids[from], kUnguaranteed);
    std::vector<bool> seen(kCount, false);
    for (uint32_t n : loose) {
      ASSERT_LT(n, kCount);
      EXPECT_FALSE(seen[n]) << n << " arrived twice";
      seen[n] = true;
    }
  }
  EXPECT_GT(relay.Dropped(), 0u) << "the line lost nothing: it tested nothing";
  for (NetMachine* m : all) EXPECT_EQ(m->Use()->GetTableCount(), 3) << "nobody was dropped";
}

}  // namespace QM_FILE_LOCAL
