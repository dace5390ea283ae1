/*
 * Keeps one table of scripted events, where timed calls wait in a heap ordered by due time and
 * triggers are polled on each pass. Update fires the calls that are due, merges those scheduled
 * meanwhile, runs the triggers and then trims the table's tail. Scripts may add or delete events
 * during any of these calls, so an event is looked up again by id and serial after a script has
 * run. Saving and loading go through SavedEvents, whose Fields functions describe the stream once
 * for reading, writing and dumping.
 */
#include "Game/Rules/EventManager.h"

#include <algorithm>
#include <cmath>

#include "Framework/Base/cFile.h"
#include "Game/Map/InstanceId.h"
#include "Game/Map/cMapSystem.h"
#include "Game/Objects/cActiveObjectInstanceManager.h"
#include "Game/Objects/cMapObjectActiveInstance.h"
#include "Game/Scenario/cGameTimer.h"

namespace {

// The most slots a block of the bytes left can hold: each takes a byte at least.
int32_t MostSlots(FieldReader& f) {
  // Bounds the slot count by the data at hand: with 10 bytes left the limit is 10 slots, not
  // 65536.
  const int32_t left = f.Stream().GetSize() - f.Stream().Seek(0, 1);
  return std::max(0, std::min<int32_t>(SavedEvents::kMaxSlots, left));
}
// Overload resolution prefers the FieldReader version for a reader; the writer and the dumper land
// here.
template <class F>
int32_t MostSlots(F&) {
  return SavedEvents::kMaxSlots;
}

const char* NameOf(const ScriptCall& call) {
  const char* name = call.GetFunction().GetText();
  return name ? name : "";
}

// Sums and differences of times are taken in 64 bits and pinned here. INT32_MAX left plus a clock
// of 5000 stays INT32_MAX instead of wrapping to a negative time that would fire at once.
int32_t Clamped(int64_t time) {
  return static_cast<int32_t>(std::max<int64_t>(INT32_MIN, std::min<int64_t>(INT32_MAX, time)));
}

// The trigger calls take their arguments when called: the name is all a copy needs, and it
// reuses the copy's storage.
void CopyName(ScriptCall& to, const ScriptCall& from) { to.SetFunction(NameOf(from)); }

// An empty name leaves the call as it was constructed.
void SetName(ScriptCall& call, const cString& name) {
  if (!name.IsEmpty()) call.SetFunction(name.GetText());
}
}  // namespace

// The order of the calls is the stream layout, so a new field needs a version test of its own.
// From version 62 a slot opens with the empty byte and a vacant slot ends there; in older blocks
// each slot holds an event.
template <class F>
void SavedEvent::Fields(F& f, const StoredContext& at) {
  if (at.version >= 62) {
    f("empty", empty);
    f.Check(empty <= 1);
    if (empty) return;
  }
  f("type", type);
  f.Check(type == Event::kTrigger || type == Event::kTimed);
  f.template Text<int32_t>("function", function, kNameForm);
  if (type == Event::kTrigger) {
    f.template Text<int32_t>("leave", leave, kNameForm);
    f.template Text<int32_t>("stay", stay, kNameForm);
    f("centre", centre);
    f("radius", radius);
    if (at.version > 20) {
      f("flagId", flagId);
      f.Check(flagId == -1 || IsValidInstanceId(flagId));
    }
    // Arguments and time left belong to timed events; a trigger's record ends here.
    return;
  }
  f.template List<int32_t>("args", args, kMaxArgs, [&](ScriptValue& value) {
    f.PartBy(
        "arg", [&](cFile& s) { return value.Save(s, at.version); },
        [&](cFile& s) { return value.Load(s, at.version); });
    // A number a script could not have made is no argument.
    f.Check(std::isfinite(value.GetNumber()));
  });
  f("timeLeft", timeLeft);
}

// Before version 14 there is no block: nothing is read or written, and the list stays as it is.
template <class F>
void SavedEvents::Fields(F& f, const StoredContext& at) {
  if (at.version < 14) return;
  f.template List<int32_t>("slots", slots, MostSlots(f), [&](SavedEvent& slot) { f.Record("slot", slot, at); });
}

// The template bodies are in this source file, so the three field kinds are instantiated here for
// other units to link.
template void SavedEvents::Fields(FieldWriter&, const StoredContext&);
template void SavedEvents::Fields(FieldReader&, const StoredContext&);
template void SavedEvents::Fields(FieldDumper&, const StoredContext&);

EventManager::~EventManager() = default;

int32_t EventManager::Now() { return cGameTimer::GetInstance()->m_total; }

// Takes the first empty slot, else appends: with slots 0 and 2 in use the event gets id 1, and the
// next one id 3. The fresh serial is what separates it from the slot's former owner.
int32_t EventManager::Place(std::unique_ptr<Event> event) {
  event->m_serial = m_nextSerial++;
  for (size_t i = 0; i < m_slots.size(); ++i) {
    if (m_slots[i]) continue;
    m_slots[i] = std::move(event);
    return static_cast<int32_t>(i);
  }
  m_slots.push_back(std::move(event));
  return static_cast<int32_t>(m_slots.size()) - 1;
}

// While Update is firing, entries go to the side list; otherwise they enter the heap, whose front
// is the earliest due.
void EventManager::Queue(const Event& event, int32_t id) {
  const Due entry{id, event.m_due, event.m_serial};
  if (m_firing) {
    m_deferred.push_back(entry);
    return;
  }
  m_queue.push_back(entry);
  std::push_heap(m_queue.begin(), m_queue.end(), Later);
}

int32_t EventManager::ScheduleCall(const ScriptCall& call, int32_t due) {
  std::unique_ptr<Event> event(new Event);
  event->m_call = call;
  event->m_eventType = Event::kTimed;
  event->m_due = due;
  // Place comes before Queue, because the queue entry copies the id and the serial that Place
  // hands out.
  const int32_t id = Place(std::move(event));
  Queue(*m_slots[static_cast<size_t>(id)], id);
  return id;
}

int32_t EventManager::CreateTriggerEvent(const ScriptCall& enter, const ScriptCall& leave, const ScriptCall& stay,
                                         GridPos centre, int32_t radius, int32_t flagId) {
  return Place(MakeTrigger(enter, leave, stay, centre, radius, flagId));
}

// Builds the trigger only; the caller gives it a slot and a serial.
std::unique_ptr<Event> EventManager::MakeTrigger(const ScriptCall& enter, const ScriptCall& leave,
                                                 const ScriptCall& stay, GridPos centre, int32_t radius,
                                                 int32_t flagId) {
  std::unique_ptr<TriggerEvent> trigger(new TriggerEvent);
  trigger->m_call = enter;
  trigger->m_leaveCall = leave;
  trigger->m_stayCall = stay;
  trigger->m_centre = centre;
  // A circle wider than the map finds nothing more, and a huge radius would cost the search.
  // Before the map has its cells (the flags load ahead of it), the widest map's.
  const cMapSystem* map = cMapSystem::GetInstance();
  const int32_t most = map->m_width > 0 && map->m_height > 0 ? std::max(map->m_width, map->m_height) : INT16_MAX;
  // On a map of 128 by 96 a radius of 500 becomes 128, and a negative one becomes 0.
  trigger->m_radius = std::max(0, std::min(radius, most));
  trigger->m_flagId = flagId;
  return trigger;
}

// The table keeps ownership. The pointer survives growth of the table but not deletion of the
// event, so don't hold it across a script call.
Event* EventManager::GetEvent(int32_t id) const {
  return id >= 0 && id < static_cast<int32_t>(m_slots.size()) ? m_slots[static_cast<size_t>(id)].get() : nullptr;
}

void EventManager::DeleteEvent(int32_t id) {
  const Event* event = GetEvent(id);
  if (!event) return;
  // Its queue entry goes with it, so that scripts deleting calls they scheduled far ahead do not
  // fill the queue.
  if (event->m_eventType == Event::kTimed) {
    const auto same = [&](const Due& entry) { return entry.id == id && entry.serial == event->m_serial; };
    const auto queued = std::find_if(m_queue.begin(), m_queue.end(), same);
    if (queued != m_queue.end()) {
      m_queue.erase(queued);
      // Erasing from the middle breaks the heap order, so the heap is rebuilt.
      std::make_heap(m_queue.begin(), m_queue.end(), Later);
    }
    // A script run by a due call can delete an event scheduled in the same pass, whose entry is
    // still in the side list.
    m_deferred.erase(std::remove_if(m_deferred.begin(), m_deferred.end(), same), m_deferred.end());
  }
  // Reset comes last, since the search above reads the serial through the event.
  m_slots[static_cast<size_t>(id)].reset();
}

void EventManager::FireEvent(int32_t id) {
  Event* event = GetEvent(id);
  if (!event) return;
  // The call may delete or replace the event; it runs on a copy.
  ScriptCall call = event->m_call;
  const uint32_t serial = event->m_serial;
  call.Execute();
  Event* after = GetEvent(id);
  // If the call deleted its own event and scheduled another, the new one may sit in the same slot;
  // its serial differs, so it is kept.
  if (after && after->m_serial == serial) DeleteEvent(id);
}

int32_t EventManager::GetFlagFromEvent(int32_t id) const {
  const Event* event = GetEvent(id);
  // Only TriggerEvent has the flag, so the type is tested before the cast.
  return event && event->m_eventType == Event::kTrigger ? static_cast<const TriggerEvent*>(event)->m_flagId : -1;
}

void EventManager::Update() {
  // The time is read once, so the whole pass fires against the same moment.
  const int32_t now = Now();
  m_firing = true;
  while (!m_queue.empty() && m_queue.front().due <= now) {
    std::pop_heap(m_queue.begin(), m_queue.end(), Later);
    const Due entry = m_queue.back();
    // The entry is copied and removed before the script runs, because deleting events in the
    // script may reorder or shrink the queue.
    m_queue.pop_back();
    const Event* event = GetEvent(entry.id);
    if (event && event->m_serial == entry.serial) FireEvent(entry.id);
  }
  // From here on, calls scheduled by trigger scripts go straight into the heap and wait there for
  // the next update.
  m_firing = false;
  for (const Due& entry : m_deferred) {
    m_queue.push_back(entry);
    std::push_heap(m_queue.begin(), m_queue.end(), Later);
  }
  m_deferred.clear();

  // By index: the scripts called may add and delete events.
  for (int32_t id = 0; id < GetSlotCount(); ++id) {
    const Event* event = GetEvent(id);
    if (event && event->m_eventType == Event::kTrigger) RunTrigger(id);
  }
  Compact();
}

// Compares the armies found now with those of the last pass. With 4 and 7 inside before and 7 and
// 9 found now, 7 stays, 9 enters and 4 leaves; the leave calls come last. The caller has checked
// that the id is a trigger.
void EventManager::RunTrigger(int32_t id) {
  TriggerEvent* trigger = static_cast<TriggerEvent*>(GetEvent(id));
  // Emptied, its block kept: clear() would give it back.
  m_found.erase_range(0, m_found.size());
  cMapSystem::GetInstance()->GetObjectsWithinRange(trigger->m_centre, trigger->m_radius, m_found);
  m_armies.clear();
  const cActiveObjectInstanceManager* objects = cActiveObjectInstanceManager::GetInstance();
  for (int i = 0; i < m_found.size(); ++i) {
    const cMapObjectActiveInstance* object = objects->GetObject(m_found[i]);
    if (object && object->m_activeKind == KIND_ARMY) m_armies.push_back(m_found[i]);
  }
  if (m_armies.empty() && trigger->m_inside.empty()) return;

  // The scripts may delete the trigger: they run on copies, and the trigger is looked up again
  // after each call.
  const uint32_t serial = trigger->m_serial;
  CopyName(m_enter, trigger->m_call);
  CopyName(m_stay, trigger->m_stayCall);
  CopyName(m_leave, trigger->m_leaveCall);
  std::vector<int32_t> inside;
  inside.swap(trigger->m_inside);
  // Refreshes the trigger pointer as well as testing it; after a false result the pass must end
  // without touching the trigger.
  const auto alive = [&] {
    trigger = static_cast<TriggerEvent*>(GetEvent(id));
    return trigger && trigger->m_serial == serial;
  };
  for (int32_t army : m_armies) {
    const bool stays = std::find(inside.begin(), inside.end(), army) != inside.end();
    ScriptCall& call = stays ? m_stay : m_enter;
    if (!call.IsEmpty()) {
      call.Call(ScriptValue(id), ScriptValue(army));
      if (!alive()) return;
    }
  }
  for (int32_t army : inside) {
    // A destroyed army is no longer found either, so the leave function can receive an id that has
    // no object.
    if (std::find(m_armies.begin(), m_armies.end(), army) != m_armies.end() || m_leave.IsEmpty()) continue;
    m_leave.Call(ScriptValue(id), ScriptValue(army));
    if (!alive()) return;
  }
  // The old list's storage becomes the next pass's, so a steady zone allocates nothing.
  inside.assign(m_armies.begin(), m_armies.end());
  trigger->m_inside.swap(inside);
}

void EventManager::Compact() {
  // Slot 0 stays: the first event a level makes keeps id 0 even when the table empties between.
  while (m_slots.size() > 1 && !m_slots.back()) m_slots.pop_back();
}

int16_t EventManager::Save(cFile& stream, const StoredContext& at) const {
  SavedEvents block;
  block.slots.resize(m_slots.size());
  const int32_t now = Now();
  for (size_t i = 0; i < m_slots.size(); ++i) {
    SavedEvent& out = block.slots[i];
    const Event* event = m_slots[i].get();
    out.empty = event ? 0 : 1;
    if (!event) continue;
    out.type = event->m_eventType;
    out.function.Assign(NameOf(event->m_call));
    if (event->m_eventType == Event::kTrigger) {
      const TriggerEvent& trigger = static_cast<const TriggerEvent&>(*event);
      out.leave.Assign(NameOf(trigger.m_leaveCall));
      out.stay.Assign(NameOf(trigger.m_stayCall));
      out.centre = trigger.m_centre.Packed();
      out.radius = trigger.m_radius;
      out.flagId = trigger.m_flagId;
    } else {
      out.args = event->m_call.GetArgs();
      // Times are stored relative to the clock: due 5000 at time 4200 saves 800, and loading at
      // time 100 makes it due at 900. An overdue call saves a negative value and fires at the next
      // update.
      out.timeLeft = Clamped(static_cast<int64_t>(event->m_due) - now);
    }
  }
  return WriteRecord(stream, block, at);
}

// Reads the whole block before touching the table, so a failed read leaves the table alone. Slots
// are appended, so the saved ids hold only when the table is empty beforehand.
int16_t EventManager::Load(cFile& stream, const StoredContext& at) {
  SavedEvents block;
  const int16_t status = ReadRecord(stream, block, at);
  if (status != kStoredOk) return status;
  const int32_t now = Now();
  for (const SavedEvent& in : block.slots) {
    if (in.empty) {
      // A vacant slot is appended too, or the ids after it would shift.
      m_slots.emplace_back();
      continue;
    }
    if (in.type == Event::kTrigger) {
      ScriptCall enter("", 0), leave("", 0), stay("", 0);
      SetName(enter, in.function);
      SetName(leave, in.leave);
      SetName(stay, in.stay);
      // Appended, never in an earlier free slot: the saved ids are the slots.
      m_slots.push_back(
          MakeTrigger(enter, leave, stay, GridPos::FromPacked(in.centre), in.radius, at.version > 20 ? in.flagId : -1));
      // Serials are not saved; each loaded event takes a new one, as Place would give it.
      m_slots.back()->m_serial = m_nextSerial++;
      continue;
    }
    std::unique_ptr<Event> event(new Event);
    event->m_eventType = Event::kTimed;
    event->m_call = ScriptCall("", 0);
    SetName(event->m_call, in.function);
    for (size_t i = 0; i < in.args.size(); ++i) event->m_call.SetArg(static_cast<int>(i), in.args[i]);
    event->m_due = Clamped(static_cast<int64_t>(in.timeLeft) + now);
    event->m_serial = m_nextSerial++;
    m_slots.push_back(std::move(event));
    // The queue itself is not saved but rebuilt here, one entry per timed event.
    Queue(*m_slots.back(), GetSlotCount() - 1);
  }
  return kStoredOk;
}
