// The still part of one view's picture, drawn once and put back each frame. A scene's owner
// that knows its scene stands still but for a few moving things (the front end's backdrop: its
// ground, buildings and trees stand, its fire's flames and its figures' idle motion move) names
// the view; from then on a frame draws the still part and keeps its colour and depth, and the
// frames after it copy them back and draw only the moving part over them, for as long as the
// camera, the viewport and the target are the same. On a processor that draws the pictures
// itself the copy is a small part of drawing the ground, sky and buildings again.
//
// What moves: particle effects, actors that pose an animation, fade or play a texture
// animation, and actors hung from another's frame. Anything else the owner changes in the
// still part (lights, fog, the sky, actors added or taken away) is the owner's to tell by
// drop(). A picture is not kept while textures are still loading (it would keep their blanks),
// nor for stencil shadows (the moving actors' volumes fall on still ground).
#pragma once

class Actor;
class View;

// Which part of the scene the scene's pass now drawing takes.
enum ScenePart { SCENE_PART_ALL, SCENE_PART_STILL, SCENE_PART_MOVING };

class StillBackdrop {
public:
  // The view whose still part is kept from now on (null: none, every frame is drawn whole).
  static void keep_for(View* view);
  static const View* kept_view();
  // The kept picture goes; the next frame draws the still part again.
  static void drop();

  static ScenePart part();
  static bool moves(const Actor& actor);
  // Whether the pass now drawing draws the actor, and the still things (sky, ground, the scene
  // objects' own planes).
  static bool draws(const Actor& actor);
  static bool draws_still();

  // The view's render paths. put_back: when a kept picture serves this frame, it is copied into
  // the targets and true is returned; the view then draws the moving part alone, without a
  // clear. Otherwise, from the second frame drawn with the same targets, camera and viewport,
  // the view draws the still part (keeping() true) and calls keep() before the moving part.
  static bool put_back(View* view);
  static bool keeping(View* view);
  static void keep(View* view);

  // Sets the part for the life of one draw of the scene.
  class Drawing {
  public:
    explicit Drawing(ScenePart part);
    ~Drawing();
    Drawing(const Drawing&) = delete;
    Drawing& operator=(const Drawing&) = delete;

  private:
    ScenePart previous_;
  };

  // Copies kept and put back since the start, for tests and benchmarks.
  static int keeps();
  static int put_backs();
};
