// The benchmarks measure the map as the game has it: its sectors are made with their drawing,
// registered once when the program starts, as the game's static objects do.
#include "Game/MapDrawing/cMapSector.h"

namespace QM_FILE_LOCAL {

[[maybe_unused]] const bool s_registered = [] {
  cMapSectorMaker::Register(DrawingSectorMaker());
  return true;
}();

}  // namespace QM_FILE_LOCAL
