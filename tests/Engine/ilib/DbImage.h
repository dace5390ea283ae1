// Builds dBase III table images for tests: fields laid out one after the other from position 1,
// records blank-padded to their fields, the end mark optional.
#pragma once

#include "Engine/ilib/FileTestSupport.h"
#include "Platform/win32/LittleEndian.h"

#include <cstring>
#include <string>
#include <vector>

struct DbFieldSpec {
  std::string name;
  char type;
  int length;
  int decimals;
};

// Each record is given as its data (without the flag); shorter data is blank-padded.
inline Bytes make_db_image(const std::vector<DbFieldSpec>& fields, const std::vector<std::string>& records,
                           bool end_mark = true) {
  int length = 1;
  for (const DbFieldSpec& f : fields) length += f.length;
  const size_t header = 32 + 32 * fields.size() + 1;
  Bytes b(header, 0);
  b[0] = 0x03;
  b[1] = 99, b[2] = 12, b[3] = 31;
  put_le(&b[4], static_cast<uint32_t>(records.size()), 4);
  put_le(&b[8], static_cast<uint32_t>(header), 2);
  put_le(&b[10], static_cast<uint32_t>(length), 2);
  b[12] = 0x5A;  // a reserved byte that must be kept
  int position = 1;
  for (size_t i = 0; i < fields.size(); ++i) {
    const size_t at = 32 + 32 * i;
    std::memcpy(&b[at], fields[i].name.data(), std::min<size_t>(fields[i].name.size(), 11));
    b[at + 11] = static_cast<unsigned char>(fields[i].type);
    put_le(&b[at + 12], static_cast<uint32_t>(position), 4);
    if (fields[i].type == 'N') {
      b[at + 16] = static_cast<unsigned char>(fields[i].length);
      b[at + 17] = static_cast<unsigned char>(fields[i].decimals);
    } else {
      put_le(&b[at + 16], static_cast<uint32_t>(fields[i].length), 2);
    }
    position += fields[i].length;
  }
  b[header - 1] = 0x0D;
  for (const std::string& r : records) {
    b.push_back(' ');
    for (int i = 0; i < length - 1; ++i) b.push_back(i < static_cast<int>(r.size()) ? r[i] : ' ');
  }
  if (end_mark) b.push_back(0x1A);
  return b;
}

inline std::string db_text(const unsigned char* p, int n) { return std::string(reinterpret_cast<const char*>(p), n); }
