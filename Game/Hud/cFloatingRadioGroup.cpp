/*
 * Ties check boxes together so that checking one clears the rest. Drawing, mouse events, time and
 * resolution go to the members in the order they were added; a box reacts to the mouse first, and
 * the group then corrects the check marks and its selected index.
 */
#include "Game/Hud/cFloatingRadioGroup.h"

cFloatingRadioGroup::cFloatingRadioGroup() : cFloatingObject(PackPosition(-1, -1), -1, -1) {}

int16_t cFloatingRadioGroup::AddMember(std::unique_ptr<cFloatingCheckbox>&& member) {
  if (!member || m_memberCount >= kMaxMembers) return -1;
  const int16_t index = m_memberCount++;
  member->m_parent = this;
  member->m_id = index;
  // The first box starts out checked and selected, so a filled group has a choice before the first
  // click.
  member->m_checked = index == 0 ? 1 : 0;
  if (index == 0) m_selected = 0;
  m_members[index] = std::move(member);
  return index;
}

void cFloatingRadioGroup::SetSelected(int16_t index) {
  if (index == m_selected) return;
  for (int16_t i = 0; i < m_memberCount; ++i) m_members[i]->m_checked = i == index ? 1 : 0;
  m_selected = index;
}

void cFloatingRadioGroup::Draw(int32_t offset, const int16_t* clip) {
  if (!m_visible) return;
  for (int16_t i = 0; i < m_memberCount; ++i) m_members[i]->Draw(offset, clip);
}

bool cFloatingRadioGroup::OnMouse(int32_t position, int32_t button) {
  if (!m_visible || !m_mouseEnabled) return false;
  bool any = false;
  for (int16_t i = 0; i < m_memberCount; ++i) {
    cFloatingCheckbox* member = m_members[i].get();
    if (!member->OnMouse(position, button)) continue;
    any = true;
    // A click that unchecks the selected box is undone below, so the choice moves but does not
    // vanish.
    if (member->m_checked && i != m_selected)
      SetSelected(i);
    else if (!member->m_checked && i == m_selected)
      member->m_checked = 1;
  }
  return any;
}

void cFloatingRadioGroup::Update(uint32_t time) {
  for (int16_t i = 0; i < m_memberCount; ++i) m_members[i]->Update(time);
}

void cFloatingRadioGroup::SetResolution(int16_t resolutionClass) {
  for (int16_t i = 0; i < m_memberCount; ++i) m_members[i]->SetResolution(resolutionClass);
  m_resolution = resolutionClass;
}
