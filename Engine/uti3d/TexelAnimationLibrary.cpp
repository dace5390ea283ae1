/*
 * Reads texture-coordinate animations from the text entries of an archive and finds them again by
 * model and texture name. For each entry, load has parse_file run an EntryParser, which reads the
 * header, then the curves, then the sets that refer to those curves by position. The library's
 * list owns the sets and models hold only their 1-based numbers; each model owns its curves. Once
 * all entries are in, load sorts the index arrays by the same comparisons that the binary searches
 * use, so the two must change together.
 */
#include "Engine/uti3d/TexelAnimationLibrary.h"

#include "Engine/ar3d/GameNeeds.h"
#include "Engine/ar3d/RenderDevice.h"
#include "Engine/ilib/ErrorHandler.h"
#include "Engine/ilib/FileTxt.h"
#include "Engine/ilib/Mem.h"
#include "Engine/ilib/ResLx.h"
#include "Engine/ilib/Util.h"

#include <strings.h>

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

namespace {

const char kTag[] = "Engine\\uti3d\\textranres";
const char kArchive[] = "RESOURCE\\textran.res";
constexpr int kGrowth = 16;

// Constructs the curve in a block from the engine allocator, so it must go through destroy_curve
// and not through delete.
template <class C, class... Args>
TexelTimeCurve* make_curve(Args... args) {
  void* block = Mem::alloc(sizeof(C), kTag, __LINE__);
  return new (block) C(args...);
}

void destroy_curve(TexelTimeCurve* curve) {
  if (!curve) return;
  curve->~TexelTimeCurve();
  Mem::del(curve, kTag, __LINE__);
}

// Frees the entry array only. The curves that the entries point to belong to the model.
void destroy_set(TexelAnimationSet* set) {
  if (!set) return;
  set->entries.free();
  Mem::del(set, kTag, __LINE__);
}

// Any case is accepted, and an unknown word gives 1, the same as WRAP.
int32_t address_word(const char* word) {
  static const struct {
    const char* text;
    int32_t value;
  } kWords[] = {{"WRAP", 1}, {"MIRROR", 2}, {"CLAMP", 3}, {"BORDER", 4}, {"MIRRORONCE", 5}};
  for (const auto& w : kWords)
    if (strcasecmp(word, w.text) == 0) return w.value;
  return 1;
}

// Sets order by model name, then texture name, both without regard to case.
int compare_sets(const char* model_a, const char* texture_a, const char* model_b, const char* texture_b) {
  const int c = strcasecmp(model_a, model_b);
  return c ? c : strcasecmp(texture_a, texture_b);
}

// Takes 1-based set numbers, which must be in range: set() gives null for others and the result is
// used unchecked.
bool set_less(int32_t a, int32_t b) {
  const TexelAnimationSet* x = TexelAnimationLibrary::set(a);
  const TexelAnimationSet* y = TexelAnimationLibrary::set(b);
  return compare_sets(x->model_name, x->texture_name, y->model_name, y->texture_name) < 0;
}

// Binary search of a list of set numbers ordered by set_less.
TexelAnimationSet* search_sets(const int32_t* numbers, int count, const char* model_name, const char* texture_name) {
  char texture[TEXEL_TEXTURE_NAME_MAX + 1];
  // Cut to the same 50 characters as the stored names; otherwise a longer name could never match.
  std::snprintf(texture, sizeof texture, "%s", texture_name ? texture_name : "");
  int low = 0, high = count - 1;
  while (low <= high) {
    const int mid = low + (high - low) / 2;
    TexelAnimationSet* s = TexelAnimationLibrary::set(numbers[mid]);
    const int c = compare_sets(model_name, texture, s->model_name, s->texture_name);
    if (c == 0) return s;
    if (c < 0)
      high = mid - 1;
    else
      low = mid + 1;
  }
  return nullptr;
}

// The reading of one entry. Values are checked as they are read; the first fault refuses the
// entry. Wrong closing tags and unknown curve keywords are the fatal errors of the format.
class EntryParser {
public:
  // Keeps the pointers it is given, so the model, text and name must outlive the parser.
  EntryParser(TexelAnimationModel* model, FileTxt* txt, int number, const char* name)
      : model_(model), txt_(txt), number_(number), name_(name ? name : "") {}

  bool run();

private:
  // After a refusal this reads nothing more and gives null. Callers can therefore read a whole row
  // of values and test ok_ once at the end.
  const char* token() {
    if (!ok_) return nullptr;
    const char* t = txt_->get_token(1);
    if (!t) refuse("it ends before all its values");
    return t;
  }
  int32_t integer(int32_t low, int32_t high) {
    const char* t = token();
    if (!t) return 0;
    int64_t v = 0;
    // The range is checked in 64 bits before narrowing, so 3000000000 is refused instead of
    // wrapping to a negative number.
    if (!filetxt_whole_integer(t, &v) || v < low || v > high) {
      refuse("\"%.40s\" is not a number from %d to %d", t, low, high);
      return 0;
    }
    return static_cast<int32_t>(v);
  }
  int32_t integer() { return integer(INT32_MIN, INT32_MAX); }
  // Read as signed with a lower bound of 0, so -1 is refused and does not become a huge unsigned
  // period. Zero is accepted.
  uint32_t period() { return static_cast<uint32_t>(integer(0, INT32_MAX)); }
  float real() {
    const char* t = token();
    if (!t) return 0.0f;
    float v = 0.0f;
    if (!filetxt_whole_real(t, &v)) {
      refuse("\"%.40s\" is not a number", t);
      return 0.0f;
    }
    return v;
  }
  void skip_comments() {
    const char* t;
    // The token is looked at with 0 and taken with 1, so the first one that does not begin a
    // comment is left for the caller.
    while ((t = txt_->get_token(0)) != nullptr && t[0] == ';') {
      txt_->get_token(1);
      if (!txt_->next_line()) return;
    }
  }
  // Only the first fault shows a box, since ok_ is cleared before the report. The attribute says 2
  // and 3 because the hidden this counts as argument 1.
  void refuse(const char* format, ...) __attribute__((format(printf, 2, 3))) {
    if (!ok_) return;
    ok_ = false;
    char why[160];
    va_list args;
    va_start(args, format);
    std::vsnprintf(why, sizeof why, format, args);
    va_end(args);
    ErrorHandler::message_box("textran.res: entry %d (%s) is refused: %s", number_, name_, why);
  }
  // The format must hold exactly one %s, which receives the archive and entry name.
  void fatal(const char* format) {
    if (!ok_) return;
    ok_ = false;
    char where[80];
    std::snprintf(where, sizeof where, "textran.res (%s)", name_);
    // Returns only while another box is up: the entry is refused then.
    ErrorHandler::fatal(format, where);
  }

  bool header();
  void curves();
  void animation_sets();
  void set_entries(TexelAnimationSet* set);

  TexelAnimationModel* model_;
  FileTxt* txt_;
  int number_;
  const char* name_;
  bool ok_ = true;
};

bool EntryParser::header() {
  // Each section is searched for from the start of the text, so the sections may stand in any
  // order.
  txt_->rewind();
  if (!txt_->find("[HEADER]")) {
    refuse("it has no [HEADER]");
    return false;
  }
  // The word in front of the value is read and dropped, as it is for the model name and kind
  // below.
  token();
  model_->version = real();
  txt_->rewind();
  if (!txt_->find("[MODEL]")) {
    refuse("it has no [MODEL]");
    return false;
  }
  token();
  const char* name = token();
  if (name && std::strlen(name) > TEXEL_MODEL_NAME_MAX)
    refuse("the model name \"%.40s...\" is longer than %d characters", name, TEXEL_MODEL_NAME_MAX);
  // Past this point the name is not null and fits its field, so the copy cuts nothing.
  if (!ok_) return false;
  std::snprintf(model_->model_name, sizeof model_->model_name, "%s", name);
  token();
  const char* kind = token();
  if (!kind) return false;
  model_->kind = static_cast<int16_t>(kind[0] == 'S' || kind[0] == 's' ? 0 : 1);
  return true;
}

void EntryParser::curves() {
  txt_->rewind();
  // An entry without curves is accepted; its sets then get null curves.
  if (!txt_->find("[CURVE]")) return;
  while (ok_) {
    skip_comments();
    const char* t = txt_->get_token(1);
    // Anything but a brace or a bracket ends the section without an error.
    if (!t || (t[0] != '{' && t[0] != '[')) return;
    if (t[0] == '[') {
      if (strcasecmp(t, "[/CURVE]") != 0) fatal("syntax error in %s");
      return;
    }
    const char* keyword = token();
    if (!keyword) return;
    TexelTimeCurve* curve = nullptr;
    if (strcasecmp(keyword, "CONST") == 0) {
      // Values go into locals first because declarators are evaluated left to right. Calls placed
      // straight in an argument list could take the tokens in another order.
      const float base = real(), value = real();
      if (ok_) curve = make_curve<TexelTimeConstantCurve>(base, value);
    } else if (strcasecmp(keyword, "LINEAR") == 0) {
      const float base = real(), from = real(), to = real();
      const uint32_t p = period();
      // Failed reads return 0, so no curve is built from a row with a fault; the null curve ends
      // the loop below.
      if (ok_) curve = make_curve<TexelTimeLinearCurve>(base, from, to, p);
    } else if (strcasecmp(keyword, "SIN") == 0 || strcasecmp(keyword, "COS") == 0) {
      const bool sine = strcasecmp(keyword, "SIN") == 0;
      const float base = real(), cycles = real(), amplitude = real();
      const uint32_t p = period(), phase = period();
      if (ok_)
        curve = sine ? make_curve<TexelTimeSinCurve>(base, cycles, amplitude, p, phase)
                     : make_curve<TexelTimeCosCurve>(base, cycles, amplitude, p, phase);
    } else {
      fatal("unknown token in %s");
      return;
    }
    if (!curve) return;
    *model_->curves.append() = curve;
    // The curve is already in the model's list, so if the text ends here parse_file destroys it
    // with the others.
    token();  // the closing brace
  }
}

void EntryParser::set_entries(TexelAnimationSet* set) {
  skip_comments();
  // From version 1.1 a line carries four more values: a loop flag and an address word for each of
  // u and v.
  const bool extended = model_->version >= 1.1f;
  while (ok_) {
    const char* t = txt_->get_token(0);
    if (!t || t[0] != '{') return;
    token();
    const int32_t material = integer();
    const int32_t stage = integer();
    const int32_t u_index = integer();
    const int32_t v_index = integer();
    // Older lines keep these defaults: both directions loop, with the address value of WRAP.
    bool u_loop = true, v_loop = true;
    int32_t u_address = 1, v_address = 1;
    if (extended) {
      u_loop = integer() > 0;
      v_loop = integer() > 0;
      const char* u_word = token();
      if (u_word) u_address = address_word(u_word);
      const char* v_word = token();
      if (v_word) v_address = address_word(v_word);
    }
    token();  // the closing brace
    // Tested before the append, so a line with a fault adds no half-filled record.
    if (!ok_) return;
    const TexelList<TexelTimeCurve*>& curves = model_->curves;
    TexelAnimationEntry* entry = set->entries.append();
    // Indexes count from 0 and one outside the list means no curve: with 3 curves, 2 is the last,
    // while 3 and -1 give null.
    entry->animation.u_curve = u_index >= 0 && u_index < curves.count ? curves[u_index] : nullptr;
    entry->animation.v_curve = v_index >= 0 && v_index < curves.count ? curves[v_index] : nullptr;
    entry->animation.u_loop = u_loop;
    entry->animation.v_loop = v_loop;
    entry->animation.u_address = u_address;
    entry->animation.v_address = v_address;
    entry->material = material;
    entry->stage = stage;
    // Name and kind come with each entry line, so a set without lines keeps a zeroed name and kind
    // -1. Both name arrays have the same size.
    std::memcpy(set->model_name, model_->model_name, sizeof set->model_name);
    set->kind = model_->kind;
  }
}

void EntryParser::animation_sets() {
  txt_->rewind();
  if (!txt_->find("[ANIMUV]")) return;
  while (ok_) {
    skip_comments();
    // Only looked at, so that an opening brace is still there for set_entries. A set may start
    // with that brace directly or with a texture name in parentheses.
    const char* t = txt_->get_token(0);
    if (!t || (t[0] != '{' && t[0] != '[' && t[0] != '(')) return;
    if (t[0] == '[') {
      if (strcasecmp(t, "[/ANIMUV]") != 0) {
        fatal("syntax error in %s");
        return;
      }
      txt_->get_token(1);
      return;
    }
    TexelAnimationSet* set =
        static_cast<TexelAnimationSet*>(Mem::alloc_zeroed(sizeof(TexelAnimationSet), kTag, __LINE__));
    set->kind = -1;
    *TexelAnimationLibrary::sets.append() = set;
    // The count after the append is the 1-based position. The set joins the library before its
    // lines are read, so parse_file can remove it if they fail.
    set->number = TexelAnimationLibrary::sets.count;
    if (t[0] == '(') {
      token();
      token();
      const char* texture = token();
      // Lookups compare the first 50 characters only: a longer name loses nothing they read.
      if (texture) std::snprintf(set->texture_name, sizeof set->texture_name, "%s", texture);
      token();
    }
    // Stops at the first token that is not an opening brace, which the next turn of this loop
    // looks at again.
    set_entries(set);
    *model_->sets.append() = set->number;
  }
}

// The order matters: set lines need the version and model name from the header, and their curve
// indexes are turned into pointers at once, so the curves must exist by then.
bool EntryParser::run() {
  if (!header()) return false;
  curves();
  if (ok_) animation_sets();
  return ok_;
}

}  // namespace

// ---------------------------------------------------------------------------
// Lists

template <class T>
T* TexelList<T>::append() {
  // Growing may move the array, so a pointer to a record holds only until the next append. Sets
  // are kept as separate blocks behind pointers and do not move.
  if (count == capacity) {
    capacity += kGrowth;
    items = static_cast<T*>(Mem::resize(items, sizeof(T) * static_cast<size_t>(capacity), kTag, __LINE__));
  }
  T* item = &items[count++];
  std::memset(static_cast<void*>(item), 0, sizeof(T));
  return item;
}

// Frees the array alone, not what its items point to. The list is empty afterwards and can be used
// again.
template <class T>
void TexelList<T>::free() {
  if (items) Mem::del(items, kTag, __LINE__);
  items = nullptr;
  count = capacity = 0;
}

// The bodies of append and free are visible only here, so a list of another record type needs its
// own line or it will not link.
template struct TexelList<int32_t>;
template struct TexelList<TexelTimeCurve*>;
template struct TexelList<TexelAnimationEntry>;
template struct TexelList<TexelAnimationModel>;
template struct TexelList<TexelAnimationSet*>;

// ---------------------------------------------------------------------------
// Model

TexelAnimationSet* TexelAnimationModel::find_set(int16_t kind, const char* texture_name) const {
  // sets[0] is a library number, not an index into this list. A model without sets falls through
  // to the search, which finds nothing in an empty range.
  if (sets.count == 1) return kind == 0 || kind == 1 ? TexelAnimationLibrary::set(sets[0]) : nullptr;
  return search_sets(sets.items, sets.count, model_name, texture_name);
}

// ---------------------------------------------------------------------------
// Library

int32_t* TexelAnimationLibrary::set_index = nullptr;
int32_t* TexelAnimationLibrary::model_index = nullptr;
TexelList<TexelAnimationModel> TexelAnimationLibrary::models;
TexelList<TexelAnimationSet*> TexelAnimationLibrary::sets;

bool TexelAnimationLibrary::parse_file(TexelAnimationModel* model, FileTxt* text, int entry_number,
                                       const char* entry_name) {
  // Marks where this entry's sets begin. If 40 were there before and a refused entry added 3, the
  // loop below removes those 3 and stops at 40.
  const int32_t first_set = sets.count;
  EntryParser parser(model, text, entry_number, entry_name);
  if (parser.run()) {
    // search_sets needs this order. Sets with equal names keep their order in the file.
    if (model->sets.count > 1) std::stable_sort(model->sets.items, model->sets.items + model->sets.count, set_less);
    return true;
  }
  // A refused entry leaves nothing behind: its sets and curves go.
  while (sets.count > first_set) destroy_set(sets[--sets.count]);
  for (int i = 0; i < model->curves.count; ++i) destroy_curve(model->curves[i]);
  model->curves.free();
  model->sets.free();
  return false;
}

void TexelAnimationLibrary::load() {
  release();
  if (!Util::file_exists(kArchive)) {
    startup_log("RESOURCE\\textran.res is missing: no texture animations");
    return;
  }
  ResLx archive;
  if (!archive.init(kArchive, 1, 0)) return;
  for (int i = 1; i <= archive.count; ++i) {
    const unsigned char* bytes = archive.read(i);
    if (!bytes) continue;
    FileTxt text(bytes, static_cast<int>(archive.size(i)));
    TexelAnimationModel model{};
    // A refused entry has already freed its parts, and the remaining entries are still read.
    if (!parse_file(&model, &text, i, archive.entry_name(i))) continue;
    // The record is copied as it stands, so the library takes over its arrays. The local may go
    // out of scope because TexelList has no destructor.
    model.entry_number = i;
    *models.append() = model;
  }
  archive.deinit();

  // The indexes are built only now, when no more records will be added; their numbers would not
  // cover later ones.
  if (sets.count > 0) {
    set_index = static_cast<int32_t*>(Mem::alloc(sizeof(int32_t) * static_cast<size_t>(sets.count), kTag, __LINE__));
    for (int i = 0; i < sets.count; ++i) set_index[i] = i + 1;
    std::stable_sort(set_index, set_index + sets.count, set_less);
  }
  if (models.count > 0) {
    model_index =
        static_cast<int32_t*>(Mem::alloc(sizeof(int32_t) * static_cast<size_t>(models.count), kTag, __LINE__));
    for (int i = 0; i < models.count; ++i) model_index[i] = i + 1;
    // Must order names exactly as find_model compares them, or its binary search would miss
    // models.
    std::stable_sort(model_index, model_index + models.count, [](int32_t a, int32_t b) {
      return strcasecmp(models[a - 1].model_name, models[b - 1].model_name) < 0;
    });
  }
}

void TexelAnimationLibrary::release() {
  // The device must not reach for animations that are gone; there may be no device left to
  // reset their stages on, and the next apply sets the stages afresh anyway.
  for (int s = 0; s < 8; ++s)
    RenderDevice::requested_uv_animations[s] = RenderDevice::applied_uv_animations[s] = nullptr;
  // Sets go before the models' curves; freeing a set never follows its curve pointers.
  for (int i = 0; i < sets.count; ++i) destroy_set(sets[i]);
  sets.free();
  if (set_index) Mem::del(set_index, kTag, __LINE__);
  if (model_index) Mem::del(model_index, kTag, __LINE__);
  set_index = model_index = nullptr;
  for (int i = 0; i < models.count; ++i) {
    TexelAnimationModel& m = models[i];
    for (int c = 0; c < m.curves.count; ++c) destroy_curve(m.curves[c]);
    m.curves.free();
    m.sets.free();
  }
  models.free();
}

// Empties the fields without freeing what they point to; release is the call that gives the memory
// back.
void TexelAnimationLibrary::clear() {
  set_index = model_index = nullptr;
  models = TexelList<TexelAnimationModel>();
  sets = TexelList<TexelAnimationSet*>();
}

TexelAnimationModel* TexelAnimationLibrary::find_model(const char* model_name) {
  if (!model_name) return nullptr;
  // Without an index the models are scanned in loading order, so a lookup works before load has
  // sorted them.
  if (!model_index) {
    for (int i = 0; i < models.count; ++i)
      if (strcasecmp(models[i].model_name, model_name) == 0) return &models[i];
    return nullptr;
  }
  int low = 0, high = models.count - 1;
  while (low <= high) {
    const int mid = low + (high - low) / 2;
    TexelAnimationModel& m = models[model_index[mid] - 1];
    const int c = strcasecmp(model_name, m.model_name);
    if (c == 0) return &m;
    if (c < 0)
      high = mid - 1;
    else
      low = mid + 1;
  }
  return nullptr;
}

TexelAnimationSet* TexelAnimationLibrary::find_set(const char* model_name, int16_t, const char* texture_name) {
  // Unlike find_model there is no scan to fall back on: without the index the answer is null.
  if (!set_index || !model_name) return nullptr;
  return search_sets(set_index, sets.count, model_name, texture_name);
}
