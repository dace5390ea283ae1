// The passive map objects of one kind (features, flags) in a doubly linked list through their
// own m_next and m_prev: numbered as they are made, counted, and stored as one section of a
// count and the objects' records.
#pragma once

#include <cstdint>
#include <vector>

#include "Game/Objects/cMapObjectInstanceManager.h"

template <class Item>
class cMapObjectChain : public cMapObjectInstanceManager {
public:
  // What sets one kind's section and log lines apart.
  struct Section {
    const char* listName;
    // The most records a section may announce: a count beyond this is damage, refused before
    // anything is read.
    int32_t most;
    // Log lines: the offset where reading stopped; how many loaded objects could not take their
    // place; the count held against the count walked when saving.
    const char* damagedLine;
    const char* failedLine;
    const char* miscountLine;
  };

  explicit cMapObjectChain(const Section& section) : m_section(section) {}
  ~cMapObjectChain() override { DestroyAll(); }

  void Initialize() override { m_initialised = 1; }
  // Writes the number of objects walked, so that the section reads back as written.
  int16_t Save(cFile& stream, const StoredContext& at) override;
  // The editor's undo: the objects replaced by the stored ones, each kept as it was even where it
  // cannot take its place.
  int16_t LoadSnapshot(cFile& stream, const StoredContext& at) override;

  // Takes the object out of the list and deletes it; false when it is not in the list.
  bool Remove(Item* item);
  // False when no object has the id.
  bool DestroyById(int32_t id);
  void DestroyAll();

  Item* m_head = nullptr;
  int32_t m_nextId = 0;
  int32_t m_count = 0;

protected:
  // A new object, made with m_nextId, put first in the list; null stays null.
  Item* Adopt(Item* item);
  // The section's objects joined after those held, in stored order; one that cannot take its
  // loaded place is dropped, and their number logged. A damaged section adds nothing. `joined`
  // gets the objects that joined.
  int16_t JoinSection(cFile& stream, const StoredContext& at, std::vector<Item*>& joined);
  // Told of each object as it leaves the list, before it is deleted.
  virtual void Unlinked(Item*) {}

private:
  // The section's objects, made but not joined; on a damaged section none, with the error
  // logged, and the stored status.
  int16_t ReadSection(cFile& stream, const StoredContext& at, std::vector<Item*>& read) const;
  void Unlink(Item* item);
  Item* Tail() const;

  Section m_section;
};
