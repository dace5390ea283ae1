// The HUD's root classes and leaf widgets: image conversion between resolution classes, the
// clip, the mouse rule and the press and release of buttons, check boxes, radio groups and texts.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "Game/Hud/cFloatingButton.h"
#include "Game/Hud/cFloatingCheckbox.h"
#include "Game/Hud/cFloatingGraphic.h"
#include "Game/Hud/cFloatingRadioGroup.h"
#include "Game/Hud/cFloatingText.h"
#include "Game/Hud/cFloatingManager.h"

namespace QM_FILE_LOCAL {

// Drives single widgets by calling OnMouse on them with a packed position and a button number,
// then checks what they store and which callbacks they make. Hover and Click append one line per
// call to g_Calls, so comparing the whole list also proves the order and that no further call
// came. The widgets share the manager's m_mouseTaken flag: Pass clears it to get a separate mouse
// pass, while a test that wants several widgets in one pass sets the flag itself. The image, clip
// and caption tests use no mouse.
std::vector<std::string> g_Calls;
void Hover(int16_t id, int32_t entered) {
  g_Calls.push_back("hover " + std::to_string(id) + " " + std::to_string(entered));
}
void Click(int16_t id, int32_t pressed, int32_t button) {
  g_Calls.push_back("click " + std::to_string(id) + " " + std::to_string(pressed) + " " + std::to_string(button));
}

class FloatingWidgetTest : public ::testing::Test {
protected:
  void SetUp() override { g_Calls.clear(); }
  // The manager is a singleton that outlives the test, so a flag left at 1 would make a later
  // direct OnMouse call count as outside.
  void TearDown() override { cFloatingManager::GetInstance()->m_mouseTaken = 0; }
  // One mouse pass of the manager over one widget.
  static bool Pass(cFloatingObject& widget, int16_t x, int16_t y, int32_t button) {
    cFloatingManager::GetInstance()->m_mouseTaken = 0;
    return widget.OnMouse(PackPosition(x, y), button);
  }
  static cFloatingImage Image(int16_t dx, int16_t dy) {
    return cFloatingObject::PackImage(3, 10, 20, 30, 40, 255, dx, dy, 0, 0);
  }
};

TEST_F(FloatingWidgetTest, ImagesScaleTheirOffsetsBetweenResolutionClasses) {
  const cFloatingImage image = Image(100, 100);
  EXPECT_EQ(image.destWidth, 30) << "a zero destination size takes the source's";
  EXPECT_EQ(image.destHeight, 40);
  // From class 2 to class 5 an offset of 100 becomes 64 on both axes. Only the offset scales:
  // destination width 30 and source x 10 stay.
  const cFloatingImage big = BuildFloatingImage(2, 5, image);
  EXPECT_EQ(big.destX, 64);
  EXPECT_EQ(big.destY, 64);
  EXPECT_EQ(big.destWidth, 30);
  EXPECT_EQ(big.sourceX, 10);
  for (int16_t to : {0, 1, 2}) EXPECT_EQ(BuildFloatingImage(2, to, image).destX, 100) << to;
  EXPECT_EQ(BuildFloatingImage(2, 99, image).destX, 100) << "an unknown class counts as class 2";

  // A graphic laid out for class 5 stores converted records and converts them back.
  cFloatingGraphic graphic(PackPosition(0, 0), 50, 50);
  // The class is set before the image is added, so the record is stored as 64; going back to class
  // 2 must give 100 again.
  graphic.SetResolution(5);
  graphic.AddImage(image, kImageBase);
  graphic.AddImage(image, kImageHover);  // not a graphic's list
  ASSERT_EQ(graphic.m_images.size(), 1);
  EXPECT_EQ(graphic.m_images[0].destX, 64);
  graphic.SetResolution(2);
  EXPECT_EQ(graphic.m_images[0].destX, 100);
  ASSERT_NE(graphic.SetImage(Image(7, 8)), nullptr);
  EXPECT_EQ(graphic.m_images.size(), 1);

  // A check box fills every list with flags 0xff (the overlay is 0x100).
  cFloatingCheckbox box(PackPosition(0, 0), 20, 20, 0);
  box.SetImage(image, 0xff);
  for (const cFloatingImageList* list :
       {&box.m_images, &box.m_hoverImages, &box.m_pressedImages, &box.m_disabledImages, &box.m_checkedImages,
        &box.m_checkedHoverImages, &box.m_checkedPressedImages, &box.m_checkedDisabledImages})
    EXPECT_EQ(list->size(), 1);
  EXPECT_EQ(box.m_disabledOverlayImages.size(), 0);
}

TEST_F(FloatingWidgetTest, TheClipGivesPercentagesAndCutsTheSource) {
  cFloatingGraphic graphic(PackPosition(0, 0), 100, 50);
  // The rectangle is x, y, width, height. The graphic covers x 100 to 200 and y 10 to 60, and the
  // clip ends at x 150, so m_clip reads left 0, top 0, right 50, bottom 100, in percent of the
  // object.
  const int16_t leftHalf[4] = {0, 0, 150, 100};
  graphic.ComputeClip(leftHalf, PackPosition(100, 10));
  EXPECT_EQ(graphic.m_clipState, cFloatingObject::kClipPart);
  EXPECT_EQ(graphic.m_clip[0], 0);
  EXPECT_EQ(graphic.m_clip[2], 50);
  EXPECT_EQ(graphic.m_clip[1], 0);
  EXPECT_EQ(graphic.m_clip[3], 100);
  int16_t src[4] = {200, 0, 64, 32};
  float dst[2] = {100.0f, 10.0f};
  int16_t size[2] = {100, 50};
  // ClipPiece changes its arguments in place, by the percentages of the last ComputeClip: source
  // width 64 becomes 32 and drawn width 100 becomes 50. The position stays, as nothing is cut on
  // the left.
  ASSERT_TRUE(graphic.ClipPiece(src, dst, size));
  EXPECT_EQ(src[0], 200) << "the left half of the source, whatever its x";
  EXPECT_EQ(src[2], 32);
  EXPECT_EQ(size[0], 50);
  EXPECT_EQ(size[1], 50);
  EXPECT_FLOAT_EQ(dst[0], 100.0f);

  // Rectangles that only touch the graphic hide it: the second starts at x 200, its right edge,
  // and the third at y 60, its lower edge (10 + 50). The last covers x 150 to 250 and keeps the
  // right half.
  const struct {
    int16_t rect[4];
    int32_t state;
  } cases[] = {{{0, 0, 1024, 768}, cFloatingObject::kClipWhole},
               {{200, 0, 50, 50}, cFloatingObject::kClipHidden},
               {{0, 60, 500, 50}, cFloatingObject::kClipHidden},
               {{150, 0, 100, 100}, cFloatingObject::kClipPart}};
  for (const auto& c : cases) {
    graphic.ComputeClip(c.rect, PackPosition(100, 10));
    EXPECT_EQ(graphic.m_clipState, c.state) << c.rect[0] << "," << c.rect[1];
  }
  graphic.ComputeClip(nullptr, PackPosition(100, 10));
  EXPECT_EQ(graphic.m_clipState, cFloatingObject::kClipWhole);

  // An object without area shows nothing through a clip rather than dividing by its size.
  for (int16_t w : {0, -1}) {
    cFloatingGraphic empty(PackPosition(0, 0), w, 10);
    empty.ComputeClip(leftHalf, PackPosition(100, 10));
    EXPECT_EQ(empty.m_clipState, cFloatingObject::kClipHidden) << w;
    cFloatingGraphic flat(PackPosition(0, 0), 10, w);
    flat.ComputeClip(leftHalf, PackPosition(100, 10));
    EXPECT_EQ(flat.m_clipState, cFloatingObject::kClipHidden) << w;
  }
}

TEST_F(FloatingWidgetTest, ButtonPressMoveOutAndReleaseGivesNoReleaseCall) {
  cFloatingButton button(PackPosition(100, 100), 50, 20);
  button.m_id = 7;
  button.m_hoverCallback = &Hover;
  button.m_clickCallback = &Click;
  EXPECT_TRUE(Pass(button, 120, 110, 0));
  EXPECT_TRUE(Pass(button, 120, 110, 1));
  EXPECT_EQ(button.m_mouseState, cFloatingObject::kStateLeft);
  EXPECT_TRUE(Pass(button, 121, 110, 1));  // held: the hover call again on every pass
  // Leaving while held ends the hover and drops the press, so the release in the next pass has
  // nothing to report: the four expected lines come from the first four passes.
  EXPECT_FALSE(Pass(button, 300, 110, 1));
  EXPECT_FALSE(Pass(button, 300, 110, 0));
  EXPECT_EQ(g_Calls, (std::vector<std::string>{"hover 7 1", "click 7 1 1", "hover 7 1", "hover 7 0"}));

  // A full click in place, with the right button, reports the held button on release.
  g_Calls.clear();
  Pass(button, 120, 110, 0);
  Pass(button, 120, 110, 2);
  // The release pass carries button 0, so the 2 in the last call comes from the press state the
  // button kept.
  Pass(button, 120, 110, 0);
  EXPECT_EQ(g_Calls, (std::vector<std::string>{"hover 7 1", "click 7 1 2", "click 7 0 2"}));
  EXPECT_EQ(button.m_mouseState, cFloatingObject::kStateHover);

  // The mouse already taken in this pass counts as outside.
  g_Calls.clear();
  // Pass would clear the flag, so OnMouse is called directly. The button still hovers from the
  // click above, which is why it now reports a leave.
  cFloatingManager::GetInstance()->m_mouseTaken = 1;
  EXPECT_FALSE(button.OnMouse(PackPosition(120, 110), 0));
  EXPECT_EQ(g_Calls, (std::vector<std::string>{"hover 7 0"}));

  // A disabled button takes the mouse and hovers, but is not pressed.
  g_Calls.clear();
  button.m_enabled = 0;
  EXPECT_TRUE(Pass(button, 120, 110, 0));
  EXPECT_TRUE(Pass(button, 120, 110, 1));
  EXPECT_EQ(g_Calls, (std::vector<std::string>{"hover 7 1"}));
}

TEST_F(FloatingWidgetTest, EdgesHoverAButtonButNotACheckBoxOrGraphic) {
  cFloatingButton button(PackPosition(100, 100), 50, 20);
  cFloatingCheckbox box(PackPosition(100, 100), 50, 20, 0);
  cFloatingGraphic graphic(PackPosition(100, 100), 50, 20);
  cFloatingText text(PackPosition(100, 100), 50, 20, 0, "x");
  // The button's left edge, x 100, is inside and its right edge, 150, is not. For the other three
  // widgets x 100 is still outside and 101 is inside.
  EXPECT_TRUE(Pass(button, 100, 100, 0));
  EXPECT_FALSE(Pass(button, 150, 110, 0));
  for (cFloatingObject* w : std::initializer_list<cFloatingObject*>{&box, &graphic, &text}) {
    EXPECT_FALSE(Pass(*w, 100, 110, 0));
    EXPECT_TRUE(Pass(*w, 101, 110, 0));
  }
  // With two graphics under the mouse in one pass only the first asked hovers.
  cFloatingGraphic other(PackPosition(90, 90), 50, 50);
  other.m_hoverCallback = &Hover;
  other.m_id = 2;
  // This graphic is made to hover first, so that losing the mouse shows as a call. Below, the flag
  // is cleared once for both graphics, and the second gets a leave although the position is inside
  // it.
  Pass(other, 110, 110, 0);
  g_Calls.clear();
  cFloatingManager::GetInstance()->m_mouseTaken = 0;
  EXPECT_TRUE(graphic.OnMouse(PackPosition(110, 110), 0));
  EXPECT_FALSE(other.OnMouse(PackPosition(110, 110), 0));
  EXPECT_EQ(g_Calls, (std::vector<std::string>{"hover 2 0"}));
}

TEST_F(FloatingWidgetTest, CheckBoxesFlipOnReleaseAndIgnoreTheMiddleButton) {
  cFloatingCheckbox box(PackPosition(10, 10), 20, 20, 0);
  box.m_clickCallback = &Click;
  Pass(box, 15, 15, 0);
  // Button 3 leaves the box hovering, not pressed, so the following pass with button 0 is no
  // release and the mark stays 0.
  Pass(box, 15, 15, 3);
  EXPECT_EQ(box.m_mouseState, cFloatingObject::kStateHover);
  Pass(box, 15, 15, 0);
  EXPECT_EQ(box.m_checked, 0);
  Pass(box, 15, 15, 2);
  Pass(box, 15, 15, 2);  // no repeated hover call while held
  Pass(box, 15, 15, 0);
  EXPECT_EQ(box.m_checked, 1);
  EXPECT_EQ(g_Calls, (std::vector<std::string>{"click 0 1 2", "click 0 0 2"}));
}

TEST_F(FloatingWidgetTest, ARadioGroupKeepsOneCheckedAndTakesTen) {
  cFloatingRadioGroup group;
  for (int16_t i = 0; i < 3; ++i)
    EXPECT_EQ(group.AddMember(
                  std::make_unique<cFloatingCheckbox>(PackPosition(static_cast<int16_t>(10 + 30 * i), 10), 20, 20, 1)),
              i);
  EXPECT_EQ(group.m_selected, 0);
  EXPECT_EQ(group.GetMember(1)->m_checked, 0);
  EXPECT_EQ(group.GetMember(2)->m_parent, &group);
  EXPECT_EQ(group.GetMember(2)->m_id, 2);

  const auto clickAt = [&](int16_t x) {
    Pass(group, x, 15, 0);
    Pass(group, x, 15, 1);
    Pass(group, x, 15, 0);
  };
  // The boxes start at x 10, 40 and 70, so x 75 hits the third. The second round clicks it while
  // checked: it must keep its mark, not flip off as a lone check box would.
  for (int round = 0; round < 2; ++round) {
    clickAt(75);
    EXPECT_EQ(group.m_selected, 2) << round;
    for (int16_t i = 0; i < 3; ++i) EXPECT_EQ(group.GetMember(i)->m_checked, i == 2 ? 1 : 0) << round << " " << i;
  }

  for (int16_t i = 3; i < 10; ++i) EXPECT_EQ(group.AddMember(std::make_unique<cFloatingCheckbox>(0, 5, 5, 0)), i);
  auto eleventh = std::make_unique<cFloatingCheckbox>(0, 5, 5, 0);
  // std::move alone takes nothing; the pointer empties only if AddMember moves from it, which it
  // must not do when it returns -1.
  EXPECT_EQ(group.AddMember(std::move(eleventh)), -1);
  EXPECT_NE(eleventh, nullptr) << "a refused box stays the caller's";
  EXPECT_EQ(group.m_memberCount, 10);
  group.SetResolution(5);
  EXPECT_EQ(group.GetMember(9)->m_resolution, 5);
}

TEST_F(FloatingWidgetTest, CaptionsAreBoundedAndTextsAreShared) {
  cFloatingButton button(0, 10, 10);
  const std::string longText(150, 'a');
  button.SetCaption(longText.c_str());
  EXPECT_EQ(std::strlen(button.GetCaption()), 99u);
  // A two-byte character across the 99th byte is dropped whole.
  const std::string wide = std::string(98, 'b') + "\xC3\xA9" + "c";
  button.SetCaption(wide.c_str());
  EXPECT_EQ(std::string(button.GetCaption()), std::string(98, 'b'));
  button.SetCaption(nullptr);
  EXPECT_STREQ(button.GetCaption(), "");
  button.SetCaption("Attack");
  // A button hands out a separate string that the caller deletes, so writing to it leaves the
  // caption alone. A text widget hands out its own string, so the Assign further down changes the
  // widget.
  std::unique_ptr<cString> copy(button.GetText());
  copy->Assign("Changed");
  EXPECT_STREQ(button.GetCaption(), "Attack");

  cFloatingText text(0, 10, 10, 0, "Gold");
  text.GetText()->Assign("Iron");
  EXPECT_STREQ(text.m_text.GetText(), "Iron");
  EXPECT_EQ(text.m_colour[0], -1);
  text.SetColour(255, 0, 0);
  EXPECT_EQ(text.m_colour[1], 0);
}

}  // namespace QM_FILE_LOCAL
