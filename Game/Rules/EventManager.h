// The scripted events and zone triggers of a level: calls of Lua functions due at a game time,
// and circles of the map that report the armies entering, staying in and leaving them. Both
// kinds share one table; an event's id is its slot there, which scripts keep and saved games
// hold.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "Engine/ilib/VectorDynArray.h"
#include "Framework/Base/Singleton.h"
#include "Game/Map/GridPos.h"
#include "Game/Scenario/StoredFields.h"
#include "Game/Scripting/ScriptCall.h"

class cFile;

struct Event {
  enum Type : int32_t { kBuilding = 0, kTrigger = 1, kTimed = 2 };
  virtual ~Event() = default;

  // For a trigger, the enter function.
  ScriptCall m_call;
  int32_t m_eventType = kBuilding;
  // Timed events: the game time they are due at.
  int32_t m_due = 0;
  // Tells this event from an earlier one in the same slot, so that a queue entry of a deleted
  // event never fires its successor.
  uint32_t m_serial = 0;
};

struct TriggerEvent : Event {
  TriggerEvent() { m_eventType = kTrigger; }

  ScriptCall m_stayCall;
  ScriptCall m_leaveCall;
  GridPos m_centre;
  int32_t m_radius = 0;
  // The zone flag that made the trigger; -1 for a script's.
  int32_t m_flagId = -1;
  // The armies found inside at the last pass: an army is entering only once, and leaves when it
  // is no longer found. Not saved: after a load the armies inside enter again.
  std::vector<int32_t> m_inside;
};

// One slot of the saved block, as it stands in the stream.
struct SavedEvent {
  uint8_t empty = 0;
  int32_t type = Event::kTimed;
  // The timed event's function or the trigger's enter function.
  cString function;
  cString leave;
  cString stay;
  uint32_t centre = GridPos().Packed();
  int32_t radius = 0;
  int32_t flagId = -1;
  std::vector<ScriptValue> args;
  int32_t timeLeft = 0;

  // Function names with their zero, as scripts can name them.
  static constexpr StoredText kNameForm = {256, 255, StoredText::kEndAlways, true, 1, true};
  enum { kMaxArgs = 256 };

  template <class F>
  void Fields(F& f, const StoredContext& at);
};

// The saved block: every slot, empty ones included, so that the ids scripts hold stay valid.
struct SavedEvents {
  std::vector<SavedEvent> slots;
  enum { kMaxSlots = 1 << 16 };

  template <class F>
  void Fields(F& f, const StoredContext& at);
};

class EventManager : public SingletonBase<EventManager> {
public:
  virtual ~EventManager();

  // A copy of the call, due at that game time; the event id. Scheduled while due events fire,
  // it waits for the next update even when due already, so a script that schedules itself for
  // now cannot keep one update going for ever.
  int32_t ScheduleCall(const ScriptCall& call, int32_t due);
  // A trigger over the circle; its radius is kept within the map. The event id.
  int32_t CreateTriggerEvent(const ScriptCall& enter, const ScriptCall& leave, const ScriptCall& stay, GridPos centre,
                             int32_t radius, int32_t flagId);
  // Null for an id outside the table or an empty slot.
  Event* GetEvent(int32_t id) const;
  // Empties the slot; a queued call of the event will not fire.
  void DeleteEvent(int32_t id);
  // Runs the event's call, then deletes it.
  void FireEvent(int32_t id);
  // The zone flag of a trigger; -1 otherwise.
  int32_t GetFlagFromEvent(int32_t id) const;
  int32_t GetSlotCount() const { return static_cast<int32_t>(m_slots.size()); }
  // Calls waiting in the queue.
  int32_t GetQueuedCount() const { return static_cast<int32_t>(m_queue.size() + m_deferred.size()); }

  // One pass of the game step: the due calls, then the triggers.
  void Update();

  // The saved-game block. A block that cannot be read whole adds nothing.
  int16_t Save(cFile& stream, const StoredContext& at) const;
  int16_t Load(cFile& stream, const StoredContext& at);

private:
  struct Due {
    int32_t id;
    int32_t due;
    uint32_t serial;
  };
  static bool Later(const Due& a, const Due& b) { return a.due > b.due; }

  EventManager() = default;
  friend class Singleton<EventManager>;
  int32_t Place(std::unique_ptr<Event> event);
  static std::unique_ptr<Event> MakeTrigger(const ScriptCall& enter, const ScriptCall& leave, const ScriptCall& stay,
                                            GridPos centre, int32_t radius, int32_t flagId);
  void Queue(const Event& event, int32_t id);
  void RunTrigger(int32_t id);
  void Compact();
  static int32_t Now();

  std::vector<std::unique_ptr<Event>> m_slots;
  std::vector<Due> m_queue;
  // Calls scheduled while the due ones fire.
  std::vector<Due> m_deferred;
  bool m_firing = false;
  uint32_t m_nextSerial = 1;
  // The trigger pass's scratch lists, kept between passes.
  VectorDynArray<int32_t> m_found{30};
  std::vector<int32_t> m_armies;
  ScriptCall m_enter{"", 0}, m_stay{"", 0}, m_leave{"", 0};
};
