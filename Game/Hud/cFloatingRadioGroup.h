// Up to ten check boxes of which exactly one is checked. The group has no area of its own; its
// members' positions are in the space of the panel that holds it.
#pragma once

#include <memory>

#include "Game/Hud/cFloatingCheckbox.h"

class cFloatingRadioGroup : public cFloatingObject {
public:
  enum { kMaxMembers = 10 };

  cFloatingRadioGroup();
  ~cFloatingRadioGroup() override = default;

  void Draw(int32_t offset, const int16_t* clip) override;
  bool OnMouse(int32_t position, int32_t button) override;
  void Update(uint32_t time) override;
  void SetResolution(int16_t resolutionClass) override;

  // Takes the check box; its index, or -1 when the group is full (the box stays the caller's).
  int16_t AddMember(std::unique_ptr<cFloatingCheckbox>&& member);
  void SetSelected(int16_t index);
  cFloatingCheckbox* GetMember(int16_t index) const {
    return index >= 0 && index < m_memberCount ? m_members[index].get() : nullptr;
  }

  std::unique_ptr<cFloatingCheckbox> m_members[kMaxMembers];
  int16_t m_memberCount = 0;
  int16_t m_selected = -1;
};
