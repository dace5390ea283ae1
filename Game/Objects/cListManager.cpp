#include "Game/Objects/cListManager.h"

#include <new>

#include "Game/Map/cMapSystem.h"
#include "Game/Objects/cActiveObjectInstanceManager.h"
#include "Game/Objects/cMapObjectActiveInstance.h"

namespace {

using Obj = cMapObjectActiveInstance;

// The pair of links an object keeps for a list kind; null for an unknown kind.
struct Links {
  Obj** next;
  Obj** prev;
};
Links LinksOf(Obj* o, int16_t kind) {
  switch (kind) {
    case cListManager::LIST_ALL: return {&o->m_allNext, &o->m_allPrev};
    case cListManager::LIST_SIDE: return {&o->m_sideNext, &o->m_sidePrev};
    case cListManager::LIST_ROW: return {&o->m_rowNext, &o->m_rowPrev};
    case cListManager::LIST_SELECTION: return {&o->m_selNext, &o->m_selPrev};
    case cListManager::LIST_HOVER: return {&o->m_hoverNext, &o->m_hoverPrev};
    default: return {nullptr, nullptr};
  }
}

// Visits every member of one list, each of which `leave` may take out of it: a member's
// successor is read before it is visited. The head is cleared after.
template <class Leave>
void LeaveEach(Obj*& head, int16_t kind, Leave leave) {
  for (Obj* o = head; o;) {
    Obj* next = *LinksOf(o, kind).next;
    leave(o);
    o = next;
  }
  head = nullptr;
}

// A level makes its lists before its map (the rows are made again when the map opens).
int16_t MapHeight() {
  if (!cMapSystem::HasInstance()) return 0;
  const int16_t h = cMapSystem::GetInstance()->m_height;
  return h > 0 ? h : 0;
}

}  // namespace

cListManager::cListManager() { MakeRows(); }

cListManager::~cListManager() { delete[] m_rowHeads; }

void cListManager::MakeRows() {
  delete[] m_rowHeads;
  m_rowHeads = nullptr;
  m_rowCount = MapHeight();
  m_rowsMade = 1;
  if (m_rowCount > 0) m_rowHeads = new (std::nothrow) Obj*[m_rowCount]();
  if (!m_rowHeads) m_rowCount = 0;
}

cMapObjectActiveInstance* cListManager::Head(int16_t kind, int16_t key) const {
  // The slot is only read here.
  cMapObjectActiveInstance* const* slot = const_cast<cListManager*>(this)->HeadSlot(kind, key);
  return slot ? *slot : nullptr;
}

cMapObjectActiveInstance** cListManager::HeadSlot(int16_t kind, int16_t key) {
  switch (kind) {
    case LIST_ALL: return &m_allHead;
    case LIST_SIDE: return key >= 0 && key < kSideCount ? &m_sideHeads[key] : nullptr;
    case LIST_ROW: return RowKeyValid(key) ? &m_rowHeads[key] : nullptr;
    case LIST_SELECTION: return &m_selectionHead;
    case LIST_HOVER: return &m_hoverHead;
    default: return nullptr;
  }
}

void cListManager::Link(int16_t kind, int16_t key, cMapObjectActiveInstance* object) {
  if (kind == LIST_ROW && !m_rowHeads) MakeRows();
  Obj** head = HeadSlot(kind, key);
  if (!head) {
    // A row off the map: the object stands in no row.
    if (kind == LIST_ROW) object->m_rowNext = object->m_rowPrev = nullptr;
    return;
  }
  const Links l = LinksOf(object, kind);
  *l.next = *head;
  *l.prev = nullptr;
  if (*head) *LinksOf(*head, kind).prev = object;
  *head = object;
  if (kind == LIST_SELECTION) ++m_selectionCount;
  if (kind == LIST_HOVER) ++m_hoverCount;
}

void cListManager::Unlink(int16_t kind, int16_t key, cMapObjectActiveInstance* object) {
  // An object in a row the map no longer has still leaves its neighbours.
  Obj** head = HeadSlot(kind, key);
  if (!head && kind != LIST_ROW) return;
  const Links l = LinksOf(object, kind);
  if (head && *head == object) *head = *l.next;
  if (*l.prev) *LinksOf(*l.prev, kind).next = *l.next;
  if (*l.next) *LinksOf(*l.next, kind).prev = *l.prev;
  *l.next = *l.prev = nullptr;
  if (kind == LIST_SELECTION) --m_selectionCount;
  if (kind == LIST_HOVER) --m_hoverCount;
}

void cListManager::ClearAll() {
  LeaveEach(m_allHead, LIST_ALL, [](Obj* o) { o->UnlinkAll(); });
  if (m_rowHeads) {
    for (int16_t row = 0; row < m_rowCount; ++row) LeaveEach(m_rowHeads[row], LIST_ROW, [](Obj* o) { o->UnlinkRow(); });
  }
  for (int side = 0; side < kSideCount; ++side)
    LeaveEach(m_sideHeads[side], LIST_SIDE, [](Obj* o) { o->UnlinkSide(); });
  DeselectAll();
  UnhoverAll();
  delete[] m_rowHeads;
  m_rowHeads = nullptr;
  m_rowCount = 0;
  m_rowsMade = 0;
}

void cListManager::DeselectAll() {
  LeaveEach(m_selectionHead, LIST_SELECTION, [](Obj* o) { o->Deselect(); });
}

// The lock lives with the level's lists, so a new level starts unlocked.
bool cListManager::AllowsSelectionChanges() { return cListManager::GetInstance()->m_allowSelectionChanges != 0; }

void cListManager::SetAllowsSelectionChanges(uint8_t allow) {
  cListManager::GetInstance()->m_allowSelectionChanges = allow;
}

void cListManager::ClearSelection() {
  if (!m_allowSelectionChanges) return;
  DeselectAll();
  // A level makes its lists before its map, and a first level's unload may find lists alone.
  if (!cMapSystem::HasInstance()) return;
  cMapSystem* map = cMapSystem::GetInstance();
  if (map->m_selectedBuilding == -1) return;
  if (cMapObjectActiveInstance* building =
          cActiveObjectInstanceManager::GetInstance()->GetObject(map->m_selectedBuilding))
    building->Deselect();
  map->m_selectedBuilding = -1;
}

void cListManager::UnhoverAll() {
  LeaveEach(m_hoverHead, LIST_HOVER, [](Obj* o) { o->HoverOff(); });
}

void cListIterator::Init(int16_t kind, int16_t filter, int16_t key) {
  m_kind = kind;
  m_filter = filter;
  m_key = key;
  m_current = nullptr;
  m_started = 0;
}

cMapObjectActiveInstance* cListIterator::First() {
  m_started = 1;
  m_current = cListManager::GetInstance()->Head(m_kind, m_key);
  return Next();
}

cMapObjectActiveInstance* cListIterator::Next() {
  const auto passes = [this](const Obj* o) {
    const int32_t k = o->m_activeKind;
    if (k < 0 || k > 2) return true;
    return (m_filter & (1 << k)) != 0;
  };
  while (m_current && !passes(m_current)) m_current = *LinksOf(m_current, m_kind).next;
  Obj* result = m_current;
  if (result) m_current = *LinksOf(result, m_kind).next;
  return result;
}
