#include "Game/Multiplayer/DispatchNetMessage.h"

#include "Game/Objects/PlacementRules.h"
#include "Game/Multiplayer/ChatLines.h"
#include "Game/Multiplayer/NetChecks.h"
#include "Game/Multiplayer/NetMessageHandlers.h"
#include "Game/Multiplayer/NetMessages.h"
#include "Game/Multiplayer/NetRefusals.h"
#include "Game/Multiplayer/cDirectPlayPeer.h"
#include "Game/Multiplayer/cMultiplayerManager.h"
#include "Game/Multiplayer/cNetContext.h"
#include "Game/Multiplayer/cNetPlayer.h"
#include "Game/Multiplayer/cScenarioTransfer.h"
#include "Game/Objects/BuildingMessages.h"
#include "Game/Scenario/GameMode.h"
#include "Platform/win32/LittleEndian.h"

namespace {

typedef void (*Runner)(int16_t id, uint32_t sender, const uint8_t* payload, uint16_t size);
// For a record with a count: the size its count asks for, 0 when even the count is missing.
typedef uint16_t (*Sizer)(const uint8_t* payload, uint16_t size);

using netcheck::NetLog;

// The message's record; false, with the line, when it does not read.
template <class R>
bool Read(int16_t id, uint32_t sender, const uint8_t* payload, uint16_t size, R& record) {
  if (DecodeNet(&record, payload, size)) return true;
  NetLog("message %d of %u bytes from player %u dropped: its record does not read", id, static_cast<unsigned>(size),
         static_cast<unsigned>(sender));
  return false;
}

// False, with the line, when a check gave a reason to refuse the message.
bool Allowed(int16_t id, uint32_t sender, const char* why) {
  if (!why) return true;
  NetLog("message %d from player %u dropped: %s", id, static_cast<unsigned>(sender), why);
  return false;
}

template <class R>
void Run(int16_t id, uint32_t sender, const uint8_t* payload, uint16_t size) {
  R record;
  if (Read(id, sender, payload, size, record)) HandleNetMessage(id, sender, record);
}

// A message a player sends only about what he owns: the check says why it is not his.
template <class R, const char* (*Refuse)(uint32_t, const R&)>
void RunOwned(int16_t id, uint32_t sender, const uint8_t* payload, uint16_t size) {
  R record;
  if (Read(id, sender, payload, size, record) && Allowed(id, sender, Refuse(sender, record)))
    HandleNetMessage(id, sender, record);
}

// A game message whose names and sender are checked (NetRefusals.h) before its handler runs.
template <class R>
void RunChecked(int16_t id, uint32_t sender, const uint8_t* payload, uint16_t size) {
  R record;
  if (Read(id, sender, payload, size, record) && Allowed(id, sender, RefuseNetMessage(id, sender, record)))
    HandleNetMessage(id, sender, record);
}

template <class R>
void RunTransfer(int16_t id, uint32_t sender, const uint8_t* payload, uint16_t size) {
  R record;
  if (Read(id, sender, payload, size, record)) cScenarioTransfer::GetInstance()->Handle(id, sender, record);
}

uint16_t PathSize(const uint8_t* payload, uint16_t size) {
  if (size < 6) return 0;
  int16_t n = static_cast<int16_t>(payload[4] | (payload[5] << 8));
  if (n < 0 || n > cPathMessage::MAX_ENTRIES) return 0;
  return static_cast<uint16_t>(cPathMessage::MIN_SIZE + 2 * n);
}

uint16_t ListsSize(const uint8_t* payload, uint16_t size) {
  if (size < 4) return 0;
  int16_t c = le_i16(payload);
  int16_t r = le_i16(payload + 2);
  if (c < 0 || r < 0 || c > cGameDataListsMessage::MAX_CIVS || r > cGameDataListsMessage::MAX_REALMS) return 0;
  return static_cast<uint16_t>(cGameDataListsMessage::MIN_SIZE + cGameDataListsMessage::ENTRY_SIZE * (c + r));
}

// The lists are the one record longer than a session's usual payload: the session has to carry
// them whole.
static_assert(int(cGameDataListsMessage::MAX_SIZE) <= int(cMultiplayerManager::MAX_LONG_PAYLOAD),
              "the longest lists fit a guaranteed message");

struct Row {
  NetCatalogueEntry entry;
  Runner run;
  Sizer sizer;
};

template <class R>
constexpr Row Fixed(int16_t id, NetSenderRole role, const char* name, Runner run = &Run<R>) {
  return Row{{id, static_cast<uint16_t>(R::SIZE), static_cast<uint16_t>(R::SIZE), role, name}, run, nullptr};
}

// Id 3 is the session manager's own: it marks the refused join before the message reaches here.
const Row kRows[] = {
    Fixed<cVersionMismatchMessage>(13, NET_SELF, "version mismatch"),
    Fixed<cLobbyChatMessage>(200, NET_ANY, "lobby chat"),
    Fixed<cJoinRequestMessage>(201, NET_TO_HOST, "join request"),
    Fixed<cLobbyStateMessage>(202, NET_HOST, "lobby state"),
    Fixed<cSideChangeMessage>(203, NET_HOST_ANSWERS, "side change"),
    Fixed<cPlayerJoinedMessage>(204, NET_ANY, "player joined"),
    Fixed<cEmptyMessage>(205, NET_HOST, "player joining"),
    Fixed<cEmptyMessage>(206, NET_HOST, "start the game"),
    Row{{207, cGameDataListsMessage::MIN_SIZE, cGameDataListsMessage::MAX_SIZE, NET_HOST, "game data lists"},
        &Run<cGameDataListsMessage>,
        &ListsSize},
    Fixed<cMapAnnounceMessage>(220, NET_TO_HOST, "map announce", &RunTransfer<cMapAnnounceMessage>),
    Fixed<cMapReceivedMessage>(221, NET_TO_HOST, "map received", &RunTransfer<cMapReceivedMessage>),
    Fixed<cMapChunk>(222, NET_HOST, "map chunk", &RunTransfer<cMapChunk>),
    Fixed<cMapAckMessage>(223, NET_TO_HOST, "map ack", &RunTransfer<cMapAckMessage>),
    Fixed<cMapSeedMessage>(224, NET_HOST, "map seed", &RunTransfer<cMapSeedMessage>),
    Fixed<cEmptyMessage>(225, NET_HOST, "map done", &RunTransfer<cEmptyMessage>),
    Fixed<cStartReadyMessage>(226, NET_TO_HOST, "start ready", &RunTransfer<cStartReadyMessage>),
    Fixed<cEmptyMessage>(227, NET_HOST, "start go", &RunTransfer<cEmptyMessage>),
    Row{{300, cPathMessage::MIN_SIZE, cPathMessage::MAX_SIZE, NET_HOST_ANSWERS, "path"},
        &RunChecked<cPathMessage>,
        &PathSize},
    Fixed<cPathTickMessage>(302, NET_HOST, "path tick", &RunChecked<cPathTickMessage>),
    Fixed<cStopMessage>(303, NET_ANY, "stop", &RunChecked<cStopMessage>),
    Fixed<cGarrisonMessage>(304, NET_ANY, "garrison", &RunChecked<cGarrisonMessage>),
    Fixed<cUngarrisonMessage>(305, NET_ANY, "ungarrison", &RunChecked<cUngarrisonMessage>),
    Fixed<cConcealMessage>(306, NET_HOST, "conceal", &RunChecked<cConcealMessage>),
    Fixed<cCreateArmyMessage>(310, NET_ANY, "create army", &RunChecked<cCreateArmyMessage>),
    Fixed<cCreateBuildingMessage>(311, NET_ANY, "create building", &RunChecked<cCreateBuildingMessage>),
    // The host builds nothing the sender may not have built there.
    Fixed<cPlaceBuildingMessage>(312, NET_TO_HOST, "place building",
                                 &RunOwned<cPlaceBuildingMessage, &RefusePlaceBuilding>),
    Fixed<cAddTechMessage>(315, NET_ANY, "add tech", &RunChecked<cAddTechMessage>),
    Fixed<cRepairMessage>(316, NET_HOST_ANSWERS, "repair"),
    Fixed<cDestroyBuildingMessage>(317, NET_HOST_ANSWERS, "destroy building", &RunChecked<cDestroyBuildingMessage>),
    Fixed<cCreateChestMessage>(318, NET_ANY, "create chest", &RunChecked<cCreateChestMessage>),
    Fixed<cOpenChestMessage>(319, NET_HOST_ANSWERS, "open chest"),
    Fixed<cChestResourceMessage>(320, NET_HOST, "chest resource"),
    Fixed<cChestSkillMessage>(321, NET_HOST, "chest skill"),
    Fixed<cSummonUnitMessage>(322, NET_HOST_ANSWERS, "summon unit", &RunChecked<cSummonUnitMessage>),
    Fixed<cSetLifeMessage>(323, NET_HOST, "set life", &RunChecked<cSetLifeMessage>),
    Fixed<cDismissUnitMessage>(324, NET_HOST, "dismiss unit", &RunChecked<cDismissUnitMessage>),
    Fixed<cDismissUnitMessage>(325, NET_TO_HOST, "dismiss unit request", &RunChecked<cDismissUnitMessage>),
    Fixed<cArmyDieMessage>(326, NET_HOST, "army die", &RunChecked<cArmyDieMessage>),
    Fixed<cArmyDieMessage>(327, NET_TO_HOST, "army die request", &RunChecked<cArmyDieMessage>),
    Fixed<cAttackMessage>(330, NET_HOST_ANSWERS, "attack", &RunChecked<cAttackMessage>),
    Fixed<cDamageMessage>(331, NET_HOST, "damage", &RunChecked<cDamageMessage>),
    Fixed<cCaptureMessage>(332, NET_HOST, "capture", &RunChecked<cCaptureMessage>),
    Fixed<cEnlistCampRequestMessage>(333, NET_TO_HOST, "enlist camp request", &RunChecked<cEnlistCampRequestMessage>),
    Fixed<cEnlistCampMessage>(334, NET_HOST, "enlist camp", &RunChecked<cEnlistCampMessage>),
    Fixed<cKnockdownMessage>(335, NET_HOST, "knockdown", &RunChecked<cKnockdownMessage>),
    Fixed<cBossAttackedMessage>(336, NET_HOST, "boss attacked", &RunChecked<cBossAttackedMessage>),
    Fixed<cBossHealthMessage>(337, NET_HOST, "boss health", &RunChecked<cBossHealthMessage>),
    Fixed<cBossKilledMessage>(338, NET_HOST, "boss killed", &RunChecked<cBossKilledMessage>),
    Fixed<cPromoteMessage>(340, NET_HOST, "promote", &RunChecked<cPromoteMessage>),
    Fixed<cPromoteMessage>(341, NET_TO_HOST, "promote request", &RunChecked<cPromoteMessage>),
    Fixed<cTakeDemonStoneMessage>(342, NET_HOST, "take demonstone"),
    Fixed<cActivateDemonStoneMessage>(343, NET_ANY, "activate demonstone"),
    Fixed<cUseDemonStoneMessage>(344, NET_ANY, "use demonstone"),
    Fixed<cCastSpellMessage>(350, NET_ANY, "cast spell", &RunChecked<cCastSpellMessage>),
    Fixed<cDiplomaticSettingsMessage>(360, NET_ANY, "diplomatic settings"),
    Fixed<cSearchAgentsMessage>(361, NET_ANY, "search agents"),
    Fixed<cSearchResultMessage>(362, NET_HOST, "search result"),
    Fixed<cDiplomaticOutcomeMessage>(363, NET_ANY, "diplomatic action"),
    Fixed<cChatMessage>(364, NET_ANY, "chat", &RunOwned<cChatMessage, &RefuseChat>),
    Fixed<cDiplomacyNoticeMessage>(365, NET_HOST, "diplomacy notice"),
    Fixed<cAllianceRequestMessage>(366, NET_ANY, "alliance request"),
    Fixed<cAllianceBrokenMessage>(367, NET_ANY, "alliance broken"),
    Fixed<cSiteAgentsMessage>(368, NET_ANY, "site agents", &RunOwned<cSiteAgentsMessage, &RefuseSiteAgents>),
    Fixed<cAddTraderMessage>(369, NET_ANY, "add trader"),
    Fixed<cVictoryMessage>(370, NET_HOST, "victory", &RunChecked<cVictoryMessage>),
    Fixed<cDefeatMessage>(371, NET_HOST, "defeat", &RunChecked<cDefeatMessage>),
    Fixed<cTimeExtendedMessage>(372, NET_HOST, "time extended", &RunChecked<cTimeExtendedMessage>),
    Fixed<cUpgradeMessage>(380, NET_HOST_ANSWERS, "upgrade", &RunChecked<cUpgradeMessage>),
    Fixed<cDrainStoneMessage>(400, NET_HOST, "drain stone"),
    Fixed<cDemonStoneDieMessage>(401, NET_HOST, "demonstone die"),
    Fixed<cSidePointsMessage>(450, NET_HOST, "side points", &RunChecked<cSidePointsMessage>),
    Fixed<cEndStatsMessage>(500, NET_ANY, "end statistics"),
};
constexpr int kRowCount = sizeof(kRows) / sizeof(kRows[0]);
constexpr int kHighestId = 500;

// The row of each id, made once: a dispatch is one look-up.
struct Index {
  int16_t row[kHighestId + 1];
  Index() {
    for (int16_t& r : row) r = -1;
    for (int i = 0; i < kRowCount; ++i) row[kRows[i].entry.id] = static_cast<int16_t>(i);
  }
};

const Row* FindRow(int16_t id) {
  static const Index index;
  if (id < 0 || id > kHighestId || index.row[id] < 0) return nullptr;
  return &kRows[index.row[id]];
}

// The game's own messages (300 to 499) act on its level: its objects, map and sides. The chat
// line and the end statistics are the session's, shown whether or not a level is loaded.
bool ActsOnLevel(int16_t id) { return id >= 300 && id < 500 && id != 364; }

// The host's words that carry no time and change what a client holds, and whose handlers do not
// already wait in turn themselves: a chest opened and what it gave, a unit let go, the boss's
// words, a trader, the game's time extended, a stone drained, the sides' points. Sent after the
// host's dated words that may still wait on a client for its clock, they wait behind them and act
// after them, as they did on the host. A word that makes an object (an army, a summoned unit, a
// promotion) is not among them: a dated word of its maker's that names it may come next and must
// find it.
bool ActsInTurn(int16_t id) {
  switch (id) {
    case 319:
    case 320:
    case 321:
    case 324:
    case 336:
    case 337:
    case 338:
    case 369:
    case 372:
    case 400:
    case 450: return true;
    default: return false;
  }
}

// A word held behind the host's dated words, run by its handler when its turn comes.
void RunHeldWord(uint32_t sender, const uint8_t* message, uint16_t size) {
  const int16_t id = le_i16(message);
  if (const Row* row = FindRow(id)) row->run(id, sender, message + 2, static_cast<uint16_t>(size - 2));
}

// Null when the sender may send it to this machine, else why not.
const char* RoleRefusal(NetSenderRole role, uint32_t sender) {
  if (role == NET_ANY) return nullptr;
  cDirectPlayPeer* peer = cDirectPlayPeer::GetInstance();
  cNetPlayer* host = peer->GetHostPlayer();
  cNetPlayer* local = peer->GetLocalPlayer();
  bool fromHost = host != nullptr && sender != 0 && sender == host->m_Id;
  switch (role) {
    case NET_HOST: return fromHost ? nullptr : "only the host sends it";
    case NET_TO_HOST: return peer->IsHost() ? nullptr : "only the host takes it";
    case NET_HOST_ANSWERS: return peer->IsHost() || fromHost ? nullptr : "a client takes it from the host only";
    case NET_SELF:
      return peer->IsHost() && local != nullptr && sender == local->m_Id ? nullptr : "only the host tells itself";
    default: return nullptr;
  }
}

}  // namespace

const NetCatalogueEntry* FindNetCatalogueEntry(int16_t id) {
  const Row* row = FindRow(id);
  return row != nullptr ? &row->entry : nullptr;
}

const NetCatalogueEntry* GetNetCatalogue(int* count) {
  // The rows hold the entries first, so the entries are read through the rows.
  static NetCatalogueEntry entries[kRowCount];
  static bool made = false;
  if (!made) {
    for (int i = 0; i < kRowCount; ++i) entries[i] = kRows[i].entry;
    made = true;
  }
  *count = kRowCount;
  return entries;
}

void DispatchNetMessage(uint32_t sender, const uint8_t* message, uint16_t size) {
  if (message == nullptr || size < 2) return;
  int16_t id = le_i16(message);
  const Row* row = FindRow(id);
  // An id without a handler is nobody's business here.
  if (row == nullptr) return;
  const uint8_t* payload = message + 2;
  uint16_t got = static_cast<uint16_t>(size - 2);
  const NetCatalogueEntry& e = row->entry;
  if (row->sizer == nullptr) {
    if (got != e.size) {
      NetLog("message %d (%s) from player %u dropped: %u bytes where %u belong", id, e.name,
             static_cast<unsigned>(sender), static_cast<unsigned>(got), static_cast<unsigned>(e.size));
      return;
    }
  } else {
    uint16_t expected = row->sizer(payload, got);
    if (expected == 0 || got != expected) {
      if (expected == 0)
        NetLog("message %d (%s) from player %u dropped: %u bytes where %u to %u belong", id, e.name,
               static_cast<unsigned>(sender), static_cast<unsigned>(got), static_cast<unsigned>(e.size),
               static_cast<unsigned>(e.maxSize));
      else
        NetLog("message %d (%s) from player %u dropped: %u bytes where %u belong", id, e.name,
               static_cast<unsigned>(sender), static_cast<unsigned>(got), static_cast<unsigned>(expected));
      return;
    }
  }
  if (const char* refusal = RoleRefusal(e.role, sender)) {
    NetLog("message %d (%s) from player %u dropped: %s", id, e.name, static_cast<unsigned>(sender), refusal);
    return;
  }
  // A late one after the level closed, or a hostile peer's in the lobby, finds no level to act
  // on: its handlers and their checks run only while a game's level is loaded.
  if (ActsOnLevel(id) && !cGameMode::Get().IsGame()) {
    if (cNetContext::GetCurrent()->KeepForLevel(sender, message, size)) {
      NetLog("message %d (%s) from player %u kept for the level this machine loads", id, e.name,
             static_cast<unsigned>(sender));
      return;
    }
    NetLog("message %d (%s) from player %u dropped: no game is running", id, e.name, static_cast<unsigned>(sender));
    return;
  }
  int32_t heldUntil = 0;
  cNetContext* context = cNetContext::GetCurrent();
  if (ActsInTurn(id) && netcheck::HostToClient(sender) && context->LatestHeldTime(&heldUntil) &&
      context->Hold(heldUntil, &RunHeldWord, sender, message, size))
    return;
  row->run(id, sender, payload, got);
}

void DispatchWordsForLevel() {
  for (const cNetContext::AwaitingWord& word : cNetContext::GetCurrent()->TakeWordsForLevel())
    DispatchNetMessage(word.sender, word.bytes.data(), static_cast<uint16_t>(word.bytes.size()));
}
