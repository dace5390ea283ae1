// A building's main actor: made from its display's first model when it is attached, standing in
// its sector's scene at its place and heading once placed, dressed in its side's colours and
// dressed again when the side changes; a building whose model is missing goes on without one.
#include <memory>
#include <string>
#include <vector>

#include "Engine/ar3d/Actor.h"
#include "Engine/ar3d/ActorDef.h"
#include "Engine/ar3d/Model.h"
#include "Engine/ar3d/Plane.h"
#include "Engine/ar3d/SceneObject.h"
#include "Engine/ar3d/Texture2DImage.h"
#include "Engine/ar3d/TextureBase.h"
#include "Engine/ar3d/TextureManager.h"
#include "Game/GameData/cMapObjectActive.h"
#include "Game/Map/cMapGrid.h"
#include "Game/MapDrawing/cMapSector.h"
#include "Game/Displays/cBuildingDisplay.h"
#include "Game/Objects/cBuildingInstance.h"
#include "Game/Scenario/cGameTimer.h"
#include "ObjectsFixture.h"

namespace QM_FILE_LOCAL {

const int16_t kLair = 2000;

class BuildingActorTest : public ObjectsFixture {
protected:
  void SetUp() override {
    ObjectsFixture::SetUp();
    LoadDemo();
    cGameTimer::GetInstance()->m_total = 1000;
    // A fatal failure inside a helper returns only from that helper, so SetUp has to check for it
    // here and again after MakeFlatMap.
    ASSERT_NO_FATAL_FAILURE(CreateSides(4));
    MakeFlatMap(48);
    ASSERT_FALSE(HasFatalFailure());
    cMapSystem* map = cMapSystem::GetInstance();
    for (int16_t i = 0; i < cMapSystem::kMaxSectors; ++i)
      if (cMapSector* sector = cMapSector::At(map, i)) {
        // Each sector gets a scene of its own, so a test can tell whether an actor stands in the
        // right one. The sector has only a plain pointer; scenes_ owns the object.
        scenes_.emplace_back(new SceneObject());
        sector->m_sceneObject = scenes_.back().get();
      }
    // The manager must be running before the textures below are created in it.
    TextureManager::init();
    display_ = dynamic_cast<cBuildingDisplay*>(Type()->m_display);
    ASSERT_NE(display_, nullptr);
    // The lair's display shows our model, whose second material wears the side colour.
    display_->LoadModels();
    // The display belongs to the loaded type, so its own models are moved aside here and put back
    // in TearDown.
    keptDef_ = std::move(display_->m_actorDef);
    keptAnim_ = std::move(display_->m_animDef);
    keptStages_ = display_->m_hasStages;
    display_->m_hasStages = 0;
    Plane* plane = new Plane();
    plane->init(1, 0);
    ASSERT_TRUE(plane->setup(6, 2, 2, 3));
    // Render mode 1 is what the stencil test counts as plain; one test changes a single material
    // to 10 and loses the mark.
    for (int32_t m = 0; m < plane->material_count; ++m) plane->materials[m].render_mode = 1;
    display_->m_actorDef.reset(new ActorDef());
    display_->m_actorDef->init_from_plane(plane, nullptr);
    // Worn reads material 1, slot 0, so these two numbers and that function must change together.
    display_->m_sideColourMaterial = 1;
    display_->m_sideColourSlot = 0;
    for (int i = 0; i < SIDE_COLOURS; ++i)
      display_->m_sideColourTexture[i].Assign(("hall-C" + std::to_string(i)).c_str());
    for (int i = 0; i < SIDE_COLOURS; ++i) {
      // The textures carry the same names the display was given above. Their place in textures_ is
      // the colour index, which ColourOf relies on.
      TextureBase* t = TextureManager::create_2d();
      t->set_name(("hall-C" + std::to_string(i)).c_str());
      textures_.push_back(t);
    }
  }
  void TearDown() override {
    // The actors leave their scenes before the scenes and the model go.
    cActiveObjectInstanceManager::DestroyInstance();
    // The scenes are destroyed with the fixture, after this function, so the map must not keep
    // pointers to them.
    for (int16_t i = 0; i < cMapSystem::kMaxSectors; ++i)
      if (cMapSector* sector = cMapSector::At(cMapSystem::GetInstance(), i)) sector->m_sceneObject = nullptr;
    // gtest runs TearDown even when SetUp stopped at a fatal failure, and the display may then
    // never have been found.
    if (display_) {
      display_->m_actorDef = std::move(keptDef_);
      display_->m_animDef = std::move(keptAnim_);
      display_->m_hasStages = keptStages_;
    }
    // The textures go back one by one while the manager still exists; free comes after them.
    for (TextureBase* t : textures_) TextureManager::release(t);
    TextureManager::free();
    cGameTimer::DestroyInstance();
    ObjectsFixture::TearDown();
  }
  static cMapObjectActive* Type() {
    return dynamic_cast<cMapObjectActive*>(cActiveObjectManager::GetInstance()->GetTypeById(kLair));
  }
  // The texture the side's colour names, as the model wears it.
  static const TextureBase* Worn(const Actor* actor) {
    // A missing actor or mesh gives null, so a comparison with a real texture fails instead of
    // crashing the test.
    return actor && actor->plane ? actor->plane->materials[1].textures[0] : nullptr;
  }
  const TextureBase* ColourOf(int16_t side) const { return textures_[static_cast<size_t>(SideColourIndex(side))]; }
  static SceneObject* SceneAt(GridPos cell) {
    const cMapSystem* map = cMapSystem::GetInstance();
    const cMapSector* sector = cMapSector::At(map, map->GetSectorIndex(cell));
    return sector ? sector->m_sceneObject : nullptr;
  }
  // Both the scene and the transform are checked against the building's own fields, so the same
  // helper serves a placed and a loaded building.
  static void ExpectStandsAt(const cBuildingInstance* b) {
    ASSERT_NE(b->m_actor, nullptr);
    EXPECT_EQ(b->m_actor->scene_object, SceneAt(b->m_gridPos)) << "in its sector's scene";
    // SceneAt can return null, and two nulls would pass the comparison above.
    EXPECT_NE(b->m_actor->scene_object, nullptr);
    D3DVECTOR at;
    b->m_actor->get_position(&at);
    EXPECT_FLOAT_EQ(at.x, b->m_position[0]);
    EXPECT_FLOAT_EQ(at.y, b->m_position[1]);
    EXPECT_FLOAT_EQ(at.z, b->m_position[2]);
    EXPECT_FLOAT_EQ(b->m_actor->get_heading(), b->m_heading);
    EXPECT_EQ(b->m_actor->owner, b);
  }

  std::vector<std::unique_ptr<SceneObject>> scenes_;
  std::vector<TextureBase*> textures_;
  cBuildingDisplay* display_ = nullptr;
  // These hold the display's own models while the test model is in use.
  std::unique_ptr<ActorDef> keptDef_;
  std::unique_ptr<AnimDef> keptAnim_;
  uint8_t keptStages_ = 0;
};

TEST_F(BuildingActorTest, ACreatedBuildingStandsInItsSceneInItsSidesColoursAndChangesThemWithItsSide) {
  cBuildingInstance* lair = Table()->CreateLair(kLair, 2, 1);
  ASSERT_NE(lair, nullptr);
  ASSERT_NE(lair->m_actor, nullptr);
  // m_actor is a plain pointer to the actor that m_ownActor owns, and the two must agree again
  // after a rebuild.
  EXPECT_EQ(lair->m_actor, lair->m_ownActor.get());
  EXPECT_EQ(lair->m_actor->def, display_->m_actorDef.get()) << "the display's first model";
  EXPECT_EQ(lair->m_actor->kind, cBuildingInstance::kDrawCategory);
  EXPECT_EQ(lair->m_actor->get_cast_shadow(), 1);
  EXPECT_EQ(lair->m_actor->get_stencil_mark(), 1) << "every material is plain";
  EXPECT_EQ(Worn(lair->m_actor), ColourOf(2));

  // Heading is set on the building and on its actor, so placing it must keep a value other than
  // the default.
  lair->m_heading = 0.75f;
  lair->m_actor->set_heading(lair->m_heading);
  ASSERT_TRUE(lair->PlaceAt(20, 20));
  ExpectStandsAt(lair);

  // The worn texture must follow the new side without the actor being placed again.
  lair->ChangeSide(3, 2, 0);
  EXPECT_EQ(Worn(lair->m_actor), ColourOf(3)) << "a new owner dresses it anew";

  // A rebuild lets our own actor go and puts its successor in the same scene, dressed alike.
  SceneObject* scene = lair->m_actor->scene_object;
  lair->RebuildActor(cBuildingDisplay::STAGE_DESTROY);
  ASSERT_EQ(lair->m_actor, lair->m_ownActor.get());
  EXPECT_EQ(lair->m_actor->scene_object, scene);
  EXPECT_EQ(lair->m_actor->kind, cBuildingInstance::kDrawCategory);
  EXPECT_EQ(Worn(lair->m_actor), ColourOf(3));
  int inScene = 0;
  // Actors are counted by owner along the scene's linked list. An old actor still linked there
  // would make the count 2.
  for (Actor* a = scene->first_actor(); a; a = a->next_attached) inScene += a->owner == lair ? 1 : 0;
  EXPECT_EQ(inScene, 1) << "the old actor left the scene";
}

TEST_F(BuildingActorTest, AStencilMarkOnlyWhenEveryMaterialIsPlain) {
  // One material is enough to lose the mark, as material 1 stays plain. The change is made before
  // the lair exists, so the actor is attached with it in place.
  display_->m_actorDef->model->plane->materials[0].render_mode = 10;
  cBuildingInstance* lair = Table()->CreateLair(kLair, 2, 1);
  ASSERT_TRUE(lair && lair->m_actor);
  EXPECT_EQ(lair->m_actor->get_stencil_mark(), 0);
  lair->RebuildActor(cBuildingDisplay::STAGE_DESTROY);
  EXPECT_EQ(lair->m_actor->get_stencil_mark(), 0) << "nor after a rebuild";
}

TEST_F(BuildingActorTest, ALoadedBuildingStandsWhereItWasSavedInItsSidesColours) {
  cBuildingInstance* lair = Table()->CreateLair(kLair, 1, 1);
  ASSERT_NE(lair, nullptr);
  lair->m_heading = 1.5f;
  ASSERT_TRUE(lair->PlaceAt(12, 30));
  cMemoryFile out;
  Empty(out);
  ASSERT_EQ(lair->Save(out, SavedGameAt(cActiveObjectInstanceManager::kSectionVersion)), kStoredOk);
  const InstanceId id = lair->m_id;
  // The original goes first, so that its id and its place on the map are free for the copy.
  Table()->DeleteObject(id);

  // The mode is set before the blank building is made, so that creation and loading both run as
  // they do for a saved game.
  cGameMode::SetRunMode(ORVMain::MODE_LOADING_GAME);
  cBuildingInstance* copy = Table()->CreateBlankBuilding(BK_LAIR, id);
  ASSERT_NE(copy, nullptr);
  cMemoryFile in;
  Fill(in, Contents(out));
  ASSERT_EQ(copy->Load(in, SavedGameAt(cActiveObjectInstanceManager::kSectionVersion)), kStoredOk);
  // Actors are attached after Load, because the cell, heading and side they need come from the
  // stream.
  copy->AttachActors();
  EXPECT_EQ(copy->m_gridPos.x, 12);
  EXPECT_EQ(copy->m_gridPos.y, 30);
  EXPECT_FLOAT_EQ(copy->m_heading, 1.5f);
  ExpectStandsAt(copy);
  EXPECT_EQ(Worn(copy->m_actor), ColourOf(1));
}

TEST_F(BuildingActorTest, ABuildingWithoutAModelGoesOnWithoutAnActorOrWithAnEmptyOne) {
  // No definition at all: no actor; with a definition that holds no model: an actor with no mesh.
  for (bool emptyDefinition : {false, true}) {
    SCOPED_TRACE(emptyDefinition ? "empty definition" : "no definition");
    // The same flag decides what the display holds and what is expected of the actor. A reset also
    // destroys the definition used before it.
    display_->m_actorDef.reset(emptyDefinition ? new ActorDef() : nullptr);
    cBuildingInstance* lair = Table()->CreateLair(kLair, 2, 1);
    ASSERT_NE(lair, nullptr);
    EXPECT_EQ(lair->m_actor != nullptr, emptyDefinition);
    if (lair->m_actor) {
      EXPECT_EQ(lair->m_actor->plane, nullptr);
    }
    // Placing, changing side and rebuilding each have to cope with a null actor in the first pass
    // and an actor without a mesh in the second.
    ASSERT_TRUE(lair->PlaceAt(emptyDefinition ? 30 : 10, 10));
    lair->ChangeSide(3, 2, 0);
    EXPECT_EQ(lair->m_side, 3);
    lair->RebuildActor(cBuildingDisplay::STAGE_DESTROY);
    EXPECT_EQ(lair->m_actor != nullptr, emptyDefinition);
    // An actor points at the display's definition, so the building must be gone before the next
    // pass or TearDown replaces that definition.
    Table()->DeleteObject(lair->m_id);
  }
}

}  // namespace QM_FILE_LOCAL
