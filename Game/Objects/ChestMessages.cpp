// The chest messages every machine takes from the deciding one: a chest made and placed (318),
// and the reward of an opened chest (320 resources or a trap, 321 a tech, a promotion or
// nothing). The host applies its own rewards through the same handlers, so every machine books
// the same stock. The dispatcher takes 320 and 321 from the host alone.
#include <string>

#include "Game/GameData/cResourceAmounts.h"
#include "Game/GameData/cTech.h"
#include "Game/GameData/cTechManager.h"
#include "Game/Multiplayer/NetMessageHandlers.h"
#include "Game/Multiplayer/NetMessages.h"
#include "Game/Multiplayer/cNetContext.h"
#include "Game/Objects/BuildingLookup.h"
#include "Game/Objects/NoticeText.h"
#include "Game/Objects/cChestInstance.h"
#include "Game/Scenario/cGameSide.h"
#include "Game/Scenario/GameMode.h"

namespace {

void Notice(const std::string& text) { PostNotice(text.c_str(), nullptr); }

}  // namespace

void HandleNetMessage(int16_t, uint32_t, const cCreateChestMessage& message) {
  DP8Machine& log = cNetContext::GetCurrent()->Machine();
  if (cGameMode::Get().IsSessionEnded()) {
    log.Log("Receive create chest (%d) but the game has ended, therefore this msg can be ignored", message.chest);
    return;
  }
  // A message may arrive in the lobby or after the game closed: it makes nothing then.
  cActiveObjectInstanceManager* objects =
      cGameMode::Get().IsGame() ? cActiveObjectInstanceManager::GetInstance() : nullptr;
  // The contents value is the chest's tier: a byte.
  cChestInstance* chest =
      objects && IsValidInstanceId(message.chest) && message.contents >= 0 && message.contents <= 255
          ? objects->CreateChest(message.type, message.side, static_cast<uint8_t>(message.contents), message.chest)
          : nullptr;
  if (!chest) {
    log.Log("OUTOFSYNC: failed to create chest (%d)!", message.chest);
    return;
  }
  if (!chest->PlaceAt(message.cell.x, message.cell.y)) {
    log.Log("OUTOFSYNC: failed to add chest (%d) to map at (%d,%d)!", message.chest, message.cell.x, message.cell.y);
    objects->DeleteObject(chest->m_id);
  }
}

void HandleNetMessage(int16_t, uint32_t, const cChestResourceMessage& message) {
  if (cGameMode::Get().IsSessionEnded()) return;
  cGameSide* side = cGameScenarioData::SideInGame(message.side);
  if (!side) return;
  const bool local = message.side == cGameMode::Get().GetLocalSide();
  if (message.resource == -1) {
    if (local) Notice(NoticeTagText("[CHEST_TRAP]"));
    return;
  }
  if (message.resource < 0 || message.resource >= cResourceAmounts::COUNT) return;
  side->m_resources.Add(message.resource, static_cast<float>(message.amount));
  if (!local) return;
  std::string tag = message.resource == cResourceAmounts::REPUTATION ? "[CHEST_REPUT_" : "[CHEST_RESOURCE_";
  tag += side->m_race == cSide::kDemon ? "DEMON]" : "HUMAN]";
  Notice(FormatText(NoticeTagText(tag.c_str()), {message.amount}));
}

void HandleNetMessage(int16_t, uint32_t, const cChestSkillMessage& message) {
  if (cGameMode::Get().IsSessionEnded()) return;
  if (!cGameScenarioData::SideInGame(message.side)) return;
  const bool local = message.side == cGameMode::Get().GetLocalSide();
  if (message.value == -1) {
    if (local) Notice(NoticeTagText("[CHEST_SKILL_NOTHING]"));
    return;
  }
  if (message.kind == 2) {
    cTech* tech = cTechManager::GetInstance()->GetTechById(message.value);
    if (!tech) return;
    tech->Complete(message.side, -1);
    tech->m_researching[message.side] = 0;
    if (local) Notice(FormatText(NoticeTagText("[CHEST_SKILL_LEARNT]"), {NoticeTagText(tech->m_text.GetText())}));
  } else if (message.kind == -2) {
    if (local) Notice(FormatText(NoticeTagText("[CHEST_PROMOTION]"), {message.value}));
  }
}
