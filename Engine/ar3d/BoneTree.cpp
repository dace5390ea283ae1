/*
 * Keeps bone hierarchies as linked entries in one array and gives bone names small ids through a
 * shared table. read parses a whole file into local lists, builds and checks a temporary tree, and
 * only then interns names in g_bone_names and swaps the result in. needs_map and build_map later
 * compare those ids to match the bones of two trees, which works only because both take their ids
 * from the same table. The table keeps its entries in id order and a second list of ids sorted by
 * name for binary search.
 */
#include "Engine/ar3d/BoneTree.h"

#include "Engine/ar3d/AnimFile.h"
#include "Engine/ilib/FileMem.h"

#include <algorithm>
#include <cstring>
#include <utility>

BoneNameTable g_bone_names;

// Ids must run from 1 in list order: bone_id_by_name returns the id written here, while
// BoneNameTable::init numbers entries by position.
const BoneNameEntry BONE_WELL_KNOWN_NAMES[BONE_WELL_KNOWN_COUNT] = {
    {1, "Bip01 head"}, {2, "Bip01 R Hand"}, {3, "Bip01 L Hand"}, {4, "Bip01 Pelvis"}, {5, "cannon"},
    {6, "box07"},      {7, "cylinder01"},   {8, "box04"},        {9, "box05"},
};

// --- BoneTree

void BoneTree::init(int32_t n) {
  if (n < 0 || n > BONE_TREE_MAX_BONES) n = 0;
  m_count = n;
  m_entries.assign(static_cast<size_t>(n) + 1, BoneTreeEntry{});
  // Starts at -1, so the root entry is reset along with the bones.
  for (int32_t i = BONE_ROOT; i < n; ++i)
    entry(i) = BoneTreeEntry{i, 0, BONE_NONE, BONE_NONE, BONE_NONE, BONE_NONE, BONE_NONE};
}

void BoneTree::copy(const BoneTree& other) {
  if (&other == this) return;
  m_count = other.m_count;
  m_entries = other.m_entries;
}

// Unlinks the bone from its old sibling list and appends it at the end of the new one, so the
// order of calls sets the order of children. BONE_NONE as parent only detaches. Loops are not
// checked here; read calls has_loop after linking.
bool BoneTree::set_parent(int32_t bone, int32_t parent) {
  if (bone < 0 || bone >= m_count || bone == parent) return false;
  if (parent != BONE_NONE && !valid(parent)) return false;
  BoneTreeEntry& b = entry(bone);
  // Setting the same parent again keeps the bone's place among its siblings.
  if (b.parent == parent) return true;
  if (b.parent != BONE_NONE) {
    BoneTreeEntry& old = entry(b.parent);
    if (b.prev_sibling != BONE_NONE)
      entry(b.prev_sibling).next_sibling = b.next_sibling;
    else
      old.first_child = b.next_sibling;
    if (b.next_sibling != BONE_NONE)
      entry(b.next_sibling).prev_sibling = b.prev_sibling;
    else
      old.last_child = b.prev_sibling;
    b.parent = b.next_sibling = b.prev_sibling = BONE_NONE;
  }
  if (parent == BONE_NONE) return true;
  BoneTreeEntry& p = entry(parent);
  b.prev_sibling = p.last_child;
  b.next_sibling = BONE_NONE;
  b.parent = parent;
  if (p.last_child != BONE_NONE)
    entry(p.last_child).next_sibling = bone;
  else
    p.first_child = bone;
  p.last_child = bone;
  return true;
}

// Climbs from every bone until a negative parent, the root or BONE_NONE, ends the walk. A chain
// without a loop passes through at most m_count bones, so more steps than that prove a loop.
bool BoneTree::has_loop() const {
  for (int32_t i = 0; i < m_count; ++i) {
    int32_t at = i;
    for (int32_t steps = 0; at >= 0; ++steps) {
      if (steps > m_count) return true;
      at = entry(at).parent;
    }
  }
  return false;
}

int BoneTree::read(FileMem* f) {
  anim_file::Reader r(f, "Bone tree");
  struct Record {
    int32_t bone;
    char name[BONE_NAME_MAX + 1];
  };
  std::vector<Record> records;
  std::vector<std::pair<int32_t, int32_t>> links;  // child, parent in file order

  int32_t record_count = 0;
  // The last argument is the size of a record without children: index, name and child count.
  if (!r.count(record_count, "record count", BONE_TREE_MAX_BONES, 4 + BONE_NAME_MAX + 4)) return 0;
  int32_t n = record_count;
  records.reserve(static_cast<size_t>(record_count));
  for (int32_t i = 0; i < record_count; ++i) {
    Record rec{};
    if (!r.i32(rec.bone, "bone index")) return 0;
    if (rec.bone < 0 || rec.bone >= BONE_TREE_MAX_BONES) return r.fail("bone index", "out of range"), 0;
    if (!r.text(rec.name, BONE_NAME_MAX, "bone name")) return 0;
    int32_t children = 0;
    if (!r.count(children, "child count", BONE_TREE_MAX_BONES, 4)) return 0;
    for (int32_t c = 0; c < children; ++c) {
      int32_t child = 0;
      if (!r.i32(child, "child index")) return 0;
      if (child < 0 || child >= BONE_TREE_MAX_BONES || child == rec.bone)
        return r.fail("child index", "out of range"), 0;
      links.emplace_back(child, rec.bone);
      // A child may have no record of its own, so the tree grows to the highest index met. One
      // record for bone 2 with child 5 gives six bones.
      n = std::max(n, child + 1);
    }
    n = std::max(n, rec.bone + 1);
    records.push_back(rec);
  }

  BoneTree tree;
  tree.init(n);
  // Every bone starts under the root, so those no link mentions become top-level. The links then
  // move the others in file order, and a later link for the same child wins.
  for (int32_t i = 0; i < n; ++i) tree.set_parent(i, BONE_ROOT);
  for (const auto& link : links) tree.set_parent(link.first, link.second);
  if (tree.has_loop()) return r.fail("child index", "the links form a loop"), 0;

  // Names go into the global table only once the file is known to be whole.
  for (const Record& rec : records) tree.entry(rec.bone).name_id = rec.name[0] ? g_bone_names.intern(rec.name) : 0;
  m_count = tree.m_count;
  m_entries.swap(tree.m_entries);
  return 1;
}

// An id of 0 would match the first unnamed bone, which is why find_bone_by_name stops before
// calling this for an unknown name.
int32_t BoneTree::find_bone(int32_t name_id) const {
  for (int32_t i = 0; i < m_count; ++i)
    if (entry(i).name_id == name_id) return i;
  return BONE_NONE;
}

int32_t BoneTree::find_bone_by_name(const char* name) const {
  const int32_t id = g_bone_names.find(name);
  return id ? find_bone(id) : BONE_NONE;
}

bool BoneTree::is_unnamed() const {
  for (int32_t i = 0; i < m_count; ++i)
    if (entry(i).name_id) return false;
  return true;
}

// The larger count is tested first, which also keeps entry(i) in range below. Otherwise no map is
// needed when each named bone of other has the same id at the same index here; unnamed bones in
// other are ignored.
bool BoneTree::needs_map(const BoneTree& other) const {
  if (other.m_count > m_count) return true;
  if (other.is_unnamed() || is_unnamed()) return false;
  for (int32_t i = 0; i < other.m_count; ++i) {
    const int32_t id = other.entry(i).name_id;
    if (id && entry(i).name_id != id) return true;
  }
  return false;
}

void BoneTree::build_map(int32_t* map, int32_t n, const BoneTree& other) const {
  if (other.is_unnamed() || is_unnamed()) {
    for (int32_t i = 0; i < n; ++i) map[i] = i < m_count ? i : BONE_NONE;
    return;
  }
  // With ids {4, 1} in other and {1, 4} here the map is {1, 0}. Unnamed bones and names this tree
  // lacks get BONE_NONE.
  for (int32_t i = 0; i < n; ++i) {
    const int32_t id = i < other.m_count ? other.entry(i).name_id : 0;
    map[i] = id ? find_bone(id) : BONE_NONE;
  }
}

// --- BoneNameTable

void BoneNameTable::init(const BoneNameEntry* entries, int n) {
  deinit();
  if (!entries || n <= 0) return;
  m_entries.reserve(static_cast<size_t>(n));
  m_index.reserve(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) {
    BoneNameEntry e{};
    e.id = static_cast<uint32_t>(i + 1);
    // The entry is zeroed and larger than the 50 characters copied, so the name is always
    // terminated.
    std::strncpy(e.name, entries[i].name, BONE_NAME_MAX);
    m_entries.push_back(e);
    m_index.push_back(i + 1);
  }
  // Sorting reads names through get_name, so all entries must be in place first.
  std::sort(m_index.begin(), m_index.end(),
            [this](int32_t a, int32_t b) { return anim_file::compare_nocase(get_name(a), get_name(b)) < 0; });
}

void BoneNameTable::deinit() {
  m_entries.clear();
  m_index.clear();
}

// upper_bound lands just past any equal name, so a match is the entry before it, and among
// duplicates the last one. The position is also where add inserts a new id to keep the order.
int32_t BoneNameTable::search(const char* name, size_t* position) const {
  const auto at = std::upper_bound(m_index.begin(), m_index.end(), name, [this](const char* key, int32_t id) {
    return anim_file::compare_nocase(key, get_name(id)) < 0;
  });
  if (position) *position = static_cast<size_t>(at - m_index.begin());
  if (at != m_index.begin() && anim_file::compare_nocase(name, get_name(*(at - 1))) == 0) return *(at - 1);
  return 0;
}

// Names are kept cut at 50 characters, so lookups cut them the same way.
int32_t BoneNameTable::find(const char* name) const {
  if (!name) return 0;
  char cut[BONE_NAME_MAX + 1] = {};
  std::strncpy(cut, name, BONE_NAME_MAX);
  return search(cut, nullptr);
}

// Does not look for an existing entry: a repeated name gets a new id, which find then returns. Use
// intern to avoid duplicates.
int32_t BoneNameTable::add(const char* name) {
  BoneNameEntry e{};
  e.id = static_cast<uint32_t>(m_entries.size() + 1);
  if (name) std::strncpy(e.name, name, BONE_NAME_MAX);
  size_t position = 0;
  search(e.name, &position);
  m_entries.push_back(e);
  const int32_t id = static_cast<int32_t>(e.id);
  m_index.insert(m_index.begin() + static_cast<std::ptrdiff_t>(position), id);
  return id;
}

int32_t BoneNameTable::intern(const char* name) {
  if (!name) return 0;
  const int32_t id = find(name);
  return id ? id : add(name);
}

const char* BoneNameTable::get_name(int32_t id) const {
  if (id == 0) return "";
  if (id < 0 || id > count()) return nullptr;
  // The pointer leads into the vector's storage, so adding a name can invalidate it.
  return m_entries[static_cast<size_t>(id - 1)].name;
}
