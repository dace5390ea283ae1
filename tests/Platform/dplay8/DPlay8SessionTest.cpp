/*
 * Drives several network nodes by hand through whole sessions on the loopback address and checks
 * which events, messages, results and log lines each one gets. The tests move a session along by
 * working its nodes, usually in PumpUntil, which repeats a step until a condition holds. Time-outs
 * are reached by adding milliseconds to a node's own clock. Player ids are not kept anywhere by
 * the tests: PlayerOf and Players derive them from the events a node has recorded. RawClient and
 * FakeHost replace one side of a connection and write the wire format directly, so that input a
 * Node would not send can be tried.
 */
#include <gtest/gtest.h>

#include <sys/socket.h>

#include <enet/enet.h>

#include <algorithm>
#include <memory>
#include <set>

#include "Nodes.h"
#include "Platform/dplay8/DPlay8Wire.h"

namespace QM_FILE_LOCAL {

using namespace dp8wire;

// Counts create events in arrival order from zero, including players destroyed since. With too few
// events the result is 0, which is no player's id but the target that addresses everyone, so look
// an id up only after the node has heard of that player.
DPNID PlayerOf(const Node& n, int index) {
  int seen = 0;
  // The count rises only on create events, because the right side of the && is skipped for others.
  // For create 2, destroy 2, create 3, index 1 gives 3.
  for (auto& e : n.events)
    if (e.first == DPN_MSGID_CREATE_PLAYER && seen++ == index) return e.second;
  return 0;
}

// Replays the events in order, so the set holds who is present now: create 2, create 3, destroy 2
// leaves only 3.
std::set<DPNID> Players(const Node& n) {
  std::set<DPNID> ids;
  for (auto& e : n.events) {
    if (e.first == DPN_MSGID_CREATE_PLAYER) ids.insert(e.second);
    if (e.first == DPN_MSGID_DESTROY_PLAYER) ids.erase(e.second);
  }
  return ids;
}

// The text travels without its terminating zero, so a receiver must build its string from the byte
// count, as the check for "three" does.
HRESULT SendTo(Node& n, DPNID target, const char* text, DWORD flags) {
  DPN_BUFFER_DESC b;
  b.dwBufferSize = static_cast<DWORD>(strlen(text));
  b.pBufferData = reinterpret_cast<BYTE*>(const_cast<char*>(text));
  return n.peer->SendTo(target, &b, 1, 0, nullptr, nullptr, flags);
}

// A client of our own making that speaks the host's protocol as a hostile program might.
struct RawClient {
  ENetHost* host = nullptr;
  ENetPeer* peer = nullptr;
  bool connected = false;

  // Only starts the connection. ENet finishes the handshake while both sides are serviced, so
  // connected stays false until a later Service sees the event.
  explicit RawClient(uint16_t port) {
    host = enet_host_create(nullptr, 1, 1, 0, 0);
    static const char kDevice[] = "lo";
    // Keeps this socket's traffic on the loopback interface; the size includes the terminating
    // zero of the name.
    setsockopt(host->socket, SOL_SOCKET, SO_BINDTODEVICE, kDevice, sizeof(kDevice));
    ENetAddress to{};
    enet_address_set_host_ip(&to, "127.0.0.1");
    to.port = port;
    peer = enet_host_connect(host, &to, 1, kMagic);
  }
  // Frees the peer along with the host, and ENet sends the far side no notice of it.
  ~RawClient() { enet_host_destroy(host); }
  // Drains what is waiting and returns at once, since the time-out is zero. A received packet
  // belongs to the caller, so it has to be destroyed here even though its content is ignored.
  void Service() {
    ENetEvent e;
    while (enet_host_service(host, &e, 0) > 0) {
      if (e.type == ENET_EVENT_TYPE_CONNECT) connected = true;
      if (e.type == ENET_EVENT_TYPE_DISCONNECT) connected = false;
      if (e.type == ENET_EVENT_TYPE_RECEIVE) enet_packet_destroy(e.packet);
    }
  }
  // ENet takes over the packet once it is queued. The flush puts it on the wire now instead of at
  // the next Service.
  void Send(const std::vector<uint8_t>& bytes) {
    enet_peer_send(peer, 0, enet_packet_create(bytes.data(), bytes.size(), ENET_PACKET_FLAG_RELIABLE));
    enet_host_flush(host);
  }
  // Writes the fields in the order the host reads them: kind, magic, version, application, then
  // the player's info. Call it only once connected is true; it is what turns a bare connection
  // into a player.
  void Hello() {
    std::vector<uint8_t> b;
    Writer w(&b);
    w.U8(kHello);
    w.U32(kMagic);
    w.U16(kVersion);
    w.Guid(kTestApp);
    WriteInfo(w, u"raw", nullptr, 0);
    Send(b);
  }
};

struct Session : ::testing::Test {
  Node h, a, b;
  // The order of joining matters: the host's create events come out as h, a, b, so the tests can
  // take a at index 1 and b at index 2. The final wait is needed because a node may hear of a
  // later joiner some steps after that joiner's own connect has returned.
  void SetUp() override {
    HostOn(h, 4);
    ASSERT_EQ(DPN_OK, Join(a, h));
    ASSERT_EQ(DPN_OK, Join(b, h, {&a}));
    ASSERT_TRUE(PumpUntil([&] { return Players(h).size() == 3 && Players(a).size() == 3 && Players(b).size() == 3; },
                          [&] {
                            WorkAll({&h, &a, &b});
                          }));
  }
};

TEST_F(Session, HostGivesOutIdsAndRelaysDirectSendsWithTheTrueSender) {
  EXPECT_EQ(Players(h), Players(a));
  EXPECT_EQ(Players(h), Players(b));
  for (DPNID id : Players(h)) EXPECT_GT(id, 1u);
  DPNID aId = PlayerOf(a, 1), bId = PlayerOf(b, 2);  // after the host, each joiner
  ASSERT_NE(aId, bId);

  ASSERT_TRUE(SUCCEEDED(SendTo(a, bId, "to b", DPNSEND_GUARANTEED)));
  ASSERT_TRUE(PumpUntil([&] { return b.received.size() == 1; }, [&] { WorkAll({&h, &a, &b}); }));
  // The message came through the host, yet the sender reported has to be a.
  EXPECT_EQ(aId, b.received[0].sender);
  // The host relayed it in the step that would have delivered it to itself, and anything it
  // sent back to a is there once a marker behind it is.
  ASSERT_TRUE(Flushed(h, a, aId, [&] { WorkAll({&h, &a, &b}); }));
  EXPECT_TRUE(h.received.empty());
  EXPECT_TRUE(a.received.empty());
  // An id that nobody holds is refused by the call itself, before anything is sent.
  EXPECT_EQ(DPNERR_INVALIDPLAYER, SendTo(a, 9999, "nobody", 0));
}

// Each case performs one act, waits for the host to log it, then sends from a to b to show that
// the session still works.
TEST_F(Session, HostileInputIsLoggedAndDropsNothingElse) {
  DPNID aId = PlayerOf(a, 1), bId = PlayerOf(b, 2);
  const uint16_t port = h.tm.machine.listenPort;

  struct Case {
    const char* what;
    std::function<void()> act;
    const char* logged;
  };
  // The lambdas capture this pointer by reference and read it only when they run, so the table can
  // be built before the client exists.
  RawClient* raw = nullptr;
  std::vector<Case> cases = {
      {"raw UDP garbage",
       [&] {
         ENetSocket s = enet_socket_create(ENET_SOCKET_TYPE_DATAGRAM);
         ENetAddress to{};
         enet_address_set_host_ip(&to, "127.0.0.1");
         to.port = port;
         uint8_t junk[32] = {1, 2, 3};
         // Two datagrams are sent: the first three bytes alone, then all 32, of which the rest are
         // zero.
         for (size_t size : {size_t{3}, sizeof(junk)}) {
           ENetBuffer buffer{junk, size};
           enet_socket_send(s, &to, &buffer, 1);
         }
         enet_socket_destroy(s);
       },
       "unreadable datagram"},
      {"a malformed search datagram",
       [&] {
         ENetSocket s = enet_socket_create(ENET_SOCKET_TYPE_DATAGRAM);
         ENetAddress to{};
         enet_address_set_host_ip(&to, "127.0.0.1");
         to.port = port;
         uint8_t query[] = {'Q', 'M', 'E', 'Q', 1};
         ENetBuffer buffer{query, sizeof(query)};
         enet_socket_send(s, &to, &buffer, 1);
         enet_socket_destroy(s);
       },
       "malformed search datagram"},
      {"a truncated transport packet",
       [&] {
         // A send carries a four-byte target after its kind, and only two bytes follow here, so
         // the target cannot be read.
         raw->Send({kSend, 0, 0});
       },
       "malformed packet"},
      {"a client claiming another sender",
       [&] {
         std::vector<uint8_t> bytes;
         Writer w(&bytes);
         // Names a as the sender in the message form a host uses for relaying. If it were
         // believed, the raw client could speak in a's name.
         w.U8(kRelay);
         w.U32(aId);
         w.U8(kFlagGuaranteed);
         w.Bytes("forged", 6);
         raw->Send(bytes);
       },
       "which only a host sends"},
      {"a message to a player who does not exist",
       [&] {
         std::vector<uint8_t> bytes;
         Writer w(&bytes);
         w.U8(kSend);
         // No player has this id. The two bytes after it are the flags and a one-byte payload.
         w.U32(424242);
         w.U8(0);
         w.U8(7);
         raw->Send(bytes);
       },
       "not another player"},
  };

  RawClient client(port);
  raw = &client;
  ASSERT_TRUE(PumpUntil([&] { return client.connected; },
                        [&] {
                          client.Service();
                          h.Work();
                        }));
  client.Hello();
  // The raw client takes the last of the four places, the host's own included. The cases that go
  // through it therefore come from an admitted player, not from a stranger.
  ASSERT_TRUE(PumpUntil([&] { return Players(h).size() == 4; },
                        [&] {
                          client.Service();
                          WorkAll({&h, &a, &b});
                        }));
  for (const Case& c : cases) {
    // Only lines added from here on count, so text logged by an earlier case cannot satisfy this
    // one.
    size_t before = h.tm.log.size();
    c.act();
    EXPECT_TRUE(PumpUntil(
        [&] {
          for (size_t i = before; i < h.tm.log.size(); ++i)
            if (h.tm.log[i].find(c.logged) != std::string::npos) return true;
          return false;
        },
        [&] {
          client.Service();
          WorkAll({&h, &a, &b});
        }))
        << c.what;
    // The session carries on: the others are all there and still talk.
    EXPECT_EQ(4u, Players(h).size()) << c.what;
    EXPECT_EQ(0, b.Count(DPN_MSGID_TERMINATE_SESSION)) << c.what;
    // Emptied so that the count below covers only what arrives from here on.
    b.received.clear();
    ASSERT_TRUE(SUCCEEDED(SendTo(a, bId, "still here", DPNSEND_GUARANTEED)));
    ASSERT_TRUE(PumpUntil([&] { return !b.received.empty(); },
                          [&] {
                            client.Service();
                            WorkAll({&h, &a, &b});
                          }))
        << c.what;
    EXPECT_EQ(aId, b.received[0].sender) << c.what;
    EXPECT_EQ(1u, b.received.size()) << c.what << ": nothing forged got through";
  }
}

TEST_F(Session, AVanishedPlayerIsDroppedAfterThePeerTimeOutAndTheRestStays) {
  DPNID hId = PlayerOf(h, 0), aId = PlayerOf(a, 1), bId = PlayerOf(b, 2);
  a.Vanish();
  // The silence is measured on the machines' own clocks, moved a second at a time; within each
  // second the host and b hear from each other (a marker each way), however slow the machine.
  for (int second = 0; second < 12 && Players(h).count(aId) != 0; ++second) {
    h.tm.now += 1000;
    b.tm.now += 1000;
    ASSERT_TRUE(Flushed(h, b, bId, [&] { WorkAll({&h, &b}); })) << second;
    ASSERT_TRUE(Flushed(b, h, hId, [&] { WorkAll({&h, &b}); })) << second;
  }
  // The host's list drops a first and b learns of it from the host, so b needs further steps after
  // the loop ends.
  ASSERT_TRUE(PumpUntil([&] { return Players(b).count(aId) == 0; }, [&] { WorkAll({&h, &b}); }));
  EXPECT_EQ(0u, Players(h).count(aId));
  EXPECT_EQ(0u, Players(b).count(aId));
  EXPECT_EQ(2u, Players(b).size());
  EXPECT_EQ(0, b.Count(DPN_MSGID_TERMINATE_SESSION));
  EXPECT_TRUE(h.tm.Logged("silent"));
}

TEST_F(Session, WhileDeliveriesWaitTheNetworkIsKeptAliveAndNothingIsLost) {
  DPNID aId = PlayerOf(a, 1), bId = PlayerOf(b, 2);
  for (const char* text : {"one", "two", "three"}) ASSERT_TRUE(SUCCEEDED(SendTo(a, 0, text, DPNSEND_GUARANTEED)));
  // A long load on the host: twelve seconds of work without deliveries. The host relays while
  // it services, so a marker from a to b and one back show, each second, that the host heard
  // both and both heard the host; the first shows too that a's three have reached the host.
  auto serviceOnly = [&] {
    // Service-only work moves traffic but holds back the handler calls, which is why h.received
    // must still be empty after the loop.
    h.pool->DoWork(100, DP8WORK_SERVICE_ONLY);
    a.Work();
    b.Work();
  };
  // Twelve seconds is also the span within which a vanished player is expected to be dropped, so a
  // host that stopped servicing would lose its players here. All three clocks move because each
  // node measures silence on its own.
  for (int second = 0; second < 12; ++second) {
    h.tm.now += 1000;
    a.tm.now += 1000;
    b.tm.now += 1000;
    ASSERT_TRUE(Flushed(a, b, bId, serviceOnly)) << second;
    ASSERT_TRUE(Flushed(b, a, aId, serviceOnly)) << second;
  }
  EXPECT_TRUE(h.received.empty());
  // One ordinary step hands over all that was held back, in the order sent.
  h.Work();
  ASSERT_EQ(3u, h.received.size());
  EXPECT_EQ(aId, h.received[0].sender);
  EXPECT_EQ("three", std::string(h.received[2].bytes.begin(), h.received[2].bytes.end()));
  EXPECT_EQ(3u, Players(h).size());
  EXPECT_EQ(0, a.Count(DPN_MSGID_TERMINATE_SESSION));
}

TEST_F(Session, ACloseInsideTheHandlerFinishesAfterTheDelivery) {
  // Closes the host from within its own receive call, while two more messages may be waiting
  // behind the first.
  h.onMessage = [&](DWORD id) {
    if (id == DPN_MSGID_RECEIVE) h.peer->Close(0);
  };
  for (const char* text : {"one", "two", "three"}) ASSERT_TRUE(SUCCEEDED(SendTo(a, 0, text, DPNSEND_GUARANTEED)));
  ASSERT_TRUE(PumpUntil([&] { return !h.received.empty(); }, [&] { WorkAll({&a, &h}); }));
  // The others hear of the end only once the close has finished: from then on the host has no
  // handler to deliver to.
  ASSERT_TRUE(PumpUntil([&] { return a.terminated != 0 && b.terminated != 0; }, [&] { WorkAll({&a, &b, &h}); }));
  h.Work();
  EXPECT_EQ(1u, h.received.size()) << "nothing is delivered after the close";
  // The object can start again.
  h.onMessage = nullptr;
  // The closing callback has to be gone first, or the next message received would close the host
  // again. After a Close the peer needs its handler registered anew before it can host.
  ASSERT_EQ(DPN_OK, h.peer->Initialize(&h, &Node::Handler, 0));
  HostOn(h, 2);
}

TEST_F(Session, TheHostClosingEndsTheSessionOnEveryClient) {
  h.peer->Close(0);
  // Only a and b are worked here, so the news must reach them without another turn of the host.
  ASSERT_TRUE(PumpUntil([&] { return a.terminated != 0 && b.terminated != 0; }, [&] { WorkAll({&a, &b}); }));
  EXPECT_EQ(DPNERR_HOSTTERMINATEDSESSION, a.terminated);
  EXPECT_EQ(DPNERR_NOCONNECTION, SendTo(a, 0, "late", 0));
}

TEST(DPlay8Session, AHostThatVanishesEndsTheSessionAfterThePeerTimeOut) {
  Node h, a;
  HostOn(h, 2);
  ASSERT_EQ(DPN_OK, Join(a, h));
  h.Vanish();
  // Nobody is left to hear from: a turn per second of a's own clock is all the wait.
  for (int second = 0; second < 12 && a.terminated == 0; ++second) {
    a.tm.now += 1000;
    a.Work();
  }
  // A host lost to silence gives a different result from one that closed, which gives
  // DPNERR_HOSTTERMINATEDSESSION.
  EXPECT_EQ(DPNERR_CONNECTIONLOST, a.terminated);
  EXPECT_TRUE(a.tm.Logged("host silent"));
}

TEST(DPlay8Session, AFullSessionRefusesBeforeTheApplicationHearsOfTheJoiner) {
  Node h, a, b;
  HostOn(h, 2);
  ASSERT_EQ(DPN_OK, Join(a, h));
  // The host sends its refusal once it has decided, so the decision is all made by now.
  EXPECT_EQ(DPNERR_SESSIONFULL, Join(b, h, {&a}));
  // The one indication is for a. The host's limit of two counts itself, so b is turned away
  // without its application being asked.
  EXPECT_EQ(1, h.indications);
  EXPECT_EQ(2u, Players(h).size());
  EXPECT_TRUE(h.tm.Logged("session is full"));
  EXPECT_TRUE(b.tm.Logged("refused"));
}

TEST(DPlay8Session, ANinthPlayerIsRefusedWhateverTheHostAskedFor) {
  Node h;
  HostOn(h, 20);
  std::vector<std::unique_ptr<Node>> joiners;
  std::vector<Node*> running;
  // Seven joiners and the host make eight, the most a session holds even though twenty were asked
  // for. The nodes are held by pointer, so the addresses in running stay valid while the vector
  // grows.
  for (int i = 0; i < 7; ++i) {
    joiners.push_back(std::make_unique<Node>());
    ASSERT_EQ(DPN_OK, Join(*joiners.back(), h, running)) << "joiner " << i;
    running.push_back(joiners.back().get());
  }
  Node ninth;
  EXPECT_EQ(DPNERR_SESSIONFULL, Join(ninth, h, running));
  EXPECT_TRUE(PumpUntil([&] { return Players(*joiners.back()).size() == 8; },
                        [&] {
                          h.Work();
                          WorkAll(running);
                        }));
  EXPECT_EQ(7, h.indications);
  EXPECT_EQ(8u, Players(h).size());
}

TEST(DPlay8Session, ConnectionsBeyondTheHostsRoomTimeOutAndSilentOnesAreDropped) {
  Node h, late;
  HostOn(h, 8);
  std::vector<std::unique_ptr<RawClient>> silent;
  // These connect at the transport level and never send a hello, so they use up connections
  // without becoming players.
  for (int i = 0; i < 12; ++i) silent.push_back(std::make_unique<RawClient>(h.tm.machine.listenPort));
  ASSERT_TRUE(PumpUntil([&] { return std::all_of(silent.begin(), silent.end(), [](auto& c) { return c->connected; }); },
                        [&] {
                          for (auto& c : silent) c->Service();
                          h.Work();
                        }));
  // The next connection finds no room: it ends at its connect deadline.
  EXPECT_EQ(DPNERR_TIMEDOUT, Join(late, h, {}, 100));
  EXPECT_TRUE(late.tm.Logged("no answer from the host"));
  EXPECT_TRUE(h.tm.Logged("turned away"));
  // Joiners that never say hello are dropped at the admission deadline, and room returns.
  h.tm.now += 11000;
  h.Work();
  EXPECT_TRUE(h.tm.Logged("not admitted within"));
  Node next;
  EXPECT_EQ(DPN_OK, Join(next, h));
}

// A host of our own making that answers a joiner's hello with what the case gives.
struct FakeHost {
  ENetHost* host = nullptr;
  // The whole list is sent, in order, for each packet received.
  std::vector<std::vector<uint8_t>> answers;
  Node* joiner = nullptr;
  // Milliseconds added to the joiner's clock on every turn. At 100 a turn, a connect deadline of
  // 5000 ms passes after 50 turns without any real waiting.
  DWORD advance = 0;

  // The port stays zero, so the system picks a free one, which Port reads back.
  FakeHost() {
    ENetAddress at{};
    enet_address_set_host_ip(&at, "127.0.0.1");
    host = enet_host_create(&at, 2, 1, 0, 0);
  }
  ~FakeHost() { enet_host_destroy(host); }
  uint16_t Port() {
    ENetAddress bound{};
    enet_socket_get_address(host->socket, &bound);
    return bound.port;
  }
  // Runs as the joiner's wait hook, so the fake host gets its turns while the synchronous Connect
  // is still waiting. Any packet is taken for the hello and its content is not looked at. The
  // clock moves even on turns with no event, or a case without a usable answer would never end.
  static void Turn(void* context) {
    FakeHost* f = static_cast<FakeHost*>(context);
    ENetEvent e;
    while (enet_host_service(f->host, &e, 0) > 0) {
      if (e.type != ENET_EVENT_TYPE_RECEIVE) continue;
      enet_packet_destroy(e.packet);
      for (auto& answer : f->answers)
        enet_peer_send(e.peer, 0, enet_packet_create(answer.data(), answer.size(), ENET_PACKET_FLAG_RELIABLE));
      enet_host_flush(f->host);
    }
    f->joiner->tm.now += f->advance;
  }
};

TEST(DPlay8Session, AJoinerRefusesAHostsMalformedAnswers) {
  // Builds a welcome whose player list need not agree with its self and host ids, which is how the
  // cases make wrong ones. The count always matches the list, so such a welcome can be read in
  // full and is wrong only in what it says.
  auto welcome = [](DPNID self, DPNID host, std::vector<DPNID> listed) {
    std::vector<uint8_t> b;
    Writer w(&b);
    w.U8(kWelcome);
    w.U32(self);
    w.U32(host);
    w.U32(4);
    w.Guid(kTestApp);
    w.U16(0);
    w.U8(static_cast<uint8_t>(listed.size()));
    for (DPNID id : listed) {
      w.U32(id);
      w.U32(id == host ? DPNPLAYER_HOST : 0);
      WriteInfo(w, u"p", nullptr, 0);
    }
    return b;
  };
  std::vector<uint8_t> truncated = welcome(3, 2, {2, 3});
  // The cut falls in the last player's entry while the count still promises two players.
  truncated.resize(truncated.size() - 3);
  struct Case {
    const char* what;
    std::vector<std::vector<uint8_t>> answers;
    HRESULT result;
    const char* logged;
  };
  // A readable but wrong welcome ends the connect at once. A packet that is cut short or comes too
  // early is only logged, and the joiner waits on until its deadline. The refusal carries a zero
  // result, which as an HRESULT means success, so Connect must return a failure of its own.
  const std::vector<Case> cases = {
      {"a welcome that leaves the joiner out", {welcome(3, 2, {2})}, DPNERR_GENERIC, "lists the players wrongly"},
      {"a welcome that lists a player twice", {welcome(3, 2, {2, 3, 3})}, DPNERR_GENERIC, "lists the players wrongly"},
      {"a truncated welcome, then nothing", {truncated}, DPNERR_TIMEDOUT, "malformed packet"},
      {"a relay before any welcome", {{kRelay, 2, 0, 0, 0, 0, 'x'}}, DPNERR_TIMEDOUT, "before its welcome"},
      {"a refusal that says nothing failed", {{kRefuse, 0, 0, 0, 0}}, DPNERR_HOSTREJECTEDCONNECTION, "refused"},
  };
  for (const Case& c : cases) {
    Node joiner;
    FakeHost fake;
    fake.answers = c.answers;
    fake.joiner = &joiner;
    fake.advance = 100;
    joiner.tm.machine.waitHook = &FakeHost::Turn;
    joiner.tm.machine.waitHookContext = &fake;
    IDirectPlay8Address* address = MakeAddress("127.0.0.1", fake.Port());
    DPN_APPLICATION_DESC d = Desc(0);
    EXPECT_EQ(c.result, joiner.peer->Connect(&d, address, nullptr, nullptr, nullptr, nullptr, 0, nullptr, nullptr,
                                             nullptr, DPNCONNECT_SYNC))
        << c.what;
    address->Release();
    // The fake host is declared after the joiner and so is destroyed before it; a hook left in
    // place would point at a dead object while the joiner is torn down.
    joiner.tm.machine.waitHook = nullptr;
    EXPECT_TRUE(joiner.tm.Logged(c.logged)) << c.what;
    // Gives anything still queued a chance to be delivered before checking that no player was
    // announced.
    joiner.Work();
    EXPECT_EQ(0, joiner.Count(DPN_MSGID_CREATE_PLAYER)) << c.what;
    EXPECT_EQ(DPNERR_NOCONNECTION, SendTo(joiner, 0, "x", 0)) << c.what;
  }
}

TEST(DPlay8Session, OperationsFailCleanlyOutsideASession) {
  Node n;
  DPN_APPLICATION_DESC d = Desc(4);
  EXPECT_EQ(DPNERR_NOCONNECTION, SendTo(n, 0, "x", 0));
  EXPECT_EQ(DPNERR_NOTHOST, n.peer->TerminateSession(nullptr, 0, 0));
  EXPECT_EQ(DPNERR_NOTHOST, n.peer->DestroyPeer(5, nullptr, 0, 0));
  DWORD size = 0;
  EXPECT_EQ(DPNERR_INVALIDPLAYER, n.peer->GetPeerInfo(5, nullptr, &size, 0));
  IDirectPlay8Address* noHost = MakeAddress(nullptr, 1);
  EXPECT_EQ(DPNERR_INVALIDHOSTADDRESS, n.peer->Connect(&d, noHost, nullptr, nullptr, nullptr, nullptr, 0, nullptr,
                                                       nullptr, nullptr, DPNCONNECT_SYNC));
  noHost->Release();
  EXPECT_EQ(DPNERR_INVALIDHANDLE, n.peer->RegisterLobby(1, nullptr, DPNLOBBY_REGISTER));
  // A nested work step is refused, so a handler cannot reorder or free what the outer one holds.
  n.tm.machine.workDepth = 1;
  EXPECT_EQ(DPNERR_NOTALLOWED, n.pool->DoWork(100, 0));
  // The depth was raised by hand, so no outer step will lower it again.
  n.tm.machine.workDepth = 0;
}

TEST(DPlay8Session, ALobbyLaunchFindsNoLobby) {
  IDirectPlay8LobbiedApplication* lobby = nullptr;
  ASSERT_EQ(DPN_OK, DirectPlay8Create(nullptr, CLSID_DirectPlay8LobbiedApplication, reinterpret_cast<void**>(&lobby)));
  // Starts at a value other than zero, so that the check below proves Initialize wrote to it.
  DPNHANDLE connection = 99;
  ASSERT_EQ(DPN_OK, lobby->Initialize(
                        nullptr, [](void*, DWORD, void*) -> HRESULT { return 0; }, &connection, 0));
  EXPECT_EQ(0u, connection);
  DWORD size = 0;
  EXPECT_TRUE(FAILED(lobby->GetConnectionSettings(connection, nullptr, &size, 0)));
  lobby->Close(0);
  lobby->Release();
}

TEST(DPlay8Address, ComponentsAndProviders) {
  IDirectPlay8Address* a = MakeAddress("127.0.0.1", 23975);
  EXPECT_EQ(DPNERR_UNSUPPORTED, a->SetSP(&CLSID_DP8SP_IPX));
  EXPECT_EQ(DPNERR_UNSUPPORTED, a->SetSP(&CLSID_DP8SP_MODEM));
  // Two characters of two bytes each fill the four bytes given; with the terminator it would take
  // six.
  EXPECT_EQ(DPNERR_INVALIDPARAM, a->AddComponent(DPNA_KEY_HOSTNAME, u"ab", 4, DPNA_DATATYPE_STRING))
      << "a string without its terminator";
  // A DWORD component has to be four bytes long, and this one is two.
  EXPECT_EQ(DPNERR_INVALIDPARAM, a->AddComponent(DPNA_KEY_PORT, "xy", 2, DPNA_DATATYPE_DWORD));
  IDirectPlay8Address* copy = nullptr;
  ASSERT_EQ(DPN_OK, a->Duplicate(&copy));
  // Releasing the source before reading shows that the copy keeps its own components.
  a->Release();
  DWORD port = 0, size = sizeof(port), type = 0;
  ASSERT_EQ(DPN_OK, copy->GetComponentByName(DPNA_KEY_PORT, &port, &size, &type));
  EXPECT_EQ(23975u, port);
  // Room for 8 bytes only. The host name has nine characters and a terminator, so the call reports
  // the 20 bytes it needs.
  char16_t host[4];
  size = sizeof(host);
  EXPECT_EQ(DPNERR_BUFFERTOOSMALL, copy->GetComponentByName(DPNA_KEY_HOSTNAME, host, &size, &type));
  EXPECT_EQ(20u, size);
  copy->Release();
}

TEST(DPlay8Session, AConnectToNobodyEndsAtItsDeadline) {
  // A port that is bound but never answers.
  ENetSocket quiet = enet_socket_create(ENET_SOCKET_TYPE_DATAGRAM);
  ENetAddress any{};
  enet_address_set_host_ip(&any, "127.0.0.1");
  // Binding keeps the port occupied, so the system does not report it unreachable and no other
  // program can answer on it. The port was left zero, so the number is read back afterwards.
  ASSERT_EQ(0, enet_socket_bind(quiet, &any));
  ENetAddress bound{};
  enet_socket_get_address(quiet, &bound);
  Node h, c;
  h.tm.machine.listenPort = bound.port;  // Join reads the port from here
  EXPECT_EQ(DPNERR_TIMEDOUT, Join(c, h, {}, 100));
  EXPECT_TRUE(c.tm.Logged("no answer from the host within 5000 ms"));
  // The node h never hosted; it only lent its field to pass the port to Join, so the number is
  // taken back before h is destroyed.
  h.tm.machine.listenPort = 0;
  enet_socket_destroy(quiet);
}

}  // namespace QM_FILE_LOCAL
