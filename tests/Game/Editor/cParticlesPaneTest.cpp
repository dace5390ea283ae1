// The particles pane over the demo's particle scripts: only the scripts that run until stopped
// are offered, each line keeps its script id, and the tool's operation follows the radios.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "EditorScreensFixture.h"
#include "Game/Editor/cFeaturePane.h"
#include "Game/Editor/cParticlesPane.h"
#include "Game/Rules/ParticleSystemManager.h"

namespace QM_FILE_LOCAL {

// Follows a particle script from its file to the editor: the files are copied in, the manager
// loads them, the pane lists some of them, and a chosen line puts its script id into the editor's
// state. The files must be in place before the manager is created. The second fixture checks the
// feature pane's scale bar, whose position becomes a step, then a scale, then the input handler's
// placement scale.
class ParticlesPaneTest : public EditorScreensFixture {
protected:
  // Pane and manager are singletons that outlive a test, so they are destroyed here; otherwise the
  // next test would start with this one's scripts and lines.
  void TearDown() override {
    cParticlesPane::DestroyInstance();
    ParticleSystemManager::DestroyInstance();
    EditorScreensFixture::TearDown();
  }
};

TEST_F(ParticlesPaneTest, WithoutContinuousScriptsTheListIsEmptyAndNoScriptIsChosen) {
  // Drops scripts that may already be loaded, so that the pane finds none to offer.
  ParticleSystemManager::DestroyInstance();
  cParticlesPane* pane = cParticlesPane::GetInstance();
  pane->Open(-1, -1);
  EXPECT_EQ(List(pane, "list_particles")->GetLineCount(), 0);
  EXPECT_EQ(Editor()->m_particleScriptId, -1);
  // A click with an empty list must not look up a script for a line that does not exist; the id
  // stays -1, meaning none.
  EXPECT_EQ(pane->OnClick(20, 0, 0), 0);
  EXPECT_EQ(Editor()->m_particleScriptId, -1);
}

TEST_F(ParticlesPaneTest, TheContinuousScriptsAreOfferedByTheirIdsAndTheRadiosSetTheOperation) {
  // A fatal failure inside a helper only ends the helper, so the macro is needed to stop the test
  // as well.
  ASSERT_NO_FATAL_FAILURE(CopySourceData("Assets/Particle", "*.psys"));
  ParticleSystemManager::GetInstance();
  int continuous = 0;
  // Counted from the manager itself, so the pane's list is checked against a number it did not
  // produce.
  for (int32_t id = 0; id < ParticleSystemManager::GetParticleSystemCount(); ++id)
    continuous += ParticleSystemManager::IsContinuous(id) ? 1 : 0;
  ASSERT_GE(continuous, 2) << "the demo has looping effects to offer";

  cParticlesPane* pane = cParticlesPane::GetInstance();
  pane->Open(-1, -1);
  cListBox* list = List(pane, "list_particles");
  ASSERT_EQ(list->GetLineCount(), continuous);
  EXPECT_EQ(list->GetSelection(), 0);
  EXPECT_EQ(Editor()->m_particleScriptId, pane->m_scripts[0]);
  for (int16_t script : pane->m_scripts) EXPECT_TRUE(ParticleSystemManager::IsContinuous(script));

  // Moves the selection in the widget; the handler called next is what carries the choice to the
  // editor.
  list->SetSelection(1, false, false);
  pane->OnListSel(20, 1);
  EXPECT_EQ(Editor()->m_particleScriptId, pane->m_scripts[1]);
  EXPECT_EQ(cEditorInputHandler::GetInstance()->m_tool, 7);
  // Delete goes first, so that going back to add is seen as a real change.
  Tick(pane, "radio_delete", 31, true);
  EXPECT_EQ(Editor()->m_particleOp, cEditorMain::OP_DELETE);
  Tick(pane, "radio_add", 30, true);
  EXPECT_EQ(Editor()->m_particleOp, cEditorMain::OP_ADD);
}

}  // namespace QM_FILE_LOCAL

namespace QM_FILE_LOCAL {

class FeaturePaneScaleTest : public EditorScreensFixture {
protected:
  void TearDown() override {
    cFeaturePane::DestroyInstance();
    EditorScreensFixture::TearDown();
  }
};

TEST_F(FeaturePaneScaleTest, TheScaleBarClampsItsStepAndSetsThePlacementScale) {
  cTextLibrary::GetInstance()->SetText("[SCALE_]", "Scale %.2f");
  cFeaturePane* pane = cFeaturePane::GetInstance();
  EXPECT_FLOAT_EQ(cEditorInputHandler::GetInstance()->m_placementScale, 1.0f);
  struct Case {
    // Position sent to the bar. It is clamped to 0 to 40, so 50 becomes step 40 and -3 becomes
    // step 0.
    int16_t value;
    int16_t step;
    // The scale is 0.5 plus 0.05 for each step: step 17 gives 0.5 + 0.85 = 1.35, and step 10 gives
    // the normal size, 1.0.
    float scale;
    const char* text;
  } cases[] = {{50, 40, 2.5f, "Scale 2.50"},
               {-3, 0, 0.5f, "Scale 0.50"},
               {10, 10, 1.0f, "Scale 1.00"},
               {17, 17, 1.35f, "Scale 1.35"}};
  for (const Case& c : cases) {
    Slide(pane, "sbar_scale", 40, c.value);
    EXPECT_EQ(pane->m_scaleStep, c.step) << c.value;
    EXPECT_FLOAT_EQ(pane->m_scale, c.scale) << c.value;
    EXPECT_FLOAT_EQ(cEditorInputHandler::GetInstance()->m_placementScale, c.scale) << c.value;
    EXPECT_EQ(TextOf(pane, "str_scale"), c.text) << c.value;
  }
  // SetScale takes a step, not a scale. It clamps like the bar's handler and must move the bar
  // too, so that the widget and the value agree.
  pane->SetScale(50);
  EXPECT_EQ(Bar(pane, "sbar_scale")->m_Position, 40);
}

}  // namespace QM_FILE_LOCAL
