// Fields of the session's records that are not plain values: a part that keeps a stored form of
// its own (a block another owner reads and writes, a list of names), and a name held in a
// cString but stored in a fixed field. Each still stands once in its record's field list, so
// both directions and the dump go through the same line.
#pragma once

#include <cstdint>
#include <cstring>
#include <type_traits>

#include "Framework/Base/cString.h"
#include "Game/Scenario/StoredFields.h"

// A part with a form of its own: `read(FieldReader&)` and `write(FieldWriter&)` handle the
// stream (they run only while the record is whole so far); a dump shows `dump(FieldDumper&)`.
template <class F, class Read, class Write, class Dump>
void StoredPart(F& f, Read read, Write write, Dump dump) {
  if constexpr (std::is_same<F, FieldReader>::value) {
    if (f.Ok()) read(f);
  } else if constexpr (std::is_same<F, FieldWriter>::value) {
    if (f.Ok()) write(f);
  } else {
    dump(f);
  }
}

// A part that reads and writes itself through bool Load/Save(cFile&, version); a part that
// cannot be read refuses the record.
template <class F, class P>
void SelfStoredPart(F& f, const char* name, P& part, int32_t version) {
  StoredPart(
      f,
      [&](FieldReader& in) {
        if (!part.Load(in.Stream(), version)) in.Take(kStoredBadValue);
      },
      [&](FieldWriter& out) {
        if (!part.Save(out.Stream(), version)) out.Take(kStoredWriteFailed);
      },
      [&](FieldDumper& d) {
        char note[] = "(its own form)";
        d(name, note);
      });
}

// A name kept in a cString, stored in a field of N bytes: written cut to N - 1 characters and
// terminated; read up to its first zero, all N characters when the field holds none.
template <size_t N, class F>
void StoredName(F& f, const char* name, cString& text) {
  StoredPart(
      f,
      [&](FieldReader& in) {
        char field[N + 1] = {};
        if (in.Bytes(field, static_cast<int32_t>(N))) text.Assign(field);
      },
      [&](FieldWriter& out) {
        char field[N] = {};
        if (text.GetText()) std::strncpy(field, text.GetText(), N - 1);
        out.Bytes(field, static_cast<int32_t>(N));
      },
      [&](FieldDumper& d) {
        char field[N + 1] = {};
        if (text.GetText()) std::strncpy(field, text.GetText(), N);
        d(name, field);
      });
}

// A class whose records are kept behind a pointer to their base: its Save and Load, and the
// three visits through which a list of such records reaches the class's one field list.
#define QM_STORED_RECORD()                                                                                       \
  int16_t Save(cFile& stream, const StoredContext& at) const override { return WriteRecord(stream, *this, at); } \
  int16_t Load(cFile& stream, const StoredContext& at) override { return ReadRecord(stream, *this, at); }        \
  void VisitFields(FieldReader& f, const StoredContext& at) override { Fields(f, at); }                          \
  void VisitFields(FieldWriter& f, const StoredContext& at) override { Fields(f, at); }                          \
  void VisitFields(FieldDumper& f, const StoredContext& at) override { Fields(f, at); }

// The base's side of QM_STORED_RECORD.
#define QM_STORED_BASE()                                                  \
  virtual int16_t Save(cFile& stream, const StoredContext& at) const = 0; \
  virtual int16_t Load(cFile& stream, const StoredContext& at) = 0;       \
  virtual void VisitFields(FieldReader& f, const StoredContext& at) = 0;  \
  virtual void VisitFields(FieldWriter& f, const StoredContext& at) = 0;  \
  virtual void VisitFields(FieldDumper& f, const StoredContext& at) = 0;

// A text field whose bytes after the terminator are written as zeros, so that nothing of what
// followed the text in memory reaches a file or a peer. Works with any visitor that takes a
// char array.
template <class F, size_t N>
void BoundedText(F& f, const char* name, char (&text)[N]) {
  if constexpr (F::kReading) {
    f(name, text);
  } else {
    char field[N] = {};
    std::memcpy(field, text, strnlen(text, N - 1));
    f(name, field);
  }
}
