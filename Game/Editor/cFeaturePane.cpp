#include "Game/Editor/cFeaturePane.h"

#include "Framework/Widgets/cScrollbar.h"
#include "Game/Editor/EditorWidgets.h"
#include "Game/FrontEnd/OptionsWidgets.h"
#include "Game/Input/cEditorInputHandler.h"

namespace {

enum : int32_t { kScaleBar = 40 };

// Not built yet: the feature list and categories; only the scale bar does anything.
int16_t Handle(cSimpleMenu<cFeaturePane>*, int32_t widget) {
  if (widget != kScaleBar || !cFeaturePane::HasInstance()) return 0;
  cFeaturePane* pane = cFeaturePane::GetInstance();
  const cScrollbar* bar = FindScrollbar(pane, "sbar_scale");
  pane->SetScale(static_cast<int16_t>(bar ? bar->m_Position : pane->m_scaleStep));
  return 0;
}

}  // namespace

cFeaturePane::cFeaturePane() {
  Build("Assets\\Screens\\FeaturesPane.xml", &Handle);
  SetScale(kDefaultScaleStep);
}

void cFeaturePane::SetScale(int16_t value) {
  const int16_t top = kScaleSteps;
  m_scaleStep = value < 0 ? static_cast<int16_t>(0) : value > top ? top : value;
  m_scale = static_cast<float>(m_scaleStep) * 0.05f + 0.5f;
  editor::SetValue(this, "sbar_scale", m_scaleStep);
  const FormatValue scale = FormatValue::Real(m_scale);
  editor::ShowFormatted(this, "str_scale", "[SCALE_]", &scale, 1);
  if (cEditorInputHandler* input = cEditorInputHandler::GetInstance()) input->m_placementScale = m_scale;
}
