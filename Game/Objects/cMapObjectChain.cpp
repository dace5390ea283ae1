/*
 * Keeps the map objects of one kind in a list that owns them, and reads and writes that list as
 * one stored section. Loading has two stages: ReadSection makes the objects in a separate vector,
 * and only a section read whole is linked, by JoinSection behind the held objects or by
 * LoadSnapshot in their stead. Unlink leaves m_count alone, so the callers that delete objects
 * correct the count themselves.
 */
#include "Game/Objects/cMapObjectChain.h"

#include <new>

#include "Engine/ar3d/Actor.h"
#include "Engine/ilib/LinkedChain.h"
#include "Framework/Base/cFile.h"
#include "Game/Objects/cFeatureInstance.h"
#include "Game/Objects/cFlagInstance.h"
#include "Game/Scenario/StartupLogLine.h"

namespace {

// The section: the count of objects, then their records. A reader makes each object as its
// record comes; the objects stay apart from the list until the whole section was read.
template <class Item, class F>
void SectionFields(F& f, const StoredContext& at, const char* name, int32_t most, std::vector<Item*>& items) {
  f.template List<int32_t>(name, items, most, [&](Item*& e) {
    // One field list serves both directions: a reader first fills the slot with a new object, a
    // writer finds its object already there. A failed allocation leaves null, which is reported
    // through Check and not dereferenced.
    if (F::kReading) e = new (std::nothrow) Item();
    f.Check(e != nullptr);
    if (e) e->Fields(f, at);
  });
}

}  // namespace

template <class Item>
Item* cMapObjectChain<Item>::Adopt(Item* item) {
  if (!item) return nullptr;
  // The item was made with the current m_nextId, so the number is used up only now; a null item
  // returned above and uses none.
  ++m_nextId;
  item->m_next = m_head;
  if (m_head) m_head->m_prev = item;
  m_head = item;
  ++m_count;
  return item;
}

template <class Item>
void cMapObjectChain<Item>::Unlink(Item* item) {
  if (m_head == item) m_head = item->m_next;
  if (item->m_prev) item->m_prev->m_next = item->m_next;
  if (item->m_next) item->m_next->m_prev = item->m_prev;
  item->m_next = item->m_prev = nullptr;
  Unlinked(item);
}

template <class Item>
Item* cMapObjectChain<Item>::Tail() const {
  Item* tail = m_head;
  while (tail && tail->m_next) tail = tail->m_next;
  return tail;
}

template <class Item>
bool cMapObjectChain<Item>::Remove(Item* item) {
  bool listed = false;
  // Compares addresses only, so a pointer that is not in the list is never dereferenced.
  for (const Item* i = m_head; i && !listed; i = i->m_next) listed = i == item;
  if (!listed) return false;
  Unlink(item);
  delete item;
  --m_count;
  return true;
}

template <class Item>
bool cMapObjectChain<Item>::DestroyById(int32_t id) {
  for (Item* i = m_head; i; i = i->m_next)
    if (i->m_id == id) return Remove(i);
  return false;
}

template <class Item>
void cMapObjectChain<Item>::DestroyAll() {
  while (m_head) {
    Item* item = m_head;
    Unlink(item);
    delete item;
  }
  m_count = 0;
}

template <class Item>
int16_t cMapObjectChain<Item>::ReadSection(cFile& stream, const StoredContext& at, std::vector<Item*>& read) const {
  const int32_t start = stream.Seek(0, 1);
  FieldReader in(stream);
  SectionFields(in, at, m_section.listName, m_section.most, read);
  if (in.Ok()) return kStoredOk;
  StartupLogLine(m_section.damagedLine, start);
  for (Item* item : read) delete item;
  read.clear();
  return in.Status();
}

template <class Item>
int16_t cMapObjectChain<Item>::JoinSection(cFile& stream, const StoredContext& at, std::vector<Item*>& joined) {
  std::vector<Item*> read;
  const int16_t status = ReadSection(stream, at, read);
  if (status != kStoredOk) return status;
  int32_t failed = 0;
  Item* tail = Tail();
  for (Item* item : read) {
    if (!item->TakeLoadedPlace()) {
      delete item;
      ++failed;
      continue;
    }
    linked_chain::append(m_head, tail, item, &Item::m_next, &Item::m_prev);
    joined.push_back(item);
  }
  if (failed) StartupLogLine(m_section.failedLine, failed);
  // Adds the whole size of `joined`, so the vector must be empty when the caller hands it in.
  m_count += static_cast<int32_t>(joined.size());
  return kStoredOk;
}

template <class Item>
int16_t cMapObjectChain<Item>::Save(cFile& stream, const StoredContext& at) {
  std::vector<Item*> walked;
  for (Item* item = m_head; item; item = item->m_next) {
    item->TakeActorPosition();
    walked.push_back(item);
  }
  if (static_cast<int32_t>(walked.size()) != m_count)
    StartupLogLine(m_section.miscountLine, m_count, static_cast<int32_t>(walked.size()));
  FieldWriter out(stream);
  SectionFields(out, at, m_section.listName, m_section.most, walked);
  return out.Status();
}

template <class Item>
int16_t cMapObjectChain<Item>::LoadSnapshot(cFile& stream, const StoredContext& at) {
  // The held objects go before the section is read, so a damaged section leaves an empty list, not
  // the old one.
  DestroyAll();
  Initialize();
  std::vector<Item*> read;
  const int16_t status = ReadSection(stream, at, read);
  if (status != kStoredOk) return status;
  Item* tail = nullptr;
  for (Item* item : read) {
    item->TakeLoadedPlace();
    linked_chain::append(m_head, tail, item, &Item::m_next, &Item::m_prev);
  }
  m_count = static_cast<int32_t>(read.size());
  return kStoredOk;
}

// The member bodies stand in this source file, so each further kind needs its own line here or its
// users fail to link.
template class cMapObjectChain<cFeatureInstance>;
template class cMapObjectChain<cFlagInstance>;
