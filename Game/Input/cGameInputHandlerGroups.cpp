// The game handler's group shortcuts (assign, recall, toggle), the selection cycling keys and the
// shortcut block of a saved game.
#include <algorithm>
#include <iterator>
#include <vector>

#include "Game/Armies/UnitGroupManager.h"
#include "Game/Armies/cArmyInstance.h"
#include "Game/GameData/cObjectTypeStats.h"
#include "Game/Input/cGameInputHandler.h"
#include "Game/Input/cSelectionManager.h"
#include "Game/Objects/KindCast.h"
#include "Game/Objects/cBuildingInstance.h"
#include "Game/Objects/cListManager.h"
#include "Game/Scenario/GameMode.h"
#include "Game/Scenario/StartupLogLine.h"
#include "Platform/win32/Win32Time.h"

namespace {

constexpr uint32_t kRecallRepeat = 1000;  // ms: a second recall this soon centres on the group
// Saves of a lower version hold no shortcut block: Fields then touches nothing, and a load leaves
// the handler's slots as they are.
constexpr int32_t kShortcutsFrom = 91;

// The last recall, program-wide.
int16_t s_lastRecallSlot = -1;
// Set together with s_lastRecallSlot, and only by a recall that found a group with units.
uint32_t s_lastRecallTime = 0;

// The ids come in list order; a caller that searches or compares them must sort them first.
std::vector<int32_t> SelectedArmyIds() {
  std::vector<int32_t> ids;
  ForEachInList(cListManager::LIST_SELECTION, 1, -1, [&](cMapObjectActiveInstance* o) { ids.push_back(o->m_id); });
  return ids;
}

// The member of the group with that id, or null when it no longer exists.
cArmyInstance* Member(const UnitGroup* group, int32_t id) {
  // Index i names the same member for GetMemberId and GetUnit. An id outside the group also gives
  // null.
  for (int16_t i = 0; i < group->GetCount(); ++i)
    if (group->GetMemberId(i) == id) return group->GetUnit(i);
  return nullptr;
}

// The selected object when the cycling keys may act on it: alive, of the local side and of the
// kind asked for, with markers shown.
cMapObjectActiveInstance* CyclingFrom(int32_t kind) {
  if (cSelectionManager::GetMarkerCount() <= 0) return nullptr;
  cMapObjectActiveInstance* selected = cSelectionManager::GetSelectedObject();
  if (!selected || !selected->m_alive || selected->m_side != LocalSide() || selected->m_activeKind != kind)
    return nullptr;
  return selected;
}

// The member of `list` before (step -1) or after (step +1) `from`, wrapping round.
cMapObjectActiveInstance* Neighbour(const std::vector<cMapObjectActiveInstance*>& list,
                                    const cMapObjectActiveInstance* from, int step) {
  // `from` need not be in the list; null then tells the caller to leave selection and camera
  // alone.
  const auto at = std::find(list.begin(), list.end(), from);
  if (at == list.end()) return nullptr;
  const int n = static_cast<int>(list.size());
  const int index = static_cast<int>(at - list.begin());
  // Adding n keeps the dividend from going negative, since % keeps the sign in C++: in a list of
  // 5, index 0 with step -1 gives (0 - 1 + 5) % 5 = 4, the last member. A list holding only `from`
  // gives `from` back.
  return list[static_cast<size_t>((index + step + n) % n)];
}

// Replaces the whole selection with the target, which must not be null. Without a current input
// handler only the camera move is dropped.
void LookAtAndSelect(cMapObjectActiveInstance* target) {
  if (cInputHandler* input = cInputHandler::GetCurrent()) input->LookAt(target->m_position);
  cSelectionManager::ClearSelection();
  target->Select();
}

// One slot of the saved block: the slot's group id, -1 for none, and then the group itself.
struct ShortcutEntry {
  // Holds a group id, not a slot number; the slot number is the entry's index in the block.
  int32_t slot = -1;
  UnitGroup group;
};

// The ten slots after the camera block. A slot names its group twice (the slot, then the group
// record's own id); both must agree and every member must be an object id.
struct GroupShortcutBlock {
  ShortcutEntry entries[cGameInputHandler::kGroupShortcuts];

  // The order of the calls on f is the layout of the block in the file, so a change here needs a
  // version test like the one below or existing saves no longer read.
  template <class F>
  void Fields(F& f, const StoredContext& at) {
    if (at.version < kShortcutsFrom) return;
    for (ShortcutEntry& e : entries) {
      f("slot", e.slot);
      f.Check(e.slot == -1 || (e.slot >= 0 && e.slot <= UnitGroup::kMaxId));
      // An empty slot is stored as its -1 alone, with no group record after it, so the block's
      // length depends on how many slots are filled.
      if (e.slot == -1) continue;
      f.Record("group", e.group, at);
      f.Check(e.group.GetId() == e.slot);
      for (int16_t i = 0; i < e.group.GetCount(); ++i)
        f.Check(e.group.GetMemberId(i) >= 0 && e.group.GetMemberId(i) <= UnitGroup::kMaxId);
    }
  }
};

}  // namespace

// ---- Slots ----

int16_t cGameInputHandler::FindGroupShortcut(int32_t groupId) const {
  // The lowest slot wins when several hold the group. Asking for -1 finds the first empty slot.
  for (int16_t slot = 0; slot < kGroupShortcuts; ++slot)
    if (m_groupShortcuts[slot] == groupId) return slot;
  return -1;
}

// The id is stored unchecked and may already sit in another slot; the methods that use a slot ask
// the group manager whether its group is valid and has units.
void cGameInputHandler::SetGroupShortcut(int16_t slot, int32_t groupId) {
  if (slot >= 0 && slot < kGroupShortcuts) m_groupShortcuts[slot] = groupId;
}

int32_t cGameInputHandler::GetGroupShortcut(int16_t slot) const {
  return slot >= 0 && slot < kGroupShortcuts ? m_groupShortcuts[slot] : -1;
}

void cGameInputHandler::ClearGroupShortcut(int32_t groupId) {
  // The walk goes on after a match because several slots can hold the same id.
  for (int32_t& shortcut : m_groupShortcuts)
    if (shortcut == groupId) shortcut = -1;
}

// ---- Keys ----

bool cGameInputHandler::RunGroupKey(int16_t key) {
  // These are the characters ! @ # $ % of a US keyboard, in slot order from index 0.
  static const int16_t kToggleKeys[5] = {33, 64, 35, 36, 37};  // SHIFT with 1 to 5
  // The key's digit is the slot: CTRL with 3 gives slot 3. Slot 0 has no key here.
  if (key >= KEY_CTRL + '1' && key <= KEY_CTRL + '5') {
    SetGroupShortcut(static_cast<int16_t>(key - (KEY_CTRL + '0')),
                     UnitGroupManager::GetInstance()->CreateGroupFromSelection());
    return true;
  }
  if (key >= '1' && key <= '5') {
    RecallGroup(static_cast<int16_t>(key - '0'));
    return true;
  }
  // The table starts at index 0 but the keys at slot 1, hence the + 1: key 35 is at index 2 and
  // toggles slot 3.
  for (int16_t slot = 0; slot < 5; ++slot)
    if (key == kToggleKeys[slot]) {
      ToggleGroupInSelection(static_cast<int16_t>(slot + 1));
      return true;
    }
  switch (key) {
    case KEY_F1 + 8: SelectPreviousOfType(); return true;
    case KEY_F10: SelectNextOfType(); return true;
    case 'G':
    case 'g': SelectNextOfClassOne(); return true;
    case 'H':
    case 'h': SelectNextHero(); return true;
    case 'J':
    case 'j': SelectNextGreater(); return true;
    default: return false;
  }
}

void cGameInputHandler::RecallGroup(int16_t slot) {
  const int32_t group = GetGroupShortcut(slot);
  UnitGroupManager* groups = UnitGroupManager::GetInstance();
  if (groups->IsValidGroup(group) && groups->HasUnits(group)) {
    const UnitGroup* members = groups->GetGroup(group);
    // Read once, so the test and the stored time agree. Across the wrap, a last recall at
    // 4294967000 and now at 200 differ by 496 ms, which still counts as a repeat.
    const uint32_t now = timeGetTime();
    // The unsigned difference stays right across the timer's wrap.
    if (slot == s_lastRecallSlot && now - s_lastRecallTime < kRecallRepeat) {
      float centre[3];
      members->GetCentrePosition(centre);
      LookAtExact(centre);
    }
    // Stored after the test above, which needs the previous recall. Each recall restarts the
    // second, so a third quick press centres again.
    s_lastRecallSlot = slot;
    s_lastRecallTime = now;
    cSelectionManager::ClearSelection();
    // GetUnit can give null for a member, which is then passed over.
    for (int16_t i = 0; i < members->GetCount(); ++i)
      if (cArmyInstance* army = members->GetUnit(i)) army->Select();
  }
  // Outside the condition, so recalling an empty slot also ends a targeting mode, though it keeps
  // the selection.
  m_mode = INPUT_NORMAL;
}

void cGameInputHandler::ToggleGroupInSelection(int16_t slot) {
  const int32_t group = GetGroupShortcut(slot);
  UnitGroupManager* groups = UnitGroupManager::GetInstance();
  if (!groups->IsValidGroup(group) || !groups->HasUnits(group)) return;
  const UnitGroup* members = groups->GetGroup(group);
  // Both id lists are sorted because std::includes and std::binary_search give right answers only
  // on sorted ranges.
  std::vector<int32_t> selected = SelectedArmyIds();
  std::sort(selected.begin(), selected.end());
  if (selected.size() > UnitGroup::kMaxMembers) selected.resize(UnitGroup::kMaxMembers);
  std::vector<int32_t> inGroup;
  for (int16_t i = 0; i < members->GetCount(); ++i) inGroup.push_back(members->GetMemberId(i));
  std::sort(inGroup.begin(), inGroup.end());
  // With 3, 5, 8 and 9 selected and a group of 5 and 8, the group is wholly selected and 3 and 9
  // remain. With only 3 and 5 selected, 8 joins them.
  if (std::includes(selected.begin(), selected.end(), inGroup.begin(), inGroup.end())) {
    // Gathered before the selection is cleared, since the list being read is the selection itself.
    std::vector<cMapObjectActiveInstance*> rest;
    ForEachInList(cListManager::LIST_SELECTION, 1, -1, [&](cMapObjectActiveInstance* o) {
      if (std::binary_search(selected.begin(), selected.end(), o->m_id) &&
          !std::binary_search(inGroup.begin(), inGroup.end(), o->m_id))
        rest.push_back(o);
    });
    cSelectionManager::ClearSelection();
    for (cMapObjectActiveInstance* o : rest) o->Select();
    return;
  }
  for (int32_t id : inGroup)
    if (!std::binary_search(selected.begin(), selected.end(), id))
      if (cArmyInstance* army = Member(members, id)) army->Select();
}

// ---- Cycling ----

void cGameInputHandler::SelectOfType(int step) {
  cMapObjectActiveInstance* selected = CyclingFrom(KIND_ARMY);
  if (!selected) return;
  // The leader is the selected army with the highest m_leadership[2]. The strict comparison lets
  // the first in the list win a tie, and when none is above 0 the selected object leads.
  cMapObjectActiveInstance* leader = nullptr;
  int16_t best = 0;
  ForEachInList(cListManager::LIST_SELECTION, 1, -1, [&](cMapObjectActiveInstance* o) {
    if (o->m_stats.m_leadership[2] > best) {
      best = o->m_stats.m_leadership[2];
      leader = o;
    }
  });
  if (!leader) leader = selected;
  // Steps through the side's own list, so the order of cycling is that list's order. A leader with
  // no other army of its type is selected again alone.
  std::vector<cMapObjectActiveInstance*> sameType;
  ForEachInList(cListManager::LIST_SIDE, 1, LocalSide(), [&](cMapObjectActiveInstance* o) {
    if (o->m_typeId == leader->m_typeId) sameType.push_back(o);
  });
  if (cMapObjectActiveInstance* target = Neighbour(sameType, leader, step)) LookAtAndSelect(target);
}

void cGameInputHandler::SelectPreviousOfType() { SelectOfType(-1); }
void cGameInputHandler::SelectNextOfType() { SelectOfType(+1); }

// Looks first among the other selected armies, then through the side's list. Either way the
// selection shrinks to the one target, so the next press normally goes on through the side's list.
void cGameInputHandler::SelectNextMeeting(bool (*meets)(const cMapObjectActiveInstance*)) {
  const auto candidate = [&](const cMapObjectActiveInstance* o) { return o->m_alive && meets(o); };
  cMapObjectActiveInstance* target = nullptr;
  cMapObjectActiveInstance* selected = CyclingFrom(KIND_ARMY);
  if (selected) {
    cMapObjectActiveInstance* first = nullptr;
    ForEachInList(cListManager::LIST_SELECTION, 1, -1, [&](cMapObjectActiveInstance* o) {
      // The first selected army is skipped, so that a press moves on from it.
      if (!first) {
        first = o;
        return;
      }
      if (!target && candidate(o)) target = o;
    });
  }
  if (!target) {
    // The first one after the selected object in the side's list, else the first of all.
    const cMapObjectActiveInstance* from = cSelectionManager::GetSelectedObject();
    // With candidates A, B and C in list order, B selected gives C, and C selected finds nothing
    // after it and wraps to A. If `from` is null or not in this list, `passed` stays false and the
    // first candidate is taken.
    cMapObjectActiveInstance* first = nullptr;
    cMapObjectActiveInstance* after = nullptr;
    bool passed = false;
    ForEachInList(cListManager::LIST_SIDE, 1, LocalSide(), [&](cMapObjectActiveInstance* o) {
      // Marked before the candidate test, so the search also starts from a selected object that
      // does not meet the condition itself.
      if (o == from) passed = true;
      if (!candidate(o)) return;
      if (!first) first = o;
      if (passed && o != from && !after) after = o;
    });
    target = after ? after : first;
    if (!target) return;
  }
  LookAtAndSelect(target);
}

// Only the low byte is compared, because m_class carries flag bits above it, such as the 0x400 the
// cursor code tests.
void cGameInputHandler::SelectNextOfClassOne() {
  SelectNextMeeting([](const cMapObjectActiveInstance* o) { return (o->m_stats.m_class & 0xFF) == 1; });
}

void cGameInputHandler::SelectNextHero() {
  SelectNextMeeting([](const cMapObjectActiveInstance* o) { return o->HasFlag(UF_HERO); });
}

void cGameInputHandler::SelectNextGreater() {
  SelectNextMeeting([](const cMapObjectActiveInstance* o) { return o->HasFlag(UF_GREATER); });
}

void cGameInputHandler::SelectBuildingOfKind(int step) {
  cMapObjectActiveInstance* selected = CyclingFrom(KIND_BUILDING);
  if (!selected) return;
  // The cast relies on CyclingFrom having let only a building through.
  const int32_t kind = KindCast<cBuildingInstance>(selected)->m_kind;
  std::vector<cMapObjectActiveInstance*> sameKind;
  ForEachInList(cListManager::LIST_SIDE, 2, LocalSide(), [&](cMapObjectActiveInstance* o) {
    if (KindCast<cBuildingInstance>(o)->m_kind == kind) sameKind.push_back(o);
  });
  cMapObjectActiveInstance* target = Neighbour(sameKind, selected, step);
  if (!target) return;
  LookAtAndSelect(target);
  // Set after the camera move, so that both ids name the new building although the mouse may be
  // elsewhere. OnAfterMove picks m_hoveredObject afresh.
  m_hoveredObject = target->m_id;
  m_panelHoveredObject = target->m_id;
}

void cGameInputHandler::SelectPreviousBuildingOfKind() { SelectBuildingOfKind(-1); }
void cGameInputHandler::SelectNextBuildingOfKind() { SelectBuildingOfKind(+1); }

// ---- Saved game ----

int16_t cGameInputHandler::SaveGroupShortcuts(const cGameInputHandler* input, cFile& stream, const StoredContext& at) {
  GroupShortcutBlock block;
  // Without an input handler (a game saved with no player at the controls) the block is empty,
  // and the level's groups are not asked for.
  const UnitGroupManager* groups = input ? UnitGroupManager::GetInstance() : nullptr;
  for (int slot = 0; groups && slot < kGroupShortcuts; ++slot) {
    const int32_t id = input->m_groupShortcuts[slot];
    // A slot whose group is gone or empty is written as none: a stale id never reaches a file.
    if (!groups->IsValidGroup(id) || !groups->HasUnits(id)) continue;
    block.entries[slot].slot = id;
    // The whole group is copied into the block, so the file can restore the members and not just
    // the id.
    block.entries[slot].group = *groups->GetGroup(id);
  }
  return WriteRecord(stream, block, at);
}

int16_t cGameInputHandler::LoadGroupShortcuts(cGameInputHandler* input, cFile& stream, const StoredContext& at) {
  // Read into a local block first, so a truncated or bad one leaves the slots and the group
  // manager untouched.
  GroupShortcutBlock block;
  const int16_t status = ReadRecord(stream, block, at);
  if (status == kStoredTruncated) StartupLogLine("ERROR: saved game: group shortcut block cut short\n");
  if (status == kStoredBadValue)
    StartupLogLine("ERROR: saved game: group shortcut block names a group it does not hold\n");
  // For an older version the block still holds its defaults, and copying them would wipe all ten
  // slots. Without a handler the block has been read by now, so the stream stands behind it.
  if (status != kStoredOk || at.version < kShortcutsFrom || !input) return status;
  for (int slot = 0; slot < kGroupShortcuts; ++slot) {
    const ShortcutEntry& e = block.entries[slot];
    input->m_groupShortcuts[slot] = e.slot;
    // The slot keeps only an id; handing the stored group to the manager is what lets a later
    // recall find its members.
    if (e.slot != -1) UnitGroupManager::GetInstance()->PutGroup(e.group);
  }
  return kStoredOk;
}
