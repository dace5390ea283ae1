#include "Platform/d3d9/GlProgramKey.h"

#include <cstring>

namespace {

// A stage without a texture passes its other argument on, as drivers do: untextured
// geometry keeps its vertex colour and alpha under the default stage state.
uint8_t untextured(uint8_t op, const uint8_t* args) {
  if (op == D3DTOP_DISABLE) return op;
  const bool first = (args[1] & D3DTA_SELECTMASK) == D3DTA_TEXTURE;
  const bool second = (args[2] & D3DTA_SELECTMASK) == D3DTA_TEXTURE;
  if (first && !second) return D3DTOP_SELECTARG2;
  if (second && !first) return D3DTOP_SELECTARG1;
  return op;
}

}  // namespace

void gl_make_program_key(const DWORD* render, const DWORD (*stage)[D3DTSS_COUNT], bool pretransformed,
                         const bool* bound, const bool* cube, GlProgramKey* key) {
  std::memset(key, 0, sizeof(*key));
  key->pretransformed = pretransformed ? 1 : 0;
  key->specular_add = render[D3DRS_SPECULARENABLE] ? 1 : 0;
  if (render[D3DRS_ALPHATESTENABLE]) {
    const DWORD f = render[D3DRS_ALPHAFUNC];
    key->alpha_func = static_cast<uint8_t>(f >= D3DCMP_NEVER && f <= D3DCMP_ALWAYS ? f : D3DCMP_ALWAYS);
    if (key->alpha_func == D3DCMP_ALWAYS) key->alpha_func = 0;
  }
  for (unsigned i = 0; i < kGlStages; ++i) {
    const DWORD* t = stage[i];
    if (t[D3DTSS_COLOROP] == D3DTOP_DISABLE || t[D3DTSS_COLOROP] > D3DTOP_LERP) break;
    GlStageKey& s = key->stages[i];
    s.color_op = static_cast<uint8_t>(t[D3DTSS_COLOROP]);
    s.color_arg[0] = static_cast<uint8_t>(t[D3DTSS_COLORARG0]);
    s.color_arg[1] = static_cast<uint8_t>(t[D3DTSS_COLORARG1]);
    s.color_arg[2] = static_cast<uint8_t>(t[D3DTSS_COLORARG2]);
    const DWORD aop = t[D3DTSS_ALPHAOP];
    s.alpha_op = static_cast<uint8_t>(aop > D3DTOP_LERP ? D3DTOP_DISABLE : aop);
    s.alpha_arg[0] = static_cast<uint8_t>(t[D3DTSS_ALPHAARG0]);
    s.alpha_arg[1] = static_cast<uint8_t>(t[D3DTSS_ALPHAARG1]);
    s.alpha_arg[2] = static_cast<uint8_t>(t[D3DTSS_ALPHAARG2]);
    s.result_temp = (t[D3DTSS_RESULTARG] & D3DTA_SELECTMASK) == D3DTA_TEMP ? 1 : 0;
    s.texcoord = static_cast<uint8_t>((t[D3DTSS_TEXCOORDINDEX] & 0xFFFF) < 8 ? t[D3DTSS_TEXCOORDINDEX] & 0xFFFF : 0);
    s.cube = cube[i] ? 1 : 0;
    if (!bound[i]) {
      s.color_op = untextured(s.color_op, s.color_arg);
      s.alpha_op = untextured(s.alpha_op, s.alpha_arg);
    }
    key->stage_count = static_cast<uint8_t>(i + 1);
  }
}

std::string gl_key_bytes(const GlProgramKey& key) {
  return std::string(reinterpret_cast<const char*>(&key), sizeof(key));
}

std::string gl_vertex_source(const GlProgramKey& key) {
  std::string s =
      "#version 330 core\n"
      "layout(location = 0) in vec4 a_position;\n"
      "layout(location = 4) in vec4 a_diffuse;\n"
      "layout(location = 5) in vec4 a_specular;\n"
      "layout(location = 6) in vec4 a_tex[8];\n"
      "uniform mat4 u_wvp;\n"
      "uniform vec4 u_viewport;\n"  // x, y, width, height in pixels
      "out vec4 v_diffuse;\n"
      "out vec4 v_specular;\n"
      "out vec4 v_tex[8];\n"
      "void main() {\n";
  if (key.pretransformed) {
    // Screen pixels with Direct3D's pixel centres on whole numbers; GL's lie half a pixel on.
    // Rows go down in memory and in GL alike, so y is not turned over.
    s += "  float w = a_position.w != 0.0 ? 1.0 / a_position.w : 1.0;\n"
         "  vec2 ndc = (a_position.xy + 0.5 - u_viewport.xy) / u_viewport.zw * 2.0 - 1.0;\n"
         "  gl_Position = vec4(ndc * w, (a_position.z * 2.0 - 1.0) * w, w);\n";
  } else {
    // Row vectors times the world-view-projection product: the matrix goes up unturned, so
    // GLSL's column-vector product gives the same. Direct3D's clip depth runs 0..w and its
    // y goes up the screen; ours goes down the rows.
    s += "  vec4 p = u_wvp * vec4(a_position.xyz, 1.0);\n"
         "  gl_Position = vec4(p.x + p.w / u_viewport.z, -p.y + p.w / u_viewport.w, 2.0 * p.z - p.w, p.w);\n";
  }
  s += "  v_diffuse = a_diffuse;\n"
       "  v_specular = a_specular;\n";
  for (unsigned i = 0; i < key.stage_count; ++i) {
    const std::string n = std::to_string(i);
    s += "  v_tex[" + n + "] = a_tex[" + std::to_string(key.stages[i].texcoord) + "];\n";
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
    case D3DTA_TEXTURE: v = "t" + std::to_string(stage); break;
    case D3DTA_TFACTOR: v = "u_tfactor"; break;
    case D3DTA_SPECULAR: v = "v_specular"; break;
    case D3DTA_TEMP: v = "tmp"; break;
    case D3DTA_CONSTANT: v = "u_constant[" + std::to_string(stage) + "]"; break;
    default: v = "cur"; break;
  }
  if (arg & D3DTA_ALPHAREPLICATE) v = v + ".aaaa";
  if (arg & D3DTA_COMPLEMENT) v = "(vec4(1.0) - " + v + ")";
  return v;
}

// The result of an operation on arguments a0, a1, a2, as a vec4 expression.
std::string operation(uint8_t op, const std::string& a0, const std::string& a1, const std::string& a2,
                      unsigned stage) {
  const std::string t = "t" + std::to_string(stage);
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
    case D3DTOP_BLENDDIFFUSEALPHA: return "mix(" + a2 + ", " + a1 + ", v_diffuse.a)";
    case D3DTOP_BLENDTEXTUREALPHA: return "mix(" + a2 + ", " + a1 + ", " + t + ".a)";
    case D3DTOP_BLENDFACTORALPHA: return "mix(" + a2 + ", " + a1 + ", u_tfactor.a)";
    case D3DTOP_BLENDTEXTUREALPHAPM: return a1 + " + " + a2 + " * (1.0 - " + t + ".a)";
    case D3DTOP_BLENDCURRENTALPHA: return "mix(" + a2 + ", " + a1 + ", cur.a)";
    case D3DTOP_MODULATEALPHA_ADDCOLOR: return a1 + " + " + a1 + ".a * " + a2;
    case D3DTOP_MODULATECOLOR_ADDALPHA: return a1 + " * " + a2 + " + " + a1 + ".aaaa";
    case D3DTOP_MODULATEINVALPHA_ADDCOLOR: return "(1.0 - " + a1 + ".a) * " + a2 + " + " + a1;
    case D3DTOP_MODULATEINVCOLOR_ADDALPHA: return "(vec4(1.0) - " + a1 + ") * " + a2 + " + " + a1 + ".aaaa";
    case D3DTOP_DOTPRODUCT3:
      return "vec4(clamp(4.0 * dot((" + a1 + ").rgb - 0.5, (" + a2 + ").rgb - 0.5), 0.0, 1.0))";
    case D3DTOP_MULTIPLYADD: return a0 + " + " + a1 + " * " + a2;
    case D3DTOP_LERP: return "mix(" + a2 + ", " + a1 + ", " + a0 + ")";
    default: return "cur";  // premodulate and bump mapping pass the current colour on
  }
}

const char* compare(uint8_t func) {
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

std::string gl_fragment_source(const GlProgramKey& key) {
  std::string s =
      "#version 330 core\n"
      "in vec4 v_diffuse;\n"
      "in vec4 v_specular;\n"
      "in vec4 v_tex[8];\n"
      "uniform vec4 u_tfactor;\n"
      "uniform vec4 u_constant[8];\n"
      "uniform float u_alpharef;\n";
  for (unsigned i = 0; i < key.stage_count; ++i)
    s += std::string("uniform ") + (key.stages[i].cube ? "samplerCube" : "sampler2D") + " s" + std::to_string(i) +
         ";\n";
  s += "out vec4 o_color;\n"
       "void main() {\n"
       "  vec4 cur = v_diffuse;\n"
       "  vec4 tmp = vec4(0.0);\n";
  for (unsigned i = 0; i < key.stage_count; ++i) {
    const GlStageKey& st = key.stages[i];
    const std::string n = std::to_string(i);
    s += "  vec4 t" + n + " = texture(s" + n + ", v_tex[" + n + "]" + (st.cube ? ".xyz" : ".xy") + ");\n";
    const std::string colour =
        operation(st.color_op, argument(st.color_arg[0], i), argument(st.color_arg[1], i), argument(st.color_arg[2], i), i);
    std::string alpha;
    if (st.color_op == D3DTOP_DOTPRODUCT3)
      alpha = "(" + colour + ").a";  // the dot product goes to every channel
    else if (st.alpha_op == D3DTOP_DISABLE)
      alpha = "cur.a";
    else
      alpha = "(" + operation(st.alpha_op, argument(st.alpha_arg[0], i), argument(st.alpha_arg[1], i),
                              argument(st.alpha_arg[2], i), i) +
              ").a";
    const char* target = st.result_temp ? "tmp" : "cur";
    s += "  {\n    vec3 c = (" + colour + ").rgb;\n    float a = " + alpha + ";\n    " + target +
         " = clamp(vec4(c, a), 0.0, 1.0);\n  }\n";
  }
  if (key.specular_add) s += "  cur.rgb = clamp(cur.rgb + v_specular.rgb, 0.0, 1.0);\n";
  if (key.alpha_func) {
    // The test compares whole steps of 1/255, as the reference is given.
    s += std::string("  {\n    float a = floor(cur.a * 255.0 + 0.5);\n    float ref = u_alpharef;\n    if (!(") +
         compare(key.alpha_func) + ")) discard;\n  }\n";
  }
  s += "  o_color = cur;\n}\n";
  return s;
}
