/*
 * Plays several machines of a network game inside one process and checks how the peer hosts,
 * joins, sends, polls, closes and searches. Each machine has its own context, clock and log, but
 * the current context and the acting machine are process-wide, so a test has to switch to a
 * machine before working with its peer. Messages and events reach plain callbacks, which write
 * them into the acting machine's lists for the test to read. Nothing moves until a machine is
 * polled, so the tests pump the machines in turn until a condition holds. Tests that made a
 * context current clear it at the end, before their machines go.
 */
#include <gtest/gtest.h>

#include <dirent.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <enet/enet.h>

#include "Game/Multiplayer/cDirectPlayPeer.h"
#include "Game/Multiplayer/cNetContext.h"
#include "Platform/dplay8/Nodes.h"

namespace QM_FILE_LOCAL {

struct Event {
  int32_t code;
  std::string name;
  uint32_t id;
  bool stillListed;  // the player could still be found while the event was raised
};
// One delivery, copied out of the callback's buffer by its length, so the text needs no terminator
// in the message.
struct Received {
  uint32_t sender;
  std::string text;
  int depth;  // 1 from the outermost poll, 2 from a poll nested in a delivery
};
struct Found {
  std::string name;
  int16_t maxPlayers, currentPlayers;
  // A reference this record owns: it stays usable for a later join until ClearFound releases it.
  IDirectPlay8Address* host;
};

// One machine of the test network: its own context, clock and log, and what its callbacks saw.
struct Machine {
  cNetContext context;
  // Milliseconds, moved only by the tests: a time-out can be reached, or twelve seconds passed,
  // without waiting for them.
  DWORD now = 100000;
  std::vector<std::string> log;
  std::vector<Event> events;
  std::vector<Received> received;
  std::vector<Found> found;
  // Runs inside the delivery, after the message is recorded, so a test can call back into the peer
  // in the middle of a poll.
  std::function<void(const Received&)> onReceive;
  // The depth counts the deliveries now on the stack: it is above 1 only while a handler's own
  // poll delivers.
  int receiveDepth = 0, deepestReceive = 0;

  // The clock and log hooks keep `this` as their context, so a machine has to stay at its address
  // for as long as its context lives.
  Machine() {
    DP8Machine& m = context.Machine();
    m.clock = [](void* c) { return static_cast<Machine*>(c)->now; };
    m.clockContext = this;
    m.log = [](void* c, const char* line) { static_cast<Machine*>(c)->log.push_back(line); };
    m.logContext = this;
    m.loopbackOnly = true;
    // No fixed port: a host takes a free one, which the tests then read from listenPort, so hosts
    // of different tests do not collide.
    context.SetPort(0);
  }
  // The found addresses are released here, while the context still exists: members are destroyed
  // only after this body.
  ~Machine() { ClearFound(); }
  void ClearFound() {
    for (auto& f : found)
      if (f.host != nullptr) f.host->Release();
    // Emptied with the release, so that the destructor does not release the same addresses again.
    found.clear();
  }
  bool Logged(const char* needle) const {
    return std::any_of(log.begin(), log.end(),
                       [&](const std::string& l) { return l.find(needle) != std::string::npos; });
  }
  int Count(int32_t code) const {
    return static_cast<int>(
        std::count_if(events.begin(), events.end(), [&](const Event& e) { return e.code == code; }));
  }
};

// The peer's callbacks carry no context argument, so this tells them whose lists to fill. Only Use
// sets it.
Machine* g_acting = nullptr;

void ReceiveCallback(uint32_t sender, const uint8_t* message, uint16_t size) {
  // Kept in a local: the handler may make another machine the acting one, and the depth must go
  // down on the machine where it went up.
  Machine* m = g_acting;
  ++m->receiveDepth;
  Received r{sender, std::string(reinterpret_cast<const char*>(message), size), m->receiveDepth};
  // Recorded before the handler runs, so what a nested poll delivers stands behind the message
  // that caused it: "one", then its "echo".
  m->received.push_back(r);
  m->deepestReceive = std::max(m->deepestReceive, m->receiveDepth);
  if (m->onReceive) m->onReceive(r);
  --m->receiveDepth;
}

void EventCallback(int32_t code, const char* name, int16_t length, uint32_t id) {
  // Asked during the event itself; after the poll the player may be gone from the list, and the
  // order of the two could no longer be seen.
  bool listed = cDirectPlayPeer::GetInstance()->FindPlayerIndex(id) >= 0;
  g_acting->events.push_back({code, std::string(name, static_cast<size_t>(length)), id, listed});
}

void FoundCallback(const GUID&, const char* name, int16_t maxPlayers, int16_t currentPlayers, IDirectPlay8Address* host,
                   IDirectPlay8Address* device) {
  // The host address is kept with its reference and the device address given back at once. Each
  // answer is added, even if the same host answers twice.
  g_acting->found.push_back({name, maxPlayers, currentPlayers, host});
  if (device != nullptr) device->Release();
}

// Acts as that machine from here on.
cDirectPlayPeer* Use(Machine& m) {
  // Both globals change together: a callback that fired with only one of them set would write into
  // another machine's lists.
  g_acting = &m;
  cNetContext::SetCurrent(&m.context);
  cDirectPlayPeer* peer = cDirectPlayPeer::GetInstance();
  // Set on each call, because a close or DestroyInstance leaves the machine with a fresh peer that
  // does not know these callbacks yet.
  peer->SetReceiveCallback(&ReceiveCallback);
  peer->SetPlayerEventCallback(&EventCallback);
  return peer;
}

// With checkClose false a requested close stays pending; the tests that want it carried out pass
// true.
void Poll(Machine& m, bool checkClose = false) { Use(m)->Poll(checkClose); }

// The last machine in the list is left as the acting one, so a caller has to Use its own again
// before going on.
void PollAll(const std::vector<Machine*>& machines) {
  for (Machine* m : machines) Poll(*m);
}

// A set, so that two machines compare equal even if they list the players in different slots. Id 0
// marks an empty slot. Leaves `m` as the acting machine.
std::set<uint32_t> PlayerIds(Machine& m) {
  cDirectPlayPeer* peer = Use(m);
  std::set<uint32_t> ids;
  for (int16_t slot = 0; slot < cDirectPlayPeer::MAX_PLAYERS; ++slot)
    if (peer->GetPlayerId(slot) != 0) ids.insert(peer->GetPlayerId(slot));
  return ids;
}

// Counts this process's descriptors whose link in /proc reads "socket:[...]"; -1 when the folder
// cannot be opened.
int OpenSockets() {
  int n = 0;
  DIR* dir = opendir("/proc/self/fd");
  if (dir == nullptr) return -1;
  while (dirent* entry = readdir(dir)) {
    char path[300], target[300];
    snprintf(path, sizeof(path), "/proc/self/fd/%s", entry->d_name);
    ssize_t length = readlink(path, target, sizeof(target) - 1);
    if (length > 0 && std::strncmp(target, "socket:", 7) == 0) ++n;
  }
  closedir(dir);
  return n;
}

// What the wait hook needs while Connect blocks: whom to poll, and how far to move the joiner's
// clock at each wait.
struct WaitContext {
  Machine* joiner;
  std::vector<Machine*> others;
  DWORD advance;
};

// Called from inside the joiner's Connect. Without it a join could not finish in one thread, as
// the host would never be polled to answer.
void PumpOthersThenReturn(void* context) {
  auto* w = static_cast<WaitContext*>(context);
  for (Machine* m : w->others) Poll(*m);
  w->joiner->now += w->advance;
  // Polling the others made them current; Connect goes on after this return and must find its own
  // machine again.
  Use(*w->joiner);
}

// Joins the host at 127.0.0.1 (or the given address) while the others keep working.
int16_t Join(Machine& joiner, Machine& host, const char* name, std::vector<Machine*> others = {},
             IDirectPlay8Address* address = nullptr, DWORD advance = 0) {
  WaitContext w{&joiner, others, advance};
  // The host is polled first, then whoever is in the session already.
  w.others.insert(w.others.begin(), &host);
  joiner.context.Machine().waitHook = &PumpOthersThenReturn;
  joiner.context.Machine().waitHookContext = &w;
  // An address made here is released here; one passed in stays the caller's.
  IDirectPlay8Address* made =
      address == nullptr ? MakeAddress("127.0.0.1", host.context.Machine().listenPort) : nullptr;
  int16_t result = Use(joiner)->Connect(address != nullptr ? address : made, nullptr, cString(name), cString(name));
  if (made != nullptr) made->Release();
  // The hook's context is a local of this function, so it must not outlive the call.
  joiner.context.Machine().waitHook = nullptr;
  return result;
}

void HostTestGame(Machine& h, int32_t maxPlayers = 4) {
  ASSERT_EQ(0, Use(h)->Host(cDirectPlayPeer::SP_TCPIP, "Test Game", cString("Hal"), cString("Hal"), maxPlayers));
  ASSERT_NE(0, h.context.Machine().listenPort);
}

// A running session of three: h hosts, a is Ann and b is Bob. Messages between the two clients
// pass through the host.
struct ThreeMachines : ::testing::Test {
  Machine h, a, b;
  std::vector<Machine*> all{&h, &a, &b};
  void SetUp() override {
    HostTestGame(h);
    ASSERT_EQ(0, Join(a, h, "Ann"));
    // Ann is polled during Bob's join as well, since she is in the session he enters.
    ASSERT_EQ(0, Join(b, h, "Bob", {&a}));
    // A successful join only speaks for the joiner. The tests use ids and slots at once, so each
    // machine must first list all three players.
    ASSERT_TRUE(
        PumpUntil([&] { return PlayerIds(h).size() == 3 && PlayerIds(a).size() == 3 && PlayerIds(b).size() == 3; },
                  [&] { PollAll(all); }));
  }
  void TearDown() override { cNetContext::SetCurrent(nullptr); }
  // Makes `m` the acting machine as a side effect.
  uint32_t IdOf(Machine& m) { return Use(m)->GetLocalPlayer()->m_Id; }
  // What `from` sent `to` before this call has arrived once this returns true: a guaranteed
  // marker sent now travels behind it on the one ordered channel between the two (through the
  // host when neither is it). The marker is taken off `to`'s list.
  bool Flushed(Machine& from, Machine& to) {
    // Taken first, because IdOf switches to `to`, while the lookup and the send below have to run
    // as `from`.
    const uint32_t toId = IdOf(to);
    const int16_t slot = Use(from)->FindPlayerIndex(toId);
    if (slot < 0 || Use(from)->Send("marker", 6, slot, false, false, true) != 0) return false;
    auto isMarker = [](const Received& r) { return r.text == "marker"; };
    if (!PumpUntil([&] { return std::any_of(to.received.begin(), to.received.end(), isMarker); },
                   [&] { PollAll(all); }))
      return false;
    // Only the tests' own messages stay in the list, so they can count them exactly and flush the
    // same pair again.
    to.received.erase(std::find_if(to.received.begin(), to.received.end(), isMarker));
    return true;
  }
};

TEST(cDirectPlayPeer, ALocalSessionHasOnePlayerAndSendsToItselfWithoutASocket) {
  // Counted before the machine exists, so that a socket opened at any point of the local session
  // would show at the end.
  int socketsBefore = OpenSockets();
  Machine m;
  cDirectPlayPeer* peer = Use(m);
  ASSERT_EQ(0, peer->StartLocalSession());
  EXPECT_TRUE(peer->IsHost());
  EXPECT_TRUE(peer->IsLocalSession());
  EXPECT_EQ(1, peer->GetPlayerCount());
  // A local session's only player has id 1; the players of a network session get higher ones.
  EXPECT_EQ(1u, peer->GetPlayerId(0));
  EXPECT_EQ(0, peer->GetLocalIndex());
  EXPECT_EQ(0, peer->GetHostIndex());
  EXPECT_EQ(0, peer->PublishLocalPlayer());

  struct Case {
    const char* text;
    int16_t slot;
    bool deliverLocally;
    bool arrives;
  };
  // Slot -1 means everyone, and the flag then decides whether the sender hears itself. A message
  // to the own slot arrives even without the flag.
  const Case cases[] = {
      {"to all, delivered locally", -1, true, true},
      {"to all, not delivered locally", -1, false, false},
      {"to its own slot", 0, false, true},
  };
  for (const Case& c : cases) {
    m.received.clear();
    ASSERT_EQ(0, peer->Send(c.text, static_cast<uint16_t>(strlen(c.text)), c.slot, c.deliverLocally, false, true));
    // A local send is only queued; the next poll delivers it.
    EXPECT_TRUE(m.received.empty()) << c.text << ": delivered inside the send";
    peer->Poll(false);
    ASSERT_EQ(c.arrives ? 1u : 0u, m.received.size()) << c.text;
    if (c.arrives) {
      EXPECT_EQ(1u, m.received[0].sender);
      EXPECT_EQ(c.text, m.received[0].text);
    }
  }
  EXPECT_EQ(-1, peer->Send("x", 1, 3, true, false, false)) << "an empty slot";
  EXPECT_EQ(socketsBefore, OpenSockets());
  cNetContext::SetCurrent(nullptr);
}

TEST_F(ThreeMachines, EveryoneSeesTheSamePlayersAndAGuaranteedMessageArrivesOnceWithItsSender) {
  EXPECT_EQ(PlayerIds(h), PlayerIds(a));
  EXPECT_EQ(PlayerIds(h), PlayerIds(b));
  for (uint32_t id : PlayerIds(h)) EXPECT_GT(id, 1u);
  cDirectPlayPeer* onH = Use(h);
  EXPECT_TRUE(onH->IsHost());
  EXPECT_EQ(IdOf(h), onH->GetHostPlayer()->m_Id);
  EXPECT_STREQ("Ann", onH->FindPlayer(IdOf(a))->m_Name.GetText());
  EXPECT_FALSE(Use(a)->IsHost());
  EXPECT_EQ(IdOf(h), Use(b)->GetHostPlayer()->m_Id);
  EXPECT_STREQ("Bob", Use(a)->FindPlayer(IdOf(b))->m_Name.GetText());
  // One admitted event for Hal and two created events for Ann and Bob: the host's own player is
  // announced differently from those who join.
  EXPECT_EQ(1, h.Count(cDirectPlayPeer::EVENT_PLAYER_ADMITTED));  // the host's own player
  EXPECT_EQ(2, h.Count(cDirectPlayPeer::EVENT_PLAYER_CREATED));

  ASSERT_EQ(0, Use(a)->Send("hello all", 9, -1, false, false, true));
  // Once markers sent behind it have come, nothing more of it is on its way: not a second copy
  // to the host or to b, nor one back to a from the host's relay.
  ASSERT_TRUE(Flushed(a, h));
  ASSERT_TRUE(Flushed(a, b));
  ASSERT_TRUE(Flushed(h, a));
  for (Machine* m : {&h, &b}) {
    ASSERT_EQ(1u, m->received.size());
    EXPECT_EQ(IdOf(a), m->received[0].sender);
    EXPECT_EQ("hello all", m->received[0].text);
  }
  EXPECT_TRUE(a.received.empty());
}

TEST_F(ThreeMachines, AnUnguaranteedBurstArrivesInOrderOrNotAtAll) {
  // The texts run from "1000" to "1059", all four characters long, so comparing them as text is
  // comparing them as numbers.
  for (int i = 0; i < 60; ++i) {
    std::string text = std::to_string(1000 + i);
    ASSERT_EQ(0, Use(a)->Send(text.c_str(), 4, -1, false, false, false));
  }
  Poll(a);
  // Some arrive. A guaranteed marker behind the burst settles the rest: an unguaranteed
  // message that has not come before it is dropped if it ever comes.
  ASSERT_TRUE(PumpUntil([&] { return !b.received.empty(); }, [&] { PollAll(all); }));
  ASSERT_TRUE(Flushed(a, b));
  // Strictly rising: this rules out a message that came twice as well as one that came late. How
  // many were lost is left open.
  for (size_t i = 1; i < b.received.size(); ++i) EXPECT_LT(b.received[i - 1].text, b.received[i].text);
  for (auto& r : b.received) EXPECT_EQ(IdOf(a), r.sender);
}

TEST_F(ThreeMachines, APlayerWhoLeavesIsAnnouncedWhileStillListed) {
  // Read before the close, after which b has a new peer without a local player.
  uint32_t bId = IdOf(b);
  Use(b)->RequestClose();
  // RequestClose only notes the wish; this poll, told to look for it, carries it out.
  Poll(b, true);
  ASSERT_TRUE(PumpUntil(
      [&] {
        return h.Count(cDirectPlayPeer::EVENT_PLAYER_LEFT) == 1 && a.Count(cDirectPlayPeer::EVENT_PLAYER_LEFT) == 1;
      },
      [&] {
        PollAll({&h, &a});
      }));
  for (Machine* m : {&h, &a}) {
    const Event& left = m->events.back();
    EXPECT_EQ(bId, left.id);
    EXPECT_EQ("Bob", left.name);
    EXPECT_TRUE(left.stillListed);
    // Three while the event was raised, two afterwards: the player is removed only once the
    // listener has been told.
    EXPECT_EQ(2, Use(*m)->GetPlayerCount());
  }
  EXPECT_FALSE(Use(b)->IsHost());
  EXPECT_EQ(0, Use(b)->GetPlayerCount()) << "the closed wrapper was replaced by a fresh one";
}

TEST_F(ThreeMachines, TheHostClosingEndsTheSessionOnTheClients) {
  cDirectPlayPeer* before = Use(h);
  before->RequestClose();
  Poll(h, true);
  // Asked through Use again, since the poll above replaced the peer that `before` points to.
  EXPECT_FALSE(Use(h)->IsHost());
  EXPECT_EQ(0, Use(h)->GetPlayerCount());
  // Well within the peer time-out: the clients are told.
  ASSERT_TRUE(PumpUntil(
      [&] {
        return a.Count(cDirectPlayPeer::EVENT_SESSION_TERMINATED) == 1 &&
               b.Count(cDirectPlayPeer::EVENT_SESSION_TERMINATED) == 1;
      },
      [&] {
        PollAll({&a, &b});
      }));
}

TEST_F(ThreeMachines, ACloseOrDestructionInsideAPollWaitsForTheOutermostPoll) {
  // The host's listener closes and polls again from inside the poll that delivers.
  h.onReceive = [&](const Received& r) {
    // The echo comes back to this same handler; without this return each echo would send another
    // one without end.
    if (r.text == "echo") return;
    cDirectPlayPeer* peer = cDirectPlayPeer::GetInstance();
    peer->RequestClose();
    peer->Send("echo", 4, -1, true, false, true);
    peer->Poll(true);  // nested: neither closes nor lets the network deliver
  };
  ASSERT_EQ(0, Use(a)->Send("one", 3, -1, false, false, true));
  ASSERT_EQ(0, Use(a)->Send("two", 3, -1, false, false, true));
  // Four deliveries: "one" and its echo, then "two" and its echo. Each echo has depth 2, the
  // others depth 1.
  ASSERT_TRUE(PumpUntil([&] { return h.received.size() >= 4; },
                        [&] {
                          PollAll({&a, &b});
                          Poll(h);
                        }));
  EXPECT_EQ("one", h.received[0].text);
  EXPECT_EQ("echo", h.received[1].text) << "the nested poll delivers only the sends made since";
  EXPECT_EQ("two", h.received[2].text);
  for (const Received& r : h.received)
    if (r.depth > 1) {
      EXPECT_EQ("echo", r.text) << "no network delivery inside a delivery";
    }
  EXPECT_TRUE(Use(h)->IsHost()) << "no close inside the poll";
  // Destroys the peer from inside its own delivery: the object has to last until the poll that is
  // running on it returns.
  h.onReceive = [&](const Received&) { cDirectPlayPeer::DestroyInstance(); };
  ASSERT_EQ(0, Use(a)->Send("three", 5, -1, false, false, true));
  ASSERT_TRUE(PumpUntil([&] { return !h.context.HasPeer(); },
                        [&] {
                          PollAll({&a, &b});
                          // Polling goes through Use, which would make a new peer at once, and the
                          // wait for its absence would never end.
                          if (h.context.HasPeer()) Poll(h);
                        }));
  h.onReceive = nullptr;
  cDirectPlayPeer* fresh = Use(h);
  EXPECT_FALSE(fresh->IsHost());
}

TEST_F(ThreeMachines, WhileALevelLoadsSendsLeaveArrivalsWaitAndNoPeerIsDropped) {
  // While suspended, the host sends and relays as before but keeps what is addressed to it from
  // its callback.
  Use(h)->SetNetworkWorkSuspended(true);
  ASSERT_EQ(0, Use(h)->Send("from the loader", 15, -1, false, false, true));
  ASSERT_EQ(0, Use(a)->Send("to the loader", 13, -1, false, false, true));
  // Twelve seconds on the machines' clocks. The loading host still relays, so a marker from a
  // to b and one back show, each second, that it heard both and both heard it.
  for (int second = 0; second < 12; ++second) {
    // All clocks move together, a second at a time, with traffic in between: one jump of twelve
    // seconds would look like silence from the others.
    for (Machine* m : all) m->now += 1000;
    ASSERT_TRUE(Flushed(a, b)) << second;
    ASSERT_TRUE(Flushed(b, a)) << second;
  }
  ASSERT_TRUE(Flushed(h, a)) << "what the loader sent has arrived";
  // The host was polled many times in the loop, yet "to the loader" is still held back; the first
  // poll after the suspension hands it over.
  EXPECT_TRUE(h.received.empty());
  ASSERT_EQ(1u, a.received.size());
  EXPECT_EQ("from the loader", a.received[0].text);
  EXPECT_EQ(0, a.Count(cDirectPlayPeer::EVENT_SESSION_TERMINATED));
  Use(h)->SetNetworkWorkSuspended(false);
  Poll(h);
  ASSERT_EQ(1u, h.received.size());
  EXPECT_EQ(IdOf(a), h.received[0].sender);
  EXPECT_EQ(3, Use(h)->GetPlayerCount());
}

TEST_F(ThreeMachines, SlotQueriesCheckTheSlotAndLongNamesAreCut) {
  cDirectPlayPeer* peer = Use(a);
  // Slots 0 to 2 are taken, so 3 is the first empty one; the others lie below and far above the
  // range in use.
  for (int16_t slot : {int16_t(-1), int16_t(3), int16_t(8), int16_t(200)}) {
    EXPECT_EQ(0u, peer->GetPlayerId(slot)) << slot;
    EXPECT_STREQ("", peer->GetPlayerName(slot)) << slot;
    EXPECT_EQ(-1, peer->DestroyPlayer(slot)) << slot;
    // For Send, -1 is no bad slot but means everyone, so 9 stands in for it here.
    EXPECT_EQ(-1, peer->Send("x", 1, slot == -1 ? int16_t(9) : slot, false, false, false)) << slot;
  }
  EXPECT_EQ(-1, peer->FindPlayerIndex(424242));
  EXPECT_EQ(0, peer->GetPlayerLobbyId(424242));
  a.events.clear();
  // An unknown id is still announced, with an empty name, rather than passed over.
  peer->AnnouncePlayer(424242);
  ASSERT_EQ(1u, a.events.size());
  EXPECT_EQ(cDirectPlayPeer::EVENT_PLAYER_ADMITTED, a.events[0].code);
  EXPECT_EQ("", a.events[0].name);
  EXPECT_EQ(-1, peer->DestroyPeer(IdOf(h))) << "only the host removes players";

  std::string longName(200, 'n');
  ASSERT_EQ(0, Use(h)->SetLocalName(longName.c_str()));
  ASSERT_EQ(0, Use(h)->SetLocalLobbyId(-7));
  // The 200 characters arrive as 127.
  ASSERT_TRUE(PumpUntil([&] { return Use(a)->GetHostPlayer()->m_Name.GetLength() == 127; }, [&] { PollAll(all); }));
  EXPECT_GE(a.Count(cDirectPlayPeer::EVENT_PEER_INFO), 1);
  // The host gets -2 for an id it does not know, a client -1 whatever the id.
  EXPECT_EQ(-2, Use(h)->DestroyPeer(424242));
}

TEST(cDirectPlayPeer, SearchesFindTheHostByAddressAndByBroadcastUntilItStopsAccepting) {
  Machine h, a;
  HostTestGame(h);
  uint16_t port = h.context.Machine().listenPort;
  // A search asks at the searching machine's own port setting, so it has to be the port the host
  // listens on.
  a.context.SetPort(port);
  struct Case {
    const char* what;
    int32_t type;
    const char* address;
  };
  for (const Case& c : {Case{"by address", cDirectPlayPeer::SP_TCPIP, "127.0.0.1"},
                        Case{"by broadcast", cDirectPlayPeer::SP_TCPIP_LAN, ""}}) {
    // An answer from the case before would end the wait below at once.
    a.ClearFound();
    ASSERT_EQ(0, Use(a)->EnumHosts(c.type, c.address, &FoundCallback)) << c.what;
    ASSERT_TRUE(PumpUntil([&] { return !a.found.empty(); }, [&] { PollAll({&h, &a}); })) << c.what;
    EXPECT_EQ("Test Game", a.found[0].name) << c.what;
    EXPECT_EQ(4, a.found[0].maxPlayers) << c.what;
    // The one player is the host's own.
    EXPECT_EQ(1, a.found[0].currentPlayers) << c.what;
    Use(a)->CancelEnumHosts();
    PollAll({&h, &a});
  }
  // The search's answer is an address to join.
  ASSERT_EQ(0, Join(a, h, "Ann", {}, a.found[0].host));
  EXPECT_TRUE(PumpUntil([&] { return Use(a)->GetPlayerCount() == 2; }, [&] { PollAll({&h, &a}); }));

  Use(h)->SetAccepting(false);
  Machine late;
  late.context.SetPort(port);
  ASSERT_EQ(0, Use(late)->EnumHosts(cDirectPlayPeer::SP_TCPIP, "127.0.0.1", &FoundCallback));
  // The host hears the search and leaves it unanswered: no answer is on its way.
  ASSERT_TRUE(PumpUntil([&] { return h.Logged("not answered"); }, [&] { PollAll({&h, &late}); }));
  Poll(late);
  EXPECT_TRUE(late.found.empty());
  Use(late)->CancelEnumHosts();
  // A host that has stopped accepting refuses a direct join too, not only searches.
  EXPECT_EQ(-1, Join(late, h, "Lou", {&a}));
  EXPECT_TRUE(late.Logged("refused"));
  cNetContext::SetCurrent(nullptr);
}

TEST(cDirectPlayPeer, FailedSessionsLeaveTheMachineAsItWas) {
  Machine m, quiet;
  cDirectPlayPeer* peer = Use(m);
  // This local session is what each failure below must leave in place.
  ASSERT_EQ(0, peer->StartLocalSession());
  EXPECT_EQ(-1, peer->Host(7, "Bad", cString("a"), cString("a"), 4)) << "no such provider";
  EXPECT_EQ(-1, peer->Host(cDirectPlayPeer::SP_IPX, "Bad", cString("a"), cString("a"), 4));
  EXPECT_EQ(-1, peer->EnumHosts(cDirectPlayPeer::SP_MODEM, "", &FoundCallback));
  {
    // The game's port is taken by another host.
    Machine other;
    HostTestGame(other);
    m.context.SetPort(other.context.Machine().listenPort);
    // HostTestGame made the other machine the acting one. Switching back also means the current
    // context is not the one that ends with this block.
    peer = Use(m);
    EXPECT_EQ(-1, peer->Host(cDirectPlayPeer::SP_TCPIP, "Second", cString("a"), cString("a"), 4));
    EXPECT_TRUE(m.Logged("cannot open UDP port"));
    m.context.SetPort(0);
  }
  peer = Use(m);
  EXPECT_TRUE(peer->IsLocalSession());
  // A join of an address where nothing answers ends at its deadline.
  ENetSocket silent = enet_socket_create(ENET_SOCKET_TYPE_DATAGRAM);
  ENetAddress local{};
  enet_address_set_host_ip(&local, "127.0.0.1");
  ASSERT_EQ(0, enet_socket_bind(silent, &local));
  enet_socket_get_address(silent, &local);
  // `quiet` hosts nothing; it only lends Join the port number to build the address from.
  quiet.context.Machine().listenPort = local.port;
  // Each wait moves the joiner's clock by 100 ms, so ten waits make a second and the deadline
  // comes soon.
  EXPECT_EQ(-1, Join(m, quiet, "Ann", {}, nullptr, 100));
  enet_socket_destroy(silent);
  quiet.context.Machine().listenPort = 0;
  EXPECT_TRUE(m.Logged("no answer from the host"));
  peer = Use(m);
  EXPECT_TRUE(peer->IsHost());
  EXPECT_TRUE(peer->IsLocalSession());
  EXPECT_EQ(1, peer->GetPlayerCount());
  EXPECT_EQ(1u, peer->GetPlayerId(0));

  // A lobby-launched join: no lobby exists, so its session has no host to join.
  DPL_CONNECTION_SETTINGS lobby{};
  lobby.dwSize = sizeof(lobby);
  lobby.dpnAppDesc = Desc(4);
  peer->SetLobbyConnection(&lobby);
  EXPECT_EQ(-1, peer->Connect(nullptr, nullptr, cString("Ann"), cString("Ann")));
  EXPECT_TRUE(peer->IsLocalSession());
  cNetContext::SetCurrent(nullptr);
}

TEST(cDirectPlayPeer, EveryOperationWithoutAPeerObjectFails) {
  Machine m;
  // Constructed directly rather than through GetInstance, which the other tests use to get a
  // working peer.
  cDirectPlayPeer bare(&m.context);  // its objects never made
  EXPECT_EQ(-1, bare.Host(cDirectPlayPeer::SP_TCPIP, "x", cString("a"), cString("a"), 4));
  EXPECT_EQ(-1, bare.EnumHosts(cDirectPlayPeer::SP_TCPIP, "127.0.0.1", &FoundCallback));
  EXPECT_EQ(-1, bare.Connect(nullptr, nullptr, cString("a"), cString("a")));
  EXPECT_EQ(-1, bare.Send("x", 1, -1, true, false, false));
  EXPECT_EQ(-1, bare.PublishLocalPlayer());
  EXPECT_EQ(-1, bare.DestroyPeer(5));
  EXPECT_EQ(-1, bare.TerminateSession());
  // Poll returns nothing to check; the test is that it comes back and leaves the player count at
  // 0.
  bare.Poll(false);
  EXPECT_EQ(0, bare.GetPlayerCount());
}

TEST(cDirectPlayPeer, TheLocalAddressesAreRealInterfaces) {
  Machine m;
  cDirectPlayPeer* peer = Use(m);
  int16_t count = peer->GetLocalAddressCount();
  // A computer without a network may have no address at all; the loop then checks nothing, and
  // only the two bad indices below are tested.
  ASSERT_GE(count, 0);
  for (int16_t i = 0; i < count; ++i) {
    cString text = peer->GetLocalAddress(i);
    // Loopback addresses are left out of the list, as no other computer could join through them.
    EXPECT_NE(0, std::strncmp(text.GetText(), "127.", 4)) << text.GetText();
    unsigned parts[4];
    EXPECT_EQ(4, sscanf(text.GetText(), "%u.%u.%u.%u", &parts[0], &parts[1], &parts[2], &parts[3]));
  }
  // The count itself is the first index past the end, and with -1 it gives an empty string instead
  // of an address.
  EXPECT_TRUE(peer->GetLocalAddress(count).IsEmpty());
  EXPECT_TRUE(peer->GetLocalAddress(-1).IsEmpty());
  cNetContext::SetCurrent(nullptr);
}

}  // namespace QM_FILE_LOCAL
