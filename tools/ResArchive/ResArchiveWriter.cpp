/*
 * Packs named byte blocks into one library image and moves whole files to and from disk. build
 * checks the items before it touches the output, so a refused library leaves the caller's buffer
 * as it was; only then does it lay down count, index and data. write_file runs build before
 * write_bytes, so a file already at the path is replaced only once a complete image exists.
 */
#include "tools/ResArchive/ResArchiveWriter.h"

#include "Platform/win32/LittleEndian.h"
#include "Platform/win32/Win32File.h"

#include <cstdint>
#include <set>

namespace res_archive {

namespace {

// The sizes in which the two formats differ. name_bytes includes the closing zero, so the longest
// names are 33 and 8 bytes.
struct Layout {
  int count_bytes;
  int name_bytes;
  uint32_t max_count;
};

Layout layout_of(Format format) { return format == Format::Reslx ? Layout{4, 34, 0xFFFFFFFEu} : Layout{2, 9, 32767}; }

}  // namespace

int name_max(Format format) { return layout_of(format).name_bytes - 1; }

bool build(Format format, const std::vector<Item>& items, std::vector<unsigned char>* out, std::string* error) {
  const Layout layout = layout_of(format);
  std::string reason;
  std::set<std::string> seen;
  if (items.size() > layout.max_count) reason = "too many items";
  // The first fault found ends the check and is the one reported. Names are compared byte by byte,
  // so "Walk" and "walk" count as two items.
  for (const Item& item : items) {
    if (!reason.empty()) break;
    if (item.name.empty())
      reason = "an item has no name";
    else if (item.name.size() > static_cast<size_t>(name_max(format)))
      reason = "name too long: " + item.name;
    else if (item.name.find('\0') != std::string::npos)
      reason = "name with a zero byte: " + item.name;
    else if (!seen.insert(item.name).second)
      reason = "name repeated: " + item.name;
  }
  // The sums are kept in 64 bits so that they cannot wrap before the test against the 4-byte
  // offsets. Two Resx items of 5 and 7 bytes give 2 + 13 * 3 = 41 as the first offset, then 46,
  // and 53 in the end record.
  const uint64_t record_bytes = static_cast<uint64_t>(layout.name_bytes) + 4;
  uint64_t offset = layout.count_bytes + record_bytes * (items.size() + 1);
  uint64_t end = offset;
  for (const Item& item : items) end += item.bytes.size();
  if (reason.empty() && end > 0xFFFFFFFFu) reason = "library larger than 4 GB";
  if (!reason.empty()) {
    if (error) *error = reason;
    return false;
  }

  out->clear();
  out->reserve(static_cast<size_t>(end));
  append_le(*out, items.size(), layout.count_bytes);
  auto put_record = [&](const std::string& name, uint64_t at) {
    for (int i = 0; i < layout.name_bytes; ++i)
      out->push_back(i < static_cast<int>(name.size()) ? static_cast<unsigned char>(name[i]) : 0);
    append_le(*out, at, 4);
  };
  for (const Item& item : items) {
    put_record(item.name, offset);
    offset += item.bytes.size();
  }
  put_record("", offset);
  for (const Item& item : items) out->insert(out->end(), item.bytes.begin(), item.bytes.end());
  return true;
}

bool write_file(Format format, const std::vector<Item>& items, const std::string& path, std::string* error) {
  std::vector<unsigned char> image;
  return build(format, items, &image, error) && write_bytes(path, image, error);
}

bool write_bytes(const std::string& path, const std::vector<unsigned char>& bytes, std::string* error) {
  HANDLE file = CreateFile(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    if (error) *error = "cannot create " + path;
    return false;
  }
  size_t put = 0;
  bool ok = true;
  while (ok && put < bytes.size()) {
    // WriteFile takes a 32-bit length, so the bytes go out in pieces of at most 1 GB.
    DWORD piece = static_cast<DWORD>(bytes.size() - put > 0x40000000u ? 0x40000000u : bytes.size() - put);
    DWORD written = 0;
    // A write that succeeds but stores nothing counts as a failure; otherwise the loop would never
    // end.
    ok = WriteFile(file, bytes.data() + put, piece, &written, nullptr) && written > 0;
    put += written;
  }
  CloseHandle(file);
  if (!ok && error) *error = "cannot write " + path;
  return ok;
}

bool read_file(const std::string& path, std::vector<unsigned char>* out) {
  HANDLE file =
      CreateFile(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  DWORD high = 0;
  DWORD low = GetFileSize(file, &high);
  // A file of 4 GB or more is refused, since its size does not fit in the low word alone.
  bool ok = low != INVALID_FILE_SIZE && high == 0;
  out->assign(ok ? low : 0, 0);
  size_t got = 0;
  while (ok && got < out->size()) {
    DWORD read = 0;
    // Reading nothing before the expected size is reached means failure, so a file that shrinks
    // meanwhile is not taken as whole.
    ok = ReadFile(file, out->data() + got, static_cast<DWORD>(out->size() - got), &read, nullptr) && read > 0;
    got += read;
  }
  CloseHandle(file);
  return ok;
}

}  // namespace res_archive
