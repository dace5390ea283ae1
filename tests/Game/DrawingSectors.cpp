// Every test starts with the map's sectors made with their drawing, as the running game has them
// from its start; a test that takes the game's static objects down takes the maker with them.
#include <gtest/gtest.h>

#include "Game/MapDrawing/cMapSector.h"

namespace QM_FILE_LOCAL {

class DrawingSectorsRegistered : public ::testing::EmptyTestEventListener {
  void OnTestStart(const ::testing::TestInfo& /*test*/) override { cMapSectorMaker::Register(DrawingSectorMaker()); }
};

[[maybe_unused]] const bool s_registered = [] {
  ::testing::UnitTest::GetInstance()->listeners().Append(new DrawingSectorsRegistered);
  return true;
}();

}  // namespace QM_FILE_LOCAL
