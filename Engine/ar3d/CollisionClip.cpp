// Region outcodes and the Cohen-Sutherland loop; the clipping only serves the yes-or-no answer.
#include <cmath>

#include "Engine/ar3d/Collision.h"

namespace {

// One axis's bits of an outcode: `below` under the range, `above` over it.
int axis_code(float v, float lo, float hi, int below, int above) {
  if (v < lo) return below;
  return v > hi ? above : 0;
}

bool finite2(float a, float b) { return std::isfinite(a) && std::isfinite(b); }

// In exact arithmetic each end moves at most once per side; rounding could make an end step
// back over a bound it already reached, so the loop is bounded. Running out means the segment
// only grazes a corner within rounding, which does not count.
constexpr int kMaxClipSteps = 16;

}  // namespace

int outcode_2d(float x, float y, float xmin, float xmax, float ymin, float ymax) {
  return axis_code(x, xmin, xmax, 8, 4) | axis_code(y, ymin, ymax, 2, 1);
}

int outcode_3d(float x, float y, float z, float xmin, float xmax, float ymin, float ymax, float zmin, float zmax) {
  return axis_code(x, xmin, xmax, 0x10, 0x20) | axis_code(y, ymin, ymax, 4, 8) | axis_code(z, zmin, zmax, 2, 1);
}

bool segment_2d_overlaps_rect(float x0, float y0, float x1, float y1, float xmin, float xmax, float ymin, float ymax) {
  // A NaN coordinate has no region; an infinite one would turn the crossings into NaNs.
  if (!finite2(x0, y0) || !finite2(x1, y1)) return false;
  int c0 = outcode_2d(x0, y0, xmin, xmax, ymin, ymax);
  int c1 = outcode_2d(x1, y1, xmin, xmax, ymin, ymax);
  for (int step = 0; step < kMaxClipSteps; ++step) {
    if ((c0 | c1) == 0) return true;
    if ((c0 & c1) != 0) return false;
    // The ends lie on different sides of the chosen bound, so no difference below is zero.
    const int c = c0 != 0 ? c0 : c1;
    float x, y;
    if (c & 1) {
      y = ymax;
      x = x0 + (x1 - x0) * (ymax - y0) / (y1 - y0);
    } else if (c & 2) {
      y = ymin;
      x = x0 + (x1 - x0) * (ymin - y0) / (y1 - y0);
    } else if (c & 4) {
      x = xmax;
      y = y0 + (y1 - y0) * (xmax - x0) / (x1 - x0);
    } else {
      x = xmin;
      y = y0 + (y1 - y0) * (xmin - x0) / (x1 - x0);
    }
    if (c == c0) {
      x0 = x;
      y0 = y;
      c0 = outcode_2d(x0, y0, xmin, xmax, ymin, ymax);
    } else {
      x1 = x;
      y1 = y;
      c1 = outcode_2d(x1, y1, xmin, xmax, ymin, ymax);
    }
  }
  return false;
}

bool segment_3d_overlaps_bounds(float x0, float y0, float z0, float x1, float y1, float z1, float xmin, float xmax,
                                float ymin, float ymax, float zmin, float zmax) {
  if (!finite2(x0, y0) || !finite2(z0, x1) || !finite2(y1, z1)) return false;
  float p0[3] = {x0, y0, z0};
  float p1[3] = {x1, y1, z1};
  int c0 = outcode_3d(x0, y0, z0, xmin, xmax, ymin, ymax, zmin, zmax);
  int c1 = outcode_3d(x1, y1, z1, xmin, xmax, ymin, ymax, zmin, zmax);
  for (int step = 0; step < kMaxClipSteps; ++step) {
    if ((c0 | c1) == 0) return true;
    if ((c0 & c1) != 0) return false;
    const int c = c0 != 0 ? c0 : c1;
    int k;
    float bound;
    if (c & 1) {
      k = 2;
      bound = zmax;
    } else if (c & 2) {
      k = 2;
      bound = zmin;
    } else if (c & 4) {
      k = 1;
      bound = ymin;
    } else if (c & 8) {
      k = 1;
      bound = ymax;
    } else if (c & 0x10) {
      k = 0;
      bound = xmin;
    } else {
      k = 0;
      bound = xmax;
    }
    const float t = (bound - p0[k]) / (p1[k] - p0[k]);
    float q[3];
    for (int i = 0; i < 3; ++i) q[i] = p0[i] + (p1[i] - p0[i]) * t;
    q[k] = bound;
    float* target = (c == c0) ? p0 : p1;
    target[0] = q[0];
    target[1] = q[1];
    target[2] = q[2];
    const int code = outcode_3d(q[0], q[1], q[2], xmin, xmax, ymin, ymax, zmin, zmax);
    if (c == c0) {
      c0 = code;
    } else {
      c1 = code;
    }
  }
  return false;
}

namespace {

// One clipping pass against a slab, fed a point at a time and emitting a point at a time, so
// that the two passes run as a pipeline over any number of points with no storage.
// lo_bit and hi_bit are the outcode bits of the slab's two sides on axis `axis`.
template <typename Sink>
class SlabClipper {
public:
  SlabClipper(int axis, float lo, float hi, Sink& sink) : axis_(axis), lo_(lo), hi_(hi), sink_(sink) {}

  void push(Point2D p) {
    if (count_ == 0) {
      first_ = p;
    } else {
      edge(prev_, p);
    }
    prev_ = p;
    ++count_;
  }
  // Closes the cycle with the edge from the last point back to the first.
  void finish() {
    if (count_ > 0) edge(prev_, first_);
  }

private:
  float coord(Point2D p) const { return axis_ == 0 ? p.x : p.y; }
  int side(Point2D p) const {
    const float c = coord(p);
    if (c < lo_) return 1;
    if (c > hi_) return 2;
    return 0;
  }
  // The edge's point at coordinate `at` on the clipping axis. Only asked for when the ends lie on
  // different sides of `at`, so the difference is never zero.
  Point2D cross(Point2D a, Point2D b, float at) const {
    if (axis_ == 0) return {at, a.y + (b.y - a.y) * (at - a.x) / (b.x - a.x)};
    return {a.x + (b.x - a.x) * (at - a.y) / (b.y - a.y), at};
  }
  void edge(Point2D cur, Point2D next) {
    const int sc = side(cur);
    const int sn = side(next);
    if (sc == 1) {
      if (sn == 1) return;
      sink_.emit(cross(cur, next, lo_));
    } else if (sc == 2) {
      if (sn == 2) return;
      sink_.emit(cross(cur, next, hi_));
    } else {
      sink_.emit(cur);
    }
    if (sn == 1) {
      sink_.emit(cross(cur, next, lo_));
    } else if (sn == 2) {
      sink_.emit(cross(cur, next, hi_));
    }
  }

  int axis_;
  float lo_, hi_;
  Sink& sink_;
  Point2D first_{0.0f, 0.0f};
  Point2D prev_{0.0f, 0.0f};
  int count_ = 0;
};

// The end of the pipeline: counts what survives both passes.
struct CountSink {
  int count = 0;
  void emit(Point2D) { ++count; }
};

// The middle: the x pass's output, with the outcodes of the clipped polygon gathered on the way,
// fed on to the y pass.
struct ForwardSink {
  SlabClipper<CountSink>* next;
  float xmin, xmax, ymin, ymax;
  int all = ~0;
  int any = 0;
  int count = 0;
  void emit(Point2D p) {
    const int code = outcode_2d(p.x, p.y, xmin, xmax, ymin, ymax);
    all &= code;
    any |= code;
    ++count;
    next->push(p);
  }
};

}  // namespace

bool polygon_2d_overlaps_rect(const Point2D* points, int count, float xmin, float xmax, float ymin, float ymax) {
  if (points == nullptr || count <= 0) return false;
  int all = ~0;
  int any = 0;
  for (int i = 0; i < count; ++i) {
    if (!finite2(points[i].x, points[i].y)) return false;
    const int code = outcode_2d(points[i].x, points[i].y, xmin, xmax, ymin, ymax);
    all &= code;
    any |= code;
  }
  if (all != 0) return false;
  if (any == 0) return true;

  CountSink result;
  SlabClipper<CountSink> y_pass(1, ymin, ymax, result);
  ForwardSink middle{&y_pass, xmin, xmax, ymin, ymax};
  SlabClipper<ForwardSink> x_pass(0, xmin, xmax, middle);
  for (int i = 0; i < count; ++i) x_pass.push(points[i]);
  x_pass.finish();
  // The x pass's clipped polygon decides alone when its outcodes settle it.
  if (middle.count > 0) {
    if (middle.all != 0) return false;
    if (middle.any == 0) return true;
  }
  y_pass.finish();
  return result.count > 0;
}
