// The fields of the scenario records as they stand in a stream: little-endian, fixed widths,
// one after another. A reader stops at the first short read or bad value and keeps the reason,
// so a record can read everything into a scratch copy and take it over only when the whole
// record was there.
#pragma once

#include <cstdint>

class cFile;

// Results of the records' Load and Save: 0 success; -1 stays the loader's "cannot be opened".
enum : int16_t {
  kStoredOk = 0,
  kStoredTruncated = -2,  // the data ended inside a record
  kStoredBadValue = -3,   // a count, length or index out of its range
  kStoredWriteFailed = -4,
};

class FieldReader {
public:
  explicit FieldReader(cFile& stream) : m_stream(stream) {}

  // After a failure every read gives 0 and reads nothing more.
  uint8_t U8();
  int16_t I16();
  uint16_t U16() { return static_cast<uint16_t>(I16()); }
  int32_t I32();
  uint32_t U32();
  float F32();
  // A negative count is a value the record cannot take.
  bool Bytes(void* out, int32_t count);
  // Marks a value the record cannot take.
  void Refuse() {
    if (m_status == kStoredOk) m_status = kStoredBadValue;
  }
  // Takes the status of a part that read itself (an embedded record).
  void Take(int16_t status) {
    if (m_status == kStoredOk) m_status = status;
  }

  bool Ok() const { return m_status == kStoredOk; }
  int16_t Status() const { return m_status; }
  cFile& Stream() { return m_stream; }

private:
  cFile& m_stream;
  int16_t m_status = kStoredOk;
};

class FieldWriter {
public:
  explicit FieldWriter(cFile& stream) : m_stream(stream) {}

  void U8(uint8_t v);
  void I16(int16_t v);
  void U16(uint16_t v) { I16(static_cast<int16_t>(v)); }
  void I32(int32_t v);
  void U32(uint32_t v);
  void F32(float v);
  // Whether every field so far was written.
  bool Bytes(const void* data, int32_t count);
  void Take(int16_t status) {
    if (m_status == kStoredOk) m_status = status;
  }

  bool Ok() const { return m_status == kStoredOk; }
  int16_t Status() const { return m_status; }
  cFile& Stream() { return m_stream; }

private:
  cFile& m_stream;
  int16_t m_status = kStoredOk;
};

// Reads a scratch copy of a record and takes it over only when the whole record was read, so a
// damaged stream leaves the record as it was. The record's ReadFields reads its whole form.
template <class Record>
int16_t LoadWhole(Record& record, cFile& stream, int32_t version) {
  Record scratch(record);
  FieldReader in(stream);
  scratch.ReadFields(in, version);
  if (!in.Ok()) return in.Status();
  record = scratch;
  return kStoredOk;
}

template <class Record>
int16_t SaveWhole(const Record& record, cFile& stream, int32_t version) {
  FieldWriter out(stream);
  record.WriteFields(out, version);
  return out.Status();
}
