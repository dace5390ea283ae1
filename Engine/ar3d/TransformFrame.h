// A node of the transform hierarchy: a local matrix relative to a parent and a lazily
// recomputed world matrix (local x parent's world). Bones, actors and their attachments,
// lights and cameras are frames. Frames do not own one another; destroying a frame unlinks it
// from its parent and sets its children free as roots, so no link ever points at a dead frame.
#pragma once

#include <cstdint>

#include "Platform/d3d9/D3D9Types.h"

// Called with the owner's data whenever the frame is invalidated or its world matrix is
// recomputed; the result is ignored.
typedef int (*FrameCallback)(void* user_data);

class TransformFrame {
public:
  TransformFrame() { init(); }
  ~TransformFrame();
  TransformFrame(const TransformFrame&) = delete;
  TransformFrame& operator=(const TransformFrame&) = delete;

  // Unlinked, identity matrices, clean.
  void init(void* user_data, FrameCallback callback);
  void init() { init(nullptr, nullptr); }
  // Moves the frame to the end of p's children (or makes it a root) and marks it dirty; the
  // callback is not called. Setting the present parent again changes nothing.
  void set_parent(TransformFrame* p);
  // A root is marked dirty too, though it has nothing to leave.
  void detach() {
    set_parent(nullptr);
    dirty = 1;
  }
  void set_callback(void* user_data, FrameCallback callback) {
    m_user_data = user_data;
    m_callback = callback;
  }
  // Marks the frame dirty and tells the owner, even when it was dirty already.
  void invalidate();
  // Brings the parent chain up to date, then recomputes world when this frame or an ancestor
  // changed; true when it did.
  bool update();
  const D3DMATRIX* get_world_matrix() {
    update();
    return &world;
  }
  // Updates this frame and every frame below it, in child order; true when any was recomputed.
  bool update_tree();

  TransformFrame* get_parent() const { return m_parent; }
  TransformFrame* get_first_child() const { return m_first_child; }
  TransformFrame* get_last_child() const { return m_last_child; }
  TransformFrame* get_next_sibling() const { return m_next; }
  TransformFrame* get_previous_sibling() const { return m_previous; }
  bool is_dirty() const { return dirty != 0; }

  // Owners write local directly, then invalidate.
  D3DMATRIX local;

private:
  // Recomputes when dirty, taking the parent's world as it stands.
  bool recompute();
  void unlink();

  TransformFrame* m_parent;
  TransformFrame* m_previous;
  TransformFrame* m_next;
  TransformFrame* m_first_child;
  TransformFrame* m_last_child;
  int32_t dirty;

public:
  // The cached world matrix; skinning reads it straight from arrays of frames.
  D3DMATRIX world;

private:
  FrameCallback m_callback;
  void* m_user_data;
};
