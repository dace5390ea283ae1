/*
 * Tests a tree of transform frames: how a change to one local matrix reaches the world matrices
 * below it, when owners are called back, and how child lists survive relinking and destruction.
 * Writing to local marks nothing by itself; invalidate() marks the frame and calls its owner, and
 * the world matrix is worked out later by get_world_matrix(), update() or update_tree(). Tests
 * that count callbacks first bring the tree to a clean state, since recomputing a frame calls back
 * too.
 */
#include "Engine/ar3d/TransformFrame.h"

#include "Engine/ar3d/Math3D.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace QM_FILE_LOCAL {

struct Counter {
  int calls = 0;
};

int count_call(void* data) {
  ++static_cast<Counter*>(data)->calls;
  return 0;
}

// A root, a child and a grandchild, each counting its callbacks; everything starts clean.
struct Chain {
  TransformFrame root, child, grandchild;
  Counter root_calls, child_calls, grandchild_calls;
  Chain() {
    root.init(&root_calls, count_call);
    child.init(&child_calls, count_call);
    grandchild.init(&grandchild_calls, count_call);
    child.set_parent(&root);
    grandchild.set_parent(&child);
    matrix_translation(child.local, D3DVECTOR{0, 5, 0});
    matrix_translation(grandchild.local, D3DVECTOR{0, 0, 7});
    // The locals above were written without invalidate(), which works because no world matrix has
    // been computed yet. This update computes them, and reset() then drops the callbacks it
    // caused.
    root.update_tree();
    reset();
  }
  void reset() { root_calls.calls = child_calls.calls = grandchild_calls.calls = 0; }
};

// Spells the child list as letters, the first frame in names being A. The second walk starts at
// the last child and puts each letter in front, so sound links give the same string twice: A then
// C reads "AC" both ways. A frame missing from names is skipped.
std::string order(const TransformFrame& parent, const std::vector<const TransformFrame*>& names) {
  std::string s;
  for (const TransformFrame* f = parent.get_first_child(); f; f = f->get_next_sibling()) {
    for (size_t i = 0; i < names.size(); ++i) {
      if (names[i] == f) s += static_cast<char>('A' + i);
    }
  }
  std::string back;
  for (const TransformFrame* f = parent.get_last_child(); f; f = f->get_previous_sibling()) {
    for (size_t i = 0; i < names.size(); ++i) {
      if (names[i] == f) back.insert(back.begin(), static_cast<char>('A' + i));
    }
  }
  EXPECT_EQ(s, back) << "both directions of the list agree";
  return s;
}

TEST(TransformFrame, AParentChangeReachesTheGrandchildOnce) {
  Chain c;
  matrix_rotation_z(c.root.local, 3.14159265f / 2);
  c.root.local._41 = 100;
  c.root.invalidate();
  EXPECT_EQ(c.root_calls.calls, 1) << "invalidating tells the owner at once";
  c.reset();

  const D3DMATRIX* world = c.grandchild.get_world_matrix();
  D3DMATRIX expected, child_world;
  // The local matrix goes on the left and the parent's world on the right. The root has no parent,
  // so its local serves as its world. The products must match exactly, so the order of the factors
  // here has to be the one the frames use.
  matrix_multiply(child_world, c.child.local, c.root.local);
  matrix_multiply(expected, c.grandchild.local, child_world);
  for (int i = 0; i < 4; ++i) {
    for (int j = 0; j < 4; ++j) EXPECT_EQ(world->m[i][j], expected.m[i][j]) << i << "," << j;
  }
  // By hand: the quarter turn takes the child's offset (0, 5, 0) to (-5, 0, 0), and the root's 100
  // makes x 95. The grandchild's 7 lies along the axis of rotation and is unchanged.
  EXPECT_NEAR(world->_41, 95, 1e-4f);
  EXPECT_NEAR(world->_43, 7, 1e-4f);
  EXPECT_EQ(c.root_calls.calls, 1);
  EXPECT_EQ(c.child_calls.calls, 1);
  EXPECT_EQ(c.grandchild_calls.calls, 1);

  c.reset();
  // Both updates return whether anything was recomputed, so a clean tree gives false and no
  // callbacks.
  EXPECT_FALSE(c.grandchild.update());
  EXPECT_FALSE(c.root.update_tree());
  EXPECT_EQ(c.root_calls.calls + c.child_calls.calls + c.grandchild_calls.calls, 0);
}

TEST(TransformFrame, TreeUpdateRecomputesEverythingBelowAChange) {
  Chain c;
  c.child.local._42 = 6;
  c.child.invalidate();
  c.reset();
  // The root is clean, yet the walk must go on below it to find the changed child. The grandchild
  // was never marked by hand but depends on the child, so it is recomputed as well.
  EXPECT_TRUE(c.root.update_tree());
  EXPECT_EQ(c.root_calls.calls, 0) << "nothing above the change is recomputed";
  EXPECT_EQ(c.child_calls.calls, 1);
  EXPECT_EQ(c.grandchild_calls.calls, 1);
  EXPECT_EQ(c.grandchild.world._42, 6);
  EXPECT_FALSE(c.root.update_tree());
}

TEST(TransformFrame, InvalidateCallsBackEvenWhenAlreadyDirty) {
  Chain c;
  c.child.invalidate();
  c.child.invalidate();
  EXPECT_EQ(c.child_calls.calls, 2);
  EXPECT_TRUE(c.child.is_dirty());
}

TEST(TransformFrame, ChildrenKeepTheirOrderAcrossRelinking) {
  TransformFrame parent, a, b, c, other;
  const std::vector<const TransformFrame*> names = {&a, &b, &c};
  a.set_parent(&parent);
  b.set_parent(&parent);
  c.set_parent(&parent);
  EXPECT_EQ(order(parent, names), "ABC");

  // Linking leaves frames dirty, so the tree is cleaned first; otherwise the check on b could not
  // tell an ignored call from a repeated link.
  parent.update_tree();
  b.set_parent(&parent);
  EXPECT_FALSE(b.is_dirty()) << "the same parent again changes nothing";

  b.detach();
  EXPECT_EQ(order(parent, names), "AC");
  EXPECT_TRUE(b.is_dirty());
  EXPECT_EQ(b.get_parent(), nullptr);
  EXPECT_EQ(b.get_next_sibling(), nullptr);
  EXPECT_EQ(b.get_previous_sibling(), nullptr);

  b.set_parent(&parent);
  EXPECT_EQ(order(parent, names), "ACB");
  // Moves a straight from one parent to another without detach(), so set_parent itself must take
  // it out of the old list.
  a.set_parent(&other);
  EXPECT_EQ(order(parent, names), "CB");
  EXPECT_EQ(order(other, names), "A");

  // Cleaned first, so that the mark seen below can only come from detach(). The frame keeps its
  // own children.
  other.update_tree();
  other.detach();
  EXPECT_TRUE(other.is_dirty()) << "detaching a root marks it";
  EXPECT_EQ(other.get_first_child(), &a);
}

TEST(TransformFrame, TreeUpdateVisitsChildrenInOrder) {
  std::string visits;
  struct Named {
    std::string* log;
    char name;
  };
  auto note = [](void* data) {
    Named* n = static_cast<Named*>(data);
    *n->log += n->name;
    return 0;
  };
  TransformFrame root, a, b, c, a1;
  Named na{&visits, 'A'}, nb{&visits, 'B'}, nc{&visits, 'C'}, na1{&visits, 'a'};
  a.set_callback(&na, note);
  b.set_callback(&nb, note);
  c.set_callback(&nc, note);
  a1.set_callback(&na1, note);
  a.set_parent(&root);
  b.set_parent(&root);
  c.set_parent(&root);
  a1.set_parent(&a);
  root.invalidate();
  root.update_tree();
  // Parents come before their children, and siblings follow the order of linking. The log is never
  // cleared, so this also shows that neither set_parent nor invalidating the root called the
  // frames below it.
  EXPECT_EQ(visits, "AaBC");
}

TEST(TransformFrame, DestroyingAFrameFreesItsChildren) {
  TransformFrame child, sibling;
  auto parent = std::make_unique<TransformFrame>();
  TransformFrame grandparent;
  parent->set_parent(&grandparent);
  sibling.set_parent(&grandparent);
  child.set_parent(parent.get());
  parent.reset();
  EXPECT_EQ(child.get_parent(), nullptr);
  EXPECT_TRUE(child.is_dirty());
  // The destroyed frame was the first child, so its removal must move the head of the list on and
  // clear the sibling's backward link, or both would point to freed memory.
  EXPECT_EQ(grandparent.get_first_child(), &sibling);
  EXPECT_EQ(sibling.get_previous_sibling(), nullptr);
  // The freed child is a root now: its world is its own local.
  child.local._41 = 3;
  // The local was changed without invalidate(); the new value is picked up because losing its
  // parent had already left the child dirty.
  EXPECT_EQ(child.get_world_matrix()->_41, 3);
}

}  // namespace QM_FILE_LOCAL
