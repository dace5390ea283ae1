// The scenario transfer and the start barrier, in a one-player session and between machines of
// this process over 127.0.0.1, each with its own clock and its own game, scenario and temp
// folders.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "Framework/Base/cDirectorySupport.h"
#include "Framework/Base/cFile.h"
#include "Game/Map/FileChecksum.h"
#include "Game/Multiplayer/DispatchNetMessage.h"
#include "Game/Multiplayer/NetMachines.h"
#include "Game/Multiplayer/NetMessages.h"
#include "Game/Multiplayer/cScenarioTransfer.h"
#include "Game/Scenario/cGameScenarioData.h"
#include "Platform/win32/Win32Path.h"
#include "TempFolder.h"

namespace QM_FILE_LOCAL {

// Bytes that do not pack: a scenario of this size needs about as many chunks.
std::vector<uint8_t> Noise(size_t size, uint32_t seed) {
  // A linear congruential generator: unsigned arithmetic wraps modulo 2^32, and the top byte is
  // kept because the low bits of such a generator repeat after short periods. The result depends
  // only on size and seed, so a test can call it again with the same arguments to get the expected
  // bytes.
  std::vector<uint8_t> bytes(size);
  for (uint8_t& b : bytes) {
    seed = seed * 1664525u + 1013904223u;
    b = static_cast<uint8_t>(seed >> 24);
  }
  return bytes;
}

// Builds the folder first, so callers can name files in trees that do not exist yet. The ASSERT
// macros need a void function, and they leave only this helper: the calling test records the
// failure but runs on.
void WriteAt(const std::string& path, const std::vector<uint8_t>& bytes) {
  CreateDirectoryTree(GetFolderPart(path.c_str()));
  cFile file;
  ASSERT_TRUE(file.Open(path.c_str(), kFileWrite)) << path;
  ASSERT_EQ(file.Write(bytes.data(), static_cast<int32_t>(bytes.size())), static_cast<int32_t>(bytes.size()));
  file.Close();
}

// A file that cannot be opened gives an empty vector, which the tests use as their check that a
// file is absent. An existing file of zero bytes would look the same.
std::vector<uint8_t> ReadAt(const std::string& path) {
  std::vector<uint8_t> bytes;
  cFile file;
  if (!file.Open(path.c_str(), kFileRead)) return bytes;
  bytes.resize(static_cast<size_t>(file.GetSize()));
  file.Read(bytes.data(), static_cast<int32_t>(bytes.size()));
  file.Close();
  return bytes;
}

// Shared setup for the tests: a fresh folder as home and working directory, and the two files that
// make up the scenario. GiveScenario writes qsc and lua, and ExpectStaged compares against them,
// so a test that wants another scenario must replace qsc before it calls GiveScenario.
struct TransferTest : ::testing::Test {
  TempFolder folder;
  std::string cwd;
  std::string user;
  std::vector<uint8_t> qsc = Noise(9000, 7);
  std::vector<uint8_t> lua = {'-', '-', ' ', 'm', 'a', 'r', 's', 'h'};

  void SetUp() override {
    char here[4096];
    ASSERT_NE(getcwd(here, sizeof(here)), nullptr);
    cwd = here;
    folder.SetHome();
    ASSERT_EQ(0, chdir(folder.Path().c_str()));
    // The working directory has just changed, so cached path lookups may no longer hold. TearDown
    // clears them again after changing back.
    win32::ClearPathCache();
    ASSERT_TRUE(cDirectorySupport::GetInstance()->Init(true));
    user = cDirectorySupport::GetInstance()->GetDirectory(cDirectorySupport::kUserFolder)->GetText();
  }
  // Machines are locals of the test body and already destroyed here, so the current context is
  // reset before the singletons go. The old working directory is restored while the temporary
  // folder still exists, since that member is destroyed only after TearDown.
  void TearDown() override {
    cNetContext::SetCurrent(nullptr);
    cGameScenarioData::DestroyInstance();
    cDirectorySupport::DestroyInstance();
    ASSERT_EQ(0, chdir(cwd.c_str()));
    win32::ClearPathCache();
  }

  std::string Root(const char* tag) const { return user + tag + "\\"; }
  std::string Temp(const char* tag) const { return Root(tag) + "temp\\"; }
  std::string UserScenario(const char* tag) const { return Root(tag) + "Scenario\\"; }
  std::string GameScenario(const char* tag) const { return Root(tag) + "game\\Scenario\\Marsh\\"; }

  // The machine's own folders, and the scenario "Marsh.qsc" set up for its next start.
  void Place(NetMachine& m, const char* tag) {
    // The machine must be current before GetInstance is called, so that the folders and the
    // scenario name go to its own transfer object.
    m.Use();
    CreateDirectoryTree(UserScenario(tag).c_str());
    cScenarioTransfer* t = cScenarioTransfer::GetInstance();
    t->SetFolders((Root(tag) + "game\\").c_str(), UserScenario(tag).c_str(), Temp(tag).c_str());
    t->SetScenario("Marsh.qsc", cScenarioTransfer::KIND_SCENARIO);
  }
  // Writes below the game folder only. Anything later found in the user's scenario folder
  // therefore came from a transfer.
  void GiveScenario(const char* tag) {
    WriteAt(GameScenario(tag) + "Marsh.qsc", qsc);
    WriteAt(GameScenario(tag) + "Marsh.lua", lua);
  }
  void ExpectStaged(const char* tag) {
    EXPECT_EQ(ReadAt(Temp(tag) + "Marsh.qsc"), qsc) << tag;
    EXPECT_EQ(ReadAt(Temp(tag) + "Marsh.lua"), lua) << tag;
  }
  // Switches the current machine as a side effect: after the call, GetInstance lookups work for m
  // until another machine is made current.
  static cScenarioTransfer* Transfer(NetMachine& m) {
    m.Use();
    return cScenarioTransfer::GetInstance();
  }
  // Runs every machine's transfer step in turn until none is running.
  static bool RunTransfers(const std::vector<NetMachine*>& machines) {
    // True means only that no transfer is still running. A failed one also ends the wait, so
    // callers check each result afterwards, which works because Update can be called again once a
    // transfer has ended.
    return PumpUntil(
        [&] {
          bool running = false;
          // Update stands left of the || on purpose. With the operands swapped, one running
          // machine would short-circuit the calls for those after it, and they would not be
          // stepped in that round.
          for (NetMachine* m : machines) running = Transfer(*m)->Update() == cScenarioTransfer::RUNNING || running;
          return !running;
        },
        [] {});
  }

  // Call it inside ASSERT_NO_FATAL_FAILURE, as a failed ASSERT here returns only from this helper.
  static void Join2(NetMachine& h, NetMachine& c) {
    ASSERT_NO_FATAL_FAILURE(HostGame(h, "Hal"));
    ASSERT_TRUE(JoinGame(c, h, "Cy"));
    // Waits for both sides: the host's table must hold two players and the client must know them
    // all before a test starts a transfer.
    ASSERT_TRUE(PumpUntil([&] { return h.Use()->GetTableCount() == 2 && c.Use()->AllPlayersKnown(); },
                          [&] {
                            UpdateAll({&h, &c});
                          }));
  }
};

TEST_F(TransferTest, AOnePlayerSessionStagesTheScenarioInAFewStepsWithoutASocket) {
  NetMachine m;
  ASSERT_TRUE(m.HostAlone());
  Place(m, "M");
  GiveScenario("M");
  // A stale level in "temp" is gone after the transfer.
  WriteAt(Temp("M") + "Old.qsc", {1, 2, 3});

  cScenarioTransfer* t = Transfer(m);
  t->Start();
  int steps = 0;
  int result = cScenarioTransfer::RUNNING;
  // The limit of 10 keeps a transfer that never ends from hanging the test; the real expectation,
  // at most 4 steps, is checked after the loop.
  while (result == cScenarioTransfer::RUNNING && steps < 10) {
    result = t->Update();
    ++steps;
  }
  EXPECT_EQ(result, cScenarioTransfer::DONE) << t->GetError();
  EXPECT_LE(steps, 4);
  EXPECT_GE(t->GetSeed(), 1);
  EXPECT_LE(t->GetSeed(), cScenarioTransfer::MAX_SEED);
  EXPECT_EQ(m.context.Machine().listenPort, 0) << "no socket was opened";
  ExpectStaged("M");
  EXPECT_TRUE(ReadAt(Temp("M") + "Old.qsc").empty());
  EXPECT_EQ(t->GetLevelPath(), Temp("M") + "Marsh.qsc");
  EXPECT_TRUE(ReadAt(UserScenario("M") + "temp.zip").empty()) << "the zip is removed";

  // The same object serves the next start.
  t->Start();
  while ((result = t->Update()) == cScenarioTransfer::RUNNING) {
  }
  EXPECT_EQ(result, cScenarioTransfer::DONE);
}

TEST_F(TransferTest, AStartFailsWithAMessageForANameThatIsNoPlainScenarioOrAMissingScenario) {
  struct Case {
    const char* name;
    bool plain;
  };
  // The extension matches in either case and inner spaces are allowed. Refused are path
  // separators, a drive colon, control characters, a wrong extension, an empty name, and names
  // with nothing usable before the extension, such as ".qsc" and "..qsc".
  const Case cases[] = {
      {"Marsh.qsc", true},  {"Two Rivers.QSC", true}, {"..\\Marsh.qsc", false},
      {"a/b.qsc", false},   {"C:Marsh.qsc", false},   {".qsc", false},
      {"Marsh.txt", false}, {"..qsc", false},         {"", false},
      {"a\x01.qsc", false},
  };
  for (const Case& c : cases) EXPECT_EQ(cScenarioTransfer::IsPlainScenarioName(c.name), c.plain) << c.name;

  NetMachine m;
  ASSERT_TRUE(m.HostAlone());
  Place(m, "M");
  cScenarioTransfer* t = Transfer(m);
  t->SetScenario("..\\..\\Marsh.qsc", 0);
  // Start reports nothing itself; a bad name shows up as FAILED from the first Update.
  t->Start();
  EXPECT_EQ(t->Update(), cScenarioTransfer::FAILED);
  EXPECT_NE(std::string(t->GetError()).find("is not a scenario's file name"), std::string::npos);

  // This name passes the plain-name check, so the failure now comes from the search: GiveScenario
  // was not called in this test. It also shows that SetScenario and Start work again after a
  // failure.
  t->SetScenario("Marsh.qsc", 0);  // nowhere to be found
  t->Start();
  EXPECT_EQ(t->Update(), cScenarioTransfer::FAILED);
  EXPECT_NE(std::string(t->GetError()).find("in neither scenario folder"), std::string::npos);
  EXPECT_EQ(t->UpdateBarrier(), cScenarioTransfer::FAILED) << "no barrier after a failed transfer";
}

// H has the scenario, A has none, B has H's copy: A receives it in chunks, B only the seed, and
// the barrier opens for all three when the last of them is ready.
TEST_F(TransferTest, ThreeMachinesShareTheScenarioAndTheSeedThenPassTheBarrierTogether) {
  NetMachine h, a, b;
  ASSERT_NO_FATAL_FAILURE(HostAndJoinTwo(h, a, b));
  Place(h, "H");
  Place(a, "A");
  Place(b, "B");
  GiveScenario("H");
  GiveScenario("B");
  // B's file has the same bytes as H's, so this is the host's checksum too. It has to be set
  // before Start for B to be spared the chunks.
  cGameScenarioData::GetInstance()->m_scenarioChecksum = GetScenarioChecksum((GameScenario("B") + "Marsh.qsc").c_str());
  // Recording starts before the transfers do, so the chunk counts below miss nothing.
  a.SpyOnReceives();
  b.SpyOnReceives();

  for (NetMachine* m : {&h, &a, &b}) Transfer(*m)->Start();
  ASSERT_TRUE(RunTransfers({&h, &a, &b}));
  for (NetMachine* m : {&h, &a, &b}) {
    EXPECT_EQ(Transfer(*m)->Update(), cScenarioTransfer::DONE) << Transfer(*m)->GetError();
    EXPECT_EQ(Transfer(*m)->GetSeed(), Transfer(h)->GetSeed());
  }
  EXPECT_GE(Transfer(h)->GetSeed(), 1);
  EXPECT_LE(Transfer(h)->GetSeed(), cScenarioTransfer::MAX_SEED);
  ExpectStaged("H");
  ExpectStaged("A");
  ExpectStaged("B");
  // Counts the received messages with id 222, the scenario chunks.
  auto chunks = [](const NetMachine& m) {
    return std::count_if(m.raw.begin(), m.raw.end(), [](const NetMachine::Got& g) { return g.id == 222; });
  };
  // Equality, not just a minimum: A got as many chunk messages as the scenario has chunks, so none
  // was sent twice.
  EXPECT_EQ(chunks(a), Transfer(h)->GetChunkCount());
  EXPECT_GE(chunks(a), 5) << "a scenario of several chunks";
  EXPECT_EQ(chunks(b), 0) << "B's copy has the host's checksum";
  EXPECT_EQ(ReadAt(UserScenario("A") + "Marsh\\Marsh.qsc"), qsc) << "A keeps a copy of its own";

  // The barrier holds H and A while B is still loading.
  for (NetMachine* m : {&h, &a}) Transfer(*m)->StartBarrier();
  // Twenty rounds of 300 ms move each clock by 6,000 ms, far below the barrier's time-out, so
  // RUNNING here means waiting and not a time-out about to strike.
  for (int i = 0; i < 20; ++i) {
    for (NetMachine* m : {&h, &a}) {
      m->now += 300;
      EXPECT_EQ(Transfer(*m)->UpdateBarrier(), cScenarioTransfer::RUNNING);
    }
    // B's clock and network keep going, but without StartBarrier it never reports ready.
    b.now += 300;
    b.Update();
  }
  Transfer(b)->StartBarrier();
  std::vector<int> results(3, cScenarioTransfer::RUNNING);
  ASSERT_TRUE(PumpUntil(
      [&] {
        NetMachine* ms[] = {&h, &a, &b};
        for (int i = 0; i < 3; ++i) {
          ms[i]->now += 200;
          // A result is kept once it is no longer RUNNING, and that machine's barrier is not
          // polled again while the others catch up.
          if (results[i] == cScenarioTransfer::RUNNING) results[i] = Transfer(*ms[i])->UpdateBarrier();
        }
        return results[0] != 0 && results[1] != 0 && results[2] != 0;
      },
      [] {}, 10000));
  EXPECT_EQ(results, std::vector<int>(3, cScenarioTransfer::DONE));
}

// A copy that differs from the host's is no copy: the whole scenario comes, and the level is the
// host's.
TEST_F(TransferTest, AClientWhoseCopyHasAnotherChecksumReceivesTheHostsScenario) {
  NetMachine h, b;
  ASSERT_NO_FATAL_FAILURE(Join2(h, b));
  Place(h, "H");
  Place(b, "B");
  GiveScenario("H");
  // Same length as the host's file but another seed, so only the content tells the two apart. B
  // gets no Marsh.lua either, so the one ExpectStaged finds must have come from the host.
  WriteAt(GameScenario("B") + "Marsh.qsc", Noise(9000, 8));
  cGameScenarioData::GetInstance()->m_scenarioChecksum = GetScenarioChecksum((GameScenario("H") + "Marsh.qsc").c_str());
  b.SpyOnReceives();
  for (NetMachine* m : {&h, &b}) Transfer(*m)->Start();
  ASSERT_TRUE(RunTransfers({&h, &b}));
  EXPECT_EQ(Transfer(b)->Update(), cScenarioTransfer::DONE) << Transfer(b)->GetError();
  EXPECT_GT(std::count_if(b.raw.begin(), b.raw.end(), [](const NetMachine::Got& g) { return g.id == 222; }), 0);
  ExpectStaged("B");
  // The received scenario must not overwrite the differing file in B's game folder.
  EXPECT_EQ(ReadAt(GameScenario("B") + "Marsh.qsc"), Noise(9000, 8)) << "B's own copy is left as it is";
}

// A machine that takes chunks and never answers: the host fills the window of six, then after
// 3,000 ms without an answer starts again from the first chunk.
TEST_F(TransferTest, AWindowWithoutAcknowledgementIsSentAgainFromItsFirstChunk) {
  NetMachine h, c;
  ASSERT_NO_FATAL_FAILURE(Join2(h, c));
  Place(h, "H");
  // Replaced before GiveScenario writes it. The larger size gives at least 8 chunks, so a full
  // window of six still leaves some unsent.
  qsc = Noise(20000, 3);
  GiveScenario("H");
  cScenarioTransfer* t = Transfer(h);
  t->Start();
  ASSERT_GE(t->GetChunkCount(), 8);

  // The message always travels from c, while id is the player it claims to be. That lets the test
  // announce under a false name first and under c's own afterwards.
  auto announce = [&](uint32_t id) {
    cMapAnnounceMessage m;
    m.playerId = id;
    m.needsScenario = 1;
    uint8_t bytes[cMapAnnounceMessage::SIZE];
    EncodeNet(m, bytes);
    c.Use()->Send(cMultiplayerManager::TARGET_HOST, 220, bytes, sizeof(bytes), nullptr, true, true, false);
  };
  auto indexes = [&] {
    // Lists chunk indexes in order of arrival, repeats included. The index is two bytes, low byte
    // first: 5 and 0 give 5.
    std::vector<int> seen;
    for (const NetMachine::Got& g : c.got)
      if (g.id == 222) seen.push_back(static_cast<int16_t>(g.bytes[4] | (g.bytes[5] << 8)));
    return seen;
  };
  // Steps the host's transfer but only the network side of c, so chunks arrive and are never
  // acknowledged. It adds nothing to h.now; the test moves the host's clock by hand.
  auto step = [&](int times) {
    for (int i = 0; i < times; ++i) {
      EXPECT_EQ(Transfer(h)->Update(), cScenarioTransfer::RUNNING) << Transfer(h)->GetError();
      c.Update();
    }
  };
  step(1);
  // An announce in another player's name gets no record.
  announce(h.Id());
  ASSERT_TRUE(PumpUntil([&] { return h.Logged("announced for player"); }, [&] { step(1); }));
  EXPECT_EQ(t->GetHostState(), 0);
  announce(c.Id());
  ASSERT_TRUE(PumpUntil([&] { return indexes().size() >= 6; }, [&] { step(1); }));
  // Ten more steps give the host the chance to send a seventh chunk; the list must still end at 5.
  step(10);
  EXPECT_EQ(indexes(), (std::vector<int>{0, 1, 2, 3, 4, 5}));

  // The limit is exclusive: at exactly 3,000 ms nothing is resent, and the one extra millisecond
  // below triggers it.
  h.now += 3000;
  step(3);
  EXPECT_EQ(indexes().size(), 6u) << "not before 3,000 ms have passed";
  h.now += 1;
  ASSERT_TRUE(PumpUntil([&] { return indexes().size() >= 7; }, [&] { step(1); }));
  // The seventh arrival is chunk 0 again and not chunk 6, so the window restarts and does not move
  // on.
  EXPECT_EQ(indexes().back(), 0);

  // An acknowledgement beyond the last chunk is refused.
  cMapAckMessage ack;
  ack.playerId = c.Id();
  // Indexes run from 0 to the count minus one, so the count itself is the first invalid value:
  // with 8 chunks, 8.
  ack.index = t->GetChunkCount();
  uint8_t bytes[cMapAckMessage::SIZE];
  EncodeNet(ack, bytes);
  c.Use()->Send(cMultiplayerManager::TARGET_HOST, 223, bytes, sizeof(bytes), nullptr, true, true, false);
  ASSERT_TRUE(PumpUntil([&] { return h.Logged("refused"); }, [&] { step(1); }));

  // Resending is no progress: a machine that never answers fails the transfer after 30 s.
  h.context.Machine().peerTimeoutMs = 1000000;
  // The peer time-out was raised first; otherwise this jump could drop the silent client before
  // the transfer's own stall limit is reached.
  h.now += cScenarioTransfer::STALL_MS + 1;
  EXPECT_EQ(Transfer(h)->Update(), cScenarioTransfer::FAILED);
  EXPECT_NE(std::string(Transfer(h)->GetError()).find("nothing moved"), std::string::npos) << Transfer(h)->GetError();
}

TEST_F(TransferTest, AClientWhoseHostLeavesFailsItsTransferWithAMessage) {
  NetMachine h, c;
  ASSERT_NO_FATAL_FAILURE(Join2(h, c));
  Place(c, "C");
  Transfer(c)->Start();
  EXPECT_EQ(Transfer(c)->Update(), cScenarioTransfer::RUNNING);
  // The host must be current while its manager is destroyed. It never started a transfer, so the
  // client is still waiting at this point.
  h.Use();
  h.context.DestroyManager();
  int result = cScenarioTransfer::RUNNING;
  ASSERT_TRUE(PumpUntil(
      [&] {
        // The client's clock advances 100 ms a round, so checks that depend on time can proceed.
        // The error text then separates a departed host from a plain stall.
        c.now += 100;
        result = Transfer(c)->Update();
        return result != cScenarioTransfer::RUNNING;
      },
      [] {}, 10000));
  EXPECT_EQ(result, cScenarioTransfer::FAILED);
  EXPECT_NE(std::string(Transfer(c)->GetError()).find("the host has left"), std::string::npos)
      << Transfer(c)->GetError();
  EXPECT_FALSE(DirectoryExists(Temp("C").c_str()));
}

// One flipped byte in a chunk on its way: the receiver's transfer fails with a message, and no
// level is written anywhere.
void FlipInSecondChunk(uint32_t sender, const uint8_t* message, uint16_t size) {
  // The incoming message is const, so the change is made in a copy. Every message is passed on,
  // altered or not, to the manager of whichever machine is current, since a plain function pointer
  // carries no machine of its own.
  std::vector<uint8_t> copy(message, message + size);
  // The size is compared first, so the byte reads stay inside the message. Bytes 0 and 1 hold the
  // id 222 and bytes 4 and 5 the index 1, both low byte first. The altered byte is 2 + 6 + 100 =
  // 108, and a resent copy of this chunk would be damaged again.
  if (size == 2 + cMapChunk::SIZE && copy[0] == 222 && copy[1] == 0 && copy[4] == 1 && copy[5] == 0)
    copy[2 + 6 + 100] ^= 0x40;
  cMultiplayerManager::GetInstance()->Receive(sender, copy.data(), size);
}

TEST_F(TransferTest, ADamagedChunkFailsTheTransferAndLeavesNoLevel) {
  NetMachine h, a;
  ASSERT_NO_FATAL_FAILURE(Join2(h, a));
  Place(h, "H");
  Place(a, "A");
  GiveScenario("H");
  a.Peer()->SetReceiveCallback(&FlipInSecondChunk);
  Transfer(h)->Start();
  Transfer(a)->Start();
  int result = cScenarioTransfer::RUNNING;
  ASSERT_TRUE(PumpUntil(
      [&] {
        // The host sees no failure of its own while the client's transfer breaks.
        EXPECT_EQ(Transfer(h)->Update(), cScenarioTransfer::RUNNING);
        result = Transfer(a)->Update();
        return result != cScenarioTransfer::RUNNING;
      },
      [] {}, 10000));
  EXPECT_EQ(result, cScenarioTransfer::FAILED);
  EXPECT_NE(std::string(Transfer(a)->GetError()).find("arrived damaged"), std::string::npos) << Transfer(a)->GetError();
  // Checks each place a level or its zip could have been left: the temp folder, the user's own
  // copy and temp.zip.
  EXPECT_FALSE(DirectoryExists(Temp("A").c_str()));
  EXPECT_FALSE(DirectoryExists((UserScenario("A") + "Marsh").c_str()));
  EXPECT_TRUE(ReadAt(UserScenario("A") + "temp.zip").empty());
  EXPECT_EQ(Transfer(a)->UpdateBarrier(), cScenarioTransfer::FAILED);
}

// A machine that never reaches the barrier fails the host's after 180 s, and a host that never
// opens it fails the client's.
TEST_F(TransferTest, ABarrierThatNeverOpensFailsAfterItsTimeOut) {
  NetMachine h, c;
  ASSERT_NO_FATAL_FAILURE(Join2(h, c));
  // 1,000,000 ms is well above the barrier's 180 s, so the clock jumps below run into the
  // barrier's time-out and not into a lost connection.
  for (NetMachine* m : {&h, &c}) m->context.Machine().peerTimeoutMs = 1000000;
  Place(h, "H");
  Place(c, "C");
  GiveScenario("H");
  GiveScenario("C");
  for (NetMachine* m : {&h, &c}) Transfer(*m)->Start();
  ASSERT_TRUE(RunTransfers({&h, &c}));

  Transfer(h)->StartBarrier();
  // The client only serves its network here and never calls StartBarrier, so the host keeps
  // waiting for one player.
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(Transfer(h)->UpdateBarrier(), cScenarioTransfer::RUNNING);
    c.Update();
  }
  h.now += cScenarioTransfer::BARRIER_MS + 1;
  EXPECT_EQ(Transfer(h)->UpdateBarrier(), cScenarioTransfer::FAILED);
  EXPECT_NE(std::string(Transfer(h)->GetError()).find("1 player(s) never became ready"), std::string::npos)
      << Transfer(h)->GetError();

  // Now the roles are swapped: the host's barrier has failed and only its network is updated, so
  // nothing opens the client's. The time-out is measured on the client's own clock, which is why
  // c.now is moved.
  Transfer(c)->StartBarrier();
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(Transfer(c)->UpdateBarrier(), cScenarioTransfer::RUNNING);
    h.Update();
  }
  c.now += cScenarioTransfer::BARRIER_MS + 1;
  EXPECT_EQ(Transfer(c)->UpdateBarrier(), cScenarioTransfer::FAILED);
  EXPECT_NE(std::string(Transfer(c)->GetError()).find("the host never started"), std::string::npos);
}

}  // namespace QM_FILE_LOCAL
