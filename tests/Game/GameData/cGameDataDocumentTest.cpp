// The game data parsed once per level load: inside a load every reader of a file gets the tree
// the load parsed for it; outside one each reader parses its own.
#include "Game/GameData/cGameDataDocument.h"

#include <fstream>

#include "GameDataFixture.h"
#include "Platform/win32/Win32Path.h"

namespace QM_FILE_LOCAL {

using GameDataDocumentTest = GameDataFixture;

TEST_F(GameDataDocumentTest, ALoadParsesEachFileOnceAndReadersOutsideOneParseTheirOwn) {
  std::ofstream("Data.xml") << "<GameData><Age name=\"first\"/></GameData>\n";
  std::ofstream("Other.xml") << "<Other/>\n";
  win32::ClearPathCache();
  const int32_t start = cGameDataDocument::GetParseCount();
  std::unique_ptr<cGameDataDocument> a, b;
  cGameDataDocument* first = cGameDataLoad::Open("Data.xml", &a);
  cGameDataDocument* second = cGameDataLoad::Open("Data.xml", &b);
  EXPECT_NE(first, second);
  EXPECT_EQ(cGameDataDocument::GetParseCount() - start, 2);
  ASSERT_NE(first->Root(), nullptr);
  EXPECT_NE(first->Xml().FirstChildNamed(first->Root(), "Age"), nullptr);
  {
    cGameDataLoad load;
    cGameDataLoad inner;  // shares the outer load's documents
    std::unique_ptr<cGameDataDocument> unused;
    cGameDataDocument* one = cGameDataLoad::Open("Data.xml", &unused);
    EXPECT_EQ(cGameDataLoad::Open("Data.xml", &unused), one);
    EXPECT_EQ(unused, nullptr) << "the load keeps its documents";
    EXPECT_NE(one->Root(), nullptr);
    cGameDataDocument* other = cGameDataLoad::Open("Other.xml", &unused);
    EXPECT_NE(other, one);
    EXPECT_EQ(other->Root(), nullptr) << "not game data";
    EXPECT_EQ(cGameDataLoad::Open("Missing.xml", &unused)->Root(), nullptr);
    EXPECT_EQ(cGameDataDocument::GetParseCount() - start, 4) << "one parse per file read";
  }
  std::unique_ptr<cGameDataDocument> after;
  cGameDataLoad::Open("Data.xml", &after);
  EXPECT_NE(after, nullptr) << "the load ended: a reader parses its own again";
  EXPECT_EQ(cGameDataDocument::GetParseCount() - start, 5);
}

}  // namespace QM_FILE_LOCAL
