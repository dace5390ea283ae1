// The editor's position overlay: the camera, the cell under the mouse and that cell's height and
// walkability, for the map maker placing things exactly.
#include <cstdio>

#include "Framework/Text/cFontSystem.h"
#include "Framework/Text/cTextLibrary.h"
#include "Framework/Text/TextFormat.h"
#include "Game/Editor/cEditorMain.h"
#include "Game/Input/cInputHandler.h"
#include "Game/Map/cMapGrid.h"
#include "Game/Map/cMapSystem.h"
#include "Game/Scenario/GameMode.h"

namespace {

// Divides the camera's angles to show them in degrees: a heading of 1.5708 radians appears as 90.
constexpr double kRadiansPerDegree = 0.017453292;
constexpr int16_t kFont = 0;
constexpr int32_t kLeft = 256;
constexpr uint8_t kAlpha = 150;

void Line(const char* text, int32_t y) {
  if (text[0]) cFontSystem::GetInstance()->QueueText(kFont, text, kLeft, y, kAlpha, -1, -1, -1);
}

}  // namespace

// Queues up to three lines, at heights 10, 30 and 50, and has to run again for each frame's text.
// HasInstance is tested first so that GetInstance is not called while there is no editor.
void cEditorMain::QueueOverlay() {
  if (!HasInstance() || !GetInstance()->m_overlayOn || !cGameMode::Get().IsRunningEditor()) return;
  cInputHandler* input = cInputHandler::GetCurrent();
  if (!input) return;
  cTextLibrary* text = cTextLibrary::GetInstance();
  char line[256];
  const CameraParams& camera = input->m_camera;
  // The order is what the "[POS_CAMERA]" text refers to, and the 6 passed below must match the
  // number of values.
  const FormatValue cameraValues[] = {FormatValue::Int(input->m_cameraMode == 1 ? 1 : 0),
                                      FormatValue::Real(camera.target.x),
                                      FormatValue::Real(camera.target.y),
                                      FormatValue::Real(camera.target.z),
                                      FormatValue::Real(camera.heading / kRadiansPerDegree),
                                      FormatValue::Real(camera.pitch / kRadiansPerDegree)};
  FormatFigure(text->GetText("[POS_CAMERA]"), cameraValues, 6, line, sizeof line);
  Line(line, 10);

  // Starts off the map, so a pick that sets no cell shows -1, -1 and CellLine then drops the third
  // line.
  int16_t cellX = -1, cellY = -1;
  input->ScreenToGrid(input->m_mouseX, input->m_mouseY, &cellX, &cellY);
  const FormatValue cellValues[] = {FormatValue::Int(cellX), FormatValue::Int(cellY)};
  FormatFigure(text->GetText("[POS_MAP]"), cellValues, 2, line, sizeof line);
  Line(line, 30);

  if (CellLine(cellX, cellY, line, sizeof line)) Line(line, 50);
}

// Returns false without touching the buffer when there is no cell or no room. Otherwise snprintf
// cuts a long line to the size and still ends it with a null.
bool cEditorMain::CellLine(int16_t x, int16_t y, char* out, int size) {
  const cMapGrid* cell = cMapSystem::GetInstance()->GetGrid(x, y);
  if (!cell || !out || size <= 0) return false;
  std::snprintf(out, static_cast<size_t>(size), "Height: %i, Non-Walkable: %i", cell->m_height,
                cell->IsBlocked() ? -1 : 0);
  return true;
}
