// The scenario tool's recipe reader: any text is either read into a recipe whose numbers all lie
// in their ranges, or refused with a message naming the file.
#include "FuzzSupport.h"

#include <cstdlib>
#include <string>

#include "tools/scenariomaker/ScenarioRecipe.h"

namespace {

// Both bounds are half-open: on a map 64 cells wide, x may be 0 to 63, and 64 aborts.
void check_cell(const recipe::Recipe& r, const recipe::Point& p) {
  if (p.x < 0 || p.y < 0 || p.x >= r.width || p.y >= r.height) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  recipe::Recipe r;
  std::string error;
  // The size goes along with the pointer because the fuzzer's bytes carry no closing NUL.
  if (!recipe::Read(reinterpret_cast<const char*>(data), size, "fuzz.recipe", &r, &error)) {
    // Searching backwards from position 0 can match only at the very start, so this is a prefix
    // test; an empty message fails it too.
    if (error.rfind("fuzz.recipe:", 0) != 0) std::abort();
    return 0;
  }
  // The map's size is checked before the loops below, since check_cell measures each cell against
  // it.
  if (r.width < recipe::kMinMapSize || r.width > recipe::kMaxMapSize || r.height < recipe::kMinMapSize ||
      r.height > recipe::kMaxMapSize || r.title.empty() || r.paint.empty() || r.sides.size() < 2)
    std::abort();
  for (const recipe::Hill& h : r.hills) check_cell(r, h.centre);
  for (const recipe::River& river : r.rivers) {
    if (river.course.size() < 2) std::abort();
    for (const recipe::Point& p : river.course) check_cell(r, p);
  }
  for (const recipe::Building& b : r.buildings) check_cell(r, b.cell);
  for (const recipe::Scatter& s : r.scatters) {
    check_cell(r, s.centre);
    if (s.displays.empty() || s.count < 1 || s.count > recipe::kMaxScatter) std::abort();
  }
  for (const recipe::Flag& f : r.flags) check_cell(r, f.cell);
  for (const recipe::Emitter& e : r.emitters) check_cell(r, e.cell);
  // Equal ends pass, so a range may hold a single value; only a reversed one, such as 5 to 3,
  // aborts.
  for (const recipe::PaintRule& rule : r.paint)
    if (rule.height.low > rule.height.high || rule.slope.low > rule.slope.high || rule.water.low > rule.water.high)
      std::abort();
  return 0;
}
