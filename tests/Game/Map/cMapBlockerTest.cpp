#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "Engine/ar3d/Plane.h"
#include "Framework/Base/cMemoryFile.h"
#include "Game/Map/cMapBlocker.h"
#include "Platform/win32/LittleEndian.h"
#include "tests/Game/StoredRoundTrip.h"

namespace QM_FILE_LOCAL {

// A mask of the given rows (row y is rows[y]).
cMapBlocker Mask(const std::vector<std::vector<uint8_t>>& rows, int16_t originX, int16_t originY) {
  cMapBlocker m;
  m.m_height = static_cast<int32_t>(rows.size());
  m.m_width = rows.empty() ? 0 : static_cast<int32_t>(rows[0].size());
  for (const auto& row : rows) m.m_mask.insert(m.m_mask.end(), row.begin(), row.end());
  m.m_originX = originX;
  m.m_originY = originY;
  return m;
}

std::vector<uint8_t> Row(const cMapBlocker& m, int y) {
  return std::vector<uint8_t>(m.m_mask.begin() + y * m.m_width, m.m_mask.begin() + (y + 1) * m.m_width);
}

uint8_t At(const cMapBlocker& m, int x, int y) { return m.m_mask[static_cast<size_t>(x + y * m.m_width)]; }

std::string Bytes(cMemoryFile& f) {
  std::string out(static_cast<size_t>(f.GetSize()), '\0');
  f.SeekStart();
  f.Read(&out[0], static_cast<int32_t>(out.size()));
  return out;
}

bool LoadFrom(cMapBlocker& m, const std::string& bytes) {
  cMemoryFile f;
  f.Open("blocker", 2);
  if (!bytes.empty()) f.Write(bytes.data(), static_cast<int32_t>(bytes.size()));
  f.SeekStart();
  return m.Load(f, ScenarioAt(91)) == kStoredOk;
}

TEST(MapBlocker, AnEmptyMaskIsFreeEverywhereAndOutsideCellsAreFree) {
  cMapBlocker empty;
  EXPECT_EQ(empty.m_originX, -1);
  for (int dx = -2; dx <= 2; ++dx)
    for (int dy = -2; dy <= 2; ++dy) EXPECT_EQ(empty.GetValue(GridPos(dx, dy)), 0) << dx << "," << dy;

  const cMapBlocker m = Mask({{1, 2, 3}, {4, 5, 6}}, 1, 0);
  EXPECT_EQ(m.GetValue(GridPos(0, 0)), 2);
  EXPECT_EQ(m.GetValue(GridPos(-1, 1)), 4);
  EXPECT_EQ(m.GetValue(GridPos(1, 1)), 6);
  EXPECT_TRUE(m.IsBlocked(GridPos(1, 1)));
  EXPECT_EQ(m.GetValue(GridPos(-2, 0)), 0);
  EXPECT_EQ(m.GetValue(GridPos(2, 0)), 0);
  EXPECT_EQ(m.GetValue(GridPos(0, -1)), 0);
  EXPECT_EQ(m.GetValue(GridPos(0, 2)), 0);
  EXPECT_FALSE(m.IsBlocked(GridPos(0, 2)));
}

TEST(MapBlocker, ModelPointsFallInTheirCellsWithTheirHeightClass) {
  cMapBlocker m;
  ASSERT_TRUE(m.BeginModel(100.0f));
  EXPECT_EQ(m.m_width, 5);
  EXPECT_EQ(m.m_height, 5);
  EXPECT_EQ(m.m_originX, 2);
  EXPECT_EQ(m.m_originY, 2);
  m.AddModelPoint(-30, 70, 50);
  EXPECT_EQ(At(m, 1, 3), 6);

  struct Case {
    float z;
    uint8_t value;  // 0: ignored
  } cases[] = {{3000, 255}, {2041, 255}, {2040, 255}, {0, 1}, {7.9f, 1}, {-1999, 1}, {-2500, 0}, {800, 100}};
  for (const Case& c : cases) {
    cMapBlocker one;
    ASSERT_TRUE(one.BeginModel(100.0f));
    one.AddModelPoint(0, 0, c.z);
    EXPECT_EQ(At(one, 2, 2), c.value) << c.z;
  }

  // A higher point raises its cell; a lower one does not lower it; points outside are dropped.
  m.AddModelPoint(-59, 61, 16);
  EXPECT_EQ(At(m, 1, 3), 6);
  m.AddModelPoint(-1, 119, 400);
  EXPECT_EQ(At(m, 1, 3), 50);
  m.AddModelPoint(180, 0, 100);
  m.AddModelPoint(-121, 0, 100);
  int occupied = 0;
  for (uint8_t v : m.m_mask) occupied += v != 0;
  EXPECT_EQ(occupied, 1);
}

TEST(MapBlocker, GapsInRowsThenColumnsTakeTheLowerEnd) {
  cMapBlocker rows = Mask({{5, 0, 0, 3}, {0, 7, 0, 0}, {9, 0, 0, 0}, {2, 0, 4, 8}}, 0, 0);
  rows.FillGaps();
  // Rows first (5,0,0,3 becomes 5,3,3,3; a row of one occupied cell keeps it; a higher cell in
  // a gap stays), then the columns over what the rows left.
  EXPECT_EQ(Row(rows, 0), (std::vector<uint8_t>{5, 3, 3, 3}));
  EXPECT_EQ(Row(rows, 1), (std::vector<uint8_t>{2, 7, 3, 3}));
  EXPECT_EQ(Row(rows, 2), (std::vector<uint8_t>{9, 2, 3, 3}));
  EXPECT_EQ(Row(rows, 3), (std::vector<uint8_t>{2, 2, 4, 8}));
}

TEST(MapBlocker, BuildsFromAMeshThroughItsFrame) {
  Plane p;
  p.init(1, 0);
  ASSERT_TRUE(p.setup(3, 1, 1, 1));
  int stride = 0;
  uint8_t* v = static_cast<uint8_t*>(p.get_vertices(&stride));
  const D3DVECTOR corners[3] = {{0, 0, 40}, {130, 0, 40}, {0, 10, -3000}};
  for (int i = 0; i < 3; ++i) std::memcpy(v + i * stride, &corners[i], 12);
  // The mesh's own frame moves it one cell to the left.
  p.get_frames()[0].local._41 = -60.0f;
  p.get_frames()[0].invalidate();

  cMapBlocker b;
  ASSERT_TRUE(b.BuildFromModel(&p, 100.0f));
  EXPECT_EQ(Row(b, 2), (std::vector<uint8_t>{0, 5, 5, 5, 0}));
  for (int y : {0, 1, 3, 4}) EXPECT_EQ(Row(b, y), (std::vector<uint8_t>(5, 0))) << y;

  // A mesh whose switch says it is already placed is not moved.
  p.world_space = 1;
  ASSERT_TRUE(b.BuildFromModel(&p, 100.0f));
  EXPECT_EQ(Row(b, 2), (std::vector<uint8_t>{0, 0, 5, 5, 5}));
  p.destroy();

  // A radius no mask can hold leaves it empty.
  EXPECT_FALSE(b.BuildFromModel(nullptr, 1e9f));
  EXPECT_FALSE(b.BuildFromModel(nullptr, NAN));
  EXPECT_EQ(b.m_width, 0);
  EXPECT_TRUE(b.m_mask.empty());
}

TEST(MapBlocker, TheRecordStoresColumnsAndReadsBackOccupiedAsOne) {
  const cMapBlocker m = Mask({{1, 2, 0}, {0, 200, 3}}, 1, -4);
  cMemoryFile f;
  f.Open("blocker", 2);
  ASSERT_EQ(m.Save(f, ScenarioAt(91)), kStoredOk);
  std::string expected;
  append_le32(expected, 3);
  append_le32(expected, 2);
  append_le16(expected, 1);
  append_le16(expected, -4);
  expected += std::string("\x01\x00\x02\xC8\x00\x03", 6);  // column by column
  EXPECT_EQ(Bytes(f), expected);

  cMapBlocker back;
  ASSERT_TRUE(LoadFrom(back, expected));
  EXPECT_EQ(back.m_width, 3);
  EXPECT_EQ(back.m_height, 2);
  EXPECT_EQ(back.m_originX, 1);
  EXPECT_EQ(back.m_originY, -4);
  EXPECT_EQ(back.m_mask, (std::vector<uint8_t>{1, 1, 0, 0, 1, 1}));
}

// Masks of occupied-or-free cells (what a loaded mask holds) save again as they were read.
TEST(MapBlocker, AMaskSavesAgainAsItWasRead) {
  const cMapBlocker masks[] = {cMapBlocker(), Mask({{1}}, 0, 0), Mask({{1, 0, 1}, {0, 1, 1}}, 1, -4),
                               Mask({{0, 0}, {0, 1}, {1, 1}}, -2, 3)};
  for (const cMapBlocker& m : masks)
    EXPECT_TRUE(FieldsRoundTrip(m, cMapBlocker(), ScenarioAt(91))) << m.m_width << "x" << m.m_height;
}

TEST(MapBlocker, ADamagedRecordIsRefusedAndTheMaskKept) {
  auto header = [](int32_t w, int32_t h) {
    std::string s;
    append_le32(s, w);
    append_le32(s, h);
    append_le16(s, 0);
    append_le16(s, 0);
    return s;
  };
  const struct {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"empty", ""},
      {"cut header", header(2, 2).substr(0, 9)},
      {"cut cells", header(2, 2) + std::string(3, '\1')},
      {"negative width", header(-1, 2) + std::string(4, '\1')},
      {"negative height", header(2, -5)},
      {"too wide", header(cMapBlocker::MAX_SIDE + 1, 1) + std::string(cMapBlocker::MAX_SIDE + 1, '\1')},
      {"huge", header(0x40000000, 0x40000000)},
  };
  for (const auto& c : cases) {
    cMapBlocker m = Mask({{7}}, 0, 0);
    EXPECT_FALSE(LoadFrom(m, c.bytes)) << c.what;
    EXPECT_EQ(m.m_width, 1) << c.what;
    EXPECT_EQ(m.m_mask, (std::vector<uint8_t>{7})) << c.what;
  }
  cMapBlocker m = Mask({{7}}, 0, 0);
  EXPECT_TRUE(LoadFrom(m, header(0, 0)));
  EXPECT_TRUE(m.m_mask.empty());
}

TEST(MapBlocker, ScaledAndTurnedCopies) {
  // Scale 1, no turn: every occupied cell also raises its neighbours at +x, +y and both.
  const cMapBlocker corner = Mask({{9, 0}, {0, 0}}, 0, 0);
  const cMapBlocker same(corner, 0.0f, 1.0f);
  EXPECT_EQ(same.m_width, 2);
  EXPECT_EQ(same.m_height, 2);
  EXPECT_EQ(same.m_mask, (std::vector<uint8_t>{9, 9, 9, 9}));

  // Scale 2: twice the size, the first corner spread over 3 x 3 cells, values doubled.
  const cMapBlocker single = Mask({{0, 0, 0}, {0, 20, 0}, {0, 0, 0}}, 1, 1);
  const cMapBlocker twice(single, 0.0f, 2.0f);
  EXPECT_EQ(twice.m_width, 6);
  EXPECT_EQ(twice.m_height, 6);
  EXPECT_EQ(twice.m_originX, 2);
  EXPECT_EQ(twice.m_originY, 2);
  for (int y = 0; y < 6; ++y)
    for (int x = 0; x < 6; ++x) {
      const bool spread = x >= 1 && x <= 3 && y >= 1 && y <= 3;
      const bool corners = (x == 4 && (y == 2 || y == 4)) || (y == 4 && x == 2);
      EXPECT_EQ(At(twice, x, y), spread || corners ? 40 : 0) << x << "," << y;
    }
  // Values stay within 1..255.
  EXPECT_EQ(cMapBlocker(Mask({{200}}, 0, 0), 0.0f, 1.5f).m_mask[0], 255);
  EXPECT_EQ(cMapBlocker(Mask({{1, 0}, {0, 0}}, 0, 0), 0.0f, 0.5f).m_mask[0], 1);

  // A quarter turn of a footprint wider than tall keeps only what stays in the rectangle.
  const cMapBlocker wide = Mask({{0, 0, 0, 0}, {5, 5, 5, 5}}, 0, 1);
  const cMapBlocker turned(wide, static_cast<float>(M_PI / 2), 1.0f);
  EXPECT_EQ(turned.m_width, 4);
  EXPECT_EQ(turned.m_height, 2);
  int kept = 0;
  for (uint8_t v : turned.m_mask) kept += v != 0;
  EXPECT_GT(kept, 0);
  EXPECT_LT(kept, 4);

  // A scale that gives no size a mask can hold leaves the copy empty.
  for (float bad : {-1.0f, NAN, INFINITY, 1e6f}) {
    const cMapBlocker none(single, 0.0f, bad);
    EXPECT_EQ(none.m_width, 0) << bad;
    EXPECT_TRUE(none.m_mask.empty()) << bad;
    EXPECT_EQ(none.GetValue(GridPos(0, 0)), 0) << bad;
  }
}

}  // namespace QM_FILE_LOCAL
