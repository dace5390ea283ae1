// dBase tables: the header, the field descriptors and the records, from a file read whole, from
// a file one record at a time and from an image in memory, with every field of every record read.
#include "FuzzSupport.h"

#include "Engine/ilib/Db.h"

#include <cstdlib>
#include <cstring>

namespace {

void read_table(Db& db) {
  int fields = db.field_count();
  int length = db.data_length();
  uint32_t checksum = 0;
  for (int n = 1; n <= 64; ++n) {
    const unsigned char* record = db.get_record(n);
    if (!record) break;
    for (int f = 0; f < fields; ++f) {
      const DbField* field = db.field(f);
      if (!field) std::abort();
      char name[sizeof field->name + 1] = {};
      std::memcpy(name, field->name, sizeof field->name);  // a full name has no terminator
      int position = db.field_position(name);
      int bytes = db.field_length(name);
      // A field the table hands out lies inside its record.
      if (position < 0 || bytes < 0 || position + bytes > length) {
        std::fprintf(stderr, "field %d at %d, %d bytes, outside a record of %d\n", f, position, bytes, length);
        std::abort();
      }
      for (int i = 0; i < bytes; ++i) checksum += record[position + i];
    }
  }
  (void)db.field_type("NAME");
  (void)db.field_decimals("SCORE");
  (void)checksum;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::InFolder here;
  std::string path;
  if (!fuzz::write_file("table.dbf", data, size, &path)) return 0;
  for (int read_all = 0; read_all < 2; ++read_all) {
    Db db;
    if (db.open(path.c_str(), read_all, 1) == 1) read_table(db);
  }
  Db image;
  if (image.attach(data, uint32_t(size), 1) == 1) {
    read_table(image);
    // A table held whole writes out as a table that reads again.
    if (image.write("copy.dbf") == 1) {
      Db copy;
      if (copy.open("copy.dbf", 1, 1) != 1) {
        std::fprintf(stderr, "a written copy does not read again\n");
        std::abort();
      }
    }
  }
  return 0;
}
