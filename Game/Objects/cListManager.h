// Five kinds of doubly linked lists threaded through the live armies, buildings and chests: all
// objects, one per side, one per map row, the selection and the hover set. The links live in the
// objects, so linking, unlinking and walking never allocate.
#pragma once

#include "Framework/Base/LevelManager.h"

#include <cstdint>

class cMapObjectActiveInstance;

class cListManager : public LevelManager<cListManager> {
public:
  enum { LIST_ALL = 0, LIST_SIDE = 1, LIST_ROW = 2, LIST_SELECTION = 3, LIST_HOVER = 4 };
  enum { kSideCount = 9, kMaxSelected = 128 };

  virtual ~cListManager();
  cListManager(const cListManager&) = delete;
  cListManager& operator=(const cListManager&) = delete;

  // Pushes at the front. Side keys outside 0..8 and unknown kinds link nothing; a row key
  // outside the row array leaves the object in no row list.
  void Link(int16_t kind, int16_t key, cMapObjectActiveInstance* object);
  // Trusts the caller: the object is in that list under that key.
  void Unlink(int16_t kind, int16_t key, cMapObjectActiveInstance* object);
  void ClearAll();
  void DeselectAll();
  void UnhoverAll();
  // The player's selection: the selected objects and the map's selected building are let go,
  // unless scripts locked the selection.
  void ClearSelection();
  // True while the player may change the selection (scripts lock it).
  static bool AllowsSelectionChanges();
  // Scripts lock (0) and unlock the selection.
  static void SetAllowsSelectionChanges(uint8_t allow);

  // The head of a list, null for an empty or unknown one.
  cMapObjectActiveInstance* Head(int16_t kind, int16_t key) const;

  cMapObjectActiveInstance* m_allHead = nullptr;
  cMapObjectActiveInstance** m_rowHeads = nullptr;
  int16_t m_rowCount = 0;
  cMapObjectActiveInstance* m_sideHeads[kSideCount] = {};
  cMapObjectActiveInstance* m_selectionHead = nullptr;
  cMapObjectActiveInstance* m_hoverHead = nullptr;
  int16_t m_selectionCount = 0;
  int16_t m_hoverCount = 0;
  uint8_t m_rowsMade = 0;
  uint8_t m_allowSelectionChanges = 1;

private:
  cListManager();
  friend class LevelSlot<cListManager>;
  void MakeRows();
  // Where a list's head is kept; null where the key names no list.
  cMapObjectActiveInstance** HeadSlot(int16_t kind, int16_t key);
  bool RowKeyValid(int16_t key) const { return m_rowHeads && key >= 0 && key < m_rowCount; }
};

// Walks one list, newest first, filtered by kind bits (1 armies, 2 buildings, 4 chests). It
// steps past the object it returns, so the caller may unlink or delete that object.
class cListIterator {
public:
  void Init(int16_t kind, int16_t filter, int16_t key);
  cMapObjectActiveInstance* First();
  cMapObjectActiveInstance* Next();

  cMapObjectActiveInstance* m_current = nullptr;
  int16_t m_filter = 7;
  int16_t m_key = -1;
  int16_t m_kind = 0;
  uint8_t m_started = 0;
};

// Every object of one list that passes the filter, newest first; a key outside 16 bits names no
// list, so nothing is visited.
template <class Visit>
void ForEachInList(int16_t kind, int16_t filter, int32_t key, Visit visit) {
  if (key < INT16_MIN || key > INT16_MAX) return;
  cListIterator it;
  it.Init(kind, filter, static_cast<int16_t>(key));
  for (cMapObjectActiveInstance* object = it.First(); object; object = it.Next()) visit(object);
}
