// The editor pane that chooses the features to place: a category, a feature of it, whether
// the feature tool adds or deletes, and the placement scale.
#pragma once

#include <vector>

#include "Game/Editor/cSimpleMenu.h"
#include "Game/Input/cEditorInputHandler.h"

class cFeaturePane : public cEditorPane<cFeaturePane> {
public:
  enum : int16_t { kScaleSteps = 40, kDefaultScaleStep = 10 };
  cFeaturePane();
  // Lists the current category's features and the categories, chooses the first feature.
  virtual void Refresh();
  // The slider value, clamped to 0 to 40, gives the scale v x 0.05 + 0.5 (1.0 at 10), shown
  // on the bar and its label and handed to the editor input handler for what it places next;
  // apply also rebuilds the ghost at the new scale.
  void SetScale(int16_t value, bool apply = false);
  void RecordShortcut(EditorShortcut* out);
  void ApplyShortcut(const EditorShortcut& record);

  // The display id of each line of "list_features", in line order.
  std::vector<int16_t> m_lineDisplays;
  int16_t m_category = -1;
  int16_t m_scaleStep = kDefaultScaleStep;
  float m_scale = 1.0f;
};
