// Shaders of our D3DX layer, over our shader text (Platform/d3dx/D3DXShaderText.h):
// constant tables read from a shader function, the fragment linker that joins vertex
// shader fragments into one program, and vertex declarations from FVF codes.
//
// Errors come back as result codes and, where the platform gives them, as text in a
// buffer ("line: error: message"): E_FAIL for text that does not parse or fragments that
// do not join, D3DERR_INVALIDCALL for bad arguments and unknown fragment handles,
// D3DXERR_DUPLICATENAMEDFRAGMENT for a fragment added twice.
#pragma once

#include "Platform/d3dx/D3DX9Core.h"
#include "Platform/d3dx/D3DX9Math.h"

// ---------------------------------------------------------------------------
// Constant tables

enum D3DXREGISTER_SET : DWORD {
  D3DXRS_BOOL = 0,
  D3DXRS_INT4 = 1,
  D3DXRS_FLOAT4 = 2,
  D3DXRS_SAMPLER = 3,
};

enum D3DXPARAMETER_CLASS : DWORD {
  D3DXPC_SCALAR = 0,
  D3DXPC_VECTOR = 1,
  D3DXPC_MATRIX_ROWS = 2,
  D3DXPC_MATRIX_COLUMNS = 3,
  D3DXPC_OBJECT = 4,
  D3DXPC_STRUCT = 5,
};

enum D3DXPARAMETER_TYPE : DWORD {
  D3DXPT_VOID = 0,
  D3DXPT_BOOL = 1,
  D3DXPT_INT = 2,
  D3DXPT_FLOAT = 3,
  D3DXPT_SAMPLER2D = 12,
  D3DXPT_SAMPLER3D = 13,
  D3DXPT_SAMPLERCUBE = 14,
};

struct D3DXCONSTANT_DESC {
  LPCSTR Name;
  D3DXREGISTER_SET RegisterSet;
  UINT RegisterIndex;
  UINT RegisterCount;
  D3DXPARAMETER_CLASS Class;
  D3DXPARAMETER_TYPE Type;
  UINT Rows;
  UINT Columns;
  UINT Elements;
  UINT StructMembers;
  UINT Bytes;
  LPCVOID DefaultValue;  // floats, or INTs and BOOLs by the register set; null without
};

// A constant is named by its handle or by its name: every call that takes a handle also
// takes the constant's name. Writes to a constant the shader lacks do nothing and return
// D3DERR_INVALIDCALL; writes longer than the constant are cut to its registers.
class ID3DXConstantTable : public ID3DXBuffer {
public:
  // Fills at most *count descriptions (one for a plain constant) and sets *count.
  virtual HRESULT GetConstantDesc(D3DXHANDLE constant, D3DXCONSTANT_DESC* desc, UINT* count) = 0;
  // Top-level constants only: parent must be null. Null when there is none of that name.
  virtual D3DXHANDLE GetConstantByName(D3DXHANDLE parent, LPCSTR name) = 0;
  // Writes the declared defaults into the device's registers.
  virtual HRESULT SetDefaults(IDirect3DDevice9* device) = 0;
  virtual HRESULT SetBool(IDirect3DDevice9* device, D3DXHANDLE constant, BOOL value) = 0;
  virtual HRESULT SetFloat(IDirect3DDevice9* device, D3DXHANDLE constant, float value) = 0;
  // Components element by element (matrices column by column).
  virtual HRESULT SetFloatArray(IDirect3DDevice9* device, D3DXHANDLE constant, const float* values, UINT count) = 0;
  // One vector per element (per column of a matrix).
  virtual HRESULT SetVectorArray(IDirect3DDevice9* device, D3DXHANDLE constant, const D3DXVECTOR4* vectors,
                                 UINT count) = 0;
  // Register k takes column k of the matrix.
  virtual HRESULT SetMatrix(IDirect3DDevice9* device, D3DXHANDLE constant, const D3DXMATRIX* matrix) = 0;
};
typedef ID3DXConstantTable* LPD3DXCONSTANTTABLE;

// The table of a shader function (what CreateVertexShader and CreatePixelShader take).
// D3DXERR_INVALIDDATA when the function is not ours or its text does not parse.
HRESULT D3DXGetShaderConstantTable(const DWORD* function, ID3DXConstantTable** table);

// ---------------------------------------------------------------------------
// Fragments

struct D3DXMACRO {
  LPCSTR Name;
  LPCSTR Definition;
};

enum D3DXINCLUDE_TYPE : DWORD {
  D3DXINC_LOCAL = 0,
  D3DXINC_SYSTEM = 1,
};

// Serves the files that "#include" lines of fragment sources name. The data stays the
// handler's; Close is called once the text has been copied.
class ID3DXInclude {
public:
  virtual HRESULT Open(D3DXINCLUDE_TYPE type, LPCSTR name, LPCVOID parent_data, LPCVOID* data, UINT* bytes) = 0;
  virtual HRESULT Close(LPCVOID data) = 0;

protected:
  ~ID3DXInclude() = default;
};
typedef ID3DXInclude* LPD3DXINCLUDE;

// Checks a fragment file (includes read through the handler, macros given by the null-
// named end of the array) and returns its fragments in a buffer for AddFragments.
HRESULT D3DXGatherFragments(LPCSTR source, UINT length, const D3DXMACRO* defines, ID3DXInclude* include, DWORD flags,
                            ID3DXBuffer** fragments, ID3DXBuffer** errors);

class ID3DXFragmentLinker : public IDirect3DObject9 {
public:
  virtual HRESULT GetDevice(IDirect3DDevice9** device) = 0;
  // Null when no fragment has the name.
  virtual D3DXHANDLE GetFragmentHandleByName(LPCSTR name) = 0;
  // Adds the fragments of a gathered buffer; a name already present refuses the whole buffer.
  virtual HRESULT AddFragments(const DWORD* fragments) = 0;
  // Joins the fragments, in order, into one vertex shader of the profile and creates it
  // on the device.
  virtual HRESULT LinkVertexShader(LPCSTR profile, DWORD flags, const D3DXHANDLE* fragments, UINT count,
                                   IDirect3DVertexShader9** shader, ID3DXBuffer** errors) = 0;
};
typedef ID3DXFragmentLinker* LPD3DXFRAGMENTLINKER;

// The cache size is accepted and not needed: linked programs are cheap to rebuild.
HRESULT D3DXCreateFragmentLinker(IDirect3DDevice9* device, UINT cache_size, ID3DXFragmentLinker** linker);

// ---------------------------------------------------------------------------
// Vertex declarations

#define MAX_FVF_DECL_SIZE (MAXD3DDECLLENGTH + 1)

// The declaration of a flexible vertex format, in stream 0, ending with D3DDECL_END.
// D3DERR_INVALIDCALL for a code without a position or with bits it cannot describe.
HRESULT D3DXDeclaratorFromFVF(DWORD fvf, D3DVERTEXELEMENT9 declaration[MAX_FVF_DECL_SIZE]);
