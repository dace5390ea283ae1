/*
 * Checks what editor panes share: widget events passed on to one handler function, and an instance
 * made on demand. A probe screen records the widget ids its handler gets, while the city pane goes
 * through creation, destruction and creation again. The record is static and outlives the probe,
 * so it is cleared before the probe is made and between groups of events.
 */
#include <gtest/gtest.h>

#include <vector>

#include "Game/Editor/cCityEditorPane.h"
#include "Game/Editor/cSimpleMenu.h"

namespace QM_FILE_LOCAL {

// A screen over the template that notes what reaches its handler, and sends itself a click
// while it is being built, as a description's widgets may.
class cProbeMenu : public cEditorPane<cProbeMenu> {
public:
  cProbeMenu() {
    // Must stay ahead of the assignment below. With the handler already set, this click would be
    // recorded and return 7 instead of 0.
    clickWhileBuilding = static_cast<cVorlMenu*>(this)->OnClick(3, 0, 0);
    m_handler = &Handle;
  }
  static int16_t Handle(cSimpleMenu<cProbeMenu>*, int32_t widget) {
    calls.push_back(widget);
    // Any value but 0 will do, since 0 is what an event without a handler returns.
    return 7;
  }
  int16_t clickWhileBuilding = -1;
  static inline std::vector<int32_t> calls;
};

TEST(SimpleMenu, EveryForwardedKindOfEventReachesTheHandlerWithTheWidgetIdAlone) {
  cProbeMenu::calls.clear();
  cProbeMenu* menu = cProbeMenu::GetInstance();
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(menu->clickWhileBuilding, 0) << "before the handler is set an event does nothing";
  EXPECT_TRUE(cProbeMenu::calls.empty());

  cVorlMenu* base = menu;
  EXPECT_EQ(base->OnClick(41, 5, 6), 7);
  EXPECT_EQ(base->OnEdit(41, 99), 7);
  EXPECT_EQ(base->OnListSel(41, 2), 7);
  EXPECT_EQ(base->OnScroll(41, 30), 7);
  EXPECT_EQ(base->OnDropSel(41, 1), 7);
  EXPECT_EQ(cProbeMenu::calls, std::vector<int32_t>(5, 41)) << "one call per event, the same for every kind";

  cProbeMenu::calls.clear();
  EXPECT_EQ(base->OnRClick(41, 5, 6), 0);
  EXPECT_EQ(base->OnHover(41, 5, 6, 1), 0);
  EXPECT_EQ(base->OnListDbl(41, 2), 0);
  EXPECT_TRUE(cProbeMenu::calls.empty()) << "right clicks, hovering and double clicks stay the screen's";
  cProbeMenu::DestroyInstance();
}

TEST(SimpleMenu, APaneIsMadeOnFirstUseAndFreshAfterItsDestruction) {
  cCityEditorPane::DestroyInstance();  // never made: nothing happens
  EXPECT_FALSE(cCityEditorPane::HasInstance());
  cCityEditorPane* pane = cCityEditorPane::GetInstance();
  ASSERT_NE(pane, nullptr);
  EXPECT_EQ(cCityEditorPane::GetInstance(), pane);
  EXPECT_NE(pane->m_handler, nullptr) << "an editor pane always sets its handler";
  // Gives the pane an object to forget: the one made after the destruction must report
  // kNoInstance.
  pane->Edit(12);
  cCityEditorPane::DestroyInstance();
  EXPECT_FALSE(cCityEditorPane::HasInstance());
  cCityEditorPane::DestroyInstance();
  EXPECT_EQ(cCityEditorPane::GetInstance()->m_object, kNoInstance) << "a fresh pane";
  cCityEditorPane::DestroyInstance();
}

}  // namespace QM_FILE_LOCAL
