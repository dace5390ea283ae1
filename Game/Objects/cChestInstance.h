// The treasure chest: it stands on the map until an army opens it, and the opener's side then
// receives one reward drawn at random (resources, a research, a trap, a promotion or
// reputation), decided by the host and told to every machine as a game message.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "Engine/ilib/VectorDynArray.h"
#include "Game/Multiplayer/NetMessages.h"
#include "Game/Objects/cMapObjectActiveInstance.h"
#include "Game/Scenario/StoredFields.h"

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
  // The opening action, and how long the opened chest stays before it goes.
  enum { ACTION_OPEN = 12, kOpenedLinger = 1000 };
  // The draw category of the chest's actor; it casts into and receives shadow maps at level 1.
  enum { kDrawCategory = 10, kShadowLevel = 1 };
  enum RewardKind { REWARD_RESOURCES, REWARD_RESEARCH, REWARD_TRAP, REWARD_PROMOTION, REWARD_REPUTATION };
  // Results of one attempt: nothing given (draw again), given, opener gone, opener no army.
  enum { RESULT_NONE = 0, RESULT_GIVEN = 1, RESULT_NO_OPENER = 2, RESULT_NOT_ARMY = 3 };

  // Before Load: no opener.
  cChestInstance();
  cChestInstance(InstanceId id, int16_t side, int16_t typeId, const cObjectStats& stats, uint8_t grade);
  // Leaves its centre cell first.
  ~cChestInstance() override;

  // False, and off the map, where the type does not fit; else it takes its square, removing
  // the scenery there.
  bool PlaceAt(int16_t x, int16_t y) override;
  void RemoveFromMap() override;
  void AttachActors() override;
  // A chest is the map's single selected chest, never a member of the selection list.
  bool Select() override;
  bool Deselect() override;
  // Destroyed by damage: removed at the next update, without a reward.
  void Die(cMapObjectActiveInstance* killer) override;
  void StartAction() override;
  void ContinueAction() override;
  virtual bool CanPlaceAt(int16_t x, int16_t y);
  // An army's claim as the claim message brings it: taken only while no one has claimed the
  // chest; the opening starts at once.
  bool Claim(InstanceId army);

  void Update(int32_t gameTime, int32_t realTime) override;
  // The active block, then the chest's fields; the stored status.
  int16_t Save(cFile& stream, const StoredContext& at) override;
  std::string DumpFields(const StoredContext& at) override {
    return cMapObjectActiveInstance::DumpFields(at) + DumpRecord(*this, at);
  }
  // Into a fresh chest (the table drops it when this fails); placed on its stored cell.
  int16_t Load(cFile& stream, const StoredContext& at) override;
  template <class F>
  void Fields(F& f, const StoredContext& at) {
    f("grade", m_grade);
    if (at.version >= 73) {
      f("opener", m_opener);
    } else {
      f.template Unused<int16_t>("opener");
      if (F::kReading) m_opener = kNoInstance;
    }
    if (at.SavedGame()) f("heading", m_heading);
  }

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

  // --- the computer players' claims ---------------------------------------------------------
  // The armies each side 0..7 sent for the chest, so a side sends one party per chest. They are
  // not stored: a loaded game's taskforces look again and claim afresh. A side claims the chest
  // while one of the armies it sent lives.
  bool IsClaimedBy(int16_t side) const;
  // Nothing for a side outside 0..7.
  void AddClaimer(int16_t side, InstanceId army);
  VectorDynArray<InstanceId> m_claimers[8];

private:
  // The animation step of the opening action.
  void OpeningStep(int32_t time);
  // Runs over the cells of the chest's square on the map.
  template <class Each>
  void ForSquare(Each each);
  std::unique_ptr<Actor> m_ownActor;
};
