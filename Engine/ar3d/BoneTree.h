// Bone hierarchies of models and animation sets, and the one table that gives every bone name
// a small id. Trees hold ids, not names, so two trees match bones by comparing integers: that
// is how one animation set drives models whose bones are ordered differently, and how effects
// attach to a named bone.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class FileMem;

// No bone, frame or track, wherever such an index is passed.
constexpr int32_t BONE_NONE = -999;
// The parent of a top-level bone: the root entry.
constexpr int32_t BONE_ROOT = -1;
// Bone and child indices in a bone file are refused from here on: no mesh has more frames
// than this, and a larger index would only make the reader allocate on a stranger's word.
constexpr int32_t BONE_TREE_MAX_BONES = 1024;
constexpr int BONE_NAME_MAX = 50;

struct BoneTreeEntry {
  int32_t index;
  int32_t name_id;  // 0 unnamed
  int32_t parent;   // BONE_ROOT for a top-level bone, BONE_NONE when not linked
  int32_t next_sibling;
  int32_t prev_sibling;
  int32_t first_child;
  int32_t last_child;
};

class BoneTree {
public:
  BoneTree() = default;
  BoneTree(const BoneTree&) = delete;
  BoneTree& operator=(const BoneTree&) = delete;

  // n bones plus the root, all unnamed and unlinked. A count outside 0..BONE_TREE_MAX_BONES
  // gives an empty tree.
  void init(int32_t n);
  void copy(const BoneTree& other);
  // Reads a bone file. 1, or 0 with a report line and the tree unchanged when the data ends
  // early, an index is negative or too large, or the links would form a loop.
  int read(FileMem* f);

  // False, changing nothing, for a bone or parent outside the tree or a bone made its own
  // parent.
  bool set_parent(int32_t bone, int32_t parent);
  int32_t get_parent(int32_t bone) const { return link(bone, &BoneTreeEntry::parent); }
  int32_t get_first_child(int32_t bone) const { return link(bone, &BoneTreeEntry::first_child); }
  int32_t get_last_child(int32_t bone) const { return link(bone, &BoneTreeEntry::last_child); }
  int32_t get_next_sibling(int32_t bone) const { return link(bone, &BoneTreeEntry::next_sibling); }
  int32_t get_prev_sibling(int32_t bone) const { return link(bone, &BoneTreeEntry::prev_sibling); }
  int32_t get_name_id(int32_t bone) const { return valid(bone) ? entry(bone).name_id : 0; }
  void set_name_id(int32_t bone, int32_t id) {
    if (bone >= 0 && bone < m_count) entry(bone).name_id = id;
  }

  int32_t bone_count() const { return m_count; }
  // The first bone, in index order, with that name id; BONE_NONE when none.
  int32_t find_bone(int32_t name_id) const;
  int32_t find_bone_by_name(const char* name) const;
  bool is_unnamed() const;

  // Whether this tree (driven) needs a bone map to take the tracks laid out by `other`.
  bool needs_map(const BoneTree& other) const;
  // map[i] for i in 0..n-1: the bone of this tree that bone i of `other` drives, or BONE_NONE.
  // Entries past the other tree's bones get BONE_NONE unless either tree is unnamed, in which
  // case bone i drives bone i wherever this tree has it.
  void build_map(int32_t* map, int32_t n, const BoneTree& other) const;

private:
  bool valid(int32_t bone) const { return bone >= BONE_ROOT && bone < m_count; }
  BoneTreeEntry& entry(int32_t bone) { return m_entries[static_cast<size_t>(bone + 1)]; }
  const BoneTreeEntry& entry(int32_t bone) const { return m_entries[static_cast<size_t>(bone + 1)]; }
  int32_t link(int32_t bone, int32_t BoneTreeEntry::*field) const {
    return valid(bone) ? entry(bone).*field : BONE_NONE;
  }
  bool has_loop() const;

  int32_t m_count = 0;
  // Element 0 is the root entry, bone i is element i + 1: index -1 needs no special case.
  std::vector<BoneTreeEntry> m_entries;
};

// One entry of the name table and of the list it is initialised from.
struct BoneNameEntry {
  uint32_t id;
  char name[52];
};

class BoneNameTable {
public:
  // Empties the table, then takes the n entries in order (ids 1..n whatever the entries say).
  void init(const BoneNameEntry* entries, int n);
  void deinit();
  // 0 when unknown.
  int32_t find(const char* name) const;
  int32_t add(const char* name);
  // 0 for a null name; the existing id or a new one.
  int32_t intern(const char* name);
  // "" for 0, null for an id outside the table.
  const char* get_name(int32_t id) const;
  int32_t count() const { return static_cast<int32_t>(m_entries.size()); }

private:
  int32_t search(const char* name, size_t* position) const;

  std::vector<BoneNameEntry> m_entries;
  std::vector<int32_t> m_index;  // ids ordered by name
};

// The one table of the program.
extern BoneNameTable g_bone_names;

// The names every game starts with, so that the game can name these bones by number.
constexpr int BONE_WELL_KNOWN_COUNT = 9;
extern const BoneNameEntry BONE_WELL_KNOWN_NAMES[BONE_WELL_KNOWN_COUNT];
constexpr int32_t BONE_ID_HEAD = 1;
constexpr int32_t BONE_ID_RIGHT_HAND = 2;
constexpr int32_t BONE_ID_LEFT_HAND = 3;
constexpr int32_t BONE_ID_PELVIS = 4;
