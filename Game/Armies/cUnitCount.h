// A side's count of its armies: of class 4 and class 5, and of each army type counted.
#pragma once

#include <cstdint>
#include <vector>

class cMapObject;
class cMapObjectActive;

class cUnitCount {
public:
  // The type of the id in the object type registry; null when none has it.
  static const cMapObject* FindType(int32_t typeId);
  // The same, when it is an army type.
  static const cMapObjectActive* FindArmyType(int32_t typeId);

  // 1 when counted; 0 for an id that names no type.
  int32_t Add(int32_t typeId);
  // 1 when the type's count fell; 0 for an unknown id or a count already at 0. No count goes
  // below 0: a removal without its addition must not let more capped armies through.
  int32_t Remove(int32_t typeId);
  int32_t GetCount(int32_t typeId) const;
  void Reset();

  struct Entry {
    int32_t typeId;
    int32_t count;
  };
  int32_t m_class4 = 0;
  int32_t m_class5 = 0;
  std::vector<Entry> m_types;  // in order of first appearance
};
