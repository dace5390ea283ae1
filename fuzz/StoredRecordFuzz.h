// A record of the game's stored files through its own Save and Load over memory streams, for the
// targets that read a record and check that what they accepted saves, reads and saves again the
// same.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "Framework/Base/cMemoryFile.h"
#include "Game/Scenario/StoredFields.h"

namespace fuzz {

// What the record saves; the process aborts when a record it accepted cannot be written.
template <class R>
std::vector<uint8_t> saved_record(R& record, const StoredContext& at) {
  cMemoryFile out;
  out.Open("again", kFileReadWrite);
  if (record.Save(out, at) != kStoredOk) std::abort();
  std::vector<uint8_t> bytes(static_cast<size_t>(out.GetSize()));
  out.Seek(0, 0);
  if (!bytes.empty()) out.Read(bytes.data(), static_cast<int32_t>(bytes.size()));
  return bytes;
}

template <class R>
int16_t load_record(R& record, const uint8_t* data, size_t size, const StoredContext& at) {
  cMemoryFile in;
  in.Open("record", kFileReadWrite);
  if (size) in.Write(data, static_cast<int32_t>(size));
  in.Seek(0, 0);
  return record.Load(in, at);
}

}  // namespace fuzz
