#include "Engine/ar3d/TransformFrame.h"

#include "Engine/ar3d/Math3D.h"
#include "Engine/ilib/LinkedChain.h"

TransformFrame::~TransformFrame() {
  // Children outlive their parent as roots, never with a link to freed memory.
  while (m_first_child) m_first_child->detach();
  unlink();
}

void TransformFrame::init(void* user_data, FrameCallback callback) {
  m_parent = m_previous = m_next = m_first_child = m_last_child = nullptr;
  m_callback = callback;
  m_user_data = user_data;
  local = identity_matrix;
  world = local;
  dirty = 0;
}

void TransformFrame::unlink() {
  if (!m_parent) return;
  linked_chain::unlink(m_parent->m_first_child, m_parent->m_last_child, this, &TransformFrame::m_next,
                       &TransformFrame::m_previous);
  m_parent = m_previous = m_next = nullptr;
}

void TransformFrame::set_parent(TransformFrame* p) {
  if (p == m_parent) return;
  unlink();
  if (p) {
    m_parent = p;
    linked_chain::append(p->m_first_child, p->m_last_child, this, &TransformFrame::m_next, &TransformFrame::m_previous);
  }
  dirty = 1;
}

void TransformFrame::invalidate() {
  dirty = 1;
  if (m_callback) m_callback(m_user_data);
}

bool TransformFrame::recompute() {
  if (dirty == 0) return false;
  if (m_parent) {
    matrix_multiply(world, local, m_parent->world);
  } else {
    world = local;
  }
  if (m_callback) m_callback(m_user_data);
  for (TransformFrame* c = m_first_child; c; c = c->m_next) c->dirty = 1;
  dirty = 0;
  return true;
}

bool TransformFrame::update() {
  if (m_parent && m_parent->update()) dirty = 1;
  return recompute();
}

bool TransformFrame::update_tree() {
  bool changed = update();
  // Below this frame the walk goes parent first, so each child's ancestors are already up to
  // date: a changed parent has marked it dirty, and nothing above needs asking again.
  TransformFrame* f = m_first_child;
  while (f && f != this) {
    changed |= f->recompute();
    if (f->m_first_child) {
      f = f->m_first_child;
      continue;
    }
    while (f != this && !f->m_next) f = f->m_parent;
    if (f != this) f = f->m_next;
  }
  return changed;
}
