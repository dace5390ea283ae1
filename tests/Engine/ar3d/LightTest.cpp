// Engine lights over the null device: the ambient stack and its summed colour, the eight device
// light slots, the device light block, copies, and the shadow-map rule.
#include "RenderStateFixture.h"

#include "Engine/ar3d/GameNeeds.h"
#include "Engine/ar3d/Light.h"
#include "Engine/ar3d/RenderDevice.h"
#include "Engine/ar3d/TransformFrame.h"
#include "Engine/ar3d/VertexShaderSystem.h"
#include "Engine/ar3d/View.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace QM_FILE_LOCAL {

// Adds to the base fixture a factory for lights and two readers of device state, so that a test
// can compare what a light reports about itself with what the device was told.
class LightTest : public RenderStateFixture {
protected:
  void TearDown() override {
    // Tests point this at a local of their own, which is gone once the body returns, so the
    // pointer is cleared before the base teardown runs.
    RenderDevice::queue_record_flags = nullptr;
    RenderStateFixture::TearDown();
  }

  static std::unique_ptr<Light> make(int32_t type, uint8_t r = 240, uint8_t g = 240, uint8_t b = 240) {
    std::unique_ptr<Light> light(new Light());
    light->init(type);
    light->colour[0] = r;
    light->colour[1] = g;
    light->colour[2] = b;
    // update() rebuilds the device block only while the light is dirty, so the direct writes to
    // the colour bytes are followed by this mark.
    light->set_dirty();
    return light;
  }

  DWORD ambient_state() { return device_state().render[D3DRS_AMBIENT]; }

  bool device_light_on(int slot) {
    // Starts as FALSE, so a query that leaves it untouched reads as a light that is off.
    BOOL on = FALSE;
    RenderDevice::device->GetLightEnable(static_cast<DWORD>(slot), &on);
    return on != FALSE;
  }
};

TEST_F(LightTest, AmbientStackSumsClampsAndKeepsOrder) {
  uint32_t record = 0;
  RenderDevice::queue_record_flags = &record;
  auto a = make(LIGHT_AMBIENT, 200, 100, 10);
  auto b = make(LIGHT_AMBIENT, 100, 100, 10);
  auto c = make(LIGHT_AMBIENT, 1, 2, 3);
  EXPECT_EQ(Light::ambient_color(), 0xFF000000u) << "an empty stack is opaque black";
  a->enable();
  b->enable();
  // Red is 200 + 100 = 300, cut to 0xFF; green is 100 + 100 = 200 = 0xC8; blue is 10 + 10 = 20 =
  // 0x14.
  EXPECT_EQ(ambient_state(), 0xFFFFC814u) << "300 clamps to 255; brightness is not applied";
  EXPECT_EQ(record, LIGHT_RECORD_AMBIENT);
  EXPECT_EQ(a->get_slot(), -1) << "ambient lights take no device slot";

  c->enable();
  a->enable();  // a second enable counts once
  EXPECT_EQ(Light::ambient_count(), 3);
  // The third light adds 1, 2, 3: red stays at its limit, green becomes 202 = 0xCA and blue 23 =
  // 0x17. Had the first light counted twice, blue would be 33 = 0x21.
  EXPECT_EQ(ambient_state(), 0xFFFFCA17u);

  b->disable();  // from the middle
  // Removal closes the gap and keeps the order, so the light from index 2 now stands at index 1.
  ASSERT_EQ(Light::ambient_count(), 2);
  EXPECT_EQ(Light::ambient_at(0), a.get());
  EXPECT_EQ(Light::ambient_at(1), c.get());
  a->disable();
  EXPECT_EQ(ambient_state(), 0xFF010203u);
  // Cleared so that the flag checked below can come only from the disable that finds nothing to
  // remove.
  record = 0;
  b->disable();  // not on the stack: only the state is set again
  EXPECT_EQ(Light::ambient_count(), 1);
  EXPECT_EQ(ambient_state(), 0xFF010203u);
  EXPECT_EQ(record, LIGHT_RECORD_AMBIENT);
  c->disable();
  EXPECT_EQ(ambient_state(), 0xFF000000u);
}

TEST_F(LightTest, SeventeenthAmbientLightIsRefusedWithoutOverrun) {
  std::vector<std::unique_ptr<Light>> lights;
  for (int i = 0; i < 17; ++i) lights.push_back(make(LIGHT_AMBIENT, 1, 1, 1));
  for (auto& l : lights) l->enable();
  EXPECT_EQ(Light::ambient_count(), LIGHT_AMBIENT_STACK);
  // Each light adds 1 to every channel, so sixteen of them give 0x10; a seventeenth would show as
  // 0x11.
  EXPECT_EQ(ambient_state(), 0xFF101010u) << "the refused light adds nothing";
  for (int i = 0; i < LIGHT_AMBIENT_STACK; ++i) EXPECT_EQ(Light::ambient_at(i), lights[i].get());
  lights[0]->disable();
  lights[16]->enable();  // room again
  // Taking out the first light moves the other fifteen down to indices 0 to 14, which leaves index
  // 15 for the light refused before.
  EXPECT_EQ(Light::ambient_at(15), lights[16].get());
  for (auto& l : lights) l->disable();
  EXPECT_EQ(Light::ambient_count(), 0);

  {
    auto gone = make(LIGHT_AMBIENT, 5, 5, 5);
    gone->enable();
    // The type now says device light while the pointer is still on the ambient stack. Destruction
    // has to take it off regardless of the current type, or the stack would keep a pointer to
    // freed memory.
    gone->type = LIGHT_POINT;  // changed while on, then destroyed
  }
  EXPECT_EQ(Light::ambient_count(), 0);
  EXPECT_EQ(ambient_state(), 0xFF000000u);
}

TEST_F(LightTest, DeviceSlotsNinthLightGetsNoneAndSlotsAreReused) {
  uint32_t record = 0;
  RenderDevice::queue_record_flags = &record;
  std::vector<std::unique_ptr<Light>> lights;
  const int32_t types[] = {LIGHT_DIRECTIONAL, LIGHT_SPOT, LIGHT_POINT};
  // The types take turns, so the first eight lights include all three and set each of the three
  // record bits expected below.
  for (int i = 0; i < 9; ++i) lights.push_back(make(types[i % 3]));
  for (int i = 0; i < 8; ++i) {
    lights[i]->enable();
    ASSERT_EQ(lights[i]->get_slot(), i);
    EXPECT_EQ(Light::slot_light(i), lights[i].get());
    EXPECT_TRUE(device_light_on(i));
  }
  EXPECT_EQ(record, LIGHT_RECORD_DIRECTIONAL | LIGHT_RECORD_SPOT | LIGHT_RECORD_POINT);
  // All eight slots are taken, so enabling leaves this light without one, and both slot getters
  // report -1.
  lights[8]->enable();
  EXPECT_EQ(lights[8]->get_slot(), -1);
  EXPECT_EQ(lights[8]->get_device_slot(), -1);

  lights[3]->enable();  // already on: keeps its one slot
  EXPECT_EQ(lights[3]->get_slot(), 3);
  // The vertex shaders' lighting constants follow the slots.
  VertexShaderSystem* shaders = VertexShaderSystem::instance();
  ASSERT_NE(shaders, nullptr);
  // Zeroed so that the masks checked below show just what the following disable and enable set.
  shaders->dirty = 0;
  lights[3]->disable();
  EXPECT_EQ(shaders->dirty, 0x2u);
  EXPECT_EQ(lights[3]->get_slot(), -1);
  EXPECT_FALSE(device_light_on(3));
  EXPECT_EQ(Light::slot_light(3), nullptr);
  lights[8]->enable();
  EXPECT_EQ(lights[8]->get_slot(), 3) << "the freed slot goes to the next light";
  // The mask was not cleared since the disable, and 0x1E still contains that call's 0x2.
  EXPECT_EQ(shaders->dirty, 0x1Eu);
  // Slot 3 now belongs to another light. Disabling its former holder again must go by the slot the
  // light holds now, here none, or it would switch off the new owner.
  lights[3]->disable();  // holds no slot: nothing
  EXPECT_TRUE(device_light_on(3));

  // Erasing destroys the light in slot 5 and moves the later pointers down by one. The lights keep
  // their slots, so the loop below still switches off the remaining ones.
  lights.erase(lights.begin() + 5);  // destroyed while on
  EXPECT_EQ(Light::slot_light(5), nullptr);
  EXPECT_FALSE(device_light_on(5));
  for (auto& l : lights) l->disable();
  for (int i = 0; i < 8; ++i) EXPECT_EQ(Light::slot_light(i), nullptr);
}

TEST_F(LightTest, RefusedDeviceLightGivesTheSlotBack) {
  auto light = make(LIGHT_POINT);
  light->update();
  // The update() before this has cleared the dirty mark; on a light still dirty, a rebuild of the
  // block could replace the bad type with a valid one.
  light->device_light.Type = static_cast<D3DLIGHTTYPE>(9);  // a block the device refuses
  light->enable();
  EXPECT_EQ(light->get_slot(), -1);
  auto next = make(LIGHT_DIRECTIONAL);
  next->enable();
  // Slot 0 is free again, which shows that the refused light did not keep it.
  EXPECT_EQ(next->get_slot(), 0);
  next->disable();
}

TEST_F(LightTest, DefaultsAndDeviceBlockByType) {
  auto spot = make(LIGHT_SPOT);
  ASSERT_NE(spot->get_frame(), nullptr);
  EXPECT_EQ(spot->range, 10000.0f);
  EXPECT_EQ(spot->theta, 1.5707964f);
  EXPECT_EQ(spot->phi, 1.5707964f);
  EXPECT_EQ(spot->attenuation[0], 1.0f);
  EXPECT_EQ(spot->attenuation[1], 1.0f);
  EXPECT_EQ(spot->attenuation[2], 0.0f);
  EXPECT_EQ(spot->brightness, 1.0f);
  EXPECT_EQ(spot->colour[3], 255);
  EXPECT_EQ(spot->shadow_level, 0);
  EXPECT_EQ(spot->dirty, 1);
  EXPECT_EQ(make(LIGHT_DIRECTIONAL)->shadow_level, 1);
  EXPECT_EQ(make(LIGHT_DIRECTIONAL)->get_frame(), nullptr);

  struct Case {
    int32_t type;
    D3DLIGHTTYPE device;
    bool lit;  // diffuse and specular carry the colour, ambient is black; else the reverse
  } cases[] = {{LIGHT_AMBIENT, D3DLIGHT_DIRECTIONAL, false},
               {LIGHT_DIRECTIONAL, D3DLIGHT_DIRECTIONAL, true},
               {LIGHT_SPOT, D3DLIGHT_SPOT, true},
               {LIGHT_POINT, D3DLIGHT_POINT, true}};
  for (const Case& c : cases) {
    auto l = make(c.type, 255, 51, 0);
    l->brightness = 0.5f;
    l->position = D3DVECTOR{10, 20, 30};
    l->attenuation[2] = 0.25f;
    ASSERT_TRUE(l->update());
    EXPECT_FALSE(l->update()) << "rebuilt only when dirty";
    const D3DLIGHT9& d = l->device_light;
    EXPECT_EQ(d.Type, c.device);
    const D3DCOLORVALUE& coloured = c.lit ? d.Diffuse : d.Ambient;
    const D3DCOLORVALUE& black = c.lit ? d.Ambient : d.Diffuse;
    // Brightness 0.5 scales the colour but not alpha: 255 gives 1.0 * 0.5 = 0.5, 51 gives 0.2 *
    // 0.5 = 0.1, and alpha stays 1.0.
    EXPECT_FLOAT_EQ(coloured.r, 0.5f);
    EXPECT_FLOAT_EQ(coloured.g, 0.1f);
    EXPECT_FLOAT_EQ(coloured.a, 1.0f);
    EXPECT_EQ(black.r, 0.0f);
    EXPECT_EQ(black.a, 1.0f);
    EXPECT_EQ(d.Specular.r, c.lit ? 0.5f : 0.0f);
    EXPECT_EQ(d.Position.x, 10.0f);
    EXPECT_EQ(d.Position.z, 30.0f);
    // Heading 0 and pitch pi/2 look straight down.
    EXPECT_NEAR(d.Direction.x, 0.0f, 1e-6);
    EXPECT_NEAR(d.Direction.z, -1.0f, 1e-6);
    EXPECT_EQ(d.Range, 10000.0f);
    EXPECT_EQ(d.Falloff, 1.0f);
    EXPECT_EQ(d.Attenuation2, 0.25f);
  }
}

TEST_F(LightTest, MovingTheParentFrameReplacesTheLight) {
  TransformFrame parent;
  auto point = make(LIGHT_POINT);
  point->position = D3DVECTOR{1, 2, 3};
  point->get_frame()->set_parent(&parent);
  ASSERT_TRUE(point->update());
  EXPECT_FALSE(point->update());
  parent.local._41 = 100.0f;
  // The parent's matrix was written directly, so it has to be invalidated for the light below it
  // to notice the move. The new x is 1 + 100 = 101.
  parent.invalidate();
  ASSERT_TRUE(point->update()) << "a moved parent makes the light dirty";
  EXPECT_EQ(point->device_light.Position.x, 101.0f);
  EXPECT_EQ(point->device_light.Position.y, 2.0f);
}

TEST_F(LightTest, CopyFromEqualsAndKeepsItsOwnLinks) {
  TransformFrame parent;
  parent.local._43 = 50.0f;
  parent.invalidate();
  auto spot = make(LIGHT_SPOT, 9, 8, 7);
  spot->position = D3DVECTOR{5, 6, 7};
  spot->get_frame()->set_parent(&parent);
  spot->enable();
  ASSERT_EQ(spot->get_slot(), 0);

  Light copy;
  // Starts as another type, so that equality after the copy also depends on the type being taken
  // over.
  copy.init(LIGHT_AMBIENT);
  copy.copy_from(*spot);
  EXPECT_TRUE(copy.equals(*spot));
  EXPECT_EQ(copy.get_slot(), -1);
  EXPECT_EQ(copy.dirty, 1);
  ASSERT_NE(copy.get_frame(), nullptr);
  EXPECT_EQ(copy.get_frame()->get_parent(), nullptr);
  // The parent's z of 50 plus the light's own 7 gives 57. Without a parent, the copy needs the
  // whole sum in its local matrix to stand in the same place.
  EXPECT_EQ(copy.get_frame()->local._43, 57.0f) << "the copy's root frame holds the other's world matrix";

  copy.colour[1] = 1;
  EXPECT_FALSE(copy.equals(*spot));
  auto directional = make(LIGHT_DIRECTIONAL);
  copy.copy_from(*directional);
  // A directional light has no frame, so the copy must drop the one it got from the spot light.
  EXPECT_EQ(copy.get_frame(), nullptr);
  EXPECT_TRUE(copy.equals(*directional));
  EXPECT_FALSE(copy.equals(*spot));
  spot->disable();
}

TEST_F(LightTest, ActiveAndShadowLevelRules) {
  auto point = make(LIGHT_POINT);
  EXPECT_TRUE(point->is_active());
  auto frameless = make(LIGHT_DIRECTIONAL);
  // Only the type is changed after init, so the frame that a point light needs was not created.
  frameless->type = LIGHT_POINT;
  EXPECT_FALSE(frameless->is_active()) << "a point light without a frame node";
  point->suppressed = 1;
  EXPECT_FALSE(point->is_active());
  auto off = make(LIGHT_AMBIENT);
  off->enabled = 0;
  EXPECT_FALSE(off->is_active());
  off->enabled = 1;
  // enabled is back at 1, so the type alone makes this light inactive.
  off->type = 4;
  EXPECT_FALSE(off->is_active());

  View view;
  struct Case {
    int32_t shadows, level;
    uint8_t suppress;
    // check_shadow_level() returns true for no map. A map needs shadows other than 0, a level of 1
    // or 2 and no suppression by the view; the last four cases each break one of these.
    bool no_map;
  } cases[] = {{1, 1, 0, false}, {1, 2, 0, false}, {3, 2, 0, false}, {1, 3, 0, true},
               {1, 0, 0, true},  {0, 1, 0, true},  {1, 1, 1, true}};
  auto sun = make(LIGHT_DIRECTIONAL);
  for (const Case& c : cases) {
    game_values.shadows = c.shadows;
    sun->shadow_level = c.level;
    view.suppress_shadow_maps = c.suppress;
    EXPECT_EQ(sun->check_shadow_level(&view), c.no_map) << c.shadows << " " << c.level << " " << int(c.suppress);
  }
}

}  // namespace QM_FILE_LOCAL
