/*
 * Passes the game's events on to the commander lists and turns their answers into leadership and
 * notices. Without an instance the calls do nothing, or return null, 0 or a failure status. Update
 * runs the periodic checks by game time, while deaths and side changes strike a commander off at
 * once. Notices go to the local side alone, but the lists are kept for all eight.
 */
#include "Game/Armies/cMoraleManager.h"

#include <new>
#include <string>

#include "Framework/Base/cFile.h"
#include "Game/GameData/cObjectTypeStats.h"
#include "Game/Objects/NoticeText.h"
#include "Game/Objects/cActiveObjectInstanceManager.h"
#include "Game/Objects/cMapObjectActiveInstance.h"
#include "Game/Scenario/GameMode.h"
#include "Platform/win32/Win32Time.h"

namespace {

bool IsLocal(int32_t side) { return side == cGameMode::Get().GetLocalSide(); }

// Notices about an object are posted where it stands.
void NoticeAt(const char* tag, const cMapObjectActiveInstance& object) {
  PostNotice(NoticeTagText(tag), &object.m_gridPos);
}

// The tag of a fallen hero of the local side, null when its death is no news.
const char* DeathTag(const cMapObjectActiveInstance& object) {
  // Class is tested before the hero flag, so a god or lord that is also a hero is announced by its
  // class.
  if (object.m_stats.m_class == CLASS_GOD) return "[DEADGOD]";
  if (object.m_stats.m_class == CLASS_LORD) return "[DEADLORD]";
  if (!object.HasFlag(UF_HERO)) return nullptr;
  if (object.HasFlag(UF_MORTAL)) return "[DEADHERO]";
  if (object.HasFlag(UF_DEMON)) return "[DEADGENERAL]";
  return nullptr;
}

}  // namespace

cMoraleManager::cMoraleManager() {
  for (int32_t side = 0; side < kSides; ++side) m_block.lists[side].Init(side);
}

void cMoraleManager::Initialize() {
  cMoraleManager* self = GetInstance();
  if (!self) return;
  // 0 marks that no check has run, so the next Update checks at once instead of waiting out the
  // interval.
  self->m_lastUpdate = 0;
  for (int32_t side = 0; side < kSides; ++side) self->m_block.lists[side].Init(side);
}

void cMoraleManager::Update(int32_t now) {
  cMoraleManager* self = GetInstance();
  if (!self) return;
  // After a check at 5000 the next one comes at 6001 or later. The sum is widened so that it
  // cannot overflow near the end of the int32 range.
  if (self->m_lastUpdate != 0 && static_cast<int64_t>(now) <= static_cast<int64_t>(self->m_lastUpdate) + kCheckInterval)
    return;
  self->m_lastUpdate = now;
  for (cCommanderList& list : self->m_block.lists) list.Update();
}

cCommanderList* cMoraleManager::GetList(int32_t side) {
  cMoraleManager* self = side >= 0 && side < kSides ? GetInstance() : nullptr;
  return self ? &self->m_block.lists[side] : nullptr;
}

int32_t cMoraleManager::GetLeadershipBonus(const cMapObjectActiveInstance* army) {
  if (!army || !army->m_alive || army->m_activeKind != KIND_ARMY) return 0;
  const cCommanderList* list = GetList(army->m_side);
  if (!list || list->Contains(army)) return 0;
  return list->GetLeadershipAt(army->m_gridPos);
}

void cMoraleManager::NotifyCommanderAttacked(const cMapObjectActiveInstance* army) {
  cCommanderList* list = army ? GetList(army->m_side) : nullptr;
  if (!list || !list->Contains(army)) return;
  // NoteAttack stands first so that the attack is recorded for the other sides too; it runs on
  // real time, unlike the periodic check.
  if (list->NoteAttack(army->m_id, timeGetTime()) && IsLocal(army->m_side)) NoticeAt("[UNDERATTACK_COMMANDER]", *army);
}

void cMoraleManager::OnUnitDied(cMapObjectActiveInstance* object, int announce) {
  cCommanderList* list = object ? GetList(object->m_side) : nullptr;
  if (!list) return;
  // A fallen commander is dealt with here alone: the return keeps a hero who led from being
  // announced a second time, and also holds when announce is 0.
  if (list->Contains(object)) {
    list->Remove(object);
    if (IsLocal(object->m_side) && announce) NoticeAt("[DEADCOMMANDER]", *object);
    return;
  }
  if (!IsLocal(object->m_side)) return;
  const char* tag = DeathTag(*object);
  if (!tag) return;
  // The text comes with the game data: it is filled, never used as a format.
  const cString name = object->GetName();
  std::string text = FormatText(NoticeTagText(tag), {NoticeTagText(name.GetText())});
  // Cut after the name is filled in, so a long name counts towards the limit.
  if (text.size() > kNoticeMax) text.resize(kNoticeMax);
  PostNotice(text.c_str(), &object->m_gridPos);
}

void cMoraleManager::OnSideChanged(cMapObjectActiveInstance* object, int16_t oldSide, int16_t newSide) {
  if (!object || oldSide == newSide) return;
  cCommanderList* list = GetList(oldSide);
  // Contains compares the object's present side with the list's, which is why this must run before
  // the new side is written: afterwards the commander would not be found.
  if (!list || !list->Contains(object)) return;
  list->Remove(object);
  if (IsLocal(oldSide)) NoticeAt("[SIDECOMMANDER]", *object);
}

int16_t cMoraleManager::Save(cFile& stream, const StoredContext& at) {
  cMoraleManager* self = GetInstance();
  if (!self) return kStoredWriteFailed;
  return WriteRecord(stream, self->m_block, at);
}

int16_t cMoraleManager::Load(cFile& stream, const StoredContext& at) {
  cMoraleManager* self = GetInstance();
  if (!self) return kStoredBadValue;
  Block block;
  // The sides must be set before reading, since each list's record is checked against the side it
  // already holds.
  for (int32_t side = 0; side < kSides; ++side) block.lists[side].Init(side);
  const int16_t status = ReadRecord(stream, block, at);
  // Everything read so far sits in the local block, so a failure leaves the running lists
  // untouched.
  if (status != kStoredOk) return status;
  // The limits are counted again by the first check; the notices begin anew.
  for (int32_t side = 0; side < kSides; ++side) {
    cCommanderList& list = self->m_block.lists[side];
    list.Init(side);
    // Only the ids are taken over; the side comes from the index.
    list.m_commanders = std::move(block.lists[side].m_commanders);
    list.m_notices.clear();
  }
  return kStoredOk;
}
