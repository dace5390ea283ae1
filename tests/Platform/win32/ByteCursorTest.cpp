#include "Platform/win32/ByteCursor.h"

#include <gtest/gtest.h>

namespace QM_FILE_LOCAL {

TEST(ByteCursor, WriterAndReaderAgreeOnEveryField) {
  uint8_t buffer[40] = {};
  ByteWriter w(buffer, sizeof buffer);
  w.U8(0xAB);
  w.I16(-2);
  w.U32(0xDEADBEEFu);
  w.I32(-70000);
  w.U64(0x0123456789ABCDEFull);
  w.F32(-1.5f);
  w.Text("long name", 5);  // cut to four characters and the terminator
  w.Zeros(2);
  ASSERT_TRUE(w.Ok());
  EXPECT_EQ(w.Size(), 1u + 2 + 4 + 4 + 8 + 4 + 5 + 2);
  EXPECT_EQ(le32(buffer + 3), 0xDEADBEEFu);

  ByteReader r(buffer, w.Size());
  EXPECT_EQ(r.U8(), 0xAB);
  EXPECT_EQ(r.I16(), -2);
  EXPECT_EQ(r.U32(), 0xDEADBEEFu);
  EXPECT_EQ(r.I32(), -70000);
  EXPECT_EQ(r.U64(), 0x0123456789ABCDEFull);
  EXPECT_EQ(r.F32(), -1.5f);
  char text[5];
  EXPECT_TRUE(r.Text(text, sizeof text));
  EXPECT_STREQ(text, "long");
  EXPECT_TRUE(r.Skip(2));
  EXPECT_TRUE(r.AtEnd());
}

// A field that does not fit fails the cursor at once and for good: nothing is read or written
// past the end, later fields that would fit are refused too, and the target keeps its value.
TEST(ByteCursor, AFieldPastTheEndFailsEveryLaterField) {
  const uint8_t three[] = {1, 2, 3};
  const struct {
    const char* what;
    bool (*read)(ByteReader&);
  } reads[] = {
      {"u32", [](ByteReader& r) { return r.U32() == 0 && !r.Ok(); }},
      {"u64", [](ByteReader& r) { return r.U64() == 0 && !r.Ok(); }},
      {"span", [](ByteReader& r) { return r.Span(4) == nullptr && !r.Ok(); }},
      {"skip", [](ByteReader& r) { return !r.Skip(4); }},
      {"bytes",
       [](ByteReader& r) {
         uint8_t out[4] = {9, 9, 9, 9};
         return !r.Bytes(out, 4) && out[0] == 9;
       }},
      {"text",
       [](ByteReader& r) {
         char out[4] = {'x', 'x', 'x', 0};
         return !r.Text(out, 4) && out[0] == 0;
       }},
  };
  for (const auto& c : reads) {
    ByteReader r(three, sizeof three);
    EXPECT_TRUE(c.read(r)) << c.what;
    EXPECT_EQ(r.U8(), 0) << c.what;  // one byte would fit, but the cursor has failed
    EXPECT_EQ(r.Left(), 0u) << c.what;
    EXPECT_FALSE(r.AtEnd()) << c.what;
  }

  ByteReader exact(three, sizeof three);
  EXPECT_EQ(exact.U16(), 0x0201);
  EXPECT_EQ(exact.Offset(), 2u);
  EXPECT_NE(exact.Span(1), nullptr);
  EXPECT_TRUE(exact.AtEnd());
  EXPECT_TRUE(exact.Skip(0));

  ByteReader none(nullptr, 8);  // no data holds no bytes, whatever its size says
  EXPECT_EQ(none.Left(), 0u);
  EXPECT_EQ(none.U8(), 0);
  EXPECT_FALSE(none.Ok());

  uint8_t out[6] = {7, 7, 7, 7, 7, 7};
  ByteWriter w(out, 5);
  w.U32(0x04030201u);
  w.U16(0xFFFF);  // one byte short
  w.U8(5);        // would fit, but the writer has failed
  EXPECT_FALSE(w.Ok());
  EXPECT_EQ(w.Size(), 4u);
  EXPECT_EQ(out[4], 7);
  EXPECT_EQ(out[5], 7);
}

}  // namespace QM_FILE_LOCAL
