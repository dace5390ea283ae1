/*
 * Decides which sectors a camera can see through a chain of four-cornered openings, and by which
 * planes each one is clipped. The corners have to be set first, because linking reads their plane
 * to tell the two sides apart. portal_collect_visible() then walks outward from the camera's
 * sector, counts the portals that lead into each sector it reaches, and settles the clip planes in
 * sweeps over that list. The counts and progress marks live in the scene objects and portals
 * themselves, so two walks over the same scene must not overlap.
 */
#include "Engine/ar3d/Portal.h"

#include <algorithm>
#include <cstring>

#include "Engine/ar3d/PlaneMath.h"
#include "Engine/ar3d/Scene.h"
#include "Engine/ar3d/SceneObject.h"
#include "Engine/ar3d/VectorLib.h"
#include "Engine/ar3d/View.h"

namespace {

D3DVECTOR centre_of(const D3DVECTOR c[4]) {
  return D3DVECTOR{(c[0].x + c[1].x + c[2].x + c[3].x) / 4.0f, (c[0].y + c[1].y + c[2].y + c[3].y) / 4.0f,
                   (c[0].z + c[1].z + c[2].z + c[3].z) / 4.0f};
}

// Edge planes through the eye face the opening's inside.
D3DXPLANE edge_plane(const D3DVECTOR& eye, const D3DVECTOR& a, const D3DVECTOR& b, bool flip) {
  D3DXPLANE p;
  plane_from_points(&p, eye, a, b);
  if (flip) p = D3DXPLANE(-p.a, -p.b, -p.c, -p.d);
  return p;
}

// With the corners running round the opening in one direction, the centre lies on the same side of
// the four edge planes, so testing the first edge tells whether they must be negated.
bool flipped(const D3DVECTOR& eye, const D3DVECTOR c[4]) {
  D3DXPLANE p;
  plane_from_points(&p, eye, c[0], c[1]);
  return plane_distance(p, centre_of(c)) < 0.0f;
}

}  // namespace

void Portal::construct() { std::memset(static_cast<void*>(this), 0, sizeof *this); }

void Portal::destroy() { sectors[0] = sectors[1] = nullptr; }

void Portal::set_corners(const D3DVECTOR& p0, const D3DVECTOR& p1, const D3DVECTOR& p2, const D3DVECTOR& p3) {
  D3DVECTOR u, w;
  cross_product(u, vector_sub(p1, p0), vector_sub(p2, p1));
  cross_product(w, vector_sub(p2, p1), vector_sub(p3, p2));
  if (dot_product(u, w) < 0.0f) {
    corners[0] = p0;
    corners[1] = p2;
    corners[2] = p1;
    corners[3] = p3;
  } else {
    corners[0] = p0;
    corners[1] = p1;
    corners[2] = p2;
    corners[3] = p3;
  }
  plane_from_points(&plane, corners[0], corners[1], corners[2]);
  bounds.min = bounds.max = corners[0];
  for (int i = 1; i < 4; ++i) {
    bounds.min.x = std::min(bounds.min.x, corners[i].x);
    bounds.min.y = std::min(bounds.min.y, corners[i].y);
    bounds.min.z = std::min(bounds.min.z, corners[i].z);
    bounds.max.x = std::max(bounds.max.x, corners[i].x);
    bounds.max.y = std::max(bounds.max.y, corners[i].y);
    bounds.max.z = std::max(bounds.max.z, corners[i].z);
  }
}

// Sector 1's box centre alone decides which sector becomes a; sector 2 is not tested. The open
// flags move with their sectors: if the centre lies at distance -3, sector 2 becomes sectors[0]
// and open2 becomes open_into_a.
bool Portal::link(SceneObject* s1, uint8_t open1, SceneObject* s2, uint8_t open2) {
  if (!s1 || !s2) return false;
  s1->add_portal(this);
  s2->add_portal(this);
  const BoundingBox& b = s1->bounds;
  const D3DVECTOR mid{(b.min.x + b.max.x) * 0.5f, (b.min.y + b.max.y) * 0.5f, (b.min.z + b.max.z) * 0.5f};
  if (plane_distance(plane, mid) >= 0.0f) {
    sectors[0] = s1;
    sectors[1] = s2;
    open_into_a = open1;
    open_into_b = open2;
  } else {
    sectors[0] = s2;
    sectors[1] = s1;
    open_into_a = open2;
    open_into_b = open1;
  }
  return true;
}

SceneObject* Portal::other_side(const SceneObject* sector) const {
  if (sector == sectors[0]) return sectors[1];
  if (sector == sectors[1]) return sectors[0];
  return nullptr;
}

// The eye must be on the sector's own side, and the way out must be open. From sectors[0] an eye
// at distance 2 passes if open_into_b is set; from sectors[1] it fails. The negated comparisons
// also refuse an eye exactly on the plane.
bool Portal::visible_from(const SceneObject* sector, View* view) const {
  const float d = plane_distance(plane, view->camera.target);
  if (sector == sectors[0] && (!open_into_b || !(d > 0.0f))) return false;
  if (sector == sectors[1] && sector != sectors[0] && (!open_into_a || !(d < 0.0f))) return false;
  return in_view(view);
}

bool Portal::in_view(View* view) const { return view->classify_box_beyond_near(&bounds) != 0; }

// A box is refused only when its farthest point is behind one of the planes, so a box just outside
// a corner where two planes meet can still pass. With no planes the answer is true.
bool Portal::inside_planes(const D3DXPLANE* planes, int count) const {
  for (int i = 0; i < count; ++i) {
    float lo, hi;
    plane_box_distance_range(planes[i], bounds, &lo, &hi);
    if (hi < 0.0f) return false;
  }
  return true;
}

// Limits the view beyond by the opening's edges and by what already limits the sector in front.
// Each corner gets one bit per plane it lies behind. An edge with both ends behind the same source
// plane is out of sight, so that plane is kept in its place. An edge with both ends behind one
// frustum plane adds nothing. The other edges give a plane through the eye.
bool Portal::clip_planes_through(const SceneObject* sector, View* view, const D3DXPLANE* source, int source_count,
                                 D3DXPLANE* out, int32_t* out_count) const {
  if (!other_side(sector) || !visible_from(sector, view)) return false;
  source_count = std::max(0, std::min(source_count, 32));
  uint32_t view_bits[5] = {}, source_bits[5] = {};
  for (int i = 0; i < 4; ++i) {
    for (int j = 1; j <= 5; ++j) {
      D3DXPLANE f;
      if (view->get_frustum_plane(j, &f) && plane_distance(f, corners[i]) < 0.0f) view_bits[i] |= 1u << j;
    }
    for (int k = 0; k < source_count; ++k)
      if (plane_distance(source[k], corners[i]) < 0.0f) source_bits[i] |= 1u << k;
  }
  view_bits[4] = view_bits[0];
  source_bits[4] = source_bits[0];
  // A sector holds at most six planes: the first six found are kept.
  int32_t n = 0;
  uint32_t kept = 0;
  // Edge planes need a single eye point. With a non-zero projection nothing is gathered, the count
  // becomes 0 and the sector beyond is left unclipped.
  if (view->camera.projection == 0) {
    const D3DVECTOR eye = view->camera.target;
    const bool flip = flipped(eye, corners);
    for (int i = 0; i < 4; ++i) {
      const uint32_t common = source_bits[i] & source_bits[i + 1];
      if (common) {
        kept |= common;
      } else if ((view_bits[i] & view_bits[i + 1]) == 0 && n < SCENE_OBJECT_CLIP_PLANES) {
        out[n++] = edge_plane(eye, corners[i], corners[(i + 1) & 3], flip);
      }
    }
  }
  // The edge planes are already written by now, so out must not be the array that source points
  // to.
  for (int k = 0; k < source_count && n < SCENE_OBJECT_CLIP_PLANES; ++k)
    if (kept & (1u << k)) out[n++] = source[k];
  *out_count = n;
  return true;
}

bool Portal::setup_view(const SceneObject* sector, View* view, View* pv) const {
  if (!other_side(sector) || !visible_from(sector, view)) return false;
  if (!pv->is_ready()) pv->init();
  CameraParams cam;
  view->get_camera(&cam);
  pv->set_camera(&cam);
  pv->take_setup_of(*view);
  pv->set_clear(0, 0, view->clear_colour);
  pv->set_option_word(view->option_word);
  pv->update_matrices();
  pv->clear_cull_planes();
  if (view->camera.projection != 0) return true;
  const D3DVECTOR eye = view->camera.target;
  const bool flip = flipped(eye, corners);
  for (int i = 0; i < 4; ++i) {
    const D3DXPLANE p = edge_plane(eye, corners[i], corners[(i + 1) & 3], flip);
    pv->add_cull_plane(&p);
  }
  return true;
}

bool portal_collect_visible(Scene* scene, View* view, SceneObject* start, std::vector<SceneObject*>* vis) {
  for (SceneObject* o : scene->objects) {
    o->portal_references = 0;
    o->portal_processed = 0;
    o->clip_planes_ready = 0;
    for (Portal* p : o->portals) p->handled = p->traversed = 0;
  }
  vis->clear();
  vis->push_back(start);
  start->clip_plane_count = 0;
  for (int32_t i = 0; i < view->get_cull_plane_count() && i < SCENE_OBJECT_CLIP_PLANES; ++i)
    if (view->get_cull_plane(i, &start->clip_planes[start->clip_plane_count])) ++start->clip_plane_count;
  start->portal_references = 1;
  start->clip_planes_ready = 1;
  scene->build_tree();

  // The list grows while it is read, so sectors are reached by index. A portal is crossed once, in
  // the first direction found. Apart from the start's extra one, a sector's reference count is the
  // number of portals leading into it.
  for (size_t i = 0; i < vis->size(); ++i) {
    SceneObject* x = (*vis)[i];
    for (Portal* p : x->portals) {
      SceneObject* o = p->other_side(x);
      if (!o || p->traversed || !p->visible_from(x, view)) continue;
      if (o->portal_references == 0) vis->push_back(o);
      p->traversed = 1;
      p->direction = o != p->sectors[0] ? 1 : 0;
      ++o->portal_references;
    }
  }

  auto unresolved = [&] {
    for (SceneObject* x : *vis)
      if (!x->clip_planes_ready) return true;
    return false;
  };
  int first = 0;
  // Each sweep resolves, removes or cuts something, or breaks a cycle; the bound only guards
  // against a walk that would not end.
  for (size_t sweeps = 0; unresolved() && sweeps < 4 * vis->size() + 8; ++sweeps) {
    int changes = 0;
    size_t i = first < 0 ? 0 : static_cast<size_t>(first);
    first = -1;
    while (i < vis->size()) {
      SceneObject* x = (*vis)[i];
      // Nothing leads here any more, so the sector leaves the list and its outgoing portals are
      // cut, which may bring their targets to zero as well. The index stays put because the next
      // sector has moved into this place.
      if (x->portal_references == 0) {
        vis->erase(vis->begin() + static_cast<std::ptrdiff_t>(i));
        for (Portal* p : x->portals) {
          if (!p->leads_from(x)) continue;
          SceneObject* o = p->other_side(x);
          p->traversed = 0;
          if (o && o->portal_references > 0) --o->portal_references;
        }
        ++changes;
        continue;
      }
      if (!x->portal_processed && x->clip_planes_ready) {
        x->portal_processed = 1;
        for (Portal* p : x->portals) {
          if (p->handled) continue;
          SceneObject* o = p->other_side(x);
          if (!o) continue;
          if (!o->clip_planes_ready && p->leads_from(x)) {
            if (p->inside_planes(x->clip_planes, x->clip_plane_count)) {
              // One set of planes cannot describe two openings, so only a sole remaining portal
              // passes its planes on. A sector with more references stays unready here.
              if (o->portal_references == 1) {
                int32_t count = 0;
                if (p->clip_planes_through(x, view, x->clip_planes, x->clip_plane_count, o->clip_planes, &count))
                  o->clip_plane_count = count;
                else
                  o->clip_plane_count = 0;
                o->clip_planes_ready = 1;
              }
            } else {
              // The opening lies outside what can be seen of x, so it is cut. A target with 2
              // references drops to 1; a target with 1 drops to 0 and is removed when a sweep
              // meets it.
              p->traversed = 0;
              if (o->portal_references > 0) --o->portal_references;
            }
            ++changes;
            p->handled = 1;
          } else if (p->leads_from(o) && o->portal_references == 0) {
            // This portal comes from a sector that is due for removal. Clearing traversed here
            // keeps that removal from taking the same reference a second time.
            if (x->portal_references > 0) --x->portal_references;
            p->traversed = 0;
            ++changes;
            p->handled = 1;
          } else {
            x->portal_processed = 0;
          }
        }
        ++i;
      } else {
        if (!x->portal_processed && first == -1) first = static_cast<int>(i);
        ++i;
      }
    }
    if (changes == 0) {
      // A cycle of portals: the first waiting sector is seen unclipped.
      size_t k = first >= 0 ? static_cast<size_t>(first) : 0;
      while (k < vis->size() && (*vis)[k]->clip_planes_ready) ++k;
      if (k >= vis->size())
        for (k = 0; k < vis->size() && (*vis)[k]->clip_planes_ready; ++k) {
        }
      if (k >= vis->size()) break;
      (*vis)[k]->clip_plane_count = 0;
      (*vis)[k]->clip_planes_ready = 1;
      first = static_cast<int>(k) + 1;
    }
  }
  // Whatever the guard left unresolved is drawn unclipped rather than with stale planes.
  for (SceneObject* x : *vis)
    if (!x->clip_planes_ready) {
      x->clip_plane_count = 0;
      x->clip_planes_ready = 1;
    }
  return true;
}
