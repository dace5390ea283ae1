/*
 * Moves the plain values and texts of stored records between memory and a stream, and formats
 * names, texts and floats for the dump. On the reading and the writing side the typed calls end in
 * Bytes, which does the stream access here and notes a failure in m_status. Once that is set,
 * later calls leave the stream alone, so a field list can run to its end and be judged by one
 * status.
 */
#include "Game/Scenario/StoredFields.h"

#include <cstdio>
#include <cstring>

#include "Framework/Base/cFile.h"
#include "Platform/win32/LittleEndian.h"

bool FieldReader::Bytes(void* out, int32_t count) {
  if (count < 0) Refuse();
  if (count <= 0) return Ok();
  if (!Ok()) {
    std::memset(out, 0, static_cast<size_t>(count));
    return false;
  }
  const int32_t got = m_stream.Read(out, count);
  if (got == count) return true;
  // A short read may have filled part of the buffer; clearing it makes a half-read number come out
  // as 0.
  std::memset(out, 0, static_cast<size_t>(count));
  m_status = kStoredTruncated;
  return false;
}

uint8_t FieldReader::U8() {
  uint8_t b = 0;
  Bytes(&b, 1);
  return b;
}

int16_t FieldReader::I16() {
  unsigned char b[2];
  Bytes(b, 2);
  return le_i16(b);
}

int32_t FieldReader::I32() {
  unsigned char b[4];
  Bytes(b, 4);
  return le_i32(b);
}

uint32_t FieldReader::U32() {
  unsigned char b[4];
  Bytes(b, 4);
  return le32(b);
}

float FieldReader::F32() {
  const uint32_t bits = U32();
  float v;
  std::memcpy(&v, &bits, sizeof v);
  return v;
}

// The length was already read by the caller. A refusal or short read leaves the text as it was.
void FieldReader::TextOf(int64_t stored, cString& text, const StoredText& form) {
  if (stored < form.least || stored > form.most) return Refuse();
  if (stored <= 0) return text.Clear();
  // Read in pieces: a hostile length costs no more memory than the characters kept.
  const int64_t keep = stored < form.kept ? stored : form.kept;
  std::vector<char> kept(static_cast<size_t>(keep) + 1, '\0');
  char piece[256];
  char last = 0;
  for (int64_t done = 0; done < stored;) {
    const int32_t step =
        static_cast<int32_t>(stored - done < static_cast<int64_t>(sizeof piece) ? stored - done : sizeof piece);
    if (!Bytes(piece, step)) return;
    // Characters past the kept ones are still read, so the stream ends up at the next field.
    for (int32_t i = 0; i < step && done + i < keep; ++i) kept[static_cast<size_t>(done + i)] = piece[i];
    last = piece[step - 1];
    done += step;
  }
  // With 79 kept, a stored length of 80 is still checked, as only its final character is dropped;
  // at 81 the check is skipped.
  if (form.needEnd && stored <= keep + 1 && last != 0) return Refuse();
  text.Assign(kept.data());
}

bool FieldWriter::Bytes(const void* data, int32_t count) {
  if (count < 0 && Ok()) m_status = kStoredBadValue;
  if (count <= 0 || !Ok()) return Ok();
  if (m_stream.Write(data, count) != count) m_status = kStoredWriteFailed;
  return Ok();
}

void FieldWriter::U8(uint8_t v) { Bytes(&v, 1); }

void FieldWriter::I16(int16_t v) {
  unsigned char b[2];
  put_le16(b, static_cast<uint16_t>(v));
  Bytes(b, 2);
}

void FieldWriter::I32(int32_t v) { U32(static_cast<uint32_t>(v)); }

void FieldWriter::U32(uint32_t v) {
  unsigned char b[4];
  put_le32(b, v);
  Bytes(b, 4);
}

void FieldWriter::F32(float v) {
  uint32_t bits;
  std::memcpy(&bits, &v, sizeof bits);
  U32(bits);
}

void FieldDumper::Line(const char* name) {
  m_text.append(static_cast<size_t>(m_depth) * 2, ' ');
  m_text += name;
  m_text += " = ";
}

void FieldDumper::Quoted(const char* name, const cString& text) {
  Line(name);
  m_text += '"';
  if (text.GetText()) m_text += text.GetText();
  m_text += "\"\n";
}

void FieldDumper::Value(float v) {
  // Enough digits that two floats that differ print differently.
  char text[32];
  std::snprintf(text, sizeof text, "%.9g", static_cast<double>(v));
  m_text += text;
}
