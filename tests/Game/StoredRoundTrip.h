// The round trip every stored record keeps: save it, load the bytes into a fresh record, save
// that, and the two byte strings are equal. A failure prints both records field by field, so the
// field that was lost shows by name.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "Framework/Base/cMemoryFile.h"
#include "Game/Scenario/StoredFields.h"
#include "Platform/win32/LittleEndian.h"

using StoredBytes = std::vector<uint8_t>;

// What `write` put into a memory stream; `status` gets its result.
template <class Write>
StoredBytes BytesWrittenBy(Write write, int16_t* status) {
  cMemoryFile file;
  file.Open("stored record", kFileWrite);
  *status = write(static_cast<cFile&>(file));
  StoredBytes bytes(static_cast<size_t>(file.GetSize()));
  file.Seek(0, 0);
  if (!bytes.empty()) file.Read(bytes.data(), static_cast<int32_t>(bytes.size()));
  return bytes;
}

// Runs `read` over a memory stream holding `bytes`.
template <class Read>
int16_t ReadFromBytes(const StoredBytes& bytes, Read read) {
  cMemoryFile file;
  file.Open("stored record", kFileWrite);
  if (!bytes.empty()) file.Write(bytes.data(), static_cast<int32_t>(bytes.size()));
  file.Seek(0, 0);
  return read(static_cast<cFile&>(file));
}

inline std::string FirstDifference(const StoredBytes& a, const StoredBytes& b) {
  size_t i = 0;
  while (i < a.size() && i < b.size() && a[i] == b[i]) ++i;
  return "the bytes part at offset " + std::to_string(i) + " (sizes " + std::to_string(a.size()) + " and " +
         std::to_string(b.size()) + ")";
}

// A record with a field list: `filled` is saved, read into `fresh` and saved again.
template <class R>
::testing::AssertionResult FieldsRoundTrip(const R& filled, R fresh, const StoredContext& at) {
  int16_t status = kStoredOk;
  const StoredBytes first = BytesWrittenBy([&](cFile& f) { return WriteRecord(f, filled, at); }, &status);
  if (status != kStoredOk) return ::testing::AssertionFailure() << "the record was not written: " << status;
  status = ReadFromBytes(first, [&](cFile& f) { return ReadRecord(f, fresh, at); });
  if (status != kStoredOk) return ::testing::AssertionFailure() << "its bytes were not read back: " << status;
  const StoredBytes second = BytesWrittenBy([&](cFile& f) { return WriteRecord(f, fresh, at); }, &status);
  if (first == second) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << FirstDifference(first, second) << "\nsaved:\n"
                                       << DumpRecord(filled, at) << "loaded:\n"
                                       << DumpRecord(fresh, at);
}

// A record saved and loaded through its own Save and Load (which may do more than its fields):
// `save(target, stream)` and `load(target, stream)` return the stored status.
template <class R, class Save, class Load>
::testing::AssertionResult SaveLoadRoundTrip(R& filled, R& fresh, Save save, Load load) {
  int16_t status = kStoredOk;
  const StoredBytes first = BytesWrittenBy([&](cFile& f) { return save(filled, f); }, &status);
  if (status != kStoredOk) return ::testing::AssertionFailure() << "the record was not written: " << status;
  status = ReadFromBytes(first, [&](cFile& f) { return load(fresh, f); });
  if (status != kStoredOk) return ::testing::AssertionFailure() << "its bytes were not read back: " << status;
  const StoredBytes second = BytesWrittenBy([&](cFile& f) { return save(fresh, f); }, &status);
  if (first == second) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << FirstDifference(first, second);
}

// The same for a record with a field list whose own Save(stream, at) and Load(stream, at) take
// the stored context; a failure also prints both records field by field.
template <class R>
::testing::AssertionResult SaveLoadRoundTrip(R& filled, R& fresh, const StoredContext& at) {
  ::testing::AssertionResult result = SaveLoadRoundTrip(
      filled, fresh, [&](R& r, cFile& f) { return r.Save(f, at); }, [&](R& r, cFile& f) { return r.Load(f, at); });
  if (!result) result << "\nsaved:\n" << DumpRecord(filled, at) << "loaded:\n" << DumpRecord(fresh, at);
  return result;
}

// A record that starts as `start` refuses the damaged bytes through its Load and is left as it
// was: it saves the bytes `start` saves.
template <class R>
void ExpectRefusedUnchanged(const R& start, const StoredBytes& bytes, const StoredContext& at) {
  R record = start;
  EXPECT_NE(ReadFromBytes(bytes, [&](cFile& f) { return record.Load(f, at); }), kStoredOk);
  int16_t status = kStoredOk;
  const auto saved = [&](const R& r) {
    return BytesWrittenBy([&](cFile& f) { return WriteRecord(f, r, at); }, &status);
  };
  EXPECT_EQ(saved(record), saved(start)) << "a refused block changes nothing";
}

// A damaged copy of a stored block, named for what is wrong with it.
struct NamedBytes {
  const char* what;
  StoredBytes bytes;
};

// Each damaged copy is refused by a record that starts as `start`, and leaves it as it was.
template <class R>
void ExpectEachRefusedUnchanged(const R& start, const std::vector<NamedBytes>& damaged, const StoredContext& at) {
  for (const NamedBytes& d : damaged) {
    SCOPED_TRACE(d.what);
    ExpectRefusedUnchanged(start, d.bytes, at);
  }
}

// A damaged copy of a stored record, and the status its reader must give for it.
struct DamagedRecord {
  std::string what;
  StoredBytes data;
  int16_t status;
};

// The record with a little-endian 32-bit value written over the bytes at `at`.
inline StoredBytes WithValueAt(const StoredBytes& good, size_t at, int32_t value) {
  StoredBytes b = good;
  put_le32(&b[at], static_cast<uint32_t>(value));
  return b;
}

// Every cut of the record short of its end, each to be refused as truncated.
inline void AddEveryCut(std::vector<DamagedRecord>* cases, const StoredBytes& good) {
  for (size_t cut = 0; cut < good.size(); ++cut)
    cases->push_back(
        {"cut at " + std::to_string(cut), StoredBytes(good.begin(), good.begin() + cut), kStoredTruncated});
}
