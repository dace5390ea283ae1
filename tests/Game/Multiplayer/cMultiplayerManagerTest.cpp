/*
 * Runs several game machines inside one process and checks how their multiplayer managers host,
 * join, send, bundle, drop and close, and how a lobby launch feeds into that. A test picks a
 * machine with Use, calls its manager, then pumps the machines by hand until a condition holds;
 * what arrived is read from got, and log lines through log or Logged. Time limits are reached by
 * moving the now field of a machine forward rather than by waiting. The version a machine reports
 * comes from version.txt in the current folder, so a test that needs one writes it before the
 * machine hosts or joins. The handlers are plain functions without a context argument, so those
 * defined here leave their results in globals that the tests reset first.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "Game/Multiplayer/NetMachines.h"
#include "Platform/win32/Win32Path.h"
#include "TempFolder.h"
#include "Platform/win32/LittleEndian.h"

namespace QM_FILE_LOCAL {

// Builds a raw message: the id as two little-endian bytes, then the payload. Frame(224, {1, 2, 3})
// gives E0 00 01 02 03, and a negative id such as -3 becomes FD FF.
std::vector<uint8_t> Frame(int16_t id, std::vector<uint8_t> payload = {}) {
  std::vector<uint8_t> m;
  append_le16(m, static_cast<uint16_t>(id));
  m.insert(m.end(), payload.begin(), payload.end());
  return m;
}
// Reads a text field of up to 32 bytes that may lack a terminator. The offset counts from the
// start of the message, so callers add 2 for the id. The field at payload offset 72 ends at 104,
// the payload size used for a greeting below, so the read stays inside a whole message.
std::string TextAt(const std::vector<uint8_t>& bytes, size_t at) {
  return std::string(reinterpret_cast<const char*>(bytes.data() + at),
                     strnlen(reinterpret_cast<const char*>(bytes.data() + at), 32));
}

// Each test runs in a folder of its own, where "version.txt" is what the test writes.
struct SessionTest : ::testing::Test {
  TempFolder folder;
  std::string cwd;
  void SetUp() override {
    char here[4096];
    // A fatal failure in SetUp makes the framework skip the test body, so no test runs in the
    // wrong folder.
    ASSERT_NE(getcwd(here, sizeof(here)), nullptr);
    cwd = here;
    ASSERT_EQ(0, chdir(folder.Path().c_str()));
    // The folder has just changed under the path code, so whatever it remembered about the
    // previous one is discarded.
    win32::ClearPathCache();
  }
  void TearDown() override {
    // Leaves no current machine behind for the next test. Machines local to a test body are
    // already destroyed when this runs.
    cNetContext::SetCurrent(nullptr);
    // TearDown runs before the fixture's members are destroyed, so the process has left the
    // temporary folder by the time the folder object goes.
    ASSERT_EQ(0, chdir(cwd.c_str()));
    win32::ClearPathCache();
  }
  static void WriteVersion(const char* text) {
    // Binary mode writes line ends such as \r\n exactly as given, which matters where a test
    // checks that only the first line is taken as the version.
    FILE* f = std::fopen("version.txt", "wb");
    ASSERT_NE(f, nullptr);
    std::fputs(text, f);
    std::fclose(f);
    // The file may have been missing or different when it was last looked up, so the cache is
    // dropped after each write too.
    win32::ClearPathCache();
  }
};

// With one player the host and the local player are the same. The loopback flag then decides the
// outcome for TARGET_ALL alone: a message to the host or to its own id arrives with or without it.
TEST_F(SessionTest, AOnePlayerSessionDeliversEveryMessageForTheHostToItselfAtOnce) {
  NetMachine m;
  ASSERT_TRUE(m.HostAlone());
  cMultiplayerManager* manager = m.Use();
  EXPECT_STREQ(manager->GetVersionText(), "0.90") << "without a version file";
  EXPECT_EQ(manager->GetTableCount(), 1);
  EXPECT_EQ(manager->GetLocalIndex(), 0);
  EXPECT_EQ(manager->GetHostIndex(), 0);
  EXPECT_EQ(manager->GetPlayerId(0), 1u);
  EXPECT_TRUE(manager->AllPlayersKnown());

  struct Case {
    const char* what;
    // 1 when the message must arrive once, 0 when it must not arrive at all.
    uint32_t target;
    bool loopback;
    int arrives;
  };
  const Case cases[] = {
      {"to the host, loopback", cMultiplayerManager::TARGET_HOST, true, 1},
      {"to the host, no loopback", cMultiplayerManager::TARGET_HOST, false, 1},
      {"to all, loopback", cMultiplayerManager::TARGET_ALL, true, 1},
      {"to all, no loopback", cMultiplayerManager::TARGET_ALL, false, 0},
      {"to its own id, no loopback", 1, false, 1},
      {"to its own id, loopback", 1, true, 1},
  };
  for (const Case& c : cases) {
    m.got.clear();
    uint8_t payload[3] = {1, 2, 3};
    ASSERT_EQ(0, manager->Send(c.target, 224, payload, sizeof(payload), &NetMachine::Dispatch, true, false, c.loopback))
        << c.what;
    // Checked before any Update, so a message that was merely queued would fail here.
    ASSERT_EQ(static_cast<int>(m.got.size()), c.arrives) << c.what << ": at once, inside the send";
    // Extra updates give a second, queued copy the chance to show up; the count must not change.
    for (int i = 0; i < 3; ++i) m.Update();
    ASSERT_EQ(static_cast<int>(m.got.size()), c.arrives) << c.what << ": and only once";
    if (c.arrives) {
      EXPECT_EQ(m.got[0].sender, 1u) << c.what;
      EXPECT_EQ(m.got[0].bytes, Frame(224, {1, 2, 3})) << c.what;
    }
  }

  // What cannot be sent is refused with a line, and nothing arrives. A game message sent
  // guaranteed may be long; any other keeps to 2,046 bytes.
  const int kLong = cMultiplayerManager::MAX_LONG_PAYLOAD;
  // One byte longer than the longest payload, so that the case past the limit still points at real
  // memory.
  std::vector<uint8_t> big(kLong + 1, 0);
  struct SizeCase {
    const char* what;
    int16_t id;
    int32_t size;
    bool guaranteed;
    bool sent;
  };
  const SizeCase sizes[] = {
      {"the usual largest", 224, 2046, false, true},
      {"one byte more, not guaranteed", 224, 2047, false, false},
      {"one byte more, guaranteed", 224, 2047, true, true},
      {"the longest, guaranteed", 207, kLong, true, true},
      {"past the longest", 207, kLong + 1, true, false},
      {"a session message past the usual", cMultiplayerManager::MSG_TABLE_REQUEST, 2047, true, false},
  };
  for (const SizeCase& c : sizes) {
    m.got.clear();
    m.log.clear();
    // No dispatcher is named here, yet an accepted message must still reach got, through the one
    // that was set earlier.
    EXPECT_EQ(c.sent ? 0 : -1, manager->Send(cMultiplayerManager::TARGET_HOST, c.id, big.data(), c.size, nullptr,
                                             c.guaranteed, false, true))
        << c.what;
    ASSERT_EQ(m.got.size(), c.sent ? 1u : 0u) << c.what;
    if (c.sent) {
      // The two extra bytes are the id: a payload of 2046 arrives as 2048 bytes.
      EXPECT_EQ(m.got[0].bytes.size(), static_cast<size_t>(c.size) + 2) << c.what << ": whole";
    } else {
      // The limit named in the line depends on both guarantee and id. 2047 bytes of message 224
      // without guarantee report 2046, message 207 with guarantee reports 10804, and the table
      // request reports 2046 although it is guaranteed.
      EXPECT_TRUE(m.Logged(c.guaranteed && c.id >= 200 ? "at most 10804" : "at most 2046")) << c.what;
    }
  }
  m.got.clear();
  // Puts one message into got, so the check after the next send shows that the refused one added
  // nothing.
  ASSERT_EQ(0, manager->Send(cMultiplayerManager::TARGET_HOST, 224, big.data(), 2046, nullptr, true, false, true));
  EXPECT_EQ(-1, manager->Send(424242, 224, nullptr, 0, nullptr, true, false, true));
  EXPECT_TRUE(m.Logged("player 424242 is not in the session"));
  EXPECT_EQ(m.got.size(), 1u) << "an unknown player is not everyone";
  EXPECT_EQ(manager->FindTableIndex(424242), -1) << "nor the host";
}

// Counts deliveries of message 241. It is still 0 after the unforced nested update and 1 after the
// forced one, which is how the handler tells whether a pump took place.
int s_delivered = 0;
// Set on the first 240, so the handler runs its nested part once even if it is entered again from
// inside its own updates.
bool s_nested = false;
// The handler of message 240 queues one for this machine and pumps from inside: unforced, then
// forced, each time with a close pending.
void NestingHandler(uint32_t, const uint8_t* message, uint16_t) {
  int16_t id = le_i16(message);
  if (id == 241) ++s_delivered;
  if (id != 240 || s_nested) return;
  s_nested = true;
  // Message 241 as raw bytes, low byte first and no payload.
  uint8_t queued[2] = {241, 0};
  // Goes straight to the peer object. The manager's Send would deliver a message for the host
  // itself at once, and nothing would be left for a nested update to pump.
  cDirectPlayPeer::GetInstance()->Send(queued, 2, 0, false, false, true);
  cMultiplayerManager* self = cMultiplayerManager::GetInstance();
  // The close is requested before both nested updates, so each of them has the chance to carry it
  // out wrongly while this handler is still on the stack.
  self->RequestClose();
  self->Update(&NestingHandler, false);
  EXPECT_EQ(s_delivered, 0) << "an unforced nested update does not pump";
  EXPECT_EQ(self->GetTableCount(), 1) << "nor close";
  self->Update(&NestingHandler, true);
  EXPECT_EQ(s_delivered, 1) << "a forced one pumps";
  EXPECT_EQ(self->GetTableCount(), 1) << "and still does not close";
}

// The nesting comes from Send itself: the host's message to itself is handled inside the call, so
// NestingHandler has run to its end when Send returns. The close it asked for must still be
// pending then.
TEST_F(SessionTest, ANestedUpdatePumpsOnlyWhenForcedAndNeverCloses) {
  NetMachine m;
  cConnectionSettings settings;
  settings.protocol = 2;
  cMultiplayerManager* manager = m.Use();
  ASSERT_EQ(0, manager->Initialize(&settings, true));
  // The globals outlive a test, so they are reset in case the test is run repeatedly in one
  // process.
  s_delivered = 0;
  s_nested = false;
  ASSERT_EQ(0, manager->Send(cMultiplayerManager::TARGET_HOST, 240, nullptr, 0, &NestingHandler, true, false, true));
  EXPECT_TRUE(s_nested);
  EXPECT_TRUE(manager->IsCloseRequested());
  manager->Update(&NestingHandler, false);  // the outermost update carries the close out
  EXPECT_FALSE(manager->IsCloseRequested());
  EXPECT_EQ(manager->GetTableCount(), 0);
}

// A host and two joiners, admitted one after the other. The order fixes the table that later tests
// rely on: Hal at index 0, Ann at 1, Bob at 2.
struct ThreePlayers : SessionTest {
  NetMachine h, a, b;
  std::vector<NetMachine*> all{&h, &a, &b};
  void SetUp() override {
    SessionTest::SetUp();
    // Written before hosting. The second line must not become part of the version; the tests
    // expect just "1.04 test".
    WriteVersion("1.04 test\r\nsecond line");
    HostGame(h, "Hal");
    ASSERT_TRUE(JoinGame(a, h, "Ann"));
    // Ann must be fully admitted before Bob starts to join, otherwise the two could take each
    // other's table index.
    ASSERT_TRUE(Admitted({&h, &a}));
    ASSERT_TRUE(JoinGame(b, h, "Bob", {&a}));
    ASSERT_TRUE(Admitted(all));
  }
  // Waits until each given machine has a table of exactly that many entries, knows all the players
  // in it and finds itself there. All three machines are pumped even while two are waited for.
  bool Admitted(const std::vector<NetMachine*>& machines) {
    return PumpUntil(
        [&] {
          for (NetMachine* m : machines) {
            cMultiplayerManager* manager = m->Use();
            if (manager->GetTableCount() != static_cast<int16_t>(machines.size()) || !manager->AllPlayersKnown() ||
                manager->GetLocalIndex() < 0)
              return false;
          }
          return true;
        },
        [&] { UpdateAll(all); });
  }
  // Each machine is marked by itself, because each manager keeps its own idea of whether the game
  // is running.
  void StartGame() {
    for (NetMachine* m : all) m->Use()->MarkGameStarted();
  }
};

TEST_F(ThreePlayers, AdmissionExchangesTheVersionsAndEveryoneAgreesOnTheTable) {
  for (NetMachine* m : all) {
    cMultiplayerManager* manager = m->Use();
    EXPECT_STREQ(manager->GetVersionText(), "1.04 test");
    EXPECT_EQ(manager->GetPlayerId(0), h.Id()) << "the host is admitted first";
    EXPECT_EQ(manager->GetPlayerId(1), a.Id());
    EXPECT_EQ(manager->GetPlayerId(2), b.Id());
    EXPECT_EQ(manager->GetHostIndex(), 0);
    EXPECT_STREQ(manager->GetPlayerName(2), "Bob");
    EXPECT_FALSE(manager->IsVersionMismatch());
  }
  EXPECT_EQ(h.Use()->GetLocalIndex(), 0);
  EXPECT_EQ(a.Use()->GetLocalIndex(), 1);
  EXPECT_EQ(b.Use()->GetLocalIndex(), 2);
  // The greeting went out and came back from both joiners.
  EXPECT_EQ(a.Received(cMultiplayerManager::MSG_HELLO), 1);
  EXPECT_STREQ(a.Use()->GetHostVersion(), "1.04 test");
  // One answer from each of the two joiners.
  ASSERT_EQ(h.Received(cMultiplayerManager::MSG_HELLO), 2);
  for (const NetMachine::Got& g : h.got)
    if (g.id == cMultiplayerManager::MSG_HELLO) {
      // Of the greeting's payload, 40 is where the host's version lies and 72 the joiner's. Both
      // read the same here, as all three machines used one file.
      EXPECT_EQ(TextAt(g.bytes, 2 + 40), "1.04 test");
      EXPECT_EQ(TextAt(g.bytes, 2 + 72), "1.04 test");
    }
  EXPECT_EQ(h.Received(cMultiplayerManager::MSG_VERSION_MISMATCH), 0);
}

TEST_F(ThreePlayers, AJoinerWithAnotherVersionIsRefusedAndDroppedAndOneThatNeverAnswersToo) {
  NetMachine c;
  // Replaces the file after the three have read it, so only the newcomer reports 2.0 while the
  // host still stands by 1.04 test.
  WriteVersion("2.0");
  ASSERT_TRUE(JoinGame(c, h, "Cy", {&a, &b}));
  // Both ends must be reached: the joiner has learnt of the mismatch, and the host's player count
  // has gone from 4 back to 3.
  ASSERT_TRUE(PumpUntil([&] { return c.Use()->IsVersionMismatch() && h.Use()->GetPlayerCount() == 3; },
                        [&] {
                          UpdateAll({&h, &a, &b, &c});
                        }));
  EXPECT_STREQ(c.Use()->GetHostVersion(), "1.04 test");
  EXPECT_EQ(c.Use()->GetLocalIndex(), -1) << "no table for it";
  ASSERT_EQ(h.Received(cMultiplayerManager::MSG_VERSION_MISMATCH), 1);
  for (const NetMachine::Got& g : h.got)
    if (g.id == cMultiplayerManager::MSG_VERSION_MISMATCH) {
      EXPECT_EQ(g.sender, h.Id()) << "the host tells itself";
      // In the notice the joiner's name is at payload offset 8, the host's version at 40 and the
      // joiner's at 72.
      EXPECT_EQ(TextAt(g.bytes, 2 + 8), "Cy");
      EXPECT_EQ(TextAt(g.bytes, 2 + 40), "1.04 test");
      EXPECT_EQ(TextAt(g.bytes, 2 + 72), "2.0");
    }
  EXPECT_TRUE(h.Logged("runs version \"2.0\""));
  for (NetMachine* m : all) EXPECT_EQ(m->Use()->GetTableCount(), 3);

  // A joiner whose program never answers the greeting: a bare peer with no manager over it.
  NetMachine q;
  q.context.SetPort(h.context.Machine().listenPort);
  cDirectPlayPeer* bare = q.Peer();
  IDirectPlay8Address* address = nullptr;
  DirectPlay8Create(&q.context.Machine(), CLSID_DirectPlay8Address, reinterpret_cast<void**>(&address));
  address->SetSP(&CLSID_DP8SP_TCPIP);
  const char16_t* loopback = u"127.0.0.1";
  // The size is in bytes and includes the terminator: nine characters and a zero, two bytes each,
  // make 20.
  address->AddComponent(DPNA_KEY_HOSTNAME, loopback, 20, DPNA_DATATYPE_STRING);
  DWORD port = h.context.Machine().listenPort;
  address->AddComponent(DPNA_KEY_PORT, &port, sizeof(port), DPNA_DATATYPE_DWORD);
  // Lives on the stack while the hook holds a pointer to it, so the hook is taken off again once
  // Connect has returned.
  PumpOthers pump{&q, all};
  // Connect waits for the host's reply on this same thread, so the other machines have to be run
  // from inside the wait. Running them changes the current machine; the last step makes the joiner
  // current again before Connect goes on.
  q.context.Machine().waitHook = [](void* context) {
    auto* p = static_cast<PumpOthers*>(context);
    UpdateAll(p->others);
    p->joiner->Use();
  };
  q.context.Machine().waitHookContext = &pump;
  ASSERT_EQ(0, bare->Connect(address, nullptr, cString("Quiet"), cString("Quiet")));
  q.context.Machine().waitHook = nullptr;
  address->Release();
  // The quiet peer counts as a player of the session although it gets no place in the table, which
  // stays at three entries.
  ASSERT_TRUE(PumpUntil([&] { return h.Use()->GetPlayerCount() == 4; },
                        [&] {
                          UpdateAll(all);
                          q.Peer()->Poll(false);
                        }));
  // Ten seconds pass, everyone but the quiet joiner's program working as usual. The session
  // layer's own silence limit is set to its longest, so that only the greeting's time-out can
  // drop anyone in these seconds, however few turns a loaded machine gives the keep-alives.
  for (NetMachine* m : {&h, &a, &b, &q}) m->context.Machine().peerTimeoutMs = 30000;
  // Up to eleven steps of 1001 ms make 11011 ms, past the ten seconds for the greeting but well
  // below the 30000 ms silence limit. The loop ends early once the host has dropped the peer.
  for (int second = 0; second <= 10 && h.Use()->GetPlayerCount() == 4; ++second) {
    // All four clocks move together, so no machine sees another one as lagging behind.
    for (NetMachine* m : {&h, &a, &b, &q}) m->now += 1001;
    UpdateAll(all);
    q.Peer()->Poll(false);
  }
  ASSERT_TRUE(PumpUntil([&] { return h.Use()->GetPlayerCount() == 3; },
                        [&] {
                          UpdateAll(all);
                          q.Peer()->Poll(false);
                        }));
  EXPECT_TRUE(h.Logged("never answered the greeting"));
  for (NetMachine* m : all) EXPECT_EQ(m->Use()->GetTableCount(), 3);
}

TEST_F(ThreePlayers, SendsReachTheirTargetsWithTheTrueSender) {
  // A client's message to the host does not come back to it, loopback or not.
  ASSERT_EQ(0, a.Use()->Send(cMultiplayerManager::TARGET_HOST, 230, "x", 1, &NetMachine::Dispatch, true, false, true));
  ASSERT_EQ(0, b.Use()->Send(a.Id(), 231, "y", 1, &NetMachine::Dispatch, true, true, false));
  ASSERT_TRUE(PumpUntil([&] { return h.Received(230) == 1 && a.Received(231) == 1; }, [&] { UpdateAll(all); }));
  EXPECT_EQ(a.Received(230), 0);
  // The sender given to the handler must be the real origin, also for Bob's message to Ann, which
  // passes through the host.
  for (const NetMachine::Got& g : h.got) {
    if (g.id == 230) {
      EXPECT_EQ(g.sender, a.Id());
    }
  }
  for (const NetMachine::Got& g : a.got) {
    if (g.id == 231) {
      EXPECT_EQ(g.sender, b.Id());
    }
  }
  EXPECT_EQ(h.Received(231), 0) << "relayed, not shown to the host";
  // The host's message to itself arrives at once, without loopback.
  h.got.clear();
  ASSERT_EQ(0, h.Use()->Send(cMultiplayerManager::TARGET_HOST, 232, nullptr, 0, nullptr, true, false, false));
  EXPECT_EQ(h.Received(232), 1);
}

// What a pump's dispatcher was given, and what the other dispatcher that a handler named was.
std::vector<int16_t> s_pumped, s_named;
// Records what went to the dispatcher named in a Send, kept apart from what the pump's own
// dispatcher received.
void NamedDispatch(uint32_t, const uint8_t* message, uint16_t) { s_named.push_back(le_i16(message)); }
// The handler of 233 answers everyone, naming a dispatcher of its own, as a host relays.
void PumpDispatch(uint32_t, const uint8_t* message, uint16_t) {
  s_pumped.push_back(le_i16(message));
  // The reply goes to all with loopback, so the host gets its own copy inside this call, while the
  // pump still has message 234 to deliver.
  if (le_i16(message) == 233)
    cMultiplayerManager::GetInstance()->Send(cMultiplayerManager::TARGET_ALL, 235, nullptr, 0, &NamedDispatch, true,
                                             false, true);
}

// If the dispatcher named by the handler's Send replaced the pump's, message 234 would land in
// s_named. The expected result is 233 and 234 in s_pumped and 235 alone in s_named.
TEST_F(ThreePlayers, AHandlersSendLeavesThePumpsDispatcherToTheMessagesAfterIt) {
  s_pumped.clear();
  s_named.clear();
  // Both arrive before the host pumps, so that one pump delivers them one after the other.
  ASSERT_EQ(0,
            a.Use()->Send(cMultiplayerManager::TARGET_HOST, 233, nullptr, 0, &NetMachine::Dispatch, true, true, false));
  ASSERT_EQ(0,
            a.Use()->Send(cMultiplayerManager::TARGET_HOST, 234, nullptr, 0, &NetMachine::Dispatch, true, true, false));
  // The check for an empty list must come first, since back() on an empty vector is undefined.
  ASSERT_TRUE(PumpUntil([&] { return !s_pumped.empty() && s_pumped.back() == 234; },
                        [&] {
                          // A real pause of 20 ms, giving both messages time to reach the host
                          // before its pump.
                          usleep(20000);
                          h.Use()->Update(&PumpDispatch, false);
                        }));
  EXPECT_EQ(s_pumped, (std::vector<int16_t>{233, 234})) << "the message after the handler's send is the pump's";
  EXPECT_EQ(s_named, (std::vector<int16_t>{235})) << "the handler's own copy went where it said";
  // Outside a pump a send names the dispatcher for what comes next, as before.
  ASSERT_EQ(0, h.Use()->Send(cMultiplayerManager::TARGET_HOST, 236, nullptr, 0, &NamedDispatch, true, false, false));
  EXPECT_EQ(s_named.back(), 236);
}

TEST_F(ThreePlayers, SmallMessagesOfARunningGameTravelInBundles) {
  // From here raw holds messages as they came off the wire, bundles included, while got holds what
  // the dispatcher was handed after unpacking.
  h.SpyOnReceives();
  // Before the game starts nothing is bundled.
  for (int i = 0; i < 2; ++i)
    ASSERT_EQ(
        0, a.Use()->Send(cMultiplayerManager::TARGET_HOST, 300, "abcd", 4, &NetMachine::Dispatch, false, false, false));
  ASSERT_TRUE(PumpUntil([&] { return h.raw.size() == 2; }, [&] { UpdateAll(all); }));
  EXPECT_EQ(h.raw[0].id, 300);
  h.raw.clear();
  h.got.clear();

  StartGame();
  for (int i = 0; i < 3; ++i) {
    // Ten payload bytes and the id make a message of 12; with its length byte it takes 13 in the
    // bundle. Three of them and the 3-byte head give 42.
    uint8_t payload[10] = {static_cast<uint8_t>(i)};
    ASSERT_EQ(0, a.Use()->Send(cMultiplayerManager::TARGET_HOST, static_cast<int16_t>(301 + i), payload, 10, nullptr,
                               true, false, false));
  }
  // They wait up to 200 ms on the sender's clock, in its bundle: nothing has left it.
  UpdateAll(all);
  EXPECT_EQ(a.context.MessageSender().GetEntryCount(), 3) << "they wait up to 200 ms";
  EXPECT_TRUE(h.raw.empty());
  // Just past the 200 ms limit on the sender's clock; the other machines' clocks need not move.
  a.now += 201;
  ASSERT_TRUE(PumpUntil([&] { return !h.raw.empty(); }, [&] { UpdateAll(all); }));
  ASSERT_EQ(h.raw.size(), 1u);
  EXPECT_EQ(h.raw[0].id, cMultiplayerManager::MSG_BUNDLE);
  EXPECT_EQ(h.raw[0].sender, a.Id());
  EXPECT_EQ(h.raw[0].bytes.size(), 3u + 3 * 13);
  ASSERT_EQ(h.got.size(), 3u) << "the bundle's entries, and not the bundle";
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(h.got[i].id, 301 + i);
    EXPECT_EQ(h.got[i].sender, a.Id());
    EXPECT_EQ(h.got[i].bytes.size(), 12u);
  }

  // 255 bytes or more go on their own; a full bundle leaves in the poll that filled it.
  h.raw.clear();
  // With the id these are messages of 255 and 100 bytes. The first is one byte too long for a
  // bundle. Three of the second fill it to 3 + 3 * 101 = 306, past the 300 at which it leaves
  // without waiting, so no clock is moved here.
  std::vector<uint8_t> large(253, 7), medium(98, 8);
  ASSERT_EQ(0, a.Use()->Send(cMultiplayerManager::TARGET_HOST, 310, large.data(), 253, nullptr, true, false, false));
  for (int i = 0; i < 3; ++i)
    ASSERT_EQ(0, a.Use()->Send(cMultiplayerManager::TARGET_HOST, 311, medium.data(), 98, nullptr, true, false, false));
  ASSERT_TRUE(PumpUntil([&] { return h.raw.size() == 2; }, [&] { UpdateAll(all); }));
  EXPECT_EQ(h.raw[0].id, 310);
  EXPECT_EQ(h.raw[0].bytes.size(), 255u);
  EXPECT_EQ(h.raw[1].id, cMultiplayerManager::MSG_BUNDLE);
  EXPECT_EQ(h.raw[1].bytes.size(), 3u + 3 * 101);
  EXPECT_LE(h.raw[1].bytes.size(), 320u);
}

TEST_F(ThreePlayers, MalformedMessagesAreDroppedWholeWithOneLineEach) {
  StartGame();
  uint32_t hostId = h.Id(), annId = a.Id(), bobId = b.Id();
  // Builds a table message: eight 4-byte player ids, unused ones zero, then a 16-bit count at
  // offset 32. The count is given apart from the ids so that a case can make it disagree with
  // them; at most eight ids fit.
  auto table = [&](int16_t count, std::vector<uint32_t> ids) {
    std::vector<uint8_t> p(34, 0);
    for (size_t i = 0; i < ids.size(); ++i) put_le32(&p[4 * i], ids[i]);
    put_le16(&p[32], static_cast<uint16_t>(count));
    return Frame(5, p);
  };
  // Builds a bundle: id 101, a count byte, then each entry behind its length byte. A negative
  // count means the true number of entries, any other value is written as it is. An entry must
  // stay below 256 bytes, as its length is one byte.
  auto bundle = [](std::vector<std::vector<uint8_t>> entries, int count = -1) {
    std::vector<uint8_t> m = Frame(101, {static_cast<uint8_t>(count < 0 ? entries.size() : count)});
    for (auto& e : entries) {
      m.push_back(static_cast<uint8_t>(e.size()));
      m.insert(m.end(), e.begin(), e.end());
    }
    return m;
  };
  // The payload of a whole greeting, with the ids of the host and of Bob in front. Size and ids
  // are right, so the cases using it must fail for who sent it and who received it.
  std::vector<uint8_t> hello(104, 0);
  put_le32(&hello[0], hostId);
  put_le32(&hello[4], bobId);
  struct Case {
    const char* what;
    NetMachine* on;
    uint32_t sender;
    std::vector<uint8_t> bytes;
  };
  std::vector<uint8_t> overrun = bundle({Frame(300, {1, 2})});
  // Index 3 is the first entry's length byte, after the id and the count. The entry really has 4
  // bytes.
  overrun[3] = 9;  // the entry claims more than the bundle holds
  std::vector<uint8_t> tooShortEntry = bundle({Frame(300)});
  // Claims one byte, and the next step removes the other one, so length and content agree. What
  // remains wrong is that an entry of one byte cannot hold an id.
  tooShortEntry[3] = 1;
  tooShortEntry.pop_back();
  std::vector<uint8_t> shortTable = table(3, {hostId, annId, bobId});
  // 35 bytes in place of 36, with three valid ids in front.
  shortTable.pop_back();
  // Nine whole entries of the longest a bundle holds: nothing wrong but the bundle's length.
  std::vector<uint8_t> longBundle =
      bundle(std::vector<std::vector<uint8_t>>(9, Frame(300, std::vector<uint8_t>(252, 0))));
  std::vector<uint8_t> trailing = bundle({Frame(300, {1})});
  trailing.push_back(0);
  const Case cases[] = {
      {"one byte", &h, annId, {0x2C}},
      {"nothing", &h, annId, {}},
      {"over 2,048 bytes", &h, annId, std::vector<uint8_t>(2049, 0x2C)},
      {"a game message past the longest", &h, annId,
       Frame(207, std::vector<uint8_t>(cMultiplayerManager::MAX_LONG_PAYLOAD + 1, 0))},
      {"a bundle over 2,048 bytes", &h, annId, longBundle},
      {"an unknown id", &h, annId, Frame(150, {1, 2})},
      {"a negative id", &h, annId, Frame(-3)},
      {"an id past the game's", &h, annId, Frame(501)},
      {"a table a byte short", &a, hostId, shortTable},
      {"a table from a client", &a, bobId, table(2, {hostId, bobId})},
      {"a table of nine", &a, hostId, table(9, {hostId})},
      {"a table of none", &a, hostId, table(0, {})},
      {"a table listing one player twice", &a, hostId, table(2, {hostId, hostId})},
      {"a refusal from a client", &b, annId, Frame(3)},
      {"a mismatch notice from a client", &h, annId, Frame(13, std::vector<uint8_t>(104, 0))},
      {"a greeting from a client to a client", &b, annId, Frame(12, hello)},
      {"an unasked-for answer to the host", &h, bobId, Frame(12, hello)},
      {"a table request on a client", &a, bobId, Frame(10, {0, 0, 0, 0})},
      {"a bundle without entries", &h, annId, bundle({})},
      {"a bundle whose entry overruns it", &h, annId, overrun},
      {"a bundle with fewer entries than it counts", &h, annId, bundle({Frame(300, {1})}, 2)},
      {"a bundle entry of one byte", &h, annId, tooShortEntry},
      {"a bundle with bytes after its entries", &h, annId, trailing},
      {"a bundle in a bundle", &h, annId, bundle({bundle({Frame(300)})})},
      {"a table in a bundle", &a, hostId, bundle({Frame(300), table(2, {hostId, annId})})},
      {"a bundle with one bad entry among good ones", &h, annId, bundle({Frame(300), Frame(77), Frame(301)})},
  };
  // Each case is handed straight to Receive, as if the wire had delivered it. It must reach no
  // handler, write exactly one line and leave the table and the session as they were.
  for (const Case& c : cases) {
    cMultiplayerManager* manager = c.on->Use();
    c.on->got.clear();
    size_t lines = c.on->log.size();
    // Delivers what is still waiting from real traffic first, so it cannot be mistaken for a
    // result of the case.
    manager->Update(&NetMachine::Dispatch, false);
    c.on->got.clear();
    // Counted after that update, so lines written during it are not charged to the case.
    lines = c.on->log.size();
    manager->Receive(c.sender, c.bytes.data(), static_cast<uint16_t>(c.bytes.size()));
    // For the last case this means that not even the good entry in front of the bad one may be
    // delivered.
    EXPECT_TRUE(c.on->got.empty()) << c.what;
    ASSERT_EQ(c.on->log.size(), lines + 1) << c.what;
    EXPECT_NE(c.on->log.back().find("dropped"), std::string::npos) << c.what << ": " << c.on->log.back();
    EXPECT_EQ(manager->GetTableCount(), 3) << c.what;
    EXPECT_FALSE(manager->IsJoinRefused()) << c.what;
  }
  // The session is up: a good bundle still arrives whole.
  std::vector<uint8_t> good = bundle({Frame(300, {1}), Frame(301, {2, 3})});
  h.got.clear();
  h.Use()->Receive(annId, good.data(), static_cast<uint16_t>(good.size()));
  ASSERT_EQ(h.got.size(), 2u);
  EXPECT_EQ(h.got[1].bytes, Frame(301, {2, 3}));
  for (NetMachine* m : all) EXPECT_EQ(m->Use()->GetPlayerCount(), 3);
}

TEST_F(ThreePlayers, APlayerWhoLeavesIsTakenOutOfEveryTable) {
  // Read while everyone is still connected; Ann's id is needed after she has gone.
  uint32_t bobId = b.Id(), annId = a.Id();
  a.Use()->RequestClose();
  a.Update();  // asks the wrapper to close
  a.Update();  // which it does
  // Ann's machine is left out of the pumping, since her session is already closed.
  ASSERT_TRUE(PumpUntil([&] { return h.Use()->GetTableCount() == 2 && b.Use()->GetTableCount() == 2; },
                        [&] {
                          UpdateAll({&h, &b});
                        }));
  for (NetMachine* m : {&h, &b}) {
    cMultiplayerManager* manager = m->Use();
    // Bob was at index 2. The table closes the gap, so an index kept from before a departure may
    // point to someone else afterwards, while an id stays valid.
    EXPECT_EQ(manager->GetPlayerId(1), bobId);
    EXPECT_EQ(manager->FindTableIndex(annId), -1);
    EXPECT_EQ(manager->GetHostIndex(), 0);
  }
  EXPECT_EQ(b.Use()->GetLocalIndex(), 1) << "moved up with its entry";
  EXPECT_EQ(a.Use()->GetTableCount(), 0) << "the closed session has no table";
  EXPECT_EQ(a.Use()->GetPlayerCount(), 0);
}

// Each round sees one session reported twice: first as new, then as known when the search asks
// again.
TEST_F(SessionTest, ASearchReportsEachSessionAsNewThenAsKnownAndJoinsOnlyAFoundOne) {
  NetMachine h, j;
  HostGame(h, "Hal", 3, "Misty Vale");
  cConnectionSettings s = TcpTo("127.0.0.1");
  // The search goes out to the port the host really listens on.
  j.context.SetPort(h.context.Machine().listenPort);
  cMultiplayerManager* manager = j.Use();
  ASSERT_EQ(0, manager->Initialize(&s, false));
  GUID stranger = {};
  EXPECT_FALSE(manager->Connect(stranger)) << "nothing found yet";
  EXPECT_TRUE(j.Logged("no found session"));
  for (int search = 0; search < 2; ++search) {
    // Cleared for each round, so the sizes waited for below count this search alone.
    j.found.clear();
    j.known.clear();
    j.Use()->Enumerate(&NetMachine::OnFound);
    ASSERT_TRUE(PumpUntil([&] { return j.found.size() == 1; }, [&] { UpdateAll({&h, &j}); }));
    j.now += 1001;  // the search asks again
    ASSERT_TRUE(PumpUntil([&] { return j.found.size() == 2; }, [&] { UpdateAll({&h, &j}); }));
    EXPECT_EQ(j.known, (std::vector<int>{0, 1})) << "a new search forgets what the last found";
    EXPECT_STREQ(j.found[0].name, "Misty Vale");
    EXPECT_EQ(j.found[0].maxPlayers, 3);
    EXPECT_EQ(j.found[0].currentPlayers, 1);
    EXPECT_EQ(0, std::memcmp(&j.found[0].instance, &j.found[1].instance, sizeof(GUID)));
  }
  // A finished search does not open the way for an id that it did not find.
  EXPECT_FALSE(j.Use()->Connect(stranger));
}

// The part of a lobby program: the session it prepared for the process it starts.
struct LobbyLaunch {
  DPL_CONNECTION_SETTINGS settings{};
  IDirectPlay8Address* host = nullptr;
  std::u16string playerName;
  std::u16string sessionName = u"Lobby Game";
  LobbyLaunch(NetMachine& m, uint16_t port, const char16_t* name) {
    if (name != nullptr) playerName = name;
    settings.dwSize = sizeof(settings);
    settings.dpnAppDesc.dwSize = sizeof(DPN_APPLICATION_DESC);
    settings.dpnAppDesc.guidApplication = cDirectPlayPeer::ApplicationGuid();
    settings.dpnAppDesc.guidInstance = GUID{0x11223344u, 0x5566, 0x7788, {1, 2, 3, 4, 5, 6, 7, 8}};
    settings.dpnAppDesc.pwszSessionName = sessionName.c_str();
    settings.pwszPlayerName = name != nullptr ? &playerName[0] : nullptr;
    EXPECT_TRUE(
        SUCCEEDED(DirectPlay8Create(&m.context.Machine(), CLSID_DirectPlay8Address, reinterpret_cast<void**>(&host))));
    host->SetSP(&CLSID_DP8SP_TCPIP);
    const char16_t address[] = u"127.0.0.1";
    // sizeof counts the terminator as well, so the size is in bytes as the call expects.
    host->AddComponent(DPNA_KEY_HOSTNAME, address, sizeof(address), DPNA_DATATYPE_STRING);
    // The port is widened first, since the component is passed as a 4-byte DWORD.
    DWORD p = port;
    host->AddComponent(DPNA_KEY_PORT, &p, sizeof(p), DPNA_DATATYPE_DWORD);
    settings.pdp8HostAddress = host;
    // The machine is given a pointer, not a copy, so a test can still alter the settings
    // afterwards or take the lobby away.
    m.context.Machine().lobbyLaunch = &settings;
  }
  // Gives back the reference obtained when the address was created.
  ~LobbyLaunch() { host->Release(); }
};

TEST_F(SessionTest, WithoutALobbyTheGameStartsNormally) {
  NetMachine m;
  m.Use();
  // A static call that names no machine, so Use has to come before it to choose one.
  cMultiplayerManager::CheckLobbyLaunch();
  EXPECT_FALSE(cMultiplayerManager::IsLobbyLaunched());
  cLobbyStartRecord record;
  EXPECT_EQ(-1, cMultiplayerManager::TakeLobbyConnection(&record));
  EXPECT_EQ(0, record.valid);
  EXPECT_EQ(nullptr, m.Use()->GetLobbySettings());
}

// Follows the whole path: the check notes the launch and the player's name, taking the connection
// fills the record and keeps a block of settings, and Connect then joins from that block.
TEST_F(SessionTest, ALobbyLaunchedJoinerTakesTheLobbysSessionAndJoinsItUnderTheLobbysName) {
  NetMachine h, j;
  HostGame(h, "Hal", 4, "Lobby Game");
  LobbyLaunch lobby(j, h.context.Machine().listenPort, u"Bea");
  j.Use();
  cMultiplayerManager::CheckLobbyLaunch();
  ASSERT_TRUE(cMultiplayerManager::IsLobbyLaunched());
  EXPECT_STREQ("Bea", j.Use()->GetPlayerName().GetText());

  cLobbyStartRecord record;
  ASSERT_EQ(0, cMultiplayerManager::TakeLobbyConnection(&record));
  EXPECT_EQ(1, record.valid);
  EXPECT_EQ(0, record.host);
  EXPECT_STREQ("Lobby Game", record.sessionName);
  EXPECT_EQ(0, std::memcmp(&record.instance, &lobby.settings.dpnAppDesc.guidInstance, sizeof(GUID)));
  // The block the game keeps is its own: the lobby's may go.
  lobby.sessionName.assign(u"Changed");
  ASSERT_NE(nullptr, j.Use()->GetLobbySettings());
  // The new text is shorter and overwrites the old buffer, so a kept pointer into the lobby's
  // string would now read "Changed".
  EXPECT_EQ(std::u16string(u"Lobby Game"), j.Use()->GetLobbySettings()->dpnAppDesc.pwszSessionName);

  cConnectionSettings s = TcpTo("127.0.0.1");
  ASSERT_EQ(0, j.Use()->Initialize(&s, false));
  PumpOthers pump{&j, {&h}};
  // Same arrangement as for the quiet peer: the host runs while Connect waits, then the joiner
  // becomes current again.
  j.context.Machine().waitHook = [](void* c) {
    auto* p = static_cast<PumpOthers*>(c);
    UpdateAll(p->others);
    p->joiner->Use();
  };
  j.context.Machine().waitHookContext = &pump;
  GUID none = {};
  // No Enumerate came before this, and without a lobby such a Connect is refused, as the search
  // test shows.
  EXPECT_TRUE(j.Use()->Connect(none)) << "the lobby's session needs no search";
  j.context.Machine().waitHook = nullptr;
  ASSERT_TRUE(PumpUntil([&] { return h.Use()->GetTableCount() == 2 && j.Use()->AllPlayersKnown(); },
                        [&] {
                          UpdateAll({&h, &j});
                        }));
  // Read on the host, which shows that the lobby's name travelled with the join.
  EXPECT_STREQ("Bea", h.Use()->GetPlayerNameById(j.Id()));

  // Taken a second time, the first block is given back and a fresh one read.
  ASSERT_EQ(0, cMultiplayerManager::TakeLobbyConnection(&record));
}

TEST_F(SessionTest, APlayerTheLobbyGaveNoNameIsCalledUnknownAndALobbyThatFailsGivesNoSession) {
  {
    NetMachine m;
    LobbyLaunch lobby(m, 1, nullptr);
    // Marks the player as the one who is to host, which must come out as host = 1 in the record;
    // the joiner above got 0.
    lobby.settings.dwFlags = DPLCONNECTSETTINGS_HOST;
    m.Use();
    cMultiplayerManager::CheckLobbyLaunch();
    ASSERT_TRUE(cMultiplayerManager::IsLobbyLaunched());
    EXPECT_STREQ("???", m.Use()->GetPlayerName().GetText()) << "a player the lobby named not";
    cLobbyStartRecord record;
    ASSERT_EQ(0, cMultiplayerManager::TakeLobbyConnection(&record));
    EXPECT_EQ(1, record.host);
  }
  {
    // A lobby that is gone by the time its settings are read: the start is a normal one.
    NetMachine m;
    LobbyLaunch lobby(m, 1, u"Cy");
    m.Use();
    cMultiplayerManager::CheckLobbyLaunch();
    // Removed between the check and the taking, so the launch has been noticed but its settings
    // can no longer be read. Taking it must then fail and keep no block.
    m.context.Machine().lobbyLaunch = nullptr;
    cLobbyStartRecord record;
    EXPECT_EQ(-1, cMultiplayerManager::TakeLobbyConnection(&record));
    EXPECT_EQ(nullptr, m.Use()->GetLobbySettings());
  }
}

}  // namespace QM_FILE_LOCAL
