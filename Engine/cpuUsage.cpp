/*
 * Times numbered sections of code and keeps the results twice: in flat arrays indexed by section,
 * and in a tree that splits a section's time by its caller. init allocates both and opens the root
 * node; begin_section and end_section then move the shared cursor `current` down and up the tree
 * while adding cycles to both stores. end_frame restarts the root, moves to the next history slot
 * and, once a period has passed, turns sums into averages. The reports read those averages and the
 * history. There is one cursor and no lock, so sections must close in reverse order of opening, on
 * one thread.
 */
#include "Engine/cpuUsage.h"

#include "Engine/ar3d/RenderDeviceNeeds.h"
#include "Engine/ar3d/Sysar.h"
#include "Engine/ilib/ErrorHandler.h"
#include "Engine/ilib/File.h"
#include "Engine/ilib/LinkedChain.h"
#include "Engine/ilib/Mem.h"
#include "Platform/win32/Win32Time.h"

#if defined(__x86_64__) || defined(__i386__)
#include <x86intrin.h>
#endif
#include <time.h>

#include <cstdio>
#include <cstring>

// Its constructor leaves state at 0, so sections timed before init return without touching the
// null arrays.
CpuUsage cpu_usage;

// The index is the section number passed to begin_section, so moving an entry relabels a section's
// measurements. Entry 0 belongs to the root node, which the reports leave out: they start at the
// root's children and at section 1. A name has room for 49 characters and its terminator.
const char section_name[CPU_USAGE_SECTION_NAMES][50] = {"Grand total",
                                                        "total disp frame",
                                                        "View3D::render",
                                                        "Scene::render",
                                                        "render sky box",
                                                        "turn on light",
                                                        "sort sector",
                                                        "render all sector front to back",
                                                        "render grouped primitive",
                                                        "render sector",
                                                        "render plane (wall)",
                                                        "render plane (road)",
                                                        "render plane (water)",
                                                        "render plane (2D)",
                                                        "render plane (actor)",
                                                        "render plane (billboard)",
                                                        "render plane (particles)",
                                                        "render plane (others)",
                                                        "render actors in sector",
                                                        "disp actor (others)",
                                                        "update bones for actor (others)",
                                                        "update skins for actor (others)",
                                                        "disp groupable actor",
                                                        "flush groupable actor",
                                                        "plane recalculate change",
                                                        "plane render all triangle",
                                                        "plane set material",
                                                        "plane set stage",
                                                        "plane set custom texture",
                                                        "plane apply stage",
                                                        "plane submit hardware skin",
                                                        "plane draw primitives",
                                                        "submit dynamic vertex",
                                                        "submit dynamic index",
                                                        "submit static vertex/index",
                                                        "render all sector back to front",
                                                        "sector sort actor",
                                                        "draw shadow",
                                                        "create shadow volume",
                                                        "render shadow volume",
                                                        "turn off light",
                                                        "view3d render primitives",
                                                        "view3d render actor",
                                                        "view3d EndScene",
                                                        "display optimization profile",
                                                        "debug_display_top_bar",
                                                        "view2d render",
                                                        "World activate sectors",
                                                        "total detect",
                                                        "total process",
                                                        "game process",
                                                        "unit process",
                                                        "unit process 1",
                                                        "unit process 2",
                                                        "unit process action",
                                                        "unit process move",
                                                        "unit process rotate",
                                                        "unit process script",
                                                        "script search for unit",
                                                        "script search for item",
                                                        "trigger process",
                                                        "trigger process sound",
                                                        "particle add",
                                                        "particle load",
                                                        "physics process",
                                                        "physics check pass through",
                                                        "physics get slope height",
                                                        "find path",
                                                        "find polygon",
                                                        "collision detection process",
                                                        "weather process",
                                                        "particle process",
                                                        "particle emitter update",
                                                        "particle event sequence update",
                                                        "particle event sequence update smo",
                                                        "particle run event",
                                                        "particle update",
                                                        "particle update in plane1",
                                                        "particle add particle",
                                                        "particle create particle",
                                                        "particle reuse particle",
                                                        "particle create particle in plane",
                                                        "total sys yield",
                                                        "total grouping primitive",
                                                        "view3d render ordered",
                                                        "scene render ordered",
                                                        "scene sector render ordered",
                                                        "RenderOrder set key",
                                                        "RenderOrder add vertex",
                                                        "flip (Awaiting GPU to render)",
                                                        "dummy 1",
                                                        "dummy 2",
                                                        "dummy 3",
                                                        "dummy 4"};

namespace {

// Passed to Mem with each allocation and free made here.
const char CPU_USAGE_TAG[] = "Engine\\cpuUsage";
// Seven groups of three characters, 21 in all; tree_lines copies at most that many at a time, so
// its piece size must change along with this string.
const char INDENT[] = ":  :  :  :  :  :  :  ";
const char DASHES[] = "----------------------------------------";
// Entry c labels RenderDevice::stats_average[c], so the order must follow that array.
const char* const COUNTER_LABELS[12] = {"Triangle per frame: ",
                                        "DrawPrimitive calls per frame: ",
                                        "State change calls per frame: ",
                                        "Switch vertex buffer per frame: ",
                                        "Material/texture changes per frame: ",
                                        "Grouped DrawPrimitive: ",
                                        "Total Scene Sector Count: ",
                                        "Scene Sector Tested: ",
                                        "Scene Sector Rendered: ",
                                        "Scene Sector Plane Rendered: ",
                                        "Scene Actor Tested: ",
                                        "Scene Actor Rendered: "};

// Value form of read_cycles, for use inside expressions.
uint64_t now_cycles() {
  uint64_t c;
  CpuUsage::read_cycles(&c);
  return c;
}

// init accepts more sections than there are names; a number past the table gets an empty name
// instead of a read beyond the array.
const char* name_of(int section) {
  return section >= 0 && section < CPU_USAGE_SECTION_NAMES ? section_name[section] : "";
}

// Only the outermost entry takes the stamp, so a section that calls itself is timed once, from its
// first entry to its last exit.
void start_node(ProfileNode* node) {
  if (node->nesting++ == 0) node->start = now_cycles();
}

// Counterpart of start_node. Entered twice and left twice, nesting runs 1, 2, 1, 0 and the cycles
// are added at the last step alone. A node that is not open is left as it is, so nesting cannot go
// below zero.
void stop_node(ProfileNode* node) {
  if (node->nesting <= 0) return;
  if (--node->nesting == 0) {
    node->last = now_cycles() - node->start;
    node->sum += node->last;
  }
}

// No constructor runs, so T has to be a plain type for which all-zero bytes are a valid start:
// counters at 0, links null.
template <typename T>
T* zeroed_array(int count) {
  return static_cast<T*>(Mem::alloc_zeroed(sizeof(T) * static_cast<size_t>(count), CPU_USAGE_TAG, __LINE__));
}

// Takes the pointer by reference to null it, so a second call does nothing.
template <typename T>
void free_array(T*& p) {
  if (p) Mem::del(p, CPU_USAGE_TAG, __LINE__);
  p = nullptr;
}

// Receives the report's lines one at a time, without their line ends.
struct LineSink {
  // Lets tree_lines serve both the file report and the fixed buffer report without knowing where
  // its text goes.
  virtual ~LineSink() = default;
  virtual bool line(const char* text) = 0;  // false: stop
};

}  // namespace

// Clearing the whole object works because its fields are plain numbers and pointers. State 0 is
// what makes shutdown, and so the destructor, return at once on an object that was not
// initialised.
CpuUsage::CpuUsage() { std::memset(static_cast<void*>(this), 0, sizeof *this); }

CpuUsage::~CpuUsage() { shutdown(); }

// The unit depends on the processor, so a raw difference means nothing until cycles_to_ms divides
// it by the rate that measure_rate found.
void CpuUsage::read_cycles(uint64_t* out) {
#if defined(__x86_64__) || defined(__i386__)
  *out = __rdtsc();
#else
  // Without the x86 counter a "cycle" is one nanosecond, and the measured rate comes out near
  // 1,000,000,000 per second.
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  *out = static_cast<uint64_t>(ts.tv_sec) * 1000000000ull + static_cast<uint64_t>(ts.tv_nsec);
#endif
}

// Finds how many counter steps make a second by running both clocks across the same 100 ms sleep,
// so init blocks for that long. For example, 300,000,000 cycles over 1,000,000 ticks of a
// 10,000,000 Hz clock give 300,000,000 * 10,000,000 / 1,000,000 = 3,000,000,000 per second. A
// failed or unusable measurement leaves the rate at 0, which cycles_to_ms turns into 0.0 ms.
uint64_t CpuUsage::measure_rate() {
  LARGE_INTEGER q0, q1, frequency;
  if (!QueryPerformanceFrequency(&frequency) || frequency.QuadPart <= 0) return cycles_per_second = 0;
  uint64_t c0, c1;
  // Both ends read the cycle counter first and the clock second, so the small delay between the
  // two reads largely cancels out.
  read_cycles(&c0);
  QueryPerformanceCounter(&q0);
  Sleep(100);
  read_cycles(&c1);
  QueryPerformanceCounter(&q1);
  const int64_t dq = q1.QuadPart - q0.QuadPart;
  // Guards the division below and the unsigned subtraction, which would wrap if the counter had
  // gone backwards.
  if (dq <= 0 || c1 <= c0) return cycles_per_second = 0;
  // Multiplying before dividing keeps the precision; 128 bits hold the product of two 64-bit
  // values without overflow.
  const unsigned __int128 product = static_cast<unsigned __int128>(c1 - c0) * static_cast<uint64_t>(frequency.QuadPart);
  cycles_per_second = static_cast<uint64_t>(product / static_cast<uint64_t>(dq));
  return cycles_per_second;
}

// Links the node into two chains: its parent's children, in order of first entry, and the list of
// nodes sharing its section number. The records array must already exist, and the section must lie
// in 0..n. The root is the one node made without a parent.
ProfileNode* CpuUsage::new_node(ProfileNode* parent, int section) {
  ProfileNode* node = zeroed_array<ProfileNode>(1);
  node->section = section;
  node->parent = parent;
  if (parent)
    linked_chain::append(parent->first_child, parent->last_child, node, &ProfileNode::next_sibling,
                         &ProfileNode::prev_sibling);
  ProfileSectionRecord* record = &records[section];
  node->record = record;
  linked_chain::append(record->first, record->last, node, &ProfileNode::next_in_section, &ProfileNode::prev_in_section);
  return node;
}

// Starts over if already running, since shutdown comes first. A negative count therefore just
// leaves the profiler off, while 0 gives a root and no usable sections.
void CpuUsage::init(int sections) {
  shutdown();
  if (sections < 0) return;
  // Keeps begin_section, end_section and end_frame out until the arrays and the root exist,
  // because they act on state 1 alone.
  state = -1;
  n = sections;
  // One entry more than n, so section numbers index the arrays directly from 1 and index 0 stays
  // free for the root's number.
  last = zeroed_array<uint64_t>(n + 1);
  sum = zeroed_array<uint64_t>(n + 1);
  start = zeroed_array<uint64_t>(n + 1);
  nesting = zeroed_array<int>(n + 1);
  average = zeroed_array<uint64_t>(n + 1);
  // Section i owns the 60 entries starting at i * 60; slot 5 of section 2 is entry 125.
  history_cycles = zeroed_array<uint64_t>((n + 1) * CPU_USAGE_HISTORY);
  history_calls = zeroed_array<int>((n + 1) * CPU_USAGE_HISTORY);
  records = zeroed_array<ProfileSectionRecord>(n + 1);
  // Must follow the allocation of records, which new_node links into.
  root = new_node(nullptr, 0);
  current = root;
  frames = 0;
  history_index = 0;
  frame_cycle_sum = frame_cycle_average = 0;
  period_start = sys.real_time;
  // Done before the root opens, so the 100 ms sleep is not charged to the first frame.
  measure_rate();
  read_cycles(&frame_start);
  start_node(root);
  state = 1;
}

// Walks siblings in a loop and recurses for children, so the stack grows with the depth of the
// tree and not with its width. Nodes are not unlinked from their section chains, because shutdown
// frees the records right after.
void CpuUsage::free_tree(ProfileNode* node) {
  while (node) {
    // Read before the node is freed; afterwards the link is gone.
    ProfileNode* next = node->next_sibling;
    free_tree(node->first_child);
    Mem::del(node, CPU_USAGE_TAG, __LINE__);
    node = next;
  }
}

// Safe to repeat: the first call resets state to 0 and later ones return. The measured cycle rate
// is kept.
void CpuUsage::shutdown() {
  if (state == 0) return;
  free_tree(root);
  root = current = nullptr;
  free_array(last);
  free_array(sum);
  free_array(start);
  free_array(nesting);
  free_array(average);
  free_array(history_cycles);
  free_array(history_calls);
  free_array(records);
  n = 0;
  state = 0;
}

// Enters section i below the current node, reusing the child from an earlier call so that repeated
// calls add to one node. With 5 opened inside 2 and also inside 3, section 5 has two nodes in the
// tree but one entry in the flat arrays. Numbers outside 1..n are ignored, 0 being the root's.
void CpuUsage::begin_section(int i) {
  if (state != 1 || i < 1 || i > n) return;
  // A section that calls itself directly stays on its node and only nests deeper.
  ProfileNode* node = current->section == i ? current : nullptr;
  for (ProfileNode* child = current->first_child; !node && child; child = child->next_sibling)
    if (child->section == i) node = child;
  if (!node) {
    // The current node was ruled out above, so a match here is a section reached again through
    // another one, such as 2, 3, 2. The tree would otherwise grow a new level for every round.
    // When fatal returns, neither the tree nor the flat counters have changed.
    for (ProfileNode* p = current; p; p = p->parent)
      if (p->section == i) {
        ErrorHandler::fatal("Cannot profile recursive function");
        return;
      }
    node = new_node(current, i);
  }
  current = node;
  start_node(node);
  // The flat nesting count is separate from the node's: it covers the section wherever it stands
  // in the tree, and only the outermost entry sets the stamp.
  if (nesting[i]++ == 0) read_cycles(&start[i]);
}

// The flat arrays are closed by number, but the tree closes whatever node is current, so i has to
// be the section opened last.
void CpuUsage::end_section(int i) {
  if (state != 1 || i < 1 || i > n) return;
  if (nesting[i] > 0 && --nesting[i] == 0) {
    last[i] = now_cycles() - start[i];
    sum[i] += last[i];
    // The time goes to the frame in which the section ends. The call count rises once per
    // outermost call: a section that enters itself twice adds 1, not 2.
    history_cycles[i * CPU_USAGE_HISTORY + history_index] += last[i];
    ++history_calls[i * CPU_USAGE_HISTORY + history_index];
  }
  stop_node(current);
  // A section that entered itself stays current until its outermost call ends.
  if (current->nesting == 0 && current->parent) current = current->parent;
}

// Averages a chain of siblings and their subtrees, clearing the sums for the next period. frames
// must not be 0. Called on the root, which has no siblings, it covers the whole tree.
void CpuUsage::average_nodes(ProfileNode* node) {
  for (; node; node = node->next_sibling) {
    node->average = node->sum / static_cast<uint64_t>(frames);
    node->sum = 0;
    average_nodes(node->first_child);
  }
}

// Call it once per frame, after the frame's sections have closed. frame_cycles is the caller's own
// measure of the frame; it becomes the base for section_percent and the average frame time, while
// the root node times the span between two calls.
void CpuUsage::end_frame(uint64_t frame_cycles) {
  if (state != 1) return;
  stop_node(root);
  const uint32_t now = sys.real_time;
  // A clock that has moved back below period_start closes the period too, instead of waiting for
  // it to catch up.
  if (now < period_start || now - period_start >= CPU_USAGE_PERIOD_MS) {
    // With no frame counted yet there is nothing to divide by, and the earlier averages stay.
    if (frames > 0) {
      for (int i = 1; i <= n; ++i) average[i] = sum[i] / static_cast<uint64_t>(frames);
      frame_cycle_average = frame_cycle_sum / static_cast<uint64_t>(frames);
      average_nodes(root);
    }
    for (int i = 1; i <= n; ++i) sum[i] = 0;
    frames = 0;
    frame_cycle_sum = 0;
    period_start = now;
  }
  ++frames;
  // The history is a ring: slot 59 is followed by slot 0.
  history_index = (history_index + 1) % CPU_USAGE_HISTORY;
  // The slot still holds the values of 60 frames ago, and end_section adds to it, so it has to be
  // cleared before the next frame begins.
  for (int i = 1; i <= n; ++i) {
    history_cycles[i * CPU_USAGE_HISTORY + history_index] = 0;
    history_calls[i * CPU_USAGE_HISTORY + history_index] = 0;
  }
  frame_cycle_sum += frame_cycles;
  // Makes sure start_node sees an unopened root and takes a fresh stamp.
  root->nesting = 0;
  start_node(root);
}

// At 3,000,000,000 cycles per second, 6,000,000 cycles are 2.0 ms. A rate of 0 means the
// measurement failed or was not made.
double CpuUsage::cycles_to_ms(uint64_t cycles) const {
  return cycles_per_second ? static_cast<double>(cycles) * 1000.0 / static_cast<double>(cycles_per_second) : 0.0;
}

// Share of the whole frame, unlike the tree's figures, which are shares of the parent: an average
// of 500,000 cycles in a frame of 2,000,000 gives 25.0. It stays 0.0 until a first period has been
// averaged.
double CpuUsage::section_percent(int i) const {
  if (i < 1 || i > n || frame_cycle_average == 0) return 0.0;
  return static_cast<double>(average[i]) * 100.0 / static_cast<double>(frame_cycle_average);
}

namespace {

// The call tree below `node`, depth first; `depth` counts from 1 for the root's children.
bool tree_lines(const CpuUsage& usage, const ProfileNode* node, int depth, LineSink& sink) {
  for (; node; node = node->next_sibling) {
    char line[256];
    int used = 0;
    // Three characters per level, copied in pieces of up to 21: depth 8 needs 24, so 21 and then
    // 3. The cap lets the indent reach 210 characters at most, which leaves 46 bytes of the line;
    // snprintf cuts a longer text there and terminates it.
    for (int left = depth * 3; left > 0 && used < 200;) {
      const int piece = left < 21 ? left : 21;
      std::memcpy(line + used, INDENT, static_cast<size_t>(piece));
      used += piece;
      left -= piece;
    }
    // Percentages are relative to the caller, so the children of one node can be added up against
    // it.
    const uint64_t parent_average = node->parent ? node->parent->average : 0;
    const double percent =
        parent_average ? static_cast<double>(node->average) * 100.0 / static_cast<double>(parent_average) : 0.0;
    std::snprintf(line + used, sizeof line - static_cast<size_t>(used), "%.3f [%.1f ms] %s", percent,
                  usage.cycles_to_ms(node->average), name_of(node->section));
    // A refusal from the sink unwinds the whole recursion, so no further line is offered.
    if (!sink.line(line)) return false;
    if (!tree_lines(usage, node->first_child, depth + 1, sink)) return false;
  }
  return true;
}

void average_line(const CpuUsage& usage, char* line, size_t size) {
  const double ms = usage.cycles_to_ms(usage.frame_cycle_average);
  // Below 1 ms, which includes the 0.0 of a missing average, the frame rate is left out and
  // nothing is divided by zero. 20.0 ms prints as 50.0 fps.
  if (ms >= 1.0)
    std::snprintf(line, size, "Average frame time : %.1f ms (%.1f fps)", ms, 1000.0 / ms);
  else
    std::snprintf(line, size, "Average frame time : %.1f ms", ms);
}

// The tab-separated flat line shared by both reports; i must lie in 1..n because it indexes
// average directly.
void section_line(const CpuUsage& usage, int i, char* line, size_t size) {
  std::snprintf(line, size, "%.3f\t[%.1f ms]\t%s", usage.section_percent(i), usage.cycles_to_ms(usage.average[i]),
                name_of(i));
}

// Writes straight to a file that the caller has created and will close. Its line method returns
// true whatever happens, so the tree walk runs to the end.
class FileSink : public LineSink {
public:
  explicit FileSink(File& file) : file_(file) {}
  bool line(const char* text) override {
    put(text);
    put("\r\n");
    return true;
  }
  // Writes the text as it stands, for pieces that bring their own line end.
  void put(const char* text) { file_.write(text, static_cast<int>(std::strlen(text))); }

private:
  File& file_;
};

// Fills a grid of count rows of width characters, each holding one terminated string. With a width
// of 80, row 3 starts at offset 240.
class BufferSink : public LineSink {
public:
  BufferSink(char* lines, int width, int count) : lines_(lines), width_(width), count_(count) {}
  bool line(const char* text) override {
    // Tested before the width, so a full grid reports 1 even if the line would also have been too
    // long.
    if (used_ >= count_) {
      result = 1;
      return false;
    }
    const size_t length = std::strlen(text);
    // The terminator needs a place too: a width of 80 takes 79 characters. A line that does not
    // fit is refused whole, not cut.
    if (width_ <= 0 || length >= static_cast<size_t>(width_)) {
      result = 2;
      return false;
    }
    std::memcpy(lines_ + static_cast<ptrdiff_t>(used_) * width_, text, length + 1);
    ++used_;
    return true;
  }
  int result = 0;

private:
  char* lines_;
  int width_;
  int count_;
  int used_ = 0;
};

}  // namespace

// Writes the call tree, then each section's average with its 60 history slots, the average frame
// time and the renderer's counters. If the file cannot be created it returns silently; if the
// profiler is not ready, the file holds just a note saying so.
void CpuUsage::write_report(const char* file_name) {
  File file;
  if (!file.create(file_name, 1, 0)) return;
  FileSink out(file);
  if (state != 1) {
    out.put("Not Inited");
    out.put("\r\n");
    file.close();
    return;
  }
  char line[256];
  // Starts at the root's children, as the root has no parent to be a percentage of.
  tree_lines(*this, root->first_child, 1, out);
  out.put("\r\n");
  out.put(DASHES);
  out.put("\r\n");
  out.put("\r\n");
  for (int i = 1; i <= n; ++i) {
    section_line(*this, i, line, sizeof line);
    out.line(line);
    out.put("last records\n");
    // Slots are printed in storage order, not by age: the oldest frame follows history_index in
    // the ring and may stand anywhere in the list.
    for (int slot = 0; slot < CPU_USAGE_HISTORY; ++slot) {
      std::snprintf(line, sizeof line, "%d\t[%.1fms]\t%d\n", slot + 1,
                    cycles_to_ms(history_cycles[i * CPU_USAGE_HISTORY + slot]),
                    history_calls[i * CPU_USAGE_HISTORY + slot]);
      out.put(line);
    }
  }
  out.put("\r\n");
  average_line(*this, line, sizeof line);
  out.line(line);
  out.put("\r\n");
  out.put(DASHES);
  out.put("\r\n");
  out.put("\r\n");
  for (int c = 0; c < 12; ++c) {
    std::snprintf(line, sizeof line, "%s%u", COUNTER_LABELS[c], RenderDevice::stats_average[c]);
    out.line(line);
  }
  out.put("\r\n");
  out.put(DASHES);
  out.put("\r\n");
  file.close();
}

// The shorter report, without history or renderer counters. The grid needs a row per tree node
// below the root, 4 for the separator, n for the sections and 1 for the average: 12 nodes and 10
// sections take 27 rows. Rows written before a failure remain filled.
int CpuUsage::report_lines(char* lines, int line_width, int line_count) {
  BufferSink out(lines, line_width, line_count);
  if (state != 1) {
    out.line("Not Inited");
    return out.result;
  }
  char line[256];
  if (!tree_lines(*this, root->first_child, 1, out)) return out.result;
  if (!out.line("") || !out.line(DASHES) || !out.line("") || !out.line("")) return out.result;
  for (int i = 1; i <= n; ++i) {
    section_line(*this, i, line, sizeof line);
    if (!out.line(line)) return out.result;
  }
  average_line(*this, line, sizeof line);
  // The return value needs no check here, since a refusal is already recorded in out.result.
  out.line(line);
  return out.result;
}
