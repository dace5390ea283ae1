/*
 * Checks how annotated shader text turns into registers, a constant table and a linked program.
 * The parser tests feed raw text to parse_shader_program, while the device tests wrap the same
 * kind of text in function tokens and read the result back through the state and call log of the
 * test device. The fragment tests gather text with macros and includes, add the result to a
 * linker, link a chain of handles, and then parse the linked function again to see what was put
 * together. A last test compares vertex declarations made from FVF codes with hand-computed
 * offsets.
 */
#include "Platform/d3d9/D3D9Format.h"
#include "Platform/d3d9/D3D9Shader.h"
#include "Platform/d3dx/D3DX9Shader.h"
#include "Platform/d3dx/D3DXShaderText.h"
#include "Platform/d3dx/D3DXTestDevice.h"

#include <map>
#include <string>
#include <vector>

using d3dx::ShaderProgram;

namespace QM_FILE_LOCAL {

// The version is passed apart from the text, so a test can build a function whose version and
// '@shader' line disagree, as the mismatch case further down does.
std::vector<DWORD> function(DWORD version, const std::string& text) {
  std::vector<DWORD> f;
  d3d9_build_shader_function(version, text.data(), text.size(), &f);
  return f;
}

// A null buffer gives an empty string, so the result can be streamed into a failure message
// whether or not an error buffer was made. The contents are read up to the first zero byte, so the
// buffer has to be terminated.
std::string text_of(ID3DXBuffer* b) {
  return b ? std::string(static_cast<const char*>(b->GetBufferPointer())) : std::string();
}

// Only weights and base name a register. The other constants take the next free one of their own
// set: weights fills c0 to c3, so tint lands on c4, threshold on c5 and the three columns of frame
// on c6 to c8. The bool and the integer vector each start at 0 because their sets are counted
// apart. Changing a line here moves the numbers expected in two tests.
const char kPixelProgram[] =
    "// blur with a tint\n"
    "@shader ps_2_0\n"
    "@uniform vec4 weights[4] : c0\n"
    "@uniform vec4 tint = 1, 0.5, 0.25, 1\n"
    "@uniform float threshold\n"
    "@uniform mat3x4 frame\n"
    "@uniform bool bHemiLighting = true\n"
    "@uniform ivec4 loops = 3, 0, 1, 0\n"
    "@uniform sampler2D base : s1\n"
    "@in vec2 uv : TEXCOORD0\n"
    "@in vec4 shade : COLOR\n"
    "@out vec4 colour : COLOR0\n"
    "@code\n"
    "void main() { colour = texture(base, uv) * tint; }\n";

TEST(D3DXShaderText, ProgramHeaderGivesConstantsAndRegisters) {
  ShaderProgram p;
  std::string error;
  // The size leaves out the terminating zero of the array, which is not part of the program text.
  ASSERT_TRUE(d3dx::parse_shader_program(kPixelProgram, sizeof(kPixelProgram) - 1, &p, &error)) << error;
  EXPECT_EQ(p.version, static_cast<DWORD>(D3DPS_VERSION(2, 0)));
  // Rows stand in the order of declaration, because the loop below pairs them with the parsed
  // constants by position.
  struct Want {
    const char* name;
    d3dx::RegisterSet set;
    UINT index, count;
  } want[] = {
      {"weights", d3dx::RegisterSet::Float4, 0, 4},     {"tint", d3dx::RegisterSet::Float4, 4, 1},
      {"threshold", d3dx::RegisterSet::Float4, 5, 1},   {"frame", d3dx::RegisterSet::Float4, 6, 3},
      {"bHemiLighting", d3dx::RegisterSet::Bool, 0, 1}, {"loops", d3dx::RegisterSet::Int4, 0, 1},
      {"base", d3dx::RegisterSet::Sampler, 1, 1},
  };
  // This has to stop the test on a mismatch, since the loop runs over the parsed constants and
  // indexes want with the same number.
  ASSERT_EQ(p.constants.size(), sizeof(want) / sizeof(want[0]));
  for (size_t i = 0; i < p.constants.size(); ++i) {
    EXPECT_EQ(p.constants[i].name, want[i].name);
    EXPECT_EQ(p.constants[i].set, want[i].set) << want[i].name;
    EXPECT_EQ(p.constants[i].register_index, want[i].index) << want[i].name;
    EXPECT_EQ(p.constants[i].register_count, want[i].count) << want[i].name;
  }
  EXPECT_EQ(p.constants[1].defaults, (std::vector<float>{1, 0.5f, 0.25f, 1}));
  ASSERT_EQ(p.inputs.size(), 2u);
  EXPECT_EQ(p.inputs[0].usage, D3DDECLUSAGE_TEXCOORD);
  EXPECT_EQ(p.inputs[1].usage, D3DDECLUSAGE_COLOR);
  // The text says COLOR without a number, which counts as index 0.
  EXPECT_EQ(p.inputs[1].usage_index, 0);
  ASSERT_EQ(p.outputs.size(), 1u);
  EXPECT_EQ(p.code, "void main() { colour = texture(base, uv) * tint; }\n");
  EXPECT_EQ(p.code_line, 14);
}

TEST(D3DXShaderText, BadProgramsSayWhereAndWhy) {
  struct Case {
    const char* text;
    const char* error;
  } cases[] = {
      {"@uniform vec4 a\n@code\n", "1: error: a program starts with '@shader'"},
      {"@shader ps_9_9\n@code\n", "1: error: '@shader' takes one known profile"},
      {"@shader ps_2_0\n@uniform vec5 a\n@code\n", "2: error: a constant needs a known type"},
      {"@shader ps_2_0\n@uniform vec4 a : i0\n@code\n", "2: error: the register of 'a' must be c"},
      {"@shader ps_2_0\n@uniform vec4 a = 1, 2\n@code\n", "2: error: 'a' needs 4 default values, not 2"},
      {"@shader ps_2_0\n@uniform vec4 a[40]\n@code\n", "2: error: no room for 'a'"},
      {"@shader ps_2_0\n@uniform vec4 a[2] : c0\n@uniform vec4 b : c1\n@code\n", "3: error: 'b' does not fit at c1"},
      {"@shader ps_2_0\n@in vec2 uv : TEXCORD0\n@code\n", "2: error: 'TEXCORD0' is not a semantic"},
      {"@shader ps_2_0\n@in vec2 uv : TEXCOORD0\n@out vec4 uv : COLOR0\n@code\n", "3: error: 'uv' is declared twice"},
      {"@shader ps_2_0\nvoid main() {}\n", "2: error: expected a header line"},
      {"@shader ps_2_0\n@uniform vec4 a\n", "2: error: the program has no '@code'"},
      {"@shader ps_2_0\n@shared vec4 a\n@code\n", "2: error: unknown directive '@shared' in a program"},
  };
  for (const Case& c : cases) {
    ShaderProgram p;
    std::string error;
    EXPECT_FALSE(d3dx::parse_shader_program(c.text, std::strlen(c.text), &p, &error)) << c.text;
    // Just the leading part is compared, so a message may go on after the expected words without
    // failing the case.
    EXPECT_EQ(error.compare(0, std::strlen(c.error), c.error), 0) << error;
  }
}

class D3DXShaderTest : public D3DXDeviceTest {};

TEST_F(D3DXShaderTest, ConstantTableWritesThePixelShaderRegisters) {
  const std::vector<DWORD> f = function(D3DPS_VERSION(2, 0), kPixelProgram);
  ID3DXConstantTable* table = nullptr;
  ASSERT_EQ(D3DXGetShaderConstantTable(f.data(), &table), D3D_OK);

  // A null parent searches the top level of the table. The handle found here is used again for the
  // matrix below.
  D3DXHANDLE frame = table->GetConstantByName(nullptr, "frame");
  ASSERT_NE(frame, nullptr);
  D3DXCONSTANT_DESC d;
  // Goes in as the number of descriptions d has room for and comes back as the number written.
  UINT count = 1;
  ASSERT_EQ(table->GetConstantDesc(frame, &d, &count), D3D_OK);
  EXPECT_EQ(count, 1u);
  EXPECT_STREQ(d.Name, "frame");
  EXPECT_EQ(d.RegisterSet, D3DXRS_FLOAT4);
  EXPECT_EQ(d.RegisterIndex, 6u);
  EXPECT_EQ(d.RegisterCount, 3u);
  // GLSL names a matrix by columns first, so mat3x4 is three columns of four rows. One register
  // holds one column, which is why the register count equals Columns and not Rows.
  EXPECT_EQ(d.Class, D3DXPC_MATRIX_COLUMNS);
  EXPECT_EQ(d.Rows, 4u);
  EXPECT_EQ(d.Columns, 3u);
  EXPECT_EQ(table->GetConstantByName(nullptr, "missing"), nullptr);
  EXPECT_EQ(table->GetConstantByName(frame, "tint"), nullptr);  // no structures

  ASSERT_EQ(table->SetDefaults(device), D3D_OK);
  // Held by reference and read again after each later call, so the checks below see the registers
  // as they are at that moment.
  const auto& s = null->state();
  EXPECT_EQ(std::vector<float>(s.ps_float[4], s.ps_float[4] + 4), (std::vector<float>{1, 0.5f, 0.25f, 1}));
  EXPECT_EQ(s.ps_bool[0], TRUE);
  EXPECT_EQ(std::vector<int>(s.ps_int[0], s.ps_int[0] + 4), (std::vector<int>{3, 0, 1, 0}));

  // Names work as handles; each register takes one element and the rest of it is zero.
  ASSERT_EQ(table->SetFloat(device, "threshold", 0.75f), D3D_OK);
  EXPECT_EQ(std::vector<float>(s.ps_float[5], s.ps_float[5] + 4), (std::vector<float>{0.75f, 0, 0, 0}));
  const float blur[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
  ASSERT_EQ(table->SetFloatArray(device, "weights", blur, 6), D3D_OK);
  // Six floats fill the array four to a register: c0 gets 1, 2, 3, 4 and c1 gets 5, 6 with its
  // last two components zeroed. The values from 7 on in blur are not passed.
  EXPECT_EQ(std::vector<float>(s.ps_float[1], s.ps_float[1] + 4), (std::vector<float>{5, 6, 0, 0}));
  // The fifth vector is the bait: weights ends at c3, so a missing cut would write 9 into c4,
  // which belongs to tint.
  const D3DXVECTOR4 v[5] = {{1, 1, 1, 1}, {2, 2, 2, 2}, {3, 3, 3, 3}, {4, 4, 4, 4}, {9, 9, 9, 9}};
  ASSERT_EQ(table->SetVectorArray(device, "weights", v, 5), D3D_OK);  // cut to four registers
  EXPECT_EQ(s.ps_float[3][0], 4.0f);
  EXPECT_EQ(s.ps_float[4][0], 1.0f);  // "tint" untouched
  // The matrix is filled row by row, so its first column is 1, 5, 9, 13. The registers take
  // columns, c6 to c8, and the fourth column 4, 8, 12, 16 has no register and is dropped.
  D3DXMATRIX m(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16);
  ASSERT_EQ(table->SetMatrix(device, frame, &m), D3D_OK);
  EXPECT_EQ(std::vector<float>(s.ps_float[6], s.ps_float[6] + 4), (std::vector<float>{1, 5, 9, 13}));   // column 0
  EXPECT_EQ(std::vector<float>(s.ps_float[8], s.ps_float[8] + 4), (std::vector<float>{3, 7, 11, 15}));  // column 2
  // A vec4 constant is not a matrix, so the call is refused instead of writing the part that would
  // fit.
  EXPECT_EQ(table->SetMatrix(device, "tint", &m), D3DERR_INVALIDCALL);
  ASSERT_EQ(table->SetBool(device, "bHemiLighting", FALSE), D3D_OK);
  EXPECT_EQ(s.ps_bool[0], FALSE);

  // A constant the shader lacks is skipped without touching the device.
  null->clear_log();
  EXPECT_EQ(table->SetBool(device, "bUseWhiteSpecular", TRUE), D3DERR_INVALIDCALL);
  EXPECT_EQ(table->SetFloat(device, nullptr, 1.0f), D3DERR_INVALIDCALL);
  EXPECT_TRUE(null->log().empty());
  // The variable is used for another table next, so this one has to be let go first.
  table->Release();

  // A vertex function writes vertex registers.
  const std::vector<DWORD> vf =
      function(D3DVS_VERSION(2, 0), "@shader vs_2_0\n@uniform vec4 eye : c20 = 1, 2, 3, 4\n@code\nvoid main() {}\n");
  ASSERT_EQ(D3DXGetShaderConstantTable(vf.data(), &table), D3D_OK);
  ASSERT_EQ(table->SetDefaults(device), D3D_OK);
  // Component 3 of c20 is the last of the four defaults, read from the vertex bank and not the
  // pixel bank used so far.
  EXPECT_EQ(s.vs_float[20][3], 4.0f);
  table->Release();

  // Functions that are not ours, or whose text does not parse, have no table.
  const DWORD garbage[8] = {0xFFFF0200, 0, 0, 0, 0, 0, 0, 0};
  // The first token is a genuine ps_2_0 version, so a matching version alone must not be enough to
  // get a table.
  EXPECT_EQ(D3DXGetShaderConstantTable(garbage, &table), D3DXERR_INVALIDDATA);
  // The constant has a type but no name, which the parser rejects.
  const std::vector<DWORD> broken = function(D3DPS_VERSION(2, 0), "@shader ps_2_0\n@uniform vec4\n@code\n");
  EXPECT_EQ(D3DXGetShaderConstantTable(broken.data(), &table), D3DXERR_INVALIDDATA);
  // Both halves are valid alone; the version token says pixel shader and the text says vertex
  // shader.
  const std::vector<DWORD> mismatch = function(D3DPS_VERSION(2, 0), "@shader vs_2_0\n@code\n");
  EXPECT_EQ(D3DXGetShaderConstantTable(mismatch.data(), &table), D3DXERR_INVALIDDATA);
  // The variable still held the released vertex table before the failing calls, so null here means
  // that a failure clears the output.
  EXPECT_EQ(table, nullptr);
}

// Serves include files from a map, and counts what it hands out and gets back.
class MapInclude : public ID3DXInclude {
public:
  // Text by the name used in the include line. Open hands out pointers into these strings, so an
  // entry must not change between Open and Close.
  std::map<std::string, std::string> files;
  // Goes up on a successful Open and down on Close, so zero after a gather means that the calls
  // were paired.
  int open = 0;
  // Nothing is copied: the caller gets the address and the size of the string in the map. An
  // unknown name fails without touching the outputs or the counter.
  HRESULT Open(D3DXINCLUDE_TYPE, LPCSTR name, LPCVOID, LPCVOID* data, UINT* bytes) override {
    const auto it = files.find(name);
    if (it == files.end()) return E_FAIL;
    *data = it->second.data();
    *bytes = static_cast<UINT>(it->second.size());
    ++open;
    return S_OK;
  }
  // The map owns the text, so there is nothing to free and the pointer is ignored.
  HRESULT Close(LPCVOID) override {
    --open;
    return S_OK;
  }
};

// Two fragments that pass a value through the shared object_position: the first writes it, the
// second multiplies it by the matrix. MAX_BONE_COUNT comes from the macros of gather, and the skin
// function comes from the include, so the text does not stand alone.
const char kXformGroup[] =
    "#include \"common.inc\"\n"
    "@fragment calculate_skin_vertex\n"
    "@uniform mat3x4 hardware_bone_matrix[MAX_BONE_COUNT]\n"
    "@in vec4 position : POSITION0\n"
    "@in vec4 weights : BLENDWEIGHT0\n"
    "@shared vec4 object_position\n"
    "@code\n"
    "  object_position = vec4(skin(position, weights), 1.0);\n"
    "@fragment transform_and_write_position\n"
    "@uniform mat4 worldviewproj\n"
    "@shared vec4 object_position\n"
    "@out vec4 oPos : POSITION\n"
    "@code\n"
    "  oPos = object_position * worldviewproj;\n";

// Reads POSITION0 under the same name and type as the skinning fragment, so the two can share one
// input when linked. The ivec4 lives in the integer set and takes no float register.
const char kLightGroup[] =
    "@fragment add_directional_light\n"
    "@uniform vec4 directional_light_direction[4]\n"
    "@uniform ivec4 account_directional_light\n"
    "@in vec3 normal : NORMAL0\n"
    "@in vec4 position : POSITION0\n"
    "@out vec4 diffuse : COLOR0\n"
    "@code\n"
    "  diffuse = vec4(max(dot(normal, -directional_light_direction[0].xyz), 0.0));\n";

class D3DXFragmentTest : public D3DXShaderTest {
protected:
  // The base set-up comes first because the linker is created on its device.
  void SetUp() override {
    D3DXShaderTest::SetUp();
    // The leading '@common' marks the text as code shared by the fragments. Its function uses
    // hardware_bone_matrix, which the skinning fragment declares and not the include.
    include.files["common.inc"] =
        "@common\nvec3 skin(vec4 p, vec4 w) {\n  return (p * hardware_bone_matrix[0]) * w.x;\n}\n";
    ASSERT_EQ(D3DXCreateFragmentLinker(device, 0x5000, &linker), D3D_OK);
  }
  // The linker goes before the base class tears the device down. The check covers a set-up that
  // stopped before the linker existed.
  void TearDown() override {
    if (linker) linker->Release();
    D3DXShaderTest::TearDown();
  }
  // Compiles text into fragments with the given bone count and adds them to the current linker.
  // The result is the code of a failed add if there was one, otherwise the code of the gather
  // itself, so one return value covers both steps.
  HRESULT gather(const char* text, const char* bones, std::string* errors) {
    // The pair of nulls ends the list, which is passed without a count.
    const D3DXMACRO defines[] = {{"MAX_BONE_COUNT", bones}, {nullptr, nullptr}};
    ID3DXBuffer* fragments = nullptr;
    ID3DXBuffer* error_text = nullptr;
    HRESULT hr =
        D3DXGatherFragments(text, static_cast<UINT>(std::strlen(text)), defines, &include, 0, &fragments, &error_text);
    if (errors) *errors = text_of(error_text);
    if (error_text) error_text->Release();
    if (fragments) {
      const HRESULT added = linker->AddFragments(static_cast<const DWORD*>(fragments->GetBufferPointer()));
      // Released before the add is judged, so the early return below does not leak the buffer.
      fragments->Release();
      if (FAILED(added)) return added;
    }
    return hr;
  }

  MapInclude include;
  ID3DXFragmentLinker* linker = nullptr;
};

TEST_F(D3DXFragmentTest, ThreeFragmentsLinkIntoOneProgram) {
  ASSERT_EQ(gather(kXformGroup, "26", nullptr), D3D_OK);
  ASSERT_EQ(gather(kLightGroup, "26", nullptr), D3D_OK);
  EXPECT_EQ(include.open, 0);  // every include closed again

  // The chain order differs from the order of definition: lighting was gathered last but is linked
  // between the two transform fragments. That lets the checks below tell chain order from gather
  // order.
  const D3DXHANDLE chain[] = {linker->GetFragmentHandleByName("calculate_skin_vertex"),
                              linker->GetFragmentHandleByName("add_directional_light"),
                              linker->GetFragmentHandleByName("transform_and_write_position")};
  for (D3DXHANDLE h : chain) ASSERT_NE(h, nullptr);
  IDirect3DVertexShader9* vs = nullptr;
  ID3DXBuffer* errors = nullptr;
  ASSERT_EQ(linker->LinkVertexShader("vs_2_0", 0, chain, 3, &vs, &errors), D3D_OK) << text_of(errors);
  EXPECT_EQ(errors, nullptr);

  // The first call asks for the size in bytes, the second fills a buffer of size / 4 tokens. The
  // copy in f is used after the shader itself is released.
  UINT size = 0;
  ASSERT_EQ(vs->GetFunction(nullptr, &size), D3D_OK);
  std::vector<DWORD> f(size / 4);
  ASSERT_EQ(vs->GetFunction(f.data(), &size), D3D_OK);
  vs->Release();
  D3D9ShaderFunction parsed;
  ASSERT_TRUE(d3d9_parse_shader_function(f.data(), size, &parsed));
  EXPECT_EQ(parsed.version, static_cast<DWORD>(D3DVS_VERSION(2, 0)));
  ShaderProgram p;
  std::string error;
  ASSERT_TRUE(d3dx::parse_shader_program(parsed.text, parsed.text_length, &p, &error)) << error;

  // One input per semantic, shared by the fragments that read it, in order of first use.
  ASSERT_EQ(p.inputs.size(), 3u);
  EXPECT_EQ(p.inputs[0].semantic, "POSITION0");
  EXPECT_EQ(p.inputs[1].semantic, "BLENDWEIGHT0");
  EXPECT_EQ(p.inputs[2].semantic, "NORMAL0");
  ASSERT_EQ(p.outputs.size(), 2u);
  EXPECT_EQ(p.outputs[0].name, "diffuse");
  EXPECT_EQ(p.outputs[1].name, "oPos");
  // The bones take 26 x 3 registers; the others follow in order of first use.
  ASSERT_EQ(p.constants.size(), 4u);
  EXPECT_EQ(p.constants[0].name, "hardware_bone_matrix");
  EXPECT_EQ(p.constants[0].register_count, 78u);
  EXPECT_EQ(p.constants[1].name, "directional_light_direction");
  // 26 bones of 3 registers fill c0 to c77, so the four light vectors take c78 to c81 and
  // worldviewproj starts at c82. The integer vector between them in the list does not shift these
  // numbers.
  EXPECT_EQ(p.constants[1].register_index, 78u);
  EXPECT_EQ(p.constants[2].set, d3dx::RegisterSet::Int4);
  EXPECT_EQ(p.constants[3].name, "worldviewproj");
  EXPECT_EQ(p.constants[3].register_index, 82u);
  // The macro, the common code once, then the fragments in chain order.
  const std::string& code = p.code;
  EXPECT_EQ(code.find("#define MAX_BONE_COUNT 26\n"), 0u);
  // The first and the last find agree when the function stands in the code once, though more than
  // one fragment was built with the include.
  EXPECT_EQ(code.find("vec3 skin("), code.rfind("vec3 skin("));
  const size_t skin = code.find("// calculate_skin_vertex"), light = code.find("// add_directional_light"),
               write = code.find("// transform_and_write_position");
  // The shared variable is declared ahead of the first fragment and starts at zero, so it is in
  // scope for both fragments that name it.
  EXPECT_LT(code.find("vec4 object_position = vec4(0);"), skin);
  EXPECT_LT(skin, light);
  EXPECT_LT(light, write);

  // The engine reads the registers back through the constant table of the function.
  ID3DXConstantTable* table = nullptr;
  ASSERT_EQ(D3DXGetShaderConstantTable(f.data(), &table), D3D_OK);
  D3DXCONSTANT_DESC d;
  UINT count = 1;
  ASSERT_EQ(table->GetConstantDesc(table->GetConstantByName(nullptr, "worldviewproj"), &d, &count), D3D_OK);
  EXPECT_EQ(d.RegisterIndex, 82u);
  EXPECT_EQ(d.RegisterCount, 4u);
  table->Release();
}

TEST_F(D3DXFragmentTest, LinkAndGatherErrorsComeWithCodesAndText) {
  ASSERT_EQ(gather(kXformGroup, "40", nullptr), D3D_OK);
  // A fragment name the linker does not know gives a null handle, and the link fails.
  const D3DXHANDLE chain[] = {linker->GetFragmentHandleByName("calculate_skin_vertex"),
                              linker->GetFragmentHandleByName("no_such_fragment")};
  EXPECT_EQ(chain[1], nullptr);
  // Starts as a value that is not null, so the check after the failed link shows that the linker
  // wrote null.
  IDirect3DVertexShader9* vs = reinterpret_cast<IDirect3DVertexShader9*>(1);
  ID3DXBuffer* errors = nullptr;
  EXPECT_EQ(linker->LinkVertexShader("vs_2_0", 0, chain, 2, &vs, &errors), D3DERR_INVALIDCALL);
  EXPECT_EQ(vs, nullptr);
  // The position in the message counts from 0, so the second entry is fragment 1.
  EXPECT_NE(text_of(errors).find("fragment 1 of the chain"), std::string::npos) << text_of(errors);
  errors->Release();
  // Only the known fragment is passed, so the pixel profile is the reason for the refusal. It also
  // shows that the error output may be null.
  EXPECT_EQ(linker->LinkVertexShader("ps_2_0", 0, chain, 1, &vs, nullptr), D3DERR_INVALIDCALL);

  // The same fragments added twice are refused as a whole.
  EXPECT_EQ(gather(kXformGroup, "40", nullptr), D3DXERR_DUPLICATENAMEDFRAGMENT);

  // An empty error means that the text has to gather and add without failure; otherwise error is
  // the start of the expected message.
  struct Case {
    const char* what;
    const char* text;
    const char* error;
  } cases[] = {
      {"an unknown directive", "@fragment a\n@varying vec4 x\n@code\n", "2: error: unknown directive '@varying'"},
      {"a register in a fragment", "@fragment a\n@uniform vec4 x : c3\n@code\n",
       "2: error: fragment constants take no register"},
      {"code outside a section", "@fragment a\n@code\n x = 1;\n@common\n@fragment b\n@code\n", ""},
      {"a fragment twice", "@fragment a\n@code\n@fragment a\n@code\n", "3: error: fragment 'a' is defined twice"},
      {"a missing include", "#include \"nowhere.inc\"\n", "1: error: cannot open include file 'nowhere.inc'"},
      {"GLSL before any section", "void f() {}\n", "1: error: GLSL outside"},
  };
  for (const Case& c : cases) {
    ID3DXFragmentLinker* fresh = nullptr;
    // Parks the fixture's linker in fresh and leaves the member null, because gather adds to the
    // member. Each case then gets a linker of its own, and names such as 'a' used by several cases
    // do not collide.
    std::swap(fresh, linker);
    ASSERT_EQ(D3DXCreateFragmentLinker(device, 0, &linker), D3D_OK);
    std::string text;
    const HRESULT hr = gather(c.text, "40", &text);
    if (*c.error) {
      EXPECT_EQ(hr, E_FAIL) << c.what;
      EXPECT_EQ(text.compare(0, std::strlen(c.error), c.error), 0) << c.what << ": " << text;
    } else {
      EXPECT_EQ(hr, D3D_OK) << c.what << ": " << text;
    }
    // The linker of the case is dropped and the parked one returns, with the fragments added
    // before the loop still in it.
    linker->Release();
    linker = fresh;
  }

  // Fragments that disagree about a declaration do not join.
  ASSERT_EQ(gather("@fragment other_position\n@in vec3 where : POSITION0\n@code\n", "40", nullptr), D3D_OK);
  // Both fragments read POSITION0, one as a vec4 and one as a vec3, so the two cannot share the
  // input.
  const D3DXHANDLE clash[] = {linker->GetFragmentHandleByName("calculate_skin_vertex"),
                              linker->GetFragmentHandleByName("other_position")};
  EXPECT_EQ(linker->LinkVertexShader("vs_2_0", 0, clash, 2, &vs, &errors), E_FAIL);
  EXPECT_NE(text_of(errors).find("input 'where' of 'other_position' does not match"), std::string::npos)
      << text_of(errors);
  errors->Release();

  // More bones than a vs_1_1 card's registers hold.
  const D3DXHANDLE bones[] = {linker->GetFragmentHandleByName("calculate_skin_vertex")};
  ASSERT_EQ(gather("@fragment big\n@uniform vec4 table[200]\n@code\n", "40", nullptr), D3D_OK);
  // The skinning handle was fetched before another fragment was added and is used afterwards. At
  // 40 bones it takes 40 x 3 = 120 registers, and table asks for 200 more, 320 in all; the message
  // names table because the bones still fit.
  const D3DXHANDLE too_many[] = {bones[0], linker->GetFragmentHandleByName("big")};
  EXPECT_EQ(linker->LinkVertexShader("vs_2_0", 0, too_many, 2, &vs, &errors), E_FAIL);
  EXPECT_NE(text_of(errors).find("no room for 'table'"), std::string::npos) << text_of(errors);
  errors->Release();
}

TEST(D3DXDeclarator, DeclarationsOfFlexibleFormats) {
  // Offsets are running sums of the element sizes. With three betas and the last one indices,
  // position takes 12 bytes, the two remaining weights 8 and the packed indices 4, so the normal
  // starts at 24.
  struct Case {
    const char* what;
    DWORD fvf;
    std::vector<std::vector<int>> want;  // offset, type, usage, index
  } cases[] = {
      {"position, normal, one set",
       D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX1,
       {{0, D3DDECLTYPE_FLOAT3, D3DDECLUSAGE_POSITION, 0},
        {12, D3DDECLTYPE_FLOAT3, D3DDECLUSAGE_NORMAL, 0},
        {24, D3DDECLTYPE_FLOAT2, D3DDECLUSAGE_TEXCOORD, 0}}},
      {"three betas, the last one indices",
       D3DFVF_XYZB3 | D3DFVF_LASTBETA_UBYTE4 | D3DFVF_NORMAL,
       {{0, D3DDECLTYPE_FLOAT3, D3DDECLUSAGE_POSITION, 0},
        {12, D3DDECLTYPE_FLOAT2, D3DDECLUSAGE_BLENDWEIGHT, 0},
        {20, D3DDECLTYPE_UBYTE4, D3DDECLUSAGE_BLENDINDICES, 0},
        {24, D3DDECLTYPE_FLOAT3, D3DDECLUSAGE_NORMAL, 0}}},
      {"screen space, colours, sized sets",
       D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_SPECULAR | D3DFVF_TEX2 | D3DFVF_TEXCOORDSIZE3(1),
       {{0, D3DDECLTYPE_FLOAT4, D3DDECLUSAGE_POSITIONT, 0},
        {16, D3DDECLTYPE_D3DCOLOR, D3DDECLUSAGE_COLOR, 0},
        {20, D3DDECLTYPE_D3DCOLOR, D3DDECLUSAGE_COLOR, 1},
        {24, D3DDECLTYPE_FLOAT2, D3DDECLUSAGE_TEXCOORD, 0},
        {32, D3DDECLTYPE_FLOAT3, D3DDECLUSAGE_TEXCOORD, 1}}},
      {"point size",
       D3DFVF_XYZ | D3DFVF_PSIZE | D3DFVF_DIFFUSE,
       {{0, D3DDECLTYPE_FLOAT3, D3DDECLUSAGE_POSITION, 0},
        {12, D3DDECLTYPE_FLOAT1, D3DDECLUSAGE_PSIZE, 0},
        {16, D3DDECLTYPE_D3DCOLOR, D3DDECLUSAGE_COLOR, 0}}},
  };
  for (const Case& c : cases) {
    D3DVERTEXELEMENT9 decl[MAX_FVF_DECL_SIZE];
    ASSERT_EQ(D3DXDeclaratorFromFVF(c.fvf, decl), D3D_OK) << c.what;
    size_t i = 0;
    // After the loop this is the end of the last element, which equals the vertex stride when the
    // elements have no gap: 24 + 8 = 32 for the first case.
    UINT end = 0;
    for (; i < c.want.size(); ++i) {
      EXPECT_EQ(decl[i].Stream, 0) << c.what;
      EXPECT_EQ(decl[i].Offset, c.want[i][0]) << c.what << " element " << i;
      EXPECT_EQ(decl[i].Type, c.want[i][1]) << c.what << " element " << i;
      EXPECT_EQ(decl[i].Usage, c.want[i][2]) << c.what << " element " << i;
      EXPECT_EQ(decl[i].UsageIndex, c.want[i][3]) << c.what << " element " << i;
      end = decl[i].Offset + d3d9_decl_type_size(decl[i].Type);
    }
    // The loop leaves i on the entry after the last wanted one, which has to be the end marker.
    EXPECT_EQ(decl[i].Stream, 0xFF) << c.what;
    EXPECT_EQ(end, d3d9_fvf_stride(c.fvf)) << c.what;  // agrees with the device's stride
  }
  D3DVERTEXELEMENT9 decl[MAX_FVF_DECL_SIZE];
  // Refused for having no position; the next one has a position but no betas whose last could hold
  // indices.
  EXPECT_EQ(D3DXDeclaratorFromFVF(D3DFVF_NORMAL, decl), D3DERR_INVALIDCALL);
  EXPECT_EQ(D3DXDeclaratorFromFVF(D3DFVF_XYZ | D3DFVF_LASTBETA_UBYTE4, decl), D3DERR_INVALIDCALL);
}

}  // namespace QM_FILE_LOCAL
