// Writes resource libraries in the RESLX and resx formats: the item count (4 bytes for RESLX, 2
// for resx), count + 1 index records (a zero-padded name of 34 or 9 bytes and the absolute file
// position of the item, the last record marking the end of the data) and the items in the order
// given. Used by the ResArchive tool and by tests that need libraries.
#pragma once

#include <string>
#include <vector>

namespace res_archive {

enum class Format { Reslx, Resx };

struct Item {
  std::string name;
  std::vector<unsigned char> bytes;
};

// Longest name a format stores, without its terminator.
int name_max(Format format);

// The library image. False, with the reason in `error`, when a name is empty, too long or
// repeated, or when the items do not fit the format's count or offsets.
bool build(Format format, const std::vector<Item>& items, std::vector<unsigned char>* out, std::string* error);

// Builds the library and writes it to `path` (through the platform's path layer).
bool write_file(Format format, const std::vector<Item>& items, const std::string& path, std::string* error);
// Writes the bytes as the whole file (through the platform's path layer).
bool write_bytes(const std::string& path, const std::vector<unsigned char>& bytes, std::string* error);

// Reads a whole file (through the platform's path layer); false when it cannot be read.
bool read_file(const std::string& path, std::vector<unsigned char>* out);

}  // namespace res_archive
