// An order of an army: what its queue turns into the army's task, one after the other.
#pragma once

#include <cstdint>
#include <memory>
#include <type_traits>

#include "Game/Armies/OrderLine.h"
#include "Game/Map/GridPos.h"
#include "Game/Scenario/StoredFields.h"

class cArmyInstance;
class cMapObjectActiveInstance;

enum OrderType : int32_t {
  ORDER_MOVE = 0,
  ORDER_ATTACK = 1,
  ORDER_GUARD = 4,
  ORDER_GUARD_AREA = 5,
  ORDER_GARRISON = 6,
  ORDER_UNGARRISON = 7,
  ORDER_ACTIVATE = 8,
  ORDER_CAST_SPELL = 9,
};

// An order's record visited through the one field list of its class.
#define QM_ORDER_RECORD()                                                               \
  void VisitFields(FieldReader& f, const StoredContext& at) override { Fields(f, at); } \
  void VisitFields(FieldWriter& f, const StoredContext& at) override { Fields(f, at); } \
  void VisitFields(FieldDumper& f, const StoredContext& at) override { Fields(f, at); }

class cOrder {
public:
  explicit cOrder(int32_t type) : m_type(type) {}
  virtual ~cOrder() = default;
  cOrder(const cOrder&) = delete;
  cOrder& operator=(const cOrder&) = delete;

  // Sets the owner's task for the order; true once the order is finished.
  virtual bool CheckState() = 0;
  // The object the order is aimed at; -1 none.
  virtual int32_t GetTargetId() const { return -1; }
  // Where the order leads, for its line: the target object's place by default. Left as it is
  // when there is no such place.
  virtual void GetTargetPosition(float out[3]) const;

  // A new order of the stored type code in its default state; null for a code no order has.
  static std::unique_ptr<cOrder> Make(int32_t type);
  // The record after the queue's type tag: the type again, the one-shot flag, the class's fields.
  int16_t Save(cFile& stream, const StoredContext& at) const;
  // Into a fresh order: the queue drops it when this fails.
  int16_t Load(cFile& stream, const StoredContext& at);
  virtual void VisitFields(FieldReader& f, const StoredContext& at) = 0;
  virtual void VisitFields(FieldWriter& f, const StoredContext& at) = 0;
  virtual void VisitFields(FieldDumper& f, const StoredContext& at) = 0;
  template <class F>
  void Fields(F& f, const StoredContext&) {
    const int32_t type = m_type;
    f("type", m_type);
    // The record's own code must be the one its tag made it for.
    f.Check(m_type == type);
    f("oneShot", m_oneShot);
  }

  // The object of the id when it is alive and on the map; null otherwise.
  static cMapObjectActiveInstance* PresentTarget(int32_t id);
  // Whether the lines that say why an order ended go to the start-up log; the level loader
  // sets it from the "developer" setting.
  static bool s_developerLines;

  int32_t m_type;
  cArmyInstance* m_owner = nullptr;  // not owned
  OrderLine m_line;
  uint8_t m_oneShot = 1;

protected:
  // A target field of 16 bits in the stored record: an id that does not fit is saved as none,
  // with a warning, never as another object's id; a stored id below -1 refuses the record.
  template <class F>
  void TargetField(F& f, const char* name, int32_t& id) {
    int16_t stored = static_cast<int16_t>(id);
    if (id > INT16_MAX || id < -1) {
      stored = -1;
      if (std::is_same<F, FieldWriter>::value) WarnUnstorable(id);
    }
    f(name, stored);
    f.Check(stored >= -1);
    if (F::kReading) id = stored;
  }
  void WarnUnstorable(int32_t id) const;
  // The world point of a cell: its corner at the cell's height, 0 high off the map.
  static void CellPosition(GridPos cell, float out[3]);

  // An owner off the map leaves its building first (false, the order goes on) or, in none,
  // the order is over (true). Unset when the owner stands on the map.
  bool LeaveBuildingStep(bool& finished) const;
  // The owner's path to the cell was searched and none was found: the order cannot be done.
  bool DeadPath(GridPos cell) const;
  // A debug line naming the owner, the order and its cell.
  void LogUncompleteable(const char* order, GridPos cell) const;
  // A line of the order's own under the "developer" setting.
  void DeveloperLine(const char* format, ...) const __attribute__((format(printf, 2, 3)));
  // The owner's computer player thinks again soon: the order it relied on is over.
  void WakeOwnerAI() const;
  // Where the owner goes for the target: the target's cell, or, while the target stands beyond
  // the owner's vision, the cell the owner already moves to when that lies within its vision of
  // the target (kept is then true): the owner keeps its course.
  GridPos Destination(const cMapObjectActiveInstance& target, bool* kept) const;
};

// An order aimed at a cell: its target is no object.
class cCellOrder : public cOrder {
public:
  cCellOrder(int32_t type, GridPos cell) : cOrder(type), m_cell(cell) {}
  int32_t GetTargetId() const override { return 0; }
  void GetTargetPosition(float out[3]) const override { CellPosition(m_cell, out); }
  template <class F>
  void Fields(F& f, const StoredContext& at) {
    cOrder::Fields(f, at);
    f("cellX", m_cell.x);
    f("cellY", m_cell.y);
  }
  QM_ORDER_RECORD()

  GridPos m_cell;
};

// An order aimed at another object.
class cTargetOrder : public cOrder {
public:
  cTargetOrder(int32_t type, int32_t targetId) : cOrder(type), m_targetId(targetId) {}
  int32_t GetTargetId() const override { return m_targetId; }
  template <class F>
  void Fields(F& f, const StoredContext& at) {
    cOrder::Fields(f, at);
    TargetField(f, "targetId", m_targetId);
  }
  QM_ORDER_RECORD()

  int32_t m_targetId;
};

// An order that walks its army up to its target: it counts the checks that had to send the army
// on and sets itself a deadline at the first.
class cApproachOrder : public cTargetOrder {
public:
  using cTargetOrder::cTargetOrder;

  int32_t m_tries = -1;    // -1 until the first check
  int32_t m_deadline = 0;  // game ms

protected:
  template <class F>
  void ApproachFields(F& f) {
    f("tries", m_tries);
    f("deadline", m_deadline);
  }
  // The first check starts the count and the deadline.
  void FirstCheck();
  // One more check that had to send the owner on towards the cell: a one-shot order gives up
  // after 20 of them, the owner idle (true); otherwise the owner moves on (false).
  bool ApproachStep(GridPos cell);
};
