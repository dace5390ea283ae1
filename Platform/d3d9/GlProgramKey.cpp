/*
 * Turns Direct3D 9 fixed-function state into GLSL 3.30 source. gl_make_program_key boils render,
 * stage and vertex-format state down to a flat key, gl_key_hash hashes its bytes, and
 * gl_vertex_source and gl_fragment_source build their text from the key alone. Values such as
 * colours, matrices and light parameters stay uniforms, so changing them needs no new program.
 * State that starts to affect the text must therefore go into the key first. The two sources meet
 * in the varyings, which both take from gl_varyings.
 */
#include "Platform/d3d9/GlProgramKey.h"

#include <cstring>

namespace {

// A stage without a texture passes its other argument on, as drivers do: untextured
// geometry keeps its vertex colour and alpha under the default stage state.
uint8_t untextured(uint8_t op, const uint8_t* args) {
  if (op == D3DTOP_DISABLE) return op;
  const bool first = (args[1] & D3DTA_SELECTMASK) == D3DTA_TEXTURE;
  // Argument 0 is not looked at; the choice is between arguments 1 and 2.
  const bool second = (args[2] & D3DTA_SELECTMASK) == D3DTA_TEXTURE;
  // A MODULATE of texture and current becomes SELECTARG2, which is current. With both arguments or
  // neither naming the texture, the operation stays as it is.
  if (first && !second) return D3DTOP_SELECTARG2;
  if (second && !first) return D3DTOP_SELECTARG1;
  return op;
}

// These operations shift the coordinates of the following stage, so gl_fragment_source tests the
// previous stage with this.
bool bump_op(uint8_t op) { return op == D3DTOP_BUMPENVMAP || op == D3DTOP_BUMPENVMAPLUMINANCE; }

// Operations that read no arguments of their own stage.
bool passes_current(uint8_t op) { return op == D3DTOP_PREMODULATE || bump_op(op); }

uint8_t byte(DWORD v) { return static_cast<uint8_t>(v); }

// An argument that names what the operation does not read is left out of the key.
void keep_used_args(uint8_t op, uint8_t* args) {
  // The bytes are zeroed so that two states differing only in an unread argument give equal keys
  // and share one program.
  if (op == D3DTOP_DISABLE || passes_current(op)) {
    args[0] = args[1] = args[2] = 0;
    return;
  }
  // Only the two three-operand operations read argument 0.
  if (op != D3DTOP_MULTIPLYADD && op != D3DTOP_LERP) args[0] = 0;
  if (op == D3DTOP_SELECTARG1) args[2] = 0;
  if (op == D3DTOP_SELECTARG2) args[1] = 0;
}

}  // namespace

void gl_make_program_key(const GlKeyInputs& in, GlProgramKey* key) {
  // Clears padding as well as fields, since the hash covers every byte of the struct. Fields that
  // are not set below keep zero as their default.
  std::memset(key, 0, sizeof(*key));
  const DWORD* r = in.render;
  const bool ff_vertex = !in.vertex_shader;
  const bool ff_pixel = !in.pixel_shader;
  // Pretransformed vertices are already in screen space, so lighting, blending, clip planes,
  // texture generation and texture matrices are all tied to this flag.
  const bool transformed = ff_vertex && !in.pretransformed;

  if (ff_vertex) {
    key->pretransformed = in.pretransformed ? 1 : 0;
    if (transformed && r[D3DRS_LIGHTING]) {
      key->lighting = 1;
      key->light_count = static_cast<uint8_t>(in.light_count < kGlLights ? in.light_count : kGlLights);
      for (unsigned i = 0; i < key->light_count; ++i) key->light_types[i] = in.light_types[i];
      key->has_normal = in.has_normal ? 1 : 0;
      // Without a normal there is nothing to normalise and no specular term, so these flags stay
      // zero however the render states are set.
      key->normalize = (in.has_normal && r[D3DRS_NORMALIZENORMALS]) ? 1 : 0;
      key->specular_lighting = (in.has_normal && key->light_count && r[D3DRS_SPECULARENABLE]) ? 1 : 0;
      key->local_viewer = (key->specular_lighting && r[D3DRS_LOCALVIEWER]) ? 1 : 0;
      // The order is fixed: gl_vertex_source reads entries 0 to 3 as diffuse, ambient, specular
      // and emissive, and u_material follows the same order.
      const D3DRENDERSTATETYPE sources[4] = {D3DRS_DIFFUSEMATERIALSOURCE, D3DRS_AMBIENTMATERIALSOURCE,
                                             D3DRS_SPECULARMATERIALSOURCE, D3DRS_EMISSIVEMATERIALSOURCE};
      for (int i = 0; i < 4; ++i) {
        DWORD s = r[D3DRS_COLORVERTEX] ? r[sources[i]] : D3DMCS_MATERIAL;
        // A colour the vertex lacks falls back on the material.
        if ((s == D3DMCS_COLOR1 && !in.has_diffuse) || (s == D3DMCS_COLOR2 && !in.has_specular) || s > D3DMCS_COLOR2)
          s = D3DMCS_MATERIAL;
        key->material_source[i] = byte(s);
      }
    }
    // Only blending of two matrices by one weight is generated; with other blend states the vertex
    // goes through the first matrix alone.
    if (transformed && in.has_weight && r[D3DRS_VERTEXBLEND] == D3DVBF_1WEIGHTS) key->vertex_blend = 1;
    // Six bits for the six planes of u_clip: a mask of 0x05 turns on planes 0 and 2.
    if (transformed && r[D3DRS_CLIPPING]) key->clip_planes = byte(r[D3DRS_CLIPPLANEENABLE] & 0x3F);
  }

  key->vertex_shader = in.vertex_shader ? 1 : 0;
  // The order of the tests is the precedence: table fog wins over a vertex shader's fog output,
  // which wins over fixed-function vertex fog. If none applies, the fog factor comes from specular
  // alpha.
  if (r[D3DRS_FOGENABLE]) {
    const DWORD table = r[D3DRS_FOGTABLEMODE], vertex = r[D3DRS_FOGVERTEXMODE];
    if (table >= D3DFOG_EXP && table <= D3DFOG_LINEAR) {
      key->fog = kGlFogTable;
      key->fog_mode = byte(table);
    } else if (in.vertex_shader) {
      key->fog = kGlFogVertex;  // the shader's fog output
    } else if (transformed && vertex >= D3DFOG_EXP && vertex <= D3DFOG_LINEAR) {
      key->fog = kGlFogVertex;
      key->fog_mode = byte(vertex);
      key->range_fog = r[D3DRS_RANGEFOGENABLE] ? 1 : 0;
    } else {
      key->fog = kGlFogSpecularAlpha;
    }
  }
  // Must be settled before the stages, because the projection test there looks at the point sprite
  // bit.
  if (in.points || r[D3DRS_FILLMODE] == D3DFILL_POINT) {
    key->points = kGlPointDraw;
    if (r[D3DRS_POINTSPRITEENABLE] && ff_pixel) key->points |= kGlPointSprite;
    if (ff_vertex) {
      if (transformed && r[D3DRS_POINTSCALEENABLE]) key->points |= kGlPointScale;
      if (in.has_psize) key->points |= kGlPointSizeAttribute;
    }
  }
  // Flat shading changes how the colours are declared on both sides, so it is set only when both
  // halves are fixed function.
  if (ff_vertex && ff_pixel && r[D3DRS_SHADEMODE] == D3DSHADE_FLAT) key->flat = 1;

  // The stages: the pixel half reads them all, the vertex half their coordinates. A pixel
  // shader may read every coordinate set, whatever the stages' operations.
  for (unsigned i = 0; i < kGlStages; ++i) {
    const DWORD* t = in.stage[i];
    // The first disabled or unknown colour operation ends the chain, and later stages are ignored
    // even if they are set up. With a pixel shader the loop runs through all the stages.
    if (ff_pixel && (t[D3DTSS_COLOROP] == D3DTOP_DISABLE || t[D3DTSS_COLOROP] > D3DTOP_LERP)) break;
    GlStageKey& s = key->stages[i];
    key->stage_count = static_cast<uint8_t>(i + 1);
    const DWORD ttff = t[D3DTSS_TEXTURETRANSFORMFLAGS];
    const DWORD count = ttff & 0xFF;
    const DWORD index = t[D3DTSS_TEXCOORDINDEX];
    if (ff_pixel) {
      s.color_op = byte(t[D3DTSS_COLOROP]);
      s.color_arg[0] = byte(t[D3DTSS_COLORARG0]);
      s.color_arg[1] = byte(t[D3DTSS_COLORARG1]);
      s.color_arg[2] = byte(t[D3DTSS_COLORARG2]);
      const DWORD aop = t[D3DTSS_ALPHAOP];
      // An unknown alpha operation disables alpha alone: the stage still computes colour and
      // passes the current alpha on.
      s.alpha_op = byte(aop > D3DTOP_LERP ? D3DTOP_DISABLE : aop);
      s.alpha_arg[0] = byte(t[D3DTSS_ALPHAARG0]);
      s.alpha_arg[1] = byte(t[D3DTSS_ALPHAARG1]);
      s.alpha_arg[2] = byte(t[D3DTSS_ALPHAARG2]);
      // Has to run before keep_used_args, as it may turn the operation into a select and so make
      // another argument unread.
      if (!in.bound[i]) {
        s.color_op = untextured(s.color_op, s.color_arg);
        s.alpha_op = untextured(s.alpha_op, s.alpha_arg);
      }
      keep_used_args(s.color_op, s.color_arg);
      keep_used_args(s.alpha_op, s.alpha_arg);
      s.result_temp = (t[D3DTSS_RESULTARG] & D3DTA_SELECTMASK) == D3DTA_TEMP ? 1 : 0;
      s.cube = in.bound[i] && in.cube[i] ? 1 : 0;
      // The count also picks the divisor, component count - 1, so a count of 1 or none gives no
      // projection.
      if ((ttff & D3DTTFF_PROJECTED) && count >= 2 && count <= 4 && !(key->points & kGlPointSprite))
        s.projected = byte(count);
      // Fixed-function vertices write the coordinates of stage i to v_tex[i], so the set number
      // matters here only when a vertex shader fills the varyings.
      if (in.vertex_shader) s.texcoord = byte((index & 0xFFFF) < 8 ? index & 0xFFFF : 0);
    }
    if (ff_vertex) {
      // The high 16 bits choose generated coordinates and the low 16 bits the vertex set. A set
      // past 7 falls back to 0.
      const DWORD gen = index & 0xFFFF0000u;
      const uint8_t set = byte((index & 0xFFFF) < 8 ? index & 0xFFFF : 0);
      if (transformed && gen == D3DTSS_TCI_CAMERASPACENORMAL)
        s.texgen = kGlTexGenNormal;
      else if (transformed && gen == D3DTSS_TCI_CAMERASPACEPOSITION)
        s.texgen = kGlTexGenPosition;
      else if (transformed && gen == D3DTSS_TCI_CAMERASPACEREFLECTIONVECTOR)
        s.texgen = kGlTexGenReflection;
      else
        s.set = set;
      // A count outside 1 to 4 means no matrix, and the coordinates pass through unchanged.
      if (transformed && count >= 1 && count <= 4) {
        s.transform = byte(count);
        // A size of zero is taken as two components. The size matters only for coordinates read
        // from the vertex.
        if (s.texgen == kGlTexGenNone) s.input_size = in.tex_sizes[set] ? in.tex_sizes[set] : 2;
      }
    }
  }

  // Reflection coordinates need the viewer flag too, even with lighting off. This has to follow
  // the loop that fills in texgen and stage_count.
  if (ff_vertex && transformed && r[D3DRS_LOCALVIEWER]) {
    bool reflects = false;
    for (unsigned i = 0; i < key->stage_count; ++i) reflects = reflects || key->stages[i].texgen == kGlTexGenReflection;
    if (reflects) key->local_viewer = 1;
  }
  if (ff_pixel) key->specular_add = r[D3DRS_SPECULARENABLE] ? 1 : 0;
  // Generated and shader programs alike are made for their alpha test.
  if (r[D3DRS_ALPHATESTENABLE]) {
    const DWORD f = r[D3DRS_ALPHAFUNC];
    // A function out of range counts as ALWAYS, and ALWAYS is then stored as zero, so a test that
    // cannot fail shares its program with no test.
    key->alpha_func = byte(f >= D3DCMP_NEVER && f <= D3DCMP_ALWAYS ? f : D3DCMP_ALWAYS);
    if (key->alpha_func == D3DCMP_ALWAYS) key->alpha_func = 0;
  }
}

// Keys must be built from cleared memory, as gl_make_program_key does, or stray padding would give
// equal keys different hashes.
size_t gl_key_hash(const GlProgramKey& key) {
  // FNV-1a over the bytes: keys are small and compared whole anyway.
  const unsigned char* p = reinterpret_cast<const unsigned char*>(&key);
  uint64_t h = 1469598103934665603ull;
  for (size_t i = 0; i < sizeof(key); ++i) {
    h ^= p[i];
    h *= 1099511628211ull;
  }
  return static_cast<size_t>(h);
}

namespace {

std::string num(unsigned i) { return std::to_string(i); }

// The text refers to a local d that the caller must declare, and the caller clamps the result. One
// means no fog. For linear fog from 10 to 50, a distance of 20 gives (50 - 20) / 40 = 0.75; equal
// start and end divide by one instead of zero.
const char* fog_formula(uint8_t mode) {
  switch (mode) {
    case D3DFOG_EXP: return "exp(-u_fog.z * d)";
    case D3DFOG_EXP2: return "exp(-(u_fog.z * d) * (u_fog.z * d))";
    default: return "(u_fog.y - d) / (u_fog.y != u_fog.x ? u_fog.y - u_fog.x : 1.0)";
  }
}

}  // namespace

// Both halves must pass the same flat value, or the interpolation qualifiers of the two stages
// would differ.
std::string gl_varyings(const char* direction, bool flat) {
  std::string s;
  const char* lines[] = {"vec4 v_diffuse;\n", "vec4 v_specular;\n", "vec4 v_tex[8];\n", "float v_fog;\n",
                         "float v_fogdist;\n"};
  // Only the first two lines, the colours, become flat; coordinates and fog are still
  // interpolated.
  for (int i = 0; i < 5; ++i) s += std::string(flat && i < 2 ? "flat " : "") + direction + " " + lines[i];
  return s;
}

namespace {

// The colour a material source names.
std::string material(uint8_t source, unsigned which) {
  // The caller appends .rgb or .a to the result, so it has to stay a plain name or array element.
  if (source == D3DMCS_COLOR1) return "a_diffuse";
  if (source == D3DMCS_COLOR2) return "a_specular";
  return "u_material[" + num(which) + "]";
}

}  // namespace

// Expects a key made for fixed-function vertices. The text is built in order, and later parts use
// the locals eye and normal, so both position branches must declare them.
std::string gl_vertex_source(const GlProgramKey& key) {
  std::string s =
      "#version 330 core\n"
      "layout(location = 0) in vec4 a_position;\n"
      "layout(location = 1) in vec4 a_weight;\n"
      "layout(location = 2) in vec3 a_normal;\n"
      "layout(location = 3) in float a_psize;\n"
      "layout(location = 4) in vec4 a_diffuse;\n"
      "layout(location = 5) in vec4 a_specular;\n"
      "layout(location = 6) in vec4 a_tex[8];\n"
      "uniform mat4 u_wv[2];\n"         // world times view, per blended world matrix
      "uniform mat4 u_wv_normal[2];\n"  // their inverse transposes
      "uniform mat4 u_proj;\n"
      "uniform vec4 u_viewport;\n"  // x, y, width, height in pixels
      "uniform vec4 u_clip[6];\n"   // user clip planes in eye space
      "uniform vec4 u_ambient;\n"
      "uniform vec4 u_material[5];\n"  // diffuse, ambient, specular, emissive, power
      // Per light: diffuse, specular, ambient, eye position, eye direction,
      // attenuation (0, 1, 2, range), spot (cos theta/2, cos phi/2, falloff).
      "uniform vec4 u_light[56];\n"
      "uniform vec4 u_fog;\n"          // start, end, density, depth is eye distance
      "uniform vec4 u_point;\n"        // size, min, max, viewport height
      "uniform vec4 u_point_scale;\n"  // A, B, C
      "uniform mat4 u_texture[8];\n" +
      gl_varyings("out", key.flat) + "void main() {\n";
  // Both branches shift by half a pixel. Clip space is 2 wide, so one pixel is 2 / width and half
  // is 1 / width: at width 640, pretransformed x = 0 lands on 0.5 / 640 * 2 - 1, the centre of the
  // first column. Multiplying by w undoes GL's later divide but keeps perspective-correct
  // interpolation.
  if (key.pretransformed) {
    // Screen pixels with Direct3D's pixel centres on whole numbers; GL's lie half a pixel on.
    // Rows go down in memory and in GL alike, so y is not turned over.
    s += "  float w = a_position.w != 0.0 ? 1.0 / a_position.w : 1.0;\n"
         "  vec2 ndc = (a_position.xy + 0.5 - u_viewport.xy) / u_viewport.zw * 2.0 - 1.0;\n"
         "  gl_Position = vec4(ndc * w, (a_position.z * 2.0 - 1.0) * w, w);\n"
         "  vec4 eye = vec4(0.0, 0.0, w, 1.0);\n"
         "  vec3 normal = vec3(0.0);\n"
         "  v_fogdist = u_fog.w > 0.5 ? w : a_position.z;\n";
  } else {
    // The second weight is implied: a weight of 0.25 takes a quarter from matrix 0 and three
    // quarters from matrix 1.
    if (key.vertex_blend) {
      s += "  vec4 position = vec4(a_position.xyz, 1.0);\n"
           "  float b = a_weight.x;\n"
           "  vec4 eye = b * (u_wv[0] * position) + (1.0 - b) * (u_wv[1] * position);\n"
           "  vec3 normal = b * (mat3(u_wv_normal[0]) * a_normal) + (1.0 - b) * (mat3(u_wv_normal[1]) * a_normal);\n";
    } else {
      s += "  vec4 eye = u_wv[0] * vec4(a_position.xyz, 1.0);\n"
           "  vec3 normal = mat3(u_wv_normal[0]) * a_normal;\n";
    }
    // The length test keeps a zero normal, perhaps from blending, from being divided by zero.
    if (key.normalize) s += "  if (dot(normal, normal) > 0.0) normal = normalize(normal);\n";
    // Row vectors times the matrices: each goes up unturned, so GLSL's column-vector
    // product gives the same. Direct3D's clip depth runs 0..w and its y goes up the
    // screen; ours goes down the rows.
    s += "  vec4 p = u_proj * eye;\n"
         "  gl_Position = vec4(p.x + p.w / u_viewport.z, -p.y + p.w / u_viewport.w, 2.0 * p.z - p.w, p.w);\n"
         "  v_fogdist = u_fog.w > 0.5 ? eye.z : p.z / p.w;\n";
    // Just the enabled planes are written. GL clips by a distance only while the matching
    // GL_CLIP_DISTANCE is enabled, so that state must agree with the key.
    for (unsigned i = 0; i < 6; ++i)
      if (key.clip_planes & (1u << i)) s += "  gl_ClipDistance[" + num(i) + "] = dot(eye, u_clip[" + num(i) + "]);\n";
  }

  if (key.lighting) {
    const std::string md = material(key.material_source[0], 0), ma = material(key.material_source[1], 1),
                      ms = material(key.material_source[2], 2), me = material(key.material_source[3], 3);
    s += "  vec3 diffuse = vec3(0.0), ambient = vec3(0.0), specular = vec3(0.0);\n";
    // Without a local viewer the eye direction is constant, towards negative z, because eye space
    // looks along positive z.
    if (key.specular_lighting)
      s +=
          std::string("  vec3 to_eye = ") + (key.local_viewer ? "-normalize(eye.xyz)" : "vec3(0.0, 0.0, -1.0)") + ";\n";
    for (unsigned i = 0; i < key.light_count; ++i) {
      // Seven vec4s per light, so the 56 entries hold eight lights; the attenuation of light 2 is
      // at 2 * 7 + 5 = 19.
      auto at = [&](unsigned k) { return "u_light[" + num(i * 7 + k) + "]"; };
      s += "  {\n    vec3 l;\n    float att = 1.0;\n";
      if (key.light_types[i] == D3DLIGHT_DIRECTIONAL) {
        s += "    l = -" + at(4) + ".xyz;\n";
      } else {
        // Attenuation 1, 0.1, 0 at distance 10 gives q = 2 and att = 0.5. Past the range the light
        // gives nothing, and a light exactly at the vertex gets a fixed direction instead of a
        // division by zero.
        s += "    vec3 d = " + at(3) +
             ".xyz - eye.xyz;\n"
             "    float dist = length(d);\n"
             "    l = dist > 0.0 ? d / dist : vec3(0.0, 0.0, 1.0);\n"
             "    vec4 k = " +
             at(5) +
             ";\n"
             "    float q = k.x + k.y * dist + k.z * dist * dist;\n"
             "    att = dist > k.w ? 0.0 : (q > 0.0 ? 1.0 / q : 1.0);\n";
        // Works on cosines, so a larger rho is nearer the axis. With cone limits 0.9 and 0.7 and
        // falloff 1, a rho of 0.8 gives half the light.
        if (key.light_types[i] == D3DLIGHT_SPOT)
          s += "    vec4 c = " + at(6) +
               ";\n"
               "    float rho = dot(-l, " +
               at(4) +
               ".xyz);\n"
               "    att *= rho > c.x ? 1.0 : (rho <= c.y ? 0.0 : pow((rho - c.y) / max(c.x - c.y, 1e-6), c.z));\n";
      }
      s += "    ambient += att * " + at(2) + ".rgb;\n";
      // A vertex without a normal still gets ambient light, but its diffuse and specular sums stay
      // zero.
      if (key.has_normal) {
        s += "    float nl = max(dot(normal, l), 0.0);\n"
             "    diffuse += att * nl * " +
             at(0) + ".rgb;\n";
        // Surfaces turned away from the light get no highlight, and the test on the power avoids
        // pow with both operands zero.
        if (key.specular_lighting)
          s += "    if (nl > 0.0 && u_material[4].x > 0.0)\n"
               "      specular += att * pow(max(dot(normal, normalize(l + to_eye)), 0.0), u_material[4].x) * " +
               at(1) + ".rgb;\n";
      }
      s += "  }\n";
    }
    // Alpha is not lit: it comes from the diffuse source. The vertex's specular alpha is kept
    // because fog may read it as its factor.
    s += "  v_diffuse = clamp(vec4(" + me + ".rgb + " + ma + ".rgb * (u_ambient.rgb + ambient) + " + md +
         ".rgb * diffuse, " + md +
         ".a), 0.0, 1.0);\n"
         "  v_specular = clamp(vec4(" +
         ms + ".rgb * specular, a_specular.a), 0.0, 1.0);\n";
  } else {
    s += "  v_diffuse = a_diffuse;\n"
         "  v_specular = a_specular;\n";
  }

  if (key.fog == kGlFogVertex) {
    s += std::string("  {\n    float d = ") + (key.range_fog ? "length(eye.xyz)" : "eye.z") + ";\n" +
         "    v_fog = clamp(" + fog_formula(key.fog_mode) + ", 0.0, 1.0);\n  }\n";
  } else {
    s += "  v_fog = 1.0;\n";
  }

  if (key.points & kGlPointDraw) {
    s += std::string("  float size = ") + ((key.points & kGlPointSizeAttribute) ? "a_psize" : "u_point.x") + ";\n";
    // Size 2 on a viewport 480 high with factors 0, 0, 1 at distance 10 gives 480 * 2 * sqrt(1 /
    // 100) = 96 pixels, before the clamp to the point limits.
    if (key.points & kGlPointScale)
      s += "  {\n    float d = length(eye.xyz);\n"
           "    float q = u_point_scale.x + u_point_scale.y * d + u_point_scale.z * d * d;\n"
           "    size = u_point.w * size * sqrt(q > 0.0 ? 1.0 / q : 1.0);\n  }\n";
    s += "  gl_PointSize = clamp(size, u_point.y, u_point.z);\n";
  }

  // Gives all eight outputs a value, since an output left unwritten would be undefined when the
  // fragment half reads it.
  for (unsigned i = 0; i < 8; ++i) s += "  v_tex[" + num(i) + "] = vec4(0.0, 0.0, 0.0, 1.0);\n";
  for (unsigned i = 0; i < key.stage_count; ++i) {
    const GlStageKey& st = key.stages[i];
    const std::string n = num(i);
    std::string c;
    switch (st.texgen) {
      case kGlTexGenNormal: c = "vec4(normal, 1.0)"; break;
      case kGlTexGenPosition: c = "vec4(eye.xyz, 1.0)"; break;
      case kGlTexGenReflection:
        // Reflects the ray from the eye to the vertex about the normal; without a local viewer
        // that ray is straight ahead.
        c = "vec4(reflect(" + std::string(key.local_viewer ? "normalize(eye.xyz)" : "vec3(0.0, 0.0, 1.0)") +
            ", normal), 1.0)";
        break;
      default: {
        const std::string a = "a_tex[" + num(st.set) + "]";
        // A set going through a matrix has a one after its last component, as Direct3D
        // extends it; the rest are zero.
        switch (st.transform ? st.input_size : 0) {
          // The added one is what lets a matrix translate: for two components (u, v, 1, 0) the
          // offset comes from the third matrix row in Direct3D's layout.
          case 1: c = "vec4(" + a + ".x, 1.0, 0.0, 0.0)"; break;
          case 2: c = "vec4(" + a + ".xy, 1.0, 0.0)"; break;
          case 3: c = "vec4(" + a + ".xyz, 1.0)"; break;
          default: c = a; break;
        }
      }
    }
    if (st.transform) {
      // A count of 2 keeps x and y and resets z to 0 and w to 1. A projected count of 3 keeps z,
      // which the fragment half then divides by.
      s += "  v_tex[" + n + "] = u_texture[" + n + "] * " + c + ";\n";
      // Components past the count are not given on.
      for (unsigned k = st.transform; k < 4; ++k)
        s += "  v_tex[" + n + "][" + num(k) + "] = " + (k == 3 ? "1.0" : "0.0") + ";\n";
    } else {
      s += "  v_tex[" + n + "] = " + c + ";\n";
    }
  }
  s += "}\n";
  return s;
}

namespace {

// One argument as a vec4 expression.
std::string argument(uint8_t arg, unsigned stage) {
  std::string v;
  switch (arg & D3DTA_SELECTMASK) {
    case D3DTA_DIFFUSE: v = "v_diffuse"; break;
    case D3DTA_CURRENT: v = "cur"; break;
    case D3DTA_TEXTURE: v = "t" + num(stage); break;
    case D3DTA_TFACTOR: v = "u_tfactor"; break;
    case D3DTA_SPECULAR: v = "v_specular"; break;
    case D3DTA_TEMP: v = "tmp"; break;
    case D3DTA_CONSTANT: v = "u_constant[" + num(stage) + "]"; break;
    default: v = "cur"; break;
  }
  // Complement comes before alpha replication: an alpha of 0.25 with both flags gives 0.75 in all
  // four channels. The parentheses let a swizzle follow.
  if (arg & D3DTA_COMPLEMENT) v = "(vec4(1.0) - " + v + ")";
  if (arg & D3DTA_ALPHAREPLICATE) v = v + ".aaaa";
  return v;
}

// The result of an operation on arguments a0, a1, a2, as a vec4 expression.
std::string operation(uint8_t op, const std::string& a0, const std::string& a1, const std::string& a2, unsigned stage) {
  // The result may be a bare sum, so callers must put it in parentheses before taking .rgb or .a.
  // Clamping is left to the caller too.
  const std::string t = "t" + num(stage);
  switch (op) {
    case D3DTOP_SELECTARG1: return a1;
    case D3DTOP_SELECTARG2: return a2;
    case D3DTOP_MODULATE: return a1 + " * " + a2;
    case D3DTOP_MODULATE2X: return "2.0 * " + a1 + " * " + a2;
    case D3DTOP_MODULATE4X: return "4.0 * " + a1 + " * " + a2;
    case D3DTOP_ADD: return a1 + " + " + a2;
    case D3DTOP_ADDSIGNED: return a1 + " + " + a2 + " - vec4(0.5)";
    case D3DTOP_ADDSIGNED2X: return "2.0 * (" + a1 + " + " + a2 + " - vec4(0.5))";
    case D3DTOP_SUBTRACT: return a1 + " - " + a2;
    case D3DTOP_ADDSMOOTH: return a1 + " + " + a2 + " - " + a1 + " * " + a2;
    // In the blends, an alpha of one gives argument 1 and zero gives argument 2.
    case D3DTOP_BLENDDIFFUSEALPHA: return "mix(" + a2 + ", " + a1 + ", v_diffuse.a)";
    case D3DTOP_BLENDTEXTUREALPHA: return "mix(" + a2 + ", " + a1 + ", " + t + ".a)";
    case D3DTOP_BLENDFACTORALPHA: return "mix(" + a2 + ", " + a1 + ", u_tfactor.a)";
    case D3DTOP_BLENDTEXTUREALPHAPM: return a1 + " + " + a2 + " * (1.0 - " + t + ".a)";
    case D3DTOP_BLENDCURRENTALPHA: return "mix(" + a2 + ", " + a1 + ", cur.a)";
    case D3DTOP_MODULATEALPHA_ADDCOLOR: return a1 + " + " + a1 + ".a * " + a2;
    case D3DTOP_MODULATECOLOR_ADDALPHA: return a1 + " * " + a2 + " + " + a1 + ".aaaa";
    case D3DTOP_MODULATEINVALPHA_ADDCOLOR: return "(1.0 - " + a1 + ".a) * " + a2 + " + " + a1;
    case D3DTOP_MODULATEINVCOLOR_ADDALPHA: return "(vec4(1.0) - " + a1 + ") * " + a2 + " + " + a1 + ".aaaa";
    // Taking 0.5 off each side and multiplying by 4 equals a dot product of vectors spread to
    // -1..1: (1, 0.5, 0.5) with itself gives 4 * 0.25 = 1.
    case D3DTOP_DOTPRODUCT3: return "vec4(clamp(4.0 * dot((" + a1 + ").rgb - 0.5, (" + a2 + ").rgb - 0.5), 0.0, 1.0))";
    case D3DTOP_MULTIPLYADD: return a0 + " + " + a1 + " * " + a2;
    // Argument 0 is the weight, one giving argument 1.
    case D3DTOP_LERP: return "mix(" + a2 + ", " + a1 + ", " + a0 + ")";
    // Premodulation and bump mapping act on the next stage's texture; this stage passes
    // the current colour on.
    default: return "cur";
  }
}

const char* compare(uint8_t func) {
  // The text names the locals a and ref, which gl_fragment_source declares around it.
  switch (func) {
    case D3DCMP_NEVER: return "false";
    case D3DCMP_LESS: return "a < ref";
    case D3DCMP_EQUAL: return "a == ref";
    case D3DCMP_LESSEQUAL: return "a <= ref";
    case D3DCMP_GREATER: return "a > ref";
    case D3DCMP_NOTEQUAL: return "a != ref";
    case D3DCMP_GREATEREQUAL: return "a >= ref";
    default: return "true";
  }
}

}  // namespace

// Runs the stages as a chain on cur, starting from the diffuse colour, then adds specular, fog and
// the alpha test in that order.
std::string gl_fragment_source(const GlProgramKey& key) {
  std::string s = "#version 330 core\n" + gl_varyings("in", key.flat) +
                  "uniform vec4 u_tfactor;\n"
                  "uniform vec4 u_constant[8];\n"
                  "uniform vec4 u_bump[8];\n"            // per stage: matrix 00, 01, 10, 11
                  "uniform vec4 u_bump_luminance[8];\n"  // per stage: scale, offset
                  "uniform vec4 u_fog;\n"
                  "uniform vec4 u_fog_color;\n"
                  "uniform float u_alpharef;\n";
  for (unsigned i = 0; i < key.stage_count; ++i)
    s += std::string("uniform ") + (key.stages[i].cube ? "samplerCube" : "sampler2D") + " s" + num(i) + ";\n";
  s += "out vec4 o_color;\n"
       "void main() {\n"
       "  vec4 cur = v_diffuse;\n"
       "  vec4 tmp = vec4(0.0);\n";
  for (unsigned i = 0; i < key.stage_count; ++i) {
    const GlStageKey& st = key.stages[i];
    const std::string n = num(i);
    const std::string c = "c" + n;
    // The vertex half turns y over, so the point coordinate is turned back to keep the sprite
    // upright.
    if (key.points & kGlPointSprite)
      s += "  vec4 " + c + " = vec4(gl_PointCoord.x, 1.0 - gl_PointCoord.y, 0.0, 1.0);\n";
    else
      s += "  vec4 " + c + " = v_tex[" + num(key.vertex_shader ? st.texcoord : i) + "];\n";
    // A count of 3 divides by component 2, a count of 4 by component 3.
    if (st.projected) s += "  " + c + ".xyz /= " + c + "[" + num(st.projected - 1u) + "];\n";
    const GlStageKey* prev = i ? &key.stages[i - 1] : nullptr;
    // The shift must come after the projection and before the sample. With du in red and dv in
    // green, x gains m00 * du + m10 * dv and y gains m01 * du + m11 * dv.
    if (prev && bump_op(prev->color_op)) {
      const std::string p = "t" + num(i - 1), m = "u_bump[" + num(i - 1) + "]";
      s += "  " + c + ".xy += vec2(" + m + ".x * " + p + ".r + " + m + ".z * " + p + ".g, " + m + ".y * " + p +
           ".r + " + m + ".w * " + p + ".g);\n";
    }
    // Sampled even if this stage's operation ignores the texture, since the next stage may refer
    // to it for bump mapping or premodulation.
    s += "  vec4 t" + n + " = texture(s" + n + ", " + c + (st.cube ? ".xyz" : ".xy") + ");\n";
    if (prev && prev->color_op == D3DTOP_BUMPENVMAPLUMINANCE)
      s += "  t" + n + ".rgb *= clamp(t" + num(i - 1) + ".b * u_bump_luminance[" + num(i - 1) +
           "].x + u_bump_luminance[" + num(i - 1) + "].y, 0.0, 1.0);\n";
    if (prev && prev->color_op == D3DTOP_PREMODULATE) s += "  t" + n + " *= t" + num(i - 1) + ";\n";
    const std::string colour = operation(st.color_op, argument(st.color_arg[0], i), argument(st.color_arg[1], i),
                                         argument(st.color_arg[2], i), i);
    std::string alpha;
    if (st.color_op == D3DTOP_DOTPRODUCT3)
      alpha = "(" + colour + ").a";  // the dot product goes to every channel
    else if (st.alpha_op == D3DTOP_DISABLE)
      alpha = "cur.a";
    else
      alpha = "(" +
              operation(st.alpha_op, argument(st.alpha_arg[0], i), argument(st.alpha_arg[1], i),
                        argument(st.alpha_arg[2], i), i) +
              ").a";
    const char* target = st.result_temp ? "tmp" : "cur";
    // Colour and alpha are both worked out before the target is written, so the alpha expression
    // still sees the old cur. The clamp keeps each stage's result in 0..1 for the next.
    s += "  {\n    vec3 c = (" + colour + ").rgb;\n    float a = " + alpha + ";\n    " + target +
         " = clamp(vec4(c, a), 0.0, 1.0);\n  }\n";
  }
  if (key.specular_add) s += "  cur.rgb = clamp(cur.rgb + v_specular.rgb, 0.0, 1.0);\n";
  // Fog mixes rgb only, which leaves the alpha for the test below unchanged.
  switch (key.fog) {
    case kGlFogSpecularAlpha: s += "  cur.rgb = mix(u_fog_color.rgb, cur.rgb, clamp(v_specular.a, 0.0, 1.0));\n"; break;
    case kGlFogVertex: s += "  cur.rgb = mix(u_fog_color.rgb, cur.rgb, clamp(v_fog, 0.0, 1.0));\n"; break;
    // Evaluated per pixel, from the interpolated eye distance when u_fog.w asks for it and
    // otherwise from the window depth.
    case kGlFogTable:
      s += std::string("  {\n    float d = u_fog.w > 0.5 ? v_fogdist : gl_FragCoord.z;\n") +
           "    cur.rgb = mix(u_fog_color.rgb, cur.rgb, clamp(" + fog_formula(key.fog_mode) + ", 0.0, 1.0));\n  }\n";
      break;
    default: break;
  }
  // An alpha of 0.5 becomes floor(128.0) = 128, so it passes GREATEREQUAL against a reference of
  // 128; u_alpharef is therefore expected in 0..255.
  if (key.alpha_func) {
    // The test compares whole steps of 1/255, as the reference is given.
    s += std::string("  {\n    float a = floor(cur.a * 255.0 + 0.5);\n    float ref = u_alpharef;\n    if (!(") +
         compare(key.alpha_func) + ")) discard;\n  }\n";
  }
  s += "  o_color = cur;\n}\n";
  return s;
}
