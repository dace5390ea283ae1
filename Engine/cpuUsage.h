// The engine's own frame profiler: numbered code sections measured with the processor's
// time-stamp counter, kept in a call tree, averaged every 3,000 ms of engine real time, with
// the last 60 frames of every section, and a text report. The one static `cpu_usage` is
// never initialised in the running game, so every operation returns at once there.
#pragma once

#include <cstdint>

struct ProfileSectionRecord;

struct ProfileNode {
  uint64_t last;   // cycles of its last call
  uint64_t sum;    // cycles of the period
  uint64_t start;  // stamp of the open call
  int nesting;
  uint64_t average;  // per frame, last period
  int section;       // 0 for the root
  ProfileNode* parent;
  ProfileNode* prev_sibling;
  ProfileNode* next_sibling;
  ProfileNode* first_child;
  ProfileNode* last_child;
  ProfileSectionRecord* record;
  ProfileNode* prev_in_section;
  ProfileNode* next_in_section;
};

// The nodes of one section, wherever they stand in the tree.
struct ProfileSectionRecord {
  ProfileNode* first;
  ProfileNode* last;
};

constexpr int CPU_USAGE_HISTORY = 60;
constexpr uint32_t CPU_USAGE_PERIOD_MS = 3000;
constexpr int CPU_USAGE_SECTION_NAMES = 94;

extern const char section_name[CPU_USAGE_SECTION_NAMES][50];

class CpuUsage {
public:
  int state;  // 0 not initialised, -1 while init runs, 1 ready
  int n;      // sections 1..n
  int frames;
  int history_index;
  uint64_t frame_cycle_sum;
  uint64_t frame_cycle_average;
  uint64_t frame_start;
  // Per section, indexed 1..n.
  uint64_t* last;
  uint64_t* sum;
  uint64_t* start;
  int* nesting;
  uint64_t* average;
  // n x 60, section-major.
  uint64_t* history_cycles;
  int* history_calls;
  uint64_t cycles_per_second;
  ProfileSectionRecord* records;  // n + 1
  ProfileNode* root;
  ProfileNode* current;
  uint32_t period_start;

  CpuUsage();
  ~CpuUsage();
  CpuUsage(const CpuUsage&) = delete;
  CpuUsage& operator=(const CpuUsage&) = delete;

  void init(int sections);
  void shutdown();
  static void read_cycles(uint64_t* out);
  uint64_t measure_rate();
  void begin_section(int i);
  void end_section(int i);
  void end_frame(uint64_t frame_cycles);
  void write_report(const char* file_name);
  // 0 done, 1 the lines ran out, 2 a line did not fit.
  int report_lines(char* lines, int line_width, int line_count);
  double cycles_to_ms(uint64_t cycles) const;
  double section_percent(int i) const;

private:
  void free_tree(ProfileNode* node);
  void average_nodes(ProfileNode* node);
  ProfileNode* new_node(ProfileNode* parent, int section);
};

extern CpuUsage cpu_usage;

// Times a section for the length of a scope.
class CpuUsageScope {
public:
  explicit CpuUsageScope(int section) : section_(section) { cpu_usage.begin_section(section_); }
  ~CpuUsageScope() { cpu_usage.end_section(section_); }
  CpuUsageScope(const CpuUsageScope&) = delete;
  CpuUsageScope& operator=(const CpuUsageScope&) = delete;

private:
  int section_;
};
