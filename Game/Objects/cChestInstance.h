// The treasure chest: it stands on the map until an army opens it, and the opener's side then
// receives one reward drawn at random (resources, a research, a trap, a promotion or
// reputation), decided by the host and told to every machine as a game message.
#pragma once

#include <cstdint>
#include <vector>

#include "Game/Multiplayer/NetMessages.h"
#include "Game/Objects/cMapObjectActiveInstance.h"

// One reward message as the deciding machine sends it: 320 (resources) or 321 (research or
// promotion).
struct ChestRewardMessage {
  int16_t id = 0;
  cChestResourceMessage resource;
  cChestSkillMessage skill;
};

class cChestInstance : public cMapObjectActiveInstance {
public:
  enum { kRewardAttempts = 50, kTrapRange = 20, kTrapDamage = 80 };
  enum RewardKind { REWARD_RESOURCES, REWARD_RESEARCH, REWARD_TRAP, REWARD_PROMOTION, REWARD_REPUTATION };
  // Results of one attempt: nothing given (draw again), given, opener gone, opener no army.
  enum { RESULT_NONE = 0, RESULT_GIVEN = 1, RESULT_NO_OPENER = 2, RESULT_NOT_ARMY = 3 };

  // Before Load: no opener.
  cChestInstance() { m_activeKind = KIND_CHEST; }
  cChestInstance(InstanceId id, int16_t side, int16_t typeId, const cObjectStats& stats, uint8_t grade);

  void Update(int32_t gameTime, int32_t realTime) override;
  void Save(cFile& stream, int32_t version) override;
  bool Load(cFile& stream, int32_t version) override;

  // Draws with the run-time library's generator until an attempt gives something or the
  // attempts run out; the messages to send are appended. The result of the last attempt.
  int32_t DrawReward(std::vector<ChestRewardMessage>* out);
  // One attempt of that kind; r draws further numbers as the kind needs them.
  int32_t TryReward(int32_t kind, std::vector<ChestRewardMessage>* out);
  // On the deciding machine: the reward drawn and sent to every player, itself included.
  void GiveReward();

  int32_t m_grade = 0;
  InstanceId m_opener = kNoInstance;
  // Kept for the code that still reads the grade under its old name.
  uint8_t m_tier = 0;
};
