// The editor pane of the terrain tools: the brush, its size and magnitude, the terrain painted
// and the automatic terrain scheme of the height brushes, and the fill of the whole map with
// one terrain.
#pragma once

#include <cstdint>
#include <vector>

#include "Game/Editor/cSimpleMenu.h"

class cTerrainPane : public cEditorPane<cTerrainPane> {
public:
  enum FillState { kIdle = 0, kFillAsked = 1, kFillDue = 2 };
  // Square patches of this radius every kFillStep cells, starting half a step in, overlap and
  // cover the map.
  enum { kFillRadius = 28, kFillStep = 50 };

  cTerrainPane();
  int16_t Update(uint32_t time) override;
  int16_t OnOpen() override;
  virtual void Refresh();

  // n single steps of the bar (backwards for negative n), each handled as a move of the bar.
  void StepBrushSize(int n);
  void StepMagnitude(int n);
  // The chosen terrain over the whole map.
  static void FillMap();
  // The centres of the patches along one side of the map, at most max of them: every step from
  // half a step in, and, where the last patch would stop short of the edge, one more at the
  // edge, so that no band of cells is left unpainted. Gives how many.
  static int FillCentres(int extent, int16_t* out, int max);
  // The yes/no answer of the fill question.
  static void OnFillAnswer(bool yes);

  int16_t m_brushSize = 10;
  int16_t m_magnitude = 10;
  int16_t m_selectedLine = 0;
  // The chosen brush, which is the edit mode: 0 grow/shrink, 1 flatten, 2 lighten, 3 texture,
  // 9 noise, 11 non-walkable.
  int16_t m_tool = 0;
  // True while a terrain scheme is chosen: the height brushes then paint by height and slope.
  bool m_autoTexturing = false;
  int16_t m_fillState = kIdle;
  // The catalogue id of each line of "list_terrain".
  std::vector<int16_t> m_terrainIds;
  int16_t m_lineCount = 0;
  int16_t m_category = -1;

private:
  void Step(const char* bar, int32_t widget, int n);
};
