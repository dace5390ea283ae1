// The actors an army's display hangs from the bones of its main actor: built when the army is
// placed, in its side's colour, shown with the army, and gone when it leaves the map.
#include <unistd.h>

#include <string>

#include "DemoModelsFixture.h"
#include "Engine/ar3d/Actor.h"
#include "Engine/ar3d/BoneTree.h"
#include "Engine/ar3d/PlaneMaterial.h"
#include "Engine/ar3d/TextureBase.h"
#include "Engine/ar3d/TextureDirectory.h"
#include "Engine/ar3d/TextureManager.h"
#include "Engine/ar3d/TransformFrame.h"
#include "Framework/Services/cController3D.h"
#include "Game/Map/GlobalVisibilityMap.h"
#include "Game/Displays/ActorMaterials.h"
#include "Game/Scenario/cGameScenarioData.h"
#include "Platform/win32/Win32Path.h"

namespace QM_FILE_LOCAL {

#ifdef QM_GAME_DIR
// The demo's models and textures as the build assembles them. The captain carries a standard in
// his right hand; the spearman carries nothing.
class ArmyPartsTest : public DemoModelsFixture {
protected:
  static constexpr int16_t kCaptain = 6, kSpearman = 1;
  static cArmyInstance* Placed(int16_t type, int16_t side, int x, int y) {
    cArmyInstance* army = Table()->CreateArmy(type, side);
    EXPECT_TRUE(army && army->PlaceAtCell(GridPos(static_cast<int16_t>(x), static_cast<int16_t>(y)), 1));
    return army;
  }
  static bool Listed(const cArmyInstance* army, const Actor* actor) {
    for (int i = 0; i < army->m_actorList.size(); ++i)
      if (army->m_actorList[i].actor == actor) return true;
    return false;
  }
};

TEST_F(ArmyPartsTest, APlacedArmyHangsItsPartFromTheBoneInItsSidesColourUntilItLeavesTheMap) {
  cArmyInstance* army = Placed(kCaptain, 2, 10, 10);
  ASSERT_TRUE(army && army->m_actor);
  ASSERT_EQ(army->m_parts.size(), 1u);
  const cArmyInstance::PartActor& part = army->m_parts[0];
  ASSERT_TRUE(part.actor && part.entry);
  EXPECT_EQ(part.entry, &army->m_display->m_attachments[0]);
  EXPECT_EQ(part.army, army);
  EXPECT_EQ(part.visible, 1);
  EXPECT_EQ(part.actor->frame->get_parent(), BoneFrame(army->m_actor, BONE_ID_RIGHT_HAND, nullptr))
      << "attach point 1 is the right hand";
  EXPECT_NE(part.actor->frame->get_parent(), nullptr);

  // Its side-colour material shows side 2's texture, on every level of detail that has it.
  const char* texture = army->m_display->GetAttachmentSideColourTexture(0, 2);
  ASSERT_NE(texture, nullptr) << "the standard's cloth has a side colour";
  EXPECT_NE(std::string(texture), army->m_display->GetAttachmentSideColourTexture(0, 3));
  const PlaneMaterial& m = part.actor->plane->materials[part.entry->sideColourMaterial];
  ASSERT_NE(m.textures[part.entry->sideColourSlot], nullptr);
  EXPECT_STRCASEEQ(m.textures[part.entry->sideColourSlot]->name, texture);

  // A change of side dresses it in the new side's colour.
  army->ChangeSide(3, 2, 0);
  EXPECT_STRCASEEQ(m.textures[part.entry->sideColourSlot]->name, army->m_display->GetAttachmentSideColourTexture(0, 3));
  army->ChangeSide(2, 3, 0);

  // The actor plays its idle sway, and stands in the scene with the army's own actor.
  EXPECT_GT(part.actor->action, 0) << "the idle action found";
  EXPECT_EQ(part.actor->loop, 1);
  EXPECT_TRUE(Listed(army, part.actor.get()));
  EXPECT_EQ(part.actor->scene_object, army->m_actor->scene_object);

  // Placed anew it keeps one standard, not two.
  ASSERT_TRUE(army->PlaceAtCell(GridPos(20, 20), 1));
  EXPECT_EQ(army->m_parts.size(), 1u);
  EXPECT_EQ(army->m_actorList.size(), 1);

  army->RemoveFromMap();
  EXPECT_TRUE(army->m_parts.empty());
  EXPECT_EQ(army->m_actorList.size(), 0);
  // Deleted while on the map, an army takes its parts with it (the sanitiser sees the rest).
  Placed(kCaptain, 1, 30, 30);
  Table()->DeleteObject(Placed(kCaptain, 1, 40, 40)->m_id);
}

TEST_F(ArmyPartsTest, APartIsShownOnlyWhenTheArmyIsAndItsAttachmentIsShownAtAll) {
  // Side 1's armies seen by the player of side 0, or standing under the fog.
  cGameScenarioData::GetInstance()->m_fogOfWar = 1;
  static bool seen;
  cMapObjectInstance::s_cellVisibility = [](GridPos, uint32_t) { return seen ? 0 : 1; };
  const struct {
    const char* name;
    bool seen;
    int32_t defaultShow;
    uint8_t shown;
    bool listed;
  } cases[] = {
      {"seen, attachment shown", true, 1, 1, true},
      {"under the fog", false, 1, 0, true},
      {"seen, attachment hidden", true, 0, 0, false},
  };
  int x = 5;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    seen = c.seen;
    cArmyInstance* army = Table()->CreateArmy(kCaptain, 1);
    ASSERT_TRUE(army && army->m_actor);
    army->m_display->m_attachments[0].defaultShow = c.defaultShow;
    ASSERT_TRUE(army->PlaceAtCell(GridPos(static_cast<int16_t>(x), 5), 1));
    x += 10;
    ASSERT_EQ(army->m_parts.size(), 1u);
    Actor* part = army->m_parts[0].actor.get();
    EXPECT_EQ(army->m_actor->shown, c.seen ? 1 : 0);
    EXPECT_EQ(part->shown, c.shown);
    EXPECT_EQ(Listed(army, part), c.listed) << "only a shown attachment follows the army's visibility";
    // The other way round, the part follows the army, unless the attachment is hidden.
    seen = !c.seen;
    army->UpdateVisibility(false);
    EXPECT_EQ(army->m_actor->shown, seen ? 1 : 0);
    EXPECT_EQ(part->shown, seen && c.defaultShow ? 1 : 0);
  }
}

TEST_F(ArmyPartsTest, AtDeathThePartsLeaveTheBoneAndRunAheadUntilTheArmyLeavesTheMap) {
  cArmyInstance* army = Placed(kCaptain, 1, 10, 10);
  ASSERT_TRUE(army && army->m_actor);
  ASSERT_TRUE(army->ArmyDisplay()->m_death.runAttachedActors);
  ASSERT_EQ(army->m_parts.size(), 1u);
  Actor* part = army->m_parts[0].actor.get();
  army->m_actor->set_heading(0.0f);
  D3DVECTOR from;
  army->m_actor->get_position(&from);
  army->StartDeathAnimation(-1);
  EXPECT_EQ(part->frame->get_parent(), nullptr) << "off the hand";
  const ExtraAnimation* run = nullptr;
  for (const auto& a : army->m_extraAnimations)
    if (a && a->m_actor == part) run = a.get();
  ASSERT_NE(run, nullptr);
  ASSERT_TRUE(run->m_positionCurve);
  // Heading 0 runs along +x, 480 units, over two seconds.
  const float t1 = run->m_positionCurve->m_T0 + 2000.0f;
  const ControllerVector end = run->m_positionCurve->Evaluate(t1);
  EXPECT_NEAR(end.x, from.x + 480.0f, 0.5f);
  EXPECT_NEAR(end.y, from.y, 0.5f);

  army->RemoveFromMap();
  EXPECT_TRUE(army->m_parts.empty());
  for (const auto& a : army->m_extraAnimations) EXPECT_NE(a->m_actor, part) << "no run-off left on a freed actor";
}

TEST_F(ArmyPartsTest, AnArmyWhoseDisplayHasNoPartsMakesNone) {
  cArmyInstance* army = Placed(kSpearman, 1, 10, 10);
  ASSERT_TRUE(army && army->m_actor);
  EXPECT_TRUE(army->m_display->m_attachments.empty());
  EXPECT_TRUE(army->m_parts.empty());
  EXPECT_EQ(army->m_actorList.size(), 0);
}
#endif

}  // namespace QM_FILE_LOCAL
