// The dispatcher against its catalogue: a message of its row's size from a sender in the right
// role gets past the checks, and a wrong size or a sender in the wrong role is dropped, with its
// line in the machine's log, before any handler runs.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Game/Multiplayer/DispatchNetMessage.h"
#include "Game/Multiplayer/NetMachines.h"
#include "Game/Multiplayer/cScreenMessageHandler.h"
#include "Game/Multiplayer/cScenarioTransfer.h"
#include "Game/Scenario/GameMode.h"
#include "Game/VQRMain/Globals.h"
#include "Game/VQRMain/ScreenMessages.h"
#include "Platform/win32/LittleEndian.h"

namespace QM_FILE_LOCAL {

// A payload of that size that its record reads: zeros, but for a chunk's header.
std::vector<uint8_t> Message(int16_t id, size_t payload) {
  std::vector<uint8_t> m(2 + payload, 0);
  put_le16(m.data(), static_cast<uint16_t>(id));
  if (id == 222 && payload >= 2) m[2] = 1;  // one chunk, index 0, nothing in it
  return m;
}

// The dispatcher's own refusals: a size or a role; a handler's lines say other things.
bool RefusedBySize(const NetMachine& m) { return m.Logged(" belong"); }
bool RefusedByRole(const NetMachine& m) {
  return m.Logged("only the host sends it") || m.Logged("only the host takes it") ||
         m.Logged("a client takes it from the host only") || m.Logged("only the host tells itself");
}

struct DispatchTest : ::testing::Test {
  void TearDown() override { cNetContext::SetCurrent(nullptr); }
  static void Dispatch(uint32_t sender, const std::vector<uint8_t>& m) {
    DispatchNetMessage(sender, m.data(), static_cast<uint16_t>(m.size()));
  }
};

TEST_F(DispatchTest, EveryIdOfItsSizePassesAndAWrongSizeIsDropped) {
  NetMachine m;
  ASSERT_TRUE(m.HostAlone());
  cMultiplayerManager* manager = m.Use();
  const uint32_t self = manager->GetLocalPlayerId();  // the host, sending to itself

  int count = 0;
  const NetCatalogueEntry* rows = GetNetCatalogue(&count);
  ASSERT_GT(count, 70);
  for (int i = 0; i < count; ++i) {
    const NetCatalogueEntry& row = rows[i];
    SCOPED_TRACE(row.id);
    // Only the lobby's lists may be longer than a session's usual payload.
    if (row.id != 207) {
      EXPECT_LE(row.maxSize, cMultiplayerManager::MAX_PAYLOAD);
    }
    ASSERT_NE(FindNetCatalogueEntry(row.id), nullptr);
    EXPECT_EQ(FindNetCatalogueEntry(row.id)->id, row.id);
    m.log.clear();
    Dispatch(self, Message(row.id, row.size));
    EXPECT_FALSE(RefusedBySize(m)) << m.log.front();
    EXPECT_FALSE(RefusedByRole(m)) << m.log.front();

    for (int delta : {-1, 1}) {
      if (row.size == 0 && delta < 0) continue;
      m.log.clear();
      size_t size = static_cast<size_t>(static_cast<int>(row.size) + delta);
      Dispatch(self, Message(row.id, size));
      ASSERT_EQ(m.log.size(), 1u) << "no handler ran";
      const std::string& line = m.log[0];
      EXPECT_NE(line.find("message " + std::to_string(row.id) + " "), std::string::npos) << line;
      EXPECT_NE(line.find(std::to_string(size) + " bytes where "), std::string::npos) << line;
      EXPECT_NE(line.find(" " + std::to_string(row.size) + " "), std::string::npos) << line;
    }
  }
  // Ids without a row reach no handler and say nothing.
  m.log.clear();
  for (int16_t id : {int16_t(3), int16_t(5), int16_t(101), int16_t(301), int16_t(499), int16_t(501), int16_t(-2)})
    Dispatch(self, Message(id, 4));
  EXPECT_TRUE(m.log.empty());
}

// Outside a game's level (the lobby, or after the level closed) the game's messages find nothing
// to act on: each is dropped with its line before its handler runs. The session's own (the lobby,
// the transfer, the chat line and the end statistics) still reach theirs.
TEST_F(DispatchTest, AGameMessageOutsideAGameIsDroppedWithItsLine) {
  NetMachine m;
  ASSERT_TRUE(m.HostAlone());
  const uint32_t self = m.Use()->GetLocalPlayerId();
  struct Case {
    int16_t id;
    bool dropped;
  };
  for (int32_t mode : {cGameMode::MODE_FRONT_END, cGameMode::MODE_CLOSING_GAME, cGameMode::MODE_EDITOR}) {
    cGameMode::SetRunMode(mode);
    for (Case k : {Case{300, true}, Case{310, true}, Case{312, true}, Case{343, true}, Case{363, true}, Case{450, true},
                   Case{200, false}, Case{364, false}, Case{500, false}}) {
      SCOPED_TRACE(testing::Message() << "mode " << mode << ", id " << k.id);
      m.log.clear();
      Dispatch(self, Message(k.id, FindNetCatalogueEntry(k.id)->size));
      EXPECT_EQ(m.Logged("dropped: no game is running"), k.dropped);
      if (k.dropped) EXPECT_EQ(m.log.size(), 1u) << "a handler ran";
    }
  }
  cGameMode::SetRunMode(cGameMode::MODE_FRONT_END);
}

// From a network game's start to its level's load a machine awaits the level: the game's words
// that come meanwhile (a host that loaded first places its chests while this machine still takes
// the map) are kept in the order they came, up to the room set aside for them, and handed over
// once; the session's own still reach their handlers at once.
TEST_F(DispatchTest, AGameMessageWhileTheLevelLoadsIsKeptForItInItsOrder) {
  NetMachine m;
  ASSERT_TRUE(m.HostAlone());
  const uint32_t self = m.Use()->GetLocalPlayerId();
  cNetContext* context = cNetContext::GetCurrent();
  cGameMode::SetRunMode(cGameMode::MODE_FRONT_END);
  context->AwaitLevel(true);
  for (int16_t id : {int16_t(318), int16_t(200), int16_t(300), int16_t(343)})
    Dispatch(self, Message(id, FindNetCatalogueEntry(id)->size));
  EXPECT_FALSE(m.Logged("no game is running"));
  std::vector<cNetContext::AwaitingWord> kept = context->TakeWordsForLevel();
  ASSERT_EQ(kept.size(), 3u) << "the session's own word is not kept";
  std::vector<int16_t> ids;
  for (const auto& word : kept) {
    EXPECT_EQ(word.sender, self);
    ids.push_back(static_cast<int16_t>(le_i16(word.bytes.data())));
  }
  EXPECT_EQ(ids, (std::vector<int16_t>{318, 300, 343}));
  EXPECT_FALSE(context->AwaitsLevel()) << "handed over once";
  EXPECT_TRUE(context->TakeWordsForLevel().empty());

  // Past the room the words are dropped as outside a game; a start that fails forgets the rest.
  context->AwaitLevel(true);
  const std::vector<uint8_t> word = Message(318, FindNetCatalogueEntry(318)->size);
  const size_t fit = cNetContext::MAX_AWAITING_BYTES / word.size();
  for (size_t i = 0; i < fit; ++i) Dispatch(self, word);
  EXPECT_FALSE(m.Logged("no game is running"));
  Dispatch(self, word);
  EXPECT_TRUE(m.Logged("dropped: no game is running"));
  context->AwaitLevel(false);
  EXPECT_TRUE(context->TakeWordsForLevel().empty());
  m.log.clear();
  Dispatch(self, word);
  EXPECT_TRUE(m.Logged("dropped: no game is running")) << "awaiting no level";
}

TEST_F(DispatchTest, LobbyListsReachOnlyTheLobbyNeverTheTransfer) {
  NetMachine m;
  ASSERT_TRUE(m.HostAlone());
  cMultiplayerManager* manager = m.Use();
  // Two civilisations and a realm: 4 + 54 x 3 bytes.
  std::vector<uint8_t> lists = Message(207, 4 + 54 * 3);
  lists[2] = 2;
  lists[4] = 1;
  Dispatch(manager->GetLocalPlayerId(), lists);
  EXPECT_TRUE(m.log.empty());
  EXPECT_EQ(cScenarioTransfer::GetInstance()->GetClientCount(), 0);
  // A count that does not match the bytes names what they would need.
  lists[2] = 3;
  Dispatch(manager->GetLocalPlayerId(), lists);
  EXPECT_TRUE(m.Logged("166 bytes where 220 belong"));

  // Up to 100 of each, however long that makes the message; counts past either limit are
  // refused even when the length agrees with them.
  struct Counts {
    int civs, realms;
    bool handled;
  };
  for (Counts c : {Counts{100, 100, true}, Counts{101, 0, false}, Counts{0, 101, false}, Counts{101, 99, false}}) {
    std::vector<uint8_t> m207 = Message(207, 4 + 54 * static_cast<size_t>(c.civs + c.realms));
    m207[2] = static_cast<uint8_t>(c.civs);
    m207[4] = static_cast<uint8_t>(c.realms);
    m.log.clear();
    Dispatch(manager->GetLocalPlayerId(), m207);
    EXPECT_EQ(m.log.empty(), c.handled) << c.civs << " civilisations, " << c.realms << " realms";
  }
}

// Over a session of a host and a client, every message is checked for who sent it to whom.
TEST_F(DispatchTest, ASenderInTheWrongRoleIsDropped) {
  NetMachine h, c;
  ASSERT_NO_FATAL_FAILURE(HostAndJoin(h, "Hal", c, "Cy"));
  const uint32_t hostId = h.Id();
  const uint32_t clientId = c.Id();

  struct Case {
    const char* what;
    NetMachine* on;
    int16_t id;
    uint32_t sender;
    const char* dropped;  // null: the handler runs
  };
  const Case cases[] = {
      {"a path tick from the host", &c, 302, hostId, nullptr},
      {"a path tick from a client", &h, 302, clientId, "only the host sends it"},
      {"a path tick a client makes itself", &c, 302, clientId, "only the host sends it"},
      {"an army death request to the host", &h, 327, clientId, nullptr},
      {"a building placement to a client", &c, 312, hostId, "only the host takes it"},
      {"a client's path to the host", &h, 300, clientId, nullptr},
      {"the host's path to a client", &c, 300, hostId, nullptr},
      {"a client's own path looped back", &c, 300, clientId, "a client takes it from the host only"},
      {"the version notice from a client", &h, 13, clientId, "only the host tells itself"},
      {"the version notice on a client", &c, 13, clientId, "only the host tells itself"},
      {"the version notice the host tells itself", &h, 13, hostId, nullptr},
      {"a chat line from anyone", &h, 364, clientId, nullptr},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    k.on->Use();
    k.on->log.clear();
    const NetCatalogueEntry* row = FindNetCatalogueEntry(k.id);
    ASSERT_NE(row, nullptr);
    Dispatch(k.sender, Message(k.id, row->size));
    if (k.dropped == nullptr)
      EXPECT_FALSE(RefusedByRole(*k.on));
    else
      EXPECT_TRUE(k.on->Logged(k.dropped));
  }

  // Every id that only the host sends is refused from the client.
  h.Use();
  int count = 0;
  const NetCatalogueEntry* rows = GetNetCatalogue(&count);
  for (int i = 0; i < count; ++i) {
    if (rows[i].role != NET_HOST) continue;
    SCOPED_TRACE(rows[i].id);
    h.log.clear();
    Dispatch(clientId, Message(rows[i].id, rows[i].size));
    EXPECT_TRUE(h.Logged("only the host sends it"));
  }
}

// Notes the id of each screen's message it is handed.
struct ScreenRecorder final : cScreenMessageHandler {
  std::vector<int16_t> ids;
  void Handle(int16_t id, uint32_t, const cVersionMismatchMessage&) override { ids.push_back(id); }
  void Handle(int16_t id, uint32_t, const cLobbyChatMessage&) override { ids.push_back(id); }
  void Handle(int16_t id, uint32_t, const cJoinRequestMessage&) override { ids.push_back(id); }
  void Handle(int16_t id, uint32_t, const cLobbyStateMessage&) override { ids.push_back(id); }
  void Handle(int16_t id, uint32_t, const cSideChangeMessage&) override { ids.push_back(id); }
  void Handle(int16_t id, uint32_t, const cPlayerJoinedMessage&) override { ids.push_back(id); }
  void Handle(int16_t id, uint32_t, const cEmptyMessage&) override { ids.push_back(id); }
  void Handle(int16_t id, uint32_t, const cGameDataListsMessage&) override { ids.push_back(id); }
  void Handle(int16_t id, uint32_t, const cSearchAgentsMessage&) override { ids.push_back(id); }
  void Handle(int16_t id, uint32_t, const cSearchResultMessage&) override { ids.push_back(id); }
  void Handle(int16_t id, uint32_t, const cAllianceRequestMessage&) override { ids.push_back(id); }
  void Handle(int16_t id, uint32_t, const cAllianceBrokenMessage&) override { ids.push_back(id); }
  void Handle(int16_t id, uint32_t, const cDiplomacyNoticeMessage&) override { ids.push_back(id); }
  void Handle(int16_t id, uint32_t, const cEndStatsMessage&) override { ids.push_back(id); }
  void PlayerLeft(int16_t, const char*, uint32_t) override {}
};

// The screens' messages pass the same checks as every other before the registered handler takes
// them, each to the overload of its record; without a handler they end there.
TEST_F(DispatchTest, TheScreensMessagesReachTheRegisteredHandlerAfterTheirChecks) {
  NetMachine m;
  ASSERT_TRUE(m.HostAlone());
  const uint32_t self = m.Use()->GetLocalPlayerId();
  ScreenRecorder screens;
  cScreenMessageHandler::Register(&screens);
  const int16_t taken[] = {13, 200, 201, 202, 203, 204, 205, 206, 500};
  for (int16_t id : taken) Dispatch(self, Message(id, FindNetCatalogueEntry(id)->size));
  EXPECT_EQ(screens.ids, std::vector<int16_t>(std::begin(taken), std::end(taken)));

  screens.ids.clear();
  Dispatch(self, Message(200, FindNetCatalogueEntry(200)->size + 1));  // a wrong size
  Dispatch(self + 1, Message(206, 0));                                 // not the host's
  Dispatch(self, Message(365, FindNetCatalogueEntry(365)->size));      // no game is running
  EXPECT_TRUE(screens.ids.empty());

  cScreenMessageHandler::Register(nullptr);
  Dispatch(self, Message(200, FindNetCatalogueEntry(200)->size));
  EXPECT_TRUE(screens.ids.empty());

  // The running program hands them to its screens while its static objects live.
  cScreenMessageHandler::Register(&screens);
  cGameGlobals::Create();
  EXPECT_EQ(cScreenMessageHandler::Registered(), ApplicationScreenMessages());
  cGameGlobals::Destroy();
  EXPECT_EQ(cScreenMessageHandler::Registered(), &screens) << "the handler found before is put back";
  cScreenMessageHandler::Register(nullptr);
}

}  // namespace QM_FILE_LOCAL
