// The readers of the game's message payloads: the dispatcher's checks of a whole message
// against its catalogue row (then the record's reader and the handler, the scenario transfer's
// among them), and every record's reader on its own, scenario chunks included. The first byte
// picks the way in: even, a whole message to the dispatcher; odd, a payload for each reader.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "Game/Multiplayer/DispatchNetMessage.h"
#include "Game/Multiplayer/NetMessages.h"
#include "Game/Multiplayer/cMultiplayerManager.h"
#include "Game/Multiplayer/cNetContext.h"
#include "fuzz/FuzzSupport.h"

namespace {

void DropLine(void*, const char*) {}

// A record that reads is written back to the same size, and reading and writing that again
// changes nothing.
template <class R>
void Check(const uint8_t* data, uint16_t size) {
  static R record;
  record = R();
  if (!DecodeNet(&record, data, size)) return;
  static uint8_t once[cMultiplayerManager::MAX_LONG_PAYLOAD];
  static uint8_t twice[cMultiplayerManager::MAX_LONG_PAYLOAD];
  uint16_t n = EncodeNet(record, once);
  if (n != size) std::abort();
  record = R();
  if (!DecodeNet(&record, once, n)) std::abort();
  if (EncodeNet(record, twice) != n || std::memcmp(once, twice, n) != 0) std::abort();
}

void CheckChunk(const uint8_t* data, uint16_t size) {
  cMapChunk chunk;
  if (!DecodeMapChunkHeader(&chunk, data, size)) return;
  if (chunk.count < 1 || chunk.index < 0 || chunk.index >= chunk.count || chunk.length < 0 ||
      chunk.length > cMapChunk::DATA_SIZE || (chunk.index < chunk.count - 1 && chunk.length != cMapChunk::DATA_SIZE))
    std::abort();
  Check<cMapChunk>(data, size);
}

void CheckEveryReader(const uint8_t* p, uint16_t n) {
  CheckChunk(p, n);
  Check<cVersionMismatchMessage>(p, n);
  Check<cLobbyChatMessage>(p, n);
  Check<cJoinRequestMessage>(p, n);
  Check<cLobbyStateMessage>(p, n);
  Check<cSideChangeMessage>(p, n);
  Check<cPlayerJoinedMessage>(p, n);
  Check<cGameDataListsMessage>(p, n);
  Check<cMapAnnounceMessage>(p, n);
  Check<cMapReceivedMessage>(p, n);
  Check<cMapAckMessage>(p, n);
  Check<cMapSeedMessage>(p, n);
  Check<cPathMessage>(p, n);
  Check<cPathTickMessage>(p, n);
  Check<cStopMessage>(p, n);
  Check<cGarrisonMessage>(p, n);
  Check<cUngarrisonMessage>(p, n);
  Check<cConcealMessage>(p, n);
  Check<cCreateArmyMessage>(p, n);
  Check<cSummonUnitMessage>(p, n);
  Check<cSetLifeMessage>(p, n);
  Check<cDismissUnitMessage>(p, n);
  Check<cArmyDieMessage>(p, n);
  Check<cPromoteMessage>(p, n);
  Check<cCreateBuildingMessage>(p, n);
  Check<cPlaceBuildingMessage>(p, n);
  Check<cAddTechMessage>(p, n);
  Check<cRepairMessage>(p, n);
  Check<cDestroyBuildingMessage>(p, n);
  Check<cCreateChestMessage>(p, n);
  Check<cOpenChestMessage>(p, n);
  Check<cChestResourceMessage>(p, n);
  Check<cChestSkillMessage>(p, n);
  Check<cAttackMessage>(p, n);
  Check<cDamageMessage>(p, n);
  Check<cCaptureMessage>(p, n);
  Check<cEnlistCampRequestMessage>(p, n);
  Check<cEnlistCampMessage>(p, n);
  Check<cKnockdownMessage>(p, n);
  Check<cBossAttackedMessage>(p, n);
  Check<cBossHealthMessage>(p, n);
  Check<cBossKilledMessage>(p, n);
  Check<cTakeDemonStoneMessage>(p, n);
  Check<cActivateDemonStoneMessage>(p, n);
  Check<cUseDemonStoneMessage>(p, n);
  Check<cDiplomaticSettingsMessage>(p, n);
  Check<cSearchAgentsMessage>(p, n);
  Check<cSearchResultMessage>(p, n);
  Check<cDiplomaticOutcomeMessage>(p, n);
  Check<cChatMessage>(p, n);
  Check<cDiplomacyNoticeMessage>(p, n);
  Check<cAllianceRequestMessage>(p, n);
  Check<cAllianceBrokenMessage>(p, n);
  Check<cSiteAgentsMessage>(p, n);
  Check<cAddTraderMessage>(p, n);
  Check<cDrainStoneMessage>(p, n);
  Check<cDemonStoneDieMessage>(p, n);
  Check<cCastSpellMessage>(p, n);
  Check<cVictoryMessage>(p, n);
  Check<cDefeatMessage>(p, n);
  Check<cTimeExtendedMessage>(p, n);
  Check<cUpgradeMessage>(p, n);
  Check<cSidePointsMessage>(p, n);
  Check<cEndStatsMessage>(p, n);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > cMultiplayerManager::MAX_LONG_MESSAGE + 1) return 0;
  const uint8_t* rest = data + 1;
  uint16_t n = static_cast<uint16_t>(size - 1);
  if (data[0] & 1) {
    CheckEveryReader(rest, n);
    return 0;
  }
  // One machine in a one-player session for every input, as the host of its own messages.
  static cNetContext* context = nullptr;
  if (context == nullptr) {
    context = new cNetContext;
    context->Machine().log = &DropLine;
    cNetContext::SetCurrent(context);
    cConnectionSettings settings;
    settings.protocol = 2;
    cMultiplayerManager::GetInstance()->Initialize(&settings, true);
    cMultiplayerManager::GetInstance()->Host("Single", 8);
  }
  cNetContext::SetCurrent(context);
  static const uint32_t kSenders[4] = {1, 2, 0, 0xFFFFFFFFu};
  DispatchNetMessage(kSenders[(data[0] >> 1) & 3], rest, n);
  return 0;
}
