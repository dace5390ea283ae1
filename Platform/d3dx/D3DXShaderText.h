// Our shader text: a header of declarations, then GLSL 3.30 code. Pixel shader files
// (".pso") hold one program, wrapped as a shader function (Platform/d3d9/D3D9Shader.h);
// fragment group files hold vertex-shader fragments that the fragment linker joins into
// a program of the same form. The OpenGL backend compiles programs; D3DX reads their
// constant tables.
//
// Header lines start with '@' (leading blanks allowed); blank lines and lines starting
// with "//" between them are ignored. Anything else in the header is an error.
//
// A program:
//   @shader ps_2_0                         profile: vs_1_1 vs_2_0 vs_3_0 ps_1_1..ps_1_4 ps_2_0 ps_3_0
//   @uniform vec4 weights[4] : c0          a constant, optionally at a fixed register
//   @uniform bool bHemiLighting = false    a default that SetDefaults writes
//   @uniform vec4 dot3LightDiffuse = 1, 0, 0, 1
//   @uniform sampler2D base : s0
//   @in vec2 uv : TEXCOORD0                vertex input (declaration usage and index)
//   @out vec4 colour : COLOR0              or stage output, by semantic
//   @code
//   void main() { colour = texture(base, uv) * dot3LightDiffuse; }
//
// A fragment file:
//   @define SCALE 2.0                      a macro for the header lines below it and,
//                                          as "#define", for the code of linked programs
//   @common                                top-level GLSL (functions, constants) that
//   float twice(float x) { return x * SCALE; }   goes once into every program using this file
//   @fragment transform_and_write_position
//   @uniform mat4 worldviewproj
//   @in vec4 position : POSITION0
//   @out vec4 oPos : POSITION
//   @shared vec4 world_position            a value passed from fragment to fragment
//   @code
//   oPos = position * worldviewproj;       statements; each fragment runs in its own block
//   @fragment ...                          of the linked main(), in chain order
//
// Types: float, vec2..vec4, int, ivec2..ivec4, bool, mat2..mat4, matCxR (C columns of R
// rows), sampler2D, sampler3D, samplerCube; arrays with [n]. Registers, as the platform
// counts them: every scalar, vector, integer vector and bool element takes one register
// of its set (c, i, b, s); a matrix takes one float register per column, so that
// "v * m" in the code is the row-vector product the engine writes (it loads its matrices
// transposed, a column per register). Defaults list the components element by element,
// matrices column by column. Constants without a register are placed after the fixed
// ones, in declaration order, at the lowest free registers; fragments never fix
// registers (the linker places them). Semantics: POSITION, POSITIONT, BLENDWEIGHT,
// BLENDINDICES, NORMAL, PSIZE, TEXCOORD, TANGENT, BINORMAL, COLOR, FOG, DEPTH, each with
// an optional index (0 when absent). The code never starts with "#version": the backend
// puts it first, with the declarations of the header.
#pragma once

#include "Platform/d3d9/D3D9Types.h"

#include <string>
#include <vector>

namespace d3dx {

enum class RegisterSet { Bool = 0, Int4 = 1, Float4 = 2, Sampler = 3 };
enum class BaseType { Float, Int, Bool, Sampler2D, Sampler3D, SamplerCube };

struct ShaderType {
  BaseType base = BaseType::Float;
  UINT rows = 1;     // components of a vector; rows of a matrix
  UINT columns = 1;  // 1 for scalars and vectors
  bool matrix = false;
  std::string glsl;  // as written
};

struct ShaderConstant {
  std::string name;
  ShaderType type;
  UINT elements = 1;  // 1 for a plain constant, n for [n]
  bool is_array = false;
  RegisterSet set = RegisterSet::Float4;
  int fixed_register = -1;  // as declared, -1 when the linker or parser chooses
  UINT register_index = 0;
  UINT register_count = 0;
  std::vector<float> defaults;  // empty when none; components in declared order
  int line = 0;
};

struct ShaderVariable {
  std::string name;
  ShaderType type;
  std::string semantic;  // as written, e.g. "TEXCOORD1"
  BYTE usage = 0;        // D3DDECLUSAGE_, or kUsageFog / kUsageDepth
  BYTE usage_index = 0;
  int line = 0;
};
constexpr BYTE kUsageFog = D3DDECLUSAGE_FOG;
constexpr BYTE kUsageDepth = D3DDECLUSAGE_DEPTH;

struct ShaderProgram {
  std::string profile;
  DWORD version = 0;  // D3DVS_VERSION / D3DPS_VERSION of the profile
  std::vector<ShaderConstant> constants;
  std::vector<ShaderVariable> inputs;
  std::vector<ShaderVariable> outputs;
  std::string code;
  int code_line = 0;  // line of the text where the code starts
};

struct ShaderMacro {
  std::string name;
  std::string value;
};

struct ShaderFragment {
  std::string name;
  std::vector<ShaderConstant> constants;  // no registers
  std::vector<ShaderVariable> inputs;
  std::vector<ShaderVariable> outputs;
  std::vector<ShaderVariable> shared;  // no semantic
  std::string code;
};

struct FragmentFile {
  std::vector<ShaderMacro> macros;
  std::vector<std::string> commons;
  std::vector<ShaderFragment> fragments;
};

// Register limits of a profile: float, int, bool and sampler registers. False for a
// profile we do not know.
bool shader_profile(const std::string& profile, DWORD* version, UINT limits[4]);

// Parse a program; on failure the error holds "line: error: message" and false is given.
bool parse_shader_program(const char* text, size_t length, ShaderProgram* out, std::string* error);
// Parse a fragment file; macros given by the caller come first, then the file's own.
bool parse_fragment_file(const char* text, size_t length, const std::vector<ShaderMacro>& macros, FragmentFile* out,
                         std::string* error);

// Places the constants without a register after the fixed ones, within the limits; false
// with an error when they overlap or do not fit.
bool assign_registers(std::vector<ShaderConstant>* constants, const UINT limits[4], std::string* error);

// The header line that declares a constant, input or output (without the '\n').
std::string constant_line(const ShaderConstant& c, bool with_register);
std::string variable_line(const char* directive, const ShaderVariable& v);

}  // namespace d3dx
