/*
 * Turns a parsed Direct3D shader into a complete GLSL 3.30 stage whose attributes and varyings
 * match the fixed-function programs, so either kind of half can pair with the other. The shader's
 * constants, inputs and outputs become plain globals around its own code: qm_load copies
 * registers, attributes or varyings into them, the shader's main runs as qm_main, and a store step
 * copies the outputs to GL. Pixel stages then apply fog and the alpha test, chosen by macros that
 * are defined ahead of the text. A separate pass over finished text replaces reads of textures
 * that are not set with white.
 */
#include "Platform/d3d9/GlShaderText.h"

#include <cctype>

#include "Platform/d3d9/D3D9Shader.h"
#include "Platform/d3d9/GlProgramKey.h"
#include "Platform/d3dx/D3DXShaderText.h"

namespace {

using d3dx::BaseType;
using d3dx::RegisterSet;
using d3dx::ShaderConstant;
using d3dx::ShaderType;
using d3dx::ShaderVariable;

// Sampler registers 0 to 15 are accepted; a register's number is also its texture unit.
constexpr UINT kSamplerUnits = 16;

std::string decimal(UINT i) { return std::to_string(i); }

// Three gives ".xyz"; four or more gives nothing, as the whole register is used.
std::string swizzle(UINT n) { return n >= 4 ? "" : "." + std::string("xyzw").substr(0, n); }

// A register (vec4 or ivec4 expression) as a value of a scalar or vector type.
std::string from_register(const ShaderType& t, const std::string& reg) {
  // Bool registers are declared as plain int, not ivec4, so they are compared directly and take no
  // component.
  if (t.base == BaseType::Bool) return "(" + reg + " != 0)";
  if (t.rows == 1) return reg + ".x";
  return reg + swizzle(t.rows);
}

// The attribute slot of a vertex input, or -1.
int slot_of(const ShaderVariable& v) {
  // The slots must agree with GlAttribute, since they become the layout locations. TEXCOORD3 gives
  // 6 + 3 = 9, and COLOR1 gives 5, the specular slot. A second normal is read from the tangent
  // slot.
  switch (v.usage) {
    case D3DDECLUSAGE_POSITION:
    case D3DDECLUSAGE_POSITIONT: return v.usage_index == 0 ? int{kGlPosition} : -1;
    case D3DDECLUSAGE_BLENDWEIGHT: return v.usage_index == 0 ? int{kGlBlendWeight} : -1;
    case D3DDECLUSAGE_BLENDINDICES: return v.usage_index == 0 ? int{kGlBlendIndices} : -1;
    case D3DDECLUSAGE_NORMAL: return v.usage_index == 0 ? int{kGlNormal} : v.usage_index == 1 ? int{kGlTangent} : -1;
    case D3DDECLUSAGE_PSIZE: return v.usage_index == 0 ? int{kGlPointSize} : -1;
    case D3DDECLUSAGE_TANGENT: return v.usage_index == 0 ? int{kGlTangent} : -1;
    case D3DDECLUSAGE_COLOR: return v.usage_index < 2 ? int{kGlDiffuse} + v.usage_index : -1;
    case D3DDECLUSAGE_TEXCOORD: return v.usage_index < 8 ? int{kGlTexCoord0} + v.usage_index : -1;
    default: return -1;
  }
}

// The varying that carries a semantic between the stages, or empty.
std::string varying_of(const ShaderVariable& v) {
  // Position has no varying, so callers handle it before they ask here. An empty result is an
  // error for a pixel input, but only drops a vertex output.
  switch (v.usage) {
    case D3DDECLUSAGE_COLOR:
      if (v.usage_index == 0) return "v_diffuse";
      if (v.usage_index == 1) return "v_specular";
      return "";
    case D3DDECLUSAGE_TEXCOORD: return v.usage_index < 8 ? "v_tex[" + decimal(v.usage_index) + "]" : "";
    case d3dx::kUsageFog: return "v_fog";
    default: return "";
  }
}

// A value of a declared type widened to a vec4 as a register of the other stage holds it.
std::string to_vec4(const ShaderType& t, const std::string& value) {
  // Missing components are filled from (0, 0, 0, 1), so a float2 (a, b) travels as (a, b, 0, 1).
  // Int and bool values are converted to float first. For one row this string would name a type
  // GLSL lacks, but that case does not use it.
  const std::string f = t.base == BaseType::Float ? value : "vec" + decimal(t.rows) + "(" + value + ")";
  switch (t.rows) {
    case 1: return "vec4(float(" + value + "), 0.0, 0.0, 1.0)";
    case 2: return "vec4(" + f + ", 0.0, 1.0)";
    case 3: return "vec4(" + f + ", 1.0)";
    default: return "vec4(" + f + ")";
  }
}

// A vec4 narrowed to a declared scalar or vector type.
std::string from_vec4(const ShaderType& t, const std::string& value) {
  const std::string part = t.rows == 1 ? value + ".x" : value + swizzle(t.rows);
  if (t.base == BaseType::Float) return part;
  return t.glsl + "(" + part + ")";
}

// The cast matters: isalnum is undefined for negative values, which a plain char can hold for
// bytes above 127.
bool identifier_char(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// Where the call whose argument list opens at `open` ends (one past its ')'), or npos.
size_t call_end(const std::string& text, size_t open) {
  // `open` must index the '(' itself, so that depth starts at one and nested calls balance. For
  // "(s, f(x))" with open 0, the ')' at 7 brings depth back to 1 and the one at 8 closes the call,
  // giving 9.
  int depth = 0;
  for (size_t i = open; i < text.size(); ++i) {
    if (text[i] == '(') ++depth;
    if (text[i] == ')' && --depth == 0) return i + 1;
  }
  return std::string::npos;
}

// Returns false so that a failing path can report and leave in one statement; `error` may be null.
bool stage_error(std::string* error, const std::string& text) {
  if (error) *error = text;
  return false;
}

}  // namespace

// On a parse error `out` is untouched. A later failure returns with its vertex flag, register
// count and some samplers already set but its glsl not replaced, so use `out` only after true.
bool gl_shader_stage(const char* text, size_t length, GlShaderStage* out, std::string* error) {
  d3dx::ShaderProgram p;
  std::string parse_error;
  if (!d3dx::parse_shader_program(text, length, &p, &parse_error)) return stage_error(error, parse_error);
  UINT limits[4] = {};
  DWORD version = 0;
  d3dx::shader_profile(p.profile, &version, limits);
  const bool vertex = d3d9_is_vertex_shader_version(p.version);
  out->vertex = vertex;
  out->samplers.clear();
  out->float_registers = limits[0];
  // The two stages link into one program, where uniforms of the same name are shared, so each
  // stage's register files need names of their own.
  const char* c = vertex ? "qm_c" : "qm_pc";
  const char* i = vertex ? "qm_i" : "qm_pi";
  const char* b = vertex ? "qm_b" : "qm_pb";

  // `head` gathers declarations and `load` the body of qm_load. Both grow in the same loops and
  // are joined once everything is declared.
  std::string head = "#version 330 core\n";
  std::string load = "void qm_load() {\n";
  if (limits[0]) head += "uniform vec4 " + std::string(c) + "[" + decimal(limits[0]) + "];\n";
  if (limits[1]) head += "uniform ivec4 " + std::string(i) + "[" + decimal(limits[1]) + "];\n";
  if (limits[2]) head += "uniform int " + std::string(b) + "[" + decimal(limits[2]) + "];\n";
  head += gl_varyings(vertex ? "out" : "in", false);
  if (vertex)
    // User clip planes, in the shader's clip space.
    head +=
        "uniform vec4 u_viewport;\nuniform vec4 qm_clip[6];\nout float gl_ClipDistance[6];\nuniform vec4 u_point;\n";
  else
    // The fog and the alpha test are the draw's fixed-function state: each program is made for
    // one of each (QM_FOG, QM_ALPHAFUNC defined before this text), so a pixel pays only for
    // the one it has; a program without an alpha test never discards, and keeps early depth.
    head +=
        "#ifndef QM_FOG\n#define QM_FOG 0\n#endif\n#ifndef QM_ALPHAFUNC\n#define QM_ALPHAFUNC 8\n#endif\n"
        "out vec4 o_color;\nuniform float qm_alpharef;\n"
        "uniform vec4 u_fog;\nuniform vec4 u_fog_color;\n";

  for (const ShaderConstant& k : p.constants) {
    if (k.set == RegisterSet::Sampler) {
      // Sampler arrays are refused with the same message as a register past unit 15.
      if (k.register_index + k.elements > kSamplerUnits || k.is_array)
        return stage_error(error, "error: sampler '" + k.name + "' needs a unit past the last");
      const char* kind = k.type.base == BaseType::SamplerCube ? "samplerCube"
                         : k.type.base == BaseType::Sampler3D ? "sampler3D"
                                                              : "sampler2D";
      head += std::string("uniform ") + kind + " " + k.name + ";\n";
      // GLSL 3.30 has no binding qualifier for samplers, so the unit is handed out here with the
      // name instead of being written in the text.
      GlShaderSampler s;
      s.name = k.name;
      s.unit = k.register_index;
      s.kind = k.type.base == BaseType::SamplerCube ? 1 : k.type.base == BaseType::Sampler3D ? 2 : 0;
      out->samplers.push_back(s);
      continue;
    }
    head += k.type.glsl + " " + k.name + (k.is_array ? "[" + decimal(k.elements) + "]" : "") + ";\n";
    // Registers per array element. An array of two 4x4 matrices at register 10 takes 8 registers,
    // so per is 4 and element 1 loads its columns from 14 to 17.
    const UINT per = k.elements ? k.register_count / k.elements : 0;
    for (UINT e = 0; e < k.elements; ++e) {
      const std::string target = k.name + (k.is_array ? "[" + decimal(e) + "]" : "");
      const UINT r = k.register_index + e * per;
      std::string value;
      if (k.type.matrix) {
        // One register per column.
        value = k.type.glsl + "(";
        for (UINT col = 0; col < k.type.columns; ++col)
          value += (col ? ", " : "") + std::string(c) + "[" + decimal(r + col) + "]" + swizzle(k.type.rows);
        value += ")";
      } else {
        const char* set = k.set == RegisterSet::Int4 ? i : k.set == RegisterSet::Bool ? b : c;
        value = from_register(k.type, std::string(set) + "[" + decimal(r) + "]");
      }
      load += "  " + target + " = " + value + ";\n";
    }
  }

  for (const ShaderVariable& v : p.inputs) {
    head += v.type.glsl + " " + v.name + ";\n";
    if (vertex) {
      const int slot = slot_of(v);
      if (slot < 0) return stage_error(error, "error: input '" + v.name + "' (" + v.semantic + ") has no attribute");
      // Attributes are declared vec4 whatever the shader's type, and GL fills components the
      // vertex lacks from (0, 0, 0, 1). The load step then narrows them to the declared type.
      head += "layout(location = " + decimal(static_cast<UINT>(slot)) + ") in vec4 qm_a" +
              decimal(static_cast<UINT>(slot)) + ";\n";
      load += "  " + v.name + " = " + from_vec4(v.type, "qm_a" + decimal(static_cast<UINT>(slot))) + ";\n";
    } else if (v.usage == D3DDECLUSAGE_POSITION || v.usage == D3DDECLUSAGE_POSITIONT) {
      load += "  " + v.name + " = " + from_vec4(v.type, "gl_FragCoord") + ";\n";
    } else {
      const std::string from = varying_of(v);
      if (from.empty()) return stage_error(error, "error: input '" + v.name + "' (" + v.semantic + ") is not passed");
      // v_fog is a scalar, which cannot take the component selection from_vec4 appends, so it is
      // widened first.
      load += "  " + v.name + " = " + from_vec4(v.type, from == "v_fog" ? "vec4(v_fog)" : from) + ";\n";
    }
  }
  std::string store;
  for (const ShaderVariable& v : p.outputs) {
    head += v.type.glsl + " " + v.name + ";\n";
    // Outputs start at zero on each run, so one the shader leaves unwritten on some path is still
    // defined when the store step reads it.
    load += "  " + v.name + " = " + v.type.glsl + "(0);\n";
    if (vertex) {
      // The clip distances use p as the shader wrote it, before the remap to GL. Depth 2z - w
      // turns 0..w into -w..w: with w = 2, z = 0 gives -2 and z = 2 gives 2. The offsets are
      // scaled by w so that they stay constant after the perspective divide.
      if (v.usage == D3DDECLUSAGE_POSITION || v.usage == D3DDECLUSAGE_POSITIONT) {
        // Direct3D's clip space: depth 0..w, y up the screen, pixel centres on whole numbers.
        store += "  {\n    vec4 p = " + to_vec4(v.type, v.name) +
                 ";\n    gl_Position = vec4(p.x + p.w / u_viewport.z, -p.y + p.w / u_viewport.w, 2.0 * p.z - p.w, "
                 "p.w);\n    for (int k = 0; k < 6; ++k) gl_ClipDistance[k] = dot(p, qm_clip[k]);\n  }\n";
      } else if (v.usage == D3DDECLUSAGE_PSIZE) {
        store += "  gl_PointSize = float(" + v.name + ");\n";
      } else {
        const std::string to = varying_of(v);
        if (to == "v_fog")
          store += "  v_fog = float(" + v.name + ");\n";
        else if (!to.empty())
          store += "  " + to + " = " + to_vec4(v.type, v.name) + ";\n";
      }
    } else if (v.usage == d3dx::kUsageDepth) {
      store += "  gl_FragDepth = float(" + v.name + ");\n";
    } else if (v.usage == D3DDECLUSAGE_COLOR && v.usage_index == 0) {
      store += "  o_color = " + to_vec4(v.type, v.name) + ";\n";
    }
  }
  load += "}\n";

  // Compiler messages about the code give the lines of the shader's own text.
  std::string s = head + load + "#define main qm_main\n#line " + decimal(static_cast<UINT>(p.code_line)) + "\n" +
                  p.code + "\n#undef main\nvoid main() {\n";
  // Defaults come before the shader runs and `store` comes last, so an output the shader does not
  // declare keeps its default. A pixel half may therefore read any varying, even one this vertex
  // shader never mentions.
  if (vertex)
    s += "  v_diffuse = vec4(1.0);\n  v_specular = vec4(0.0);\n  v_fog = 1.0;\n  v_fogdist = 0.0;\n"
         "  gl_PointSize = clamp(u_point.x, u_point.y, u_point.z);\n"
         "  for (int k = 0; k < 8; ++k) v_tex[k] = vec4(0.0, 0.0, 0.0, 1.0);\n";
  else
    s += "  o_color = vec4(0.0, 0.0, 0.0, 1.0);\n";
  s += "  qm_load();\n  qm_main();\n" + store;
  // A factor of 1 keeps the shader's colour and 0 gives pure fog. Linear fog from 10 to 50 at
  // distance 20 gives (50 - 20) / 40 = 0.75. QM_FOG is not numbered like GlFog: 1 and 2 are
  // swapped there, so a GlFog value must be translated before it is defined here.
  if (!vertex && version < D3DPS_VERSION(3, 0)) {
    // Fog stays fixed-function state under shaders before version 3: QM_FOG is 0 without
    // it, 1 for the vertex stage's factor, 2 for the specular alpha, 3 + D3DFOG_ for a
    // factor from each pixel's depth.
    s += "#if QM_FOG == 1\n"
         "  o_color.rgb = mix(u_fog_color.rgb, o_color.rgb, clamp(v_fog, 0.0, 1.0));\n"
         "#elif QM_FOG == 2\n"
         "  o_color.rgb = mix(u_fog_color.rgb, o_color.rgb, clamp(v_specular.a, 0.0, 1.0));\n"
         "#elif QM_FOG >= 3\n"
         "  {\n"
         "    float d = u_fog.w > 0.5 ? v_fogdist : gl_FragCoord.z;\n"
         "#if QM_FOG == 4\n"
         "    float f = exp(-u_fog.z * d);\n"
         "#elif QM_FOG == 5\n"
         "    float f = exp(-(u_fog.z * d) * (u_fog.z * d));\n"
         "#else\n"
         "    float f = (u_fog.y - d) / (u_fog.y != u_fog.x ? u_fog.y - u_fog.x : 1.0);\n"
         "#endif\n"
         "    o_color.rgb = mix(u_fog_color.rgb, o_color.rgb, clamp(f, 0.0, 1.0));\n"
         "  }\n"
         "#endif\n";
  }
  // Alpha is rounded to a whole number from 0 to 255, so qm_alpharef must be on that scale for the
  // equality tests to work; 0.5 becomes 128. Off is 8 here, unlike the key's alpha_func, where it
  // is 0; a 0 would fall through to the >= test.
  if (!vertex) {
    // The alpha test stays fixed-function state under a pixel shader; QM_ALPHAFUNC is its
    // D3DCMP_ (ALWAYS, 8, when off).
    s += "#if QM_ALPHAFUNC != 8\n"
         "  {\n    float a = floor(clamp(o_color.a, 0.0, 1.0) * 255.0 + 0.5);\n"
         "#if QM_ALPHAFUNC == 1\n    bool pass = false;\n"
         "#elif QM_ALPHAFUNC == 2\n    bool pass = a < qm_alpharef;\n"
         "#elif QM_ALPHAFUNC == 3\n    bool pass = a == qm_alpharef;\n"
         "#elif QM_ALPHAFUNC == 4\n    bool pass = a <= qm_alpharef;\n"
         "#elif QM_ALPHAFUNC == 5\n    bool pass = a > qm_alpharef;\n"
         "#elif QM_ALPHAFUNC == 6\n    bool pass = a != qm_alpharef;\n"
         "#else\n    bool pass = a >= qm_alpharef;\n#endif\n"
         "    if (!pass) discard;\n  }\n"
         "#endif\n";
  }
  s += "}\n";
  out->glsl = s;
  return true;
}

// Bit n of `unbound` stands for unit n, so 0x4 folds reads of the sampler on unit 2. Only names
// and units come from `stage`; the edits are made on a copy of `text`.
std::string gl_fold_unbound_samplers(const GlShaderStage& stage, const std::string& text, uint32_t unbound) {
  std::string out = text;
  for (const GlShaderSampler& sampler : stage.samplers) {
    // Volume samplers keep their reads. The test for unit 32 comes before the shift, which would
    // be undefined from there on.
    if (sampler.kind == 2 || sampler.unit >= 32 || !(unbound & (1u << sampler.unit))) continue;
    for (const char* read : {"texture(", "textureProj("}) {
      const std::string call = read;
      for (size_t at = out.find(call); at != std::string::npos; at = out.find(call, at + 1)) {
        // Skips a longer function name that merely ends in "texture(".
        if (at > 0 && identifier_char(out[at - 1])) continue;
        size_t name = at + call.size();
        while (name < out.size() && out[name] == ' ') ++name;
        if (out.compare(name, sampler.name.size(), sampler.name) != 0) continue;
        size_t after = name + sampler.name.size();
        while (after < out.size() && out[after] == ' ') ++after;
        // The comma proves the whole name matched, so s1 does not also catch a read of s10.
        if (after >= out.size() || out[after] != ',') continue;
        const size_t end = call_end(out, at + call.size() - 1);
        if (end == std::string::npos) continue;
        // The coordinate expression goes with the call, including any reads nested in it. The
        // search resumes inside the replacement, which holds no read, so it cannot loop.
        out.replace(at, end - at, "vec4(1.0)");
      }
    }
  }
  return out;
}
