// A computer player's building plans and its AI queue: what the player has decided to build,
// produce or research but not started yet, in three priority lists, with the total cost of
// everything waiting kept as committed resources so the planners judge what is still
// affordable.
#pragma once

#include <cstdint>
#include <vector>

#include "Engine/ilib/VectorDynArray.h"
#include "Game/AI/AIAttachments.h"
#include "Game/GameData/cResourceAmounts.h"

class cAIPlayer;
class cBuildingInstance;

// The taskforce slot that asked for an item, named by its base's building id and the slot's
// index, so a base lost in the meantime is simply not found.
struct AIRequester {
  int32_t baseId = -1;
  int16_t slot = -1;
  bool IsSet() const { return baseId >= 0 && slot >= 0; }
};

// One request.
struct AIQueueEntry {
  int32_t code = 0;  // a build code, 18 an upgrade; 0 a type-id request
  int32_t typeId = -1;
  int32_t buildingId = -1;
  int32_t itemKind = 0;  // 0 unit, 1 attachment, 2 and 3 researches
  int16_t aux = 0;       // code 18: the upgrade rule index
  int16_t reserveArmyCount = 9999;
  cResourceAmounts cost;
  AIRequester requester;
};

class AIBuildingManager {
public:
  enum { kPriorities = 3, kMaxEntries = 20, kLookedAtBelowTop = 4, kUpgradeCode = 18 };
  // The pace of the planning pass and of the upgrade choice, in game ms; the sides' first passes
  // lie this far apart per side index, so they do not all plan in the same frame.
  enum { kPlanInterval = 1150, kUpgradeInterval = 3000, kSideSpread = 20 };

  explicit AIBuildingManager(cAIPlayer* owner);

  // The planning pass, on its own interval: the race's planner, then the upgrade choice.
  void ProcessLoop();
  // The build requests of this pass for a demon side and for a mortal side.
  void PlanDemonBuildings();
  void PlanMortalBuildings();
  // Too little of the race's base resource left uncommitted to spend on attachments.
  bool IsShortOfBaseResource() const;
  // At most one building upgrade per interval: sent at once when affordable, else queued for a
  // forced village.
  void PlanUpgrades(bool demon);
  // Queues the best of the candidates whose building can take it and has a site for it; the
  // list is consumed. False when none was queued.
  bool ChooseAttachment(std::vector<AttachCandidate>& candidates);
  // Checks the building and a site, then queues the attachment.
  bool QueueAttachment(const AttachCandidate& candidate);
  // The AI queue's step: the side's army count refreshed, then one pass.
  void QueueStep();

  // Both append up to `quantity` requests while the list has room; a priority outside 0..2 or
  // a quantity below 1 adds nothing.
  void InsertByCode(int32_t priority, int32_t code, int32_t quantity, const cResourceAmounts& cost, int32_t buildingId,
                    AIRequester requester, int16_t aux, int16_t reserveArmyCount);
  void InsertByTypeId(int32_t priority, int32_t typeId, int32_t itemKind, int16_t aux, int32_t quantity,
                      const cResourceAmounts& cost, int32_t buildingId, AIRequester requester);
  // Entries with the code in the priority's list (-1: all three), at that building (-1: any).
  int32_t CountQueuedByCode(int32_t code, int32_t priority, int32_t buildingId) const;
  // The side's stock less everything committed; may be negative. Books nothing.
  cResourceAmounts GetUncommittedResources() const;
  void ReleaseCommitted(const cResourceAmounts& cost);
  // Swaps the entry with the one behind it; nothing for a priority outside 0..2 or the last.
  void MoveEntryBack(int32_t priority, int32_t index);
  // One pass: at most one request carried out.
  void ProcessQueue();

  const VectorDynArray<AIQueueEntry>& GetList(int32_t priority) const { return m_queue[priority]; }

  VectorDynArray<AIQueueEntry> m_queue[kPriorities];
  cResourceAmounts m_committed;
  int32_t m_armyCount = 0;
  int32_t m_lastPlanTime = -1;
  int32_t m_nextUpgradeCheck = -1;
  cAIPlayer* m_owner;  // not owned

private:
  struct UpgradeCandidate {
    cBuildingInstance* building;
    int16_t rule;
    bool forced;
  };
  // Gathers the attachment candidates of the side's eligible buildings and queues one; the
  // mortal planner leaves out the first eligible city (its main city grows by the fixed rules).
  void PlanAttachments(bool skipFirstCity);
  bool Append(int32_t priority, const AIQueueEntry& entry);
  void Remove(int32_t priority, int32_t index, bool forget);
  cResourceAmounts SideStock() const;
  int32_t Side() const;

  // Kept from pass to pass so a pass allocates nothing once they have grown.
  std::vector<AttachCandidate> m_candidates;
  std::vector<UpgradeCandidate> m_upgradeCandidates;
};
