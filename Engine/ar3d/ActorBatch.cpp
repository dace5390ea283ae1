// Batched drawing of the actors of one definition. Queueing and flushing run per actor per
// frame: they allocate nothing; the batch planes and matrix arrays are made once.
#include "Engine/ar3d/ActorBatch.h"
#include "Engine/ar3d/Math3D.h"

#include "Engine/ar3d/ActorBatchNeeds.h"
#include "Engine/ar3d/ActorDef.h"
#include "Engine/ar3d/Plane.h"
#include "Engine/ar3d/View.h"

void PlaneDeleter::operator()(Plane* p) const { plane_delete(p); }

namespace {

constexpr int32_t OWNER_ACTOR = 4;

bool skinned_type(int8_t type) { return type == 7 || type == 10 || type == 11; }

// A batch draws with its definition's materials: an actor whose own plane holds other
// textures (its side's colours, say) must draw itself, or it shows the definition's.
bool textures_differ(const Plane* own, const Plane* main) {
  if (own == main || !own->materials || !main->materials) return false;
  const int32_t n = own->material_count < main->material_count ? own->material_count : main->material_count;
  for (int32_t m = 0; m < n; ++m)
    for (int slot = 0; slot < 4; ++slot)
      if (own->materials[m].textures[slot] != main->materials[m].textures[slot]) return true;
  return false;
}

bool apply_lighting(Actor* actor, View* view, Plane* p, const Plane* from) {
  return actor_batch_needs.apply_lighting && actor_batch_needs.apply_lighting(actor, view, p, from);
}

}  // namespace

bool ActorDef::skinned_batches() const {
  return model && model->plane && model->animated != 0 && skinned_type(model->plane->vertex_type);
}

// Static models, and animated ones that the device skins; other skinning happens on the
// actor's own vertices, which a shared mesh cannot hold. A batch copies the mesh once, so a
// plane drawn from the shared dynamic buffers (rebuilt every frame, as a particle emitter's
// is) draws itself: its copy would keep its first, often empty, frame.
bool ActorDef::batchable() const {
  return loaded && model && model->plane && model->plane->buffer_mode == 0 &&
         (model->animated == 0 || skinned_batches());
}

void ActorDef::release_batches() {
  for (int l = 0; l < ACTOR_BATCH_LEVELS; ++l) {
    batch.planes[l].reset();
    batch.capacity[l] = 0;
    batch.queued[l] = 0;
  }
  batch.instance_matrices.reset();
  batch.second_instance_matrices.reset();
}

void ActorDef::leave_batch_list() {
  ActorBatchList* list = batch.list;
  if (!list) return;
  if (batch.previous) {
    batch.previous->batch.next = batch.next;
  } else {
    list->first = batch.next;
  }
  if (batch.next) {
    batch.next->batch.previous = batch.previous;
  } else {
    list->last = batch.previous;
  }
  batch.list = nullptr;
  batch.next = batch.previous = nullptr;
}

void ActorDef::prepare_batches() {
  batches_prepared = 1;
  release_batches();
  if (!batchable()) return;
  Plane* main = model->plane;
  for (int l = 0; l < ACTOR_BATCH_LEVELS; ++l) {
    int level = l;
    Plane* mesh = l == 0 ? main : main->get_lod(&level, false);
    if (!mesh) continue;
    std::unique_ptr<Plane, PlaneDeleter> p(new Plane());
    p->init(main->vertex_type, 0);
    // A mesh that cannot be copied (no frames, a layout the copy cannot take) gets no batch:
    // its actors draw themselves.
    if (!p->setup(0, 0, 0, main->frame_count) || !p->merge(mesh, true, 0)) continue;
    plane_copy_vertex_extras(p.get(), mesh);
    p->mark_dirty(0xFFFFFFFF);
    p->group_by_material(true);
    p->set_scattering(main->get_scattering());
    plane_copy_drawing_options(p.get(), main);
    p->glow = main->glow;
    p->texture_animation = main->texture_animation;
    p->texture_animation_start = main->texture_animation_start;
    batch.planes[l] = std::move(p);
    batch.capacity[l] = ACTOR_BATCH_SIZE;
  }
  if (model->animated == 0) {
    batch.instance_matrices.reset(new D3DMATRIX[ACTOR_BATCH_SLOTS]);
    if (main->frame_count > 1) batch.second_instance_matrices.reset(new D3DMATRIX[ACTOR_BATCH_SLOTS]);
  }
}

int ActorDef::queue_instance(Actor* actor, int32_t part, View* view, int32_t layer, ActorBatchList* list) {
  ActorBatchFacts facts{};
  if (!actor || !actor_batch_needs.actor_facts || !actor_batch_needs.actor_facts(actor, part, &facts)) return 0;
  Plane* plane = facts.plane;
  if (!plane) return facts.made_of_parts ? 1 : 0;
  // Its own path draws it blended; at a factor of 0 there is nothing to draw at all.
  if (facts.transparent || facts.faded) return facts.third_alpha == 0 ? 1 : 0;
  if (!batchable()) return 0;
  const Plane* main = model->plane;
  // A glow of the actor's own (Actor::set_glow) is the one setting of its plane that may differ
  // from the definition's beside the textures and the stencil mark tested below.
  if (plane->glow != main->glow || facts.fade_rate != 0) return 0;
  // An actor marked for the stencil outline draws with another stencil state; a plane without
  // materials cannot match one that has them.
  if (main->material_count > 0 &&
      (plane->material_count <= 0 || plane->materials[0].stencil_mode != main->materials[0].stencil_mode))
    return 0;
  if (facts.morph_count != 0) return 0;
  if (textures_differ(plane, main)) return 0;
  if (!batches_prepared) prepare_batches();

  int level = plane->select_lod(view);
  Plane* level_plane = plane;
  if (level != 0) {
    level_plane = plane->get_lod(&level, true);
    if (!level_plane) level_plane = plane;
  }
  if (level < 0 || level >= ACTOR_BATCH_LEVELS) return 0;
  Plane* bp = batch.planes[level].get();
  if (!bp || batch.capacity[level] == 0) return 0;

  const bool is_static = model->animated == 0;
  if (is_static && !plane->has_pass(layer)) {
    if (plane->has_pass(3) && view) ++view->glowing_planes;
    return 1;
  }
  // The batch plane is drawn with the actor's bone frames: they must cover its own.
  if (!is_static && (!level_plane->frames || level_plane->frame_count < bp->frame_count)) return 0;

  if (batch.queued[level] >= batch.capacity[level]) flush_batches(view, layer, level);
  const int k = batch.queued[level];
  if (is_static) {
    const int slot = level * ACTOR_BATCH_SIZE + k;
    const bool world = level_plane->world_space != 0 || !level_plane->frames;
    batch.instance_matrices[slot] = world ? identity_matrix : *level_plane->frames[0].get_world_matrix();
    if (batch.second_instance_matrices)
      batch.second_instance_matrices[slot] =
          world || level_plane->frame_count < 2 ? identity_matrix : *level_plane->frames[1].get_world_matrix();
  } else {
    if (layer == 1 && actor_batch_needs.update_pose) actor_batch_needs.update_pose(actor, part, level_plane, this);
    batch.frames[level][k] = level_plane->frames;
  }
  batch.actors[level][k] = actor;
  batch.parts[level][k] = static_cast<uint8_t>(part);
  batch.sources[level][k] = plane;
  ++batch.queued[level];

  if (batch.list != list) {
    leave_batch_list();
    if (list) {
      batch.list = list;
      batch.previous = list->last;
      if (list->last) {
        list->last->batch.next = this;
      } else {
        list->first = this;
      }
      list->last = this;
    }
  }
  if (batch.queued[level] >= batch.capacity[level]) flush_batches(view, layer, level);
  return 1;
}

void ActorDef::flush_batches(View* view, int32_t layer, int32_t level) {
  const bool is_static = model && model->animated == 0;
  for (int l = 0; l < ACTOR_BATCH_LEVELS; ++l) {
    Plane* p = batch.planes[l].get();
    const int n = batch.queued[l];
    if (!p || (level != -1 && level != l) || n == 0) continue;
    const int32_t materials = p->material_count;
    if (!is_static) {
      TransformFrame* own = p->frames;
      p->kind = OWNER_ACTOR;
      for (int k = 0; k < n; ++k) {
        Actor* actor = batch.actors[l][k];
        p->set_owner(actor);
        p->frames = batch.frames[l][k];
        // A copy lit otherwise than the one before sets its state again.
        const bool relit = apply_lighting(actor, view, p, batch.sources[l][k]);
        plane_copy_parameter_list(p, batch.sources[l][k]);
        if (k == 0 || materials > 1 || relit) {
          p->draw(view, layer);
        } else {
          for (int f = 0; f < p->frame_count; ++f) p->frames[f].update();
          p->redraw(view, layer);
        }
      }
      p->frames = own;
    } else {
      p->kind = OWNER_ACTOR;
      p->update_buffers();
      const D3DMATRIX* first = batch.instance_matrices.get();
      const D3DMATRIX* second = batch.second_instance_matrices.get();
      auto place = [&](int k) {
        const int slot = l * ACTOR_BATCH_SIZE + k;
        Actor* actor = batch.actors[l][k];
        p->set_owner(actor);
        p->frames[0].world = first[slot];
        if (second && p->frame_count > 1) p->frames[1].world = second[slot];
        plane_copy_parameter_list(p, batch.sources[l][k]);
        return apply_lighting(actor, view, p, batch.sources[l][k]);
      };
      if (materials < 2 || !p->group_ends) {
        for (int k = 0; k < n; ++k) {
          const bool relit = place(k);
          if (k == 0 || materials > 1 || relit) {
            p->draw(view, layer);
          } else {
            p->redraw(view, layer);
          }
        }
      } else {
        // Material by material, so that each material's state is set once per batch.
        for (int32_t m = 0; m < materials; ++m) {
          for (int k = 0; k < n; ++k) {
            const bool relit = place(k);
            if (k == 0 || relit) {
              if (!p->draw_group(view, layer, m, nullptr)) break;
            } else {
              p->redraw_group(view, layer, m);
            }
          }
        }
      }
    }
    p->kind = 0;
    p->set_owner(nullptr);
    plane_copy_parameter_list(p, nullptr);
    batch.queued[l] = 0;
  }
  if (level == -1) leave_batch_list();
}
