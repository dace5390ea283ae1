/*
 * Lets callers find a compiled shader's constants by name and set them on the device without
 * knowing their registers. D3DXGetShaderConstantTable parses the function's embedded text and
 * hands the constants to a ConstantTable, which keeps them with a copy of the function. The
 * setters look the constant up, bring their values into a flat list of floats and pass it to
 * write, which lays them out in registers and picks the device call by register set and shader
 * kind. Handles are pointers to the stored names, so they last only as long as the table.
 */
#include "Platform/d3d9/D3D9Shader.h"
#include "Platform/d3dx/D3DX9Shader.h"
#include "Platform/d3dx/D3DXObject.h"
#include "Platform/d3dx/D3DXShaderText.h"

#include <cstring>
#include <new>

namespace {

using d3dx::BaseType;
using d3dx::RegisterSet;
using d3dx::ShaderConstant;

// Functions are self-describing; this only bounds how far a damaged header could reach.
const size_t kMaxFunctionBytes = 16 + D3D9_SHADER_MAX_TEXT + 4;

class ConstantTable : public d3dx::RefCounted<ID3DXConstantTable> {
public:
  // The defaults are parsed as floats, but a description hands out a raw pointer to values of the
  // constant's own type. The integer and boolean copies live here so that this pointer stays valid
  // with the table.
  struct Entry {
    ShaderConstant c;
    std::vector<INT> int_defaults;
    std::vector<BOOL> bool_defaults;
  };

  // Copies the function, so the caller may free its own afterwards. The byte count is taken in
  // whole DWORDs.
  ConstantTable(const DWORD* function, size_t bytes, bool vertex, std::vector<ShaderConstant> constants)
      : function_(function, function + bytes / 4), vertex_(vertex) {
    entries_.reserve(constants.size());
    for (ShaderConstant& c : constants) {
      Entry e;
      e.c = std::move(c);
      // Integers are cut towards zero, so 2.7 becomes 2, the same conversion write applies when it
      // sends them.
      for (float v : e.c.defaults) {
        e.int_defaults.push_back(static_cast<INT>(v));
        e.bool_defaults.push_back(v != 0.0f);
      }
      entries_.push_back(std::move(e));
    }
  }

  void* GetBufferPointer() override { return function_.data(); }
  DWORD GetBufferSize() override { return static_cast<DWORD>(function_.size() * 4); }

  // On entry count is the room in desc, on return it is 1. A null desc only asks for the count.
  // The name and default pointers in the description belong to the table.
  HRESULT GetConstantDesc(D3DXHANDLE constant, D3DXCONSTANT_DESC* desc, UINT* count) override {
    const Entry* e = find(constant);
    if (!e || !count) return D3DERR_INVALIDCALL;
    if (desc && *count >= 1) describe(*e, desc);
    *count = 1;
    return D3D_OK;
  }

  // The returned handle is the stored name itself, which find recognises by address without
  // comparing text.
  D3DXHANDLE GetConstantByName(D3DXHANDLE parent, LPCSTR name) override {
    if (parent || !name) return nullptr;  // no structures: every constant is at the top
    for (const Entry& e : entries_)
      if (e.c.name == name) return e.c.name.c_str();
    return nullptr;
  }

  // Constants without defaults are skipped and keep what the device holds. The first failure ends
  // the loop, with the earlier constants already set.
  HRESULT SetDefaults(IDirect3DDevice9* device) override {
    if (!device) return D3DERR_INVALIDCALL;
    for (const Entry& e : entries_) {
      if (e.c.defaults.empty()) continue;
      const HRESULT hr = write(device, e, e.c.defaults.data(), static_cast<UINT>(e.c.defaults.size()));
      if (FAILED(hr)) return hr;
    }
    return D3D_OK;
  }

  HRESULT SetBool(IDirect3DDevice9* device, D3DXHANDLE constant, BOOL value) override {
    // Booleans travel as floats like the rest; write turns them back according to the register
    // set.
    const float v = value ? 1.0f : 0.0f;
    return set(device, constant, &v, 1);
  }
  HRESULT SetFloat(IDirect3DDevice9* device, D3DXHANDLE constant, float value) override {
    return set(device, constant, &value, 1);
  }
  HRESULT SetFloatArray(IDirect3DDevice9* device, D3DXHANDLE constant, const float* values, UINT count) override {
    if (!values && count) return D3DERR_INVALIDCALL;
    return set(device, constant, values, count);
  }
  HRESULT SetVectorArray(IDirect3DDevice9* device, D3DXHANDLE constant, const D3DXVECTOR4* vectors,
                         UINT count) override {
    const Entry* e = find(constant);
    if (!device || !e || (!vectors && count)) return D3DERR_INVALIDCALL;
    // Each vector fills one register: as many of its components as the register holds.
    const UINT per = e->c.type.rows;
    std::vector<float> values;
    // Vectors beyond the constant's registers are ignored. For a three-component constant, per is
    // 3 and w is dropped, so the list stays packed the way write expects it.
    for (UINT i = 0; i < count && i < e->c.register_count; ++i) {
      const float v[4] = {vectors[i].x, vectors[i].y, vectors[i].z, vectors[i].w};
      values.insert(values.end(), v, v + per);
    }
    return write(device, *e, values.data(), static_cast<UINT>(values.size()));
  }
  HRESULT SetMatrix(IDirect3DDevice9* device, D3DXHANDLE constant, const D3DXMATRIX* matrix) override {
    const Entry* e = find(constant);
    if (!device || !e || !matrix || !e->c.type.matrix) return D3DERR_INVALIDCALL;
    std::vector<float> values;
    // Values go out column by column because each register holds one column. For 4 rows and 3
    // columns that makes 12 values in 3 registers, the first being m[0][0], m[1][0], m[2][0],
    // m[3][0]. Only one matrix is sent, even for an array.
    for (UINT column = 0; column < e->c.type.columns; ++column)
      for (UINT row = 0; row < e->c.type.rows; ++row) values.push_back(matrix->m[row][column]);
    return write(device, *e, values.data(), static_cast<UINT>(values.size()));
  }

private:
  // Private, so code outside the class cannot delete a table directly or put one on the stack.
  ~ConstantTable() override = default;

  // Accepts a handle from GetConstantByName or a plain name. Addresses are tried over the whole
  // table before text is compared, and the text pass needs the handle to be a readable string.
  const Entry* find(D3DXHANDLE handle) const {
    if (!handle) return nullptr;
    for (const Entry& e : entries_)
      if (handle == e.c.name.c_str()) return &e;
    for (const Entry& e : entries_)
      if (e.c.name == handle) return &e;
    return nullptr;
  }

  static void describe(const Entry& e, D3DXCONSTANT_DESC* d) {
    const ShaderConstant& c = e.c;
    d->Name = c.name.c_str();
    d->RegisterSet = static_cast<D3DXREGISTER_SET>(c.set);
    d->RegisterIndex = c.register_index;
    d->RegisterCount = c.register_count;
    switch (c.type.base) {
      case BaseType::Float: d->Type = D3DXPT_FLOAT; break;
      case BaseType::Int: d->Type = D3DXPT_INT; break;
      case BaseType::Bool: d->Type = D3DXPT_BOOL; break;
      case BaseType::Sampler2D: d->Type = D3DXPT_SAMPLER2D; break;
      case BaseType::Sampler3D: d->Type = D3DXPT_SAMPLER3D; break;
      case BaseType::SamplerCube: d->Type = D3DXPT_SAMPLERCUBE; break;
    }
    if (c.set == RegisterSet::Sampler) {
      d->Class = D3DXPC_OBJECT;
      d->Rows = d->Columns = 1;
    } else if (c.type.matrix) {
      // A matrix keeps its rows and columns, whereas a vector is described as one row, its
      // component count moving from rows to Columns.
      d->Class = D3DXPC_MATRIX_COLUMNS;
      d->Rows = c.type.rows;
      d->Columns = c.type.columns;
    } else {
      d->Class = c.type.rows == 1 ? D3DXPC_SCALAR : D3DXPC_VECTOR;
      d->Rows = 1;
      d->Columns = c.type.rows;
    }
    d->Elements = c.elements;
    d->StructMembers = 0;
    // Size of the values packed at 4 bytes each, not of the registers: an array of two
    // three-component vectors gives 4 * 1 * 3 * 2 = 24.
    d->Bytes = 4 * d->Rows * d->Columns * d->Elements;
    if (c.defaults.empty())
      d->DefaultValue = nullptr;
    else if (c.set == RegisterSet::Int4)
      d->DefaultValue = e.int_defaults.data();
    else if (c.set == RegisterSet::Bool)
      d->DefaultValue = e.bool_defaults.data();
    else
      d->DefaultValue = c.defaults.data();
  }

  HRESULT set(IDirect3DDevice9* device, D3DXHANDLE constant, const float* values, UINT count) {
    const Entry* e = find(constant);
    if (!device || !e) return D3DERR_INVALIDCALL;
    return write(device, *e, values, count);
  }

  // Spreads components over the constant's registers: each register takes the
  // components of one vector element or one matrix column; the rest of it is zero.
  HRESULT write(IDirect3DDevice9* device, const Entry& e, const float* values, UINT count) {
    const ShaderConstant& c = e.c;
    if (c.set == RegisterSet::Sampler) return D3DERR_INVALIDCALL;
    const UINT per = c.type.rows;
    // Rounds up so that a partly filled last register is still sent. Five values at 3 per register
    // need 2 registers: v0 v1 v2 0 and v3 v4 0 0. Surplus values are cut at the constant's own
    // registers, so its neighbours are not overwritten.
    UINT registers = (count + per - 1) / per;
    if (registers > c.register_count) registers = c.register_count;
    if (!registers) return D3D_OK;
    // Float and integer registers are four wide whatever the constant's type, so the buffer is
    // sized by register and starts as zeros.
    std::vector<float> f(static_cast<size_t>(registers) * 4, 0.0f);
    for (UINT r = 0; r < registers; ++r)
      for (UINT k = 0; k < per && r * per + k < count; ++k) f[r * 4 + k] = values[r * per + k];
    const UINT start = c.register_index;
    switch (c.set) {
      case RegisterSet::Float4:
        return vertex_ ? device->SetVertexShaderConstantF(start, f.data(), registers)
                       : device->SetPixelShaderConstantF(start, f.data(), registers);
      case RegisterSet::Int4: {
        std::vector<int> n(f.size());
        for (size_t i = 0; i < f.size(); ++i) n[i] = static_cast<int>(f[i]);
        return vertex_ ? device->SetVertexShaderConstantI(start, n.data(), registers)
                       : device->SetPixelShaderConstantI(start, n.data(), registers);
      }
      // Only boolean registers get here, samplers having been refused above. Such a register holds
      // a single value, so the first component of each group counts.
      default: {
        std::vector<BOOL> b(registers);
        for (UINT r = 0; r < registers; ++r) b[r] = f[r * 4] != 0.0f;
        return vertex_ ? device->SetVertexShaderConstantB(start, b.data(), registers)
                       : device->SetPixelShaderConstantB(start, b.data(), registers);
      }
    }
  }

  std::vector<DWORD> function_;
  bool vertex_;
  std::vector<Entry> entries_;  // never resized after construction: handles point into it
};

}  // namespace

HRESULT D3DXGetShaderConstantTable(const DWORD* function, ID3DXConstantTable** table) {
  if (!function || !table) return D3DERR_INVALIDCALL;
  *table = nullptr;
  D3D9ShaderFunction f;
  // The function comes without a length, so the parser gets an upper bound and reports the true
  // size in f.
  if (!d3d9_parse_shader_function(function, kMaxFunctionBytes, &f)) return D3DXERR_INVALIDDATA;
  d3dx::ShaderProgram program;
  std::string error;
  if (!d3dx::parse_shader_program(f.text, f.text_length, &program, &error) || program.version != f.version)
    return D3DXERR_INVALIDDATA;
  // The constants are moved into the table, so program must not be used for them afterwards.
  ConstantTable* t = new (std::nothrow)
      ConstantTable(function, f.size_bytes, d3d9_is_vertex_shader_version(f.version), std::move(program.constants));
  if (!t) return E_OUTOFMEMORY;
  *table = t;
  return D3D_OK;
}
