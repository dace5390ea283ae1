// Gathering fragment files and joining fragments into vertex programs of our shader text.
#include "Platform/d3d9/D3D9Shader.h"
#include "Platform/d3dx/D3DX9Shader.h"
#include "Platform/d3dx/D3DXObject.h"
#include "Platform/d3dx/D3DXShaderText.h"

#include <cstring>
#include <map>
#include <memory>
#include <new>

using d3dx::FragmentFile;
using d3dx::ShaderConstant;
using d3dx::ShaderFragment;
using d3dx::ShaderMacro;
using d3dx::ShaderVariable;

namespace {

// A gathered buffer: tag, byte length, the normalised fragment file, end token.
const DWORD kGatheredTag = 0x47464D51u;  // "QMFG"
// Ends the recursion when a file includes itself. The top text is depth 0, so files nested 16 deep
// still open and the next level is refused.
const int kMaxIncludeDepth = 16;

// Lets a caller report and return in one statement. The text is dropped when the caller passed no
// place for it.
HRESULT fail(ID3DXBuffer** errors, HRESULT code, const std::string& text) {
  if (errors) *errors = d3dx::make_text_buffer(text.data(), text.size());
  return code;
}

// Stripping '\r' as well lets lines with CRLF endings be recognised as directives.
std::string trimmed(const std::string& s) {
  size_t a = 0, b = s.size();
  while (a < b && (s[a] == ' ' || s[a] == '\t' || s[a] == '\r')) ++a;
  while (b > a && (s[b - 1] == ' ' || s[b - 1] == '\t' || s[b - 1] == '\r')) --b;
  return s.substr(a, b - a);
}

// Replaces "#include" lines by the text the handler serves, recursively.
bool expand_includes(const char* text, size_t length, ID3DXInclude* include, int depth, std::string* out,
                     std::string* error) {
  // Appends to *out, so the recursive calls write straight into the place where the directive
  // stood. Line numbers in errors count within the text being read at that depth, starting again
  // at 1 for an included file.
  size_t start = 0;
  int line = 1;
  while (start < length) {
    size_t end = start;
    while (end < length && text[end] != '\n') ++end;
    const std::string current(text + start, end - start);
    const std::string t = trimmed(current);
    if (t.compare(0, 8, "#include") == 0) {
      const std::string rest = trimmed(t.substr(8));
      // The opening character decides both the closing one to look for and, below, whether the
      // handler is asked for a local or a system file. Zero marks a missing or unquoted name.
      const char close = rest.empty() ? 0 : (rest[0] == '"' ? '"' : rest[0] == '<' ? '>' : 0);
      const size_t name_end = close ? rest.find(close, 1) : std::string::npos;
      if (!close || name_end == std::string::npos) {
        *error = std::to_string(line) + ": error: '#include' needs a name in quotes or angle brackets";
        return false;
      }
      const std::string name = rest.substr(1, name_end - 1);
      LPCVOID data = nullptr;
      UINT bytes = 0;
      if (depth >= kMaxIncludeDepth || !include ||
          FAILED(include->Open(close == '"' ? D3DXINC_LOCAL : D3DXINC_SYSTEM, name.c_str(), text, &data, &bytes)) ||
          (!data && bytes)) {
        *error = std::to_string(line) + ": error: cannot open include file '" + name + "'";
        return false;
      }
      const bool ok = expand_includes(static_cast<const char*>(data), bytes, include, depth + 1, out, error);
      // The nested result is looked at after Close, so that an error inside the included text
      // still gives the data back to the handler.
      include->Close(data);
      if (!ok) return false;
      if (!out->empty() && out->back() != '\n') *out += '\n';
    } else {
      *out += current;
      *out += '\n';
    }
    // Steps over the newline. A last line without one puts start past length, which ends the loop,
    // and its copy in *out has gained a newline.
    start = end + 1;
    ++line;
  }
  return true;
}

// Checks the layout that D3DXGatherFragments writes. The length is bounded before it is used to
// find the end token: 5 bytes of text take 2 words, so the token must be data[4].
bool read_gathered(const DWORD* data, std::string* text) {
  if (!data || data[0] != kGatheredTag || data[1] > D3D9_SHADER_MAX_TEXT) return false;
  const size_t words = (static_cast<size_t>(data[1]) + 3) / 4;
  if (data[2 + words] != D3D9_SHADER_END_TOKEN) return false;
  text->assign(reinterpret_cast<const char*>(data + 2), data[1]);
  return true;
}

// What a gathered file adds besides its fragments. A linked program that uses several fragments of
// the file gets these parts once.
struct StoredFile {
  std::vector<ShaderMacro> macros;
  std::vector<std::string> commons;
};

struct StoredFragment {
  ShaderFragment fragment;
  // Index into FragmentLinker::files_, which stays right when that vector grows and moves its
  // elements.
  size_t file;
};

// Holds the fragments of the added files and links chosen ones into a vertex shader. AddFragments
// must come first, as names and handles are looked up among what it stored. LinkVertexShader
// resolves the handles to a chain, build_program joins the chain into one program text, and the
// device creates the shader from it.
class FragmentLinker : public d3dx::DeviceChild<ID3DXFragmentLinker> {
public:
  explicit FragmentLinker(IDirect3DDevice9* device) : DeviceChild(device) {}

  D3DXHANDLE GetFragmentHandleByName(LPCSTR name) override {
    if (!name) return nullptr;
    const auto it = by_name_.find(name);
    // The handle is the address of the stored name's characters. It lasts as long as the linker,
    // since stored fragments are neither moved nor removed.
    return it == by_name_.end() ? nullptr : it->second->fragment.name.c_str();
  }

  HRESULT AddFragments(const DWORD* data) override {
    std::string text, error;
    FragmentFile file;
    if (!read_gathered(data, &text) || !d3dx::parse_fragment_file(text.data(), text.size(), {}, &file, &error))
      return D3DERR_INVALIDCALL;
    // The names are checked before anything is stored, so a clash with an earlier file leaves the
    // linker as it was.
    for (const ShaderFragment& f : file.fragments)
      if (by_name_.count(f.name)) return D3DXERR_DUPLICATENAMEDFRAGMENT;
    files_.push_back({file.macros, file.commons});
    for (ShaderFragment& f : file.fragments) {
      std::unique_ptr<StoredFragment> stored(new (std::nothrow) StoredFragment{std::move(f), files_.size() - 1});
      if (!stored) return E_OUTOFMEMORY;
      // The name is read from the stored copy because f has been moved from. The map keeps a plain
      // pointer; ownership passes to fragments_ on the next line.
      by_name_[stored->fragment.name] = stored.get();
      fragments_.push_back(std::move(stored));
    }
    return D3D_OK;
  }

  HRESULT LinkVertexShader(LPCSTR profile, DWORD /*flags*/, const D3DXHANDLE* handles, UINT count,
                           IDirect3DVertexShader9** shader, ID3DXBuffer** errors) override {
    if (errors) *errors = nullptr;
    if (!shader) return D3DERR_INVALIDCALL;
    *shader = nullptr;
    DWORD version = 0;
    UINT limits[4];
    if (!profile || !d3dx::shader_profile(profile, &version, limits) || !d3d9_is_vertex_shader_version(version))
      return fail(errors, D3DERR_INVALIDCALL,
                  std::string("error: '") + (profile ? profile : "") + "' is not a vertex shader profile");
    if (!handles || !count) return fail(errors, D3DERR_INVALIDCALL, "error: no fragments to link");
    std::vector<const StoredFragment*> chain;
    for (UINT i = 0; i < count; ++i) {
      const StoredFragment* f = resolve(handles[i]);
      if (!f)
        return fail(errors, D3DERR_INVALIDCALL,
                    "error: fragment " + std::to_string(i) + " of the chain (" +
                        (handles[i] ? std::string(handles[i]) : std::string("a null handle")) +
                        ") is not a fragment of this linker");
      chain.push_back(f);
    }
    // The device may offer fewer constants than the profile: a limit of 256 becomes 96 on a device
    // that reports 96. If the caps cannot be read, the profile's limit stands.
    D3DCAPS9 caps;
    if (SUCCEEDED(device_->GetDeviceCaps(&caps)) && caps.MaxVertexShaderConst < limits[0])
      limits[0] = caps.MaxVertexShaderConst;
    std::string text, error;
    if (!build_program(profile, chain, limits, &text, &error)) return fail(errors, E_FAIL, error);
    std::vector<DWORD> function;
    if (!d3d9_build_shader_function(version, text.data(), text.size(), &function))
      return fail(errors, E_FAIL, "error: the linked program is too long");
    // A failure here returns the device's own code and leaves no text in errors.
    return device_->CreateVertexShader(function.data(), shader);
  }

private:
  ~FragmentLinker() override = default;

  // Handles are the names this linker hands out; a name given directly works as well.
  const StoredFragment* resolve(D3DXHANDLE handle) const {
    // A handle given out by this linker is matched by address. Anything else is then read as a
    // name, so it must point to a zero-terminated string.
    if (!handle) return nullptr;
    for (const auto& f : fragments_)
      if (f->fragment.name.c_str() == handle) return f.get();
    const auto it = by_name_.find(handle);
    return it == by_name_.end() ? nullptr : it->second;
  }

  // Works in two stages: the chain's declarations are merged into single lists with conflicts
  // refused, then the text is written from those lists. *text is untouched until merging and
  // register assignment have succeeded; on false, *error tells why.
  bool build_program(const char* profile, const std::vector<const StoredFragment*>& chain, const UINT limits[4],
                     std::string* text, std::string* error) {
    std::vector<ShaderConstant> constants;
    std::vector<ShaderVariable> inputs, outputs, shared;
    std::map<std::string, std::string> kind_of;  // name -> "constant", "input"...
    std::vector<size_t> files;
    std::map<std::string, std::string> macros;
    std::vector<std::string> macro_order;

    // One name may have one kind in the whole program, because the fragments end up in the same
    // text. A constant "tint" in one fragment and an input "tint" in another are refused.
    auto claim = [&](const std::string& name, const char* kind, const std::string& fragment) {
      const auto it = kind_of.find(name);
      if (it != kind_of.end() && it->second != kind) {
        *error = "error: '" + name + "' is a " + it->second + " elsewhere but a " + kind + " in '" + fragment + "'";
        return false;
      }
      kind_of[name] = kind;
      return true;
    };
    // Adds the variables not yet in the list, keeping the order of first appearance. With
    // by_semantic, name and semantic must pair up the same way throughout; without it the name
    // alone identifies a variable.
    auto merge_variables = [&](std::vector<ShaderVariable>& into, const std::vector<ShaderVariable>& from,
                               const char* kind, const std::string& fragment, bool by_semantic) {
      for (const ShaderVariable& v : from) {
        if (!claim(v.name, kind, fragment)) return false;
        bool found = false;
        for (const ShaderVariable& have : into) {
          const bool same_name = have.name == v.name;
          const bool same_semantic = by_semantic && have.usage == v.usage && have.usage_index == v.usage_index;
          if (!same_name && !same_semantic) continue;
          // Reached when the name or the semantic agrees, and then the rest must agree too. An
          // input "pos" on POSITION0 conflicts with "p" on POSITION0 as well as with "pos" on
          // NORMAL0.
          if (!same_name || have.type.glsl != v.type.glsl || (by_semantic && !same_semantic)) {
            *error = "error: " + std::string(kind) + " '" + v.name + "' of '" + fragment +
                     "' does not match the earlier '" + have.name + "' (" + have.type.glsl +
                     (by_semantic ? " : " + have.semantic : std::string()) + ")";
            return false;
          }
          found = true;
        }
        if (!found) into.push_back(v);
      }
      return true;
    };

    for (const StoredFragment* s : chain) {
      const ShaderFragment& f = s->fragment;
      for (const ShaderConstant& c : f.constants) {
        if (!claim(c.name, "constant", f.name)) return false;
        bool found = false;
        for (const ShaderConstant& have : constants) {
          if (have.name != c.name) continue;
          if (have.type.glsl != c.type.glsl || have.elements != c.elements || have.is_array != c.is_array) {
            *error = "error: constant '" + c.name + "' of '" + f.name + "' is declared otherwise elsewhere";
            return false;
          }
          found = true;
        }
        // The first declaration is the one kept; later equal ones merely refer to it.
        if (!found) constants.push_back(c);
      }
      if (!merge_variables(inputs, f.inputs, "input", f.name, true) ||
          !merge_variables(outputs, f.outputs, "output", f.name, true) ||
          !merge_variables(shared, f.shared, "shared value", f.name, false))
        return false;
      bool seen = false;
      for (size_t file : files) seen = seen || file == s->file;
      if (!seen) {
        files.push_back(s->file);
        // The macros of the files used become #define lines of one text, so a name may recur only
        // with the same value: 4 in one file and 8 in another is an error.
        for (const ShaderMacro& m : files_[s->file].macros) {
          const auto it = macros.find(m.name);
          if (it == macros.end()) {
            macros[m.name] = m.value;
            // The map sorts by name, so the order of first appearance is kept apart for writing
            // the lines.
            macro_order.push_back(m.name);
          } else if (it->second != m.value) {
            *error = "error: macro '" + m.name + "' is '" + it->second + "' in one fragment file and '" + m.value +
                     "' in another";
            return false;
          }
        }
      }
    }
    // Must follow the merging, so that a constant used by several fragments takes registers once,
    // and precede the writing of the constant lines.
    if (!d3dx::assign_registers(&constants, limits, error)) return false;

    std::string& t = *text;
    t = std::string("@shader ") + profile + "\n";
    for (const ShaderConstant& c : constants) t += d3dx::constant_line(c, true) + "\n";
    for (const ShaderVariable& v : inputs) t += d3dx::variable_line("in", v) + "\n";
    for (const ShaderVariable& v : outputs) t += d3dx::variable_line("out", v) + "\n";
    t += "@code\n";
    // The defines go ahead of the common text and the fragment code, since both may use them.
    for (const std::string& name : macro_order) t += "#define " + name + " " + macros[name] + "\n";
    for (size_t file : files)
      for (const std::string& common : files_[file].commons) t += common;
    t += "void main() {\n";
    // Shared values are locals of main, declared outside the fragments' blocks: what one fragment
    // writes, a later one can read. They start at zero for a fragment that reads before any has
    // written.
    for (const ShaderVariable& v : shared) t += "  " + v.type.glsl + " " + v.name + " = " + v.type.glsl + "(0);\n";
    // Chain order is execution order, and a fragment listed twice runs twice. The braces around
    // each let fragments use the same names for their own locals.
    for (const StoredFragment* s : chain) {
      t += "  // " + s->fragment.name + "\n  {\n";
      t += s->fragment.code;
      t += "  }\n";
    }
    t += "}\n";
    return true;
  }

  std::vector<StoredFile> files_;
  // Owns the fragments through pointers, so that growing the vector moves neither the objects that
  // by_name_ points to nor the names used as handles.
  std::vector<std::unique_ptr<StoredFragment>> fragments_;
  std::map<std::string, StoredFragment*> by_name_;
};

}  // namespace

// Expands includes, checks the result and packs it with the macros into the buffer that
// FragmentLinker::AddFragments reads. A null source is accepted when length is 0.
HRESULT D3DXGatherFragments(LPCSTR source, UINT length, const D3DXMACRO* defines, ID3DXInclude* include,
                            DWORD /*flags*/, ID3DXBuffer** fragments, ID3DXBuffer** errors) {
  if (errors) *errors = nullptr;
  if (!fragments || (!source && length)) return D3DERR_INVALIDCALL;
  *fragments = nullptr;
  // The gathered text carries the macros as "@define" lines ahead of the source.
  std::string text;
  std::vector<ShaderMacro> macros;
  for (const D3DXMACRO* m = defines; m && m->Name; ++m) {
    const std::string name = m->Name, value = m->Definition ? m->Definition : "";
    // A macro has to fit on one "@define" line with a blank after the name, so a blank in the name
    // or a newline in the value would change its meaning when read back.
    if (name.empty() || name.find_first_of(" \t\n") != std::string::npos || value.find('\n') != std::string::npos)
      return fail(errors, D3DERR_INVALIDCALL, "error: bad macro '" + name + "'");
    text += "@define " + name + " " + value + "\n";
    macros.push_back({name, value});
  }
  std::string error;
  std::string source_text;
  if (!expand_includes(source ? source : "", length, include, 0, &source_text, &error))
    return fail(errors, E_FAIL, error);
  // Checked on its own, so that errors give the source's line numbers.
  FragmentFile file;
  // The parsed result is dropped, as AddFragments parses the gathered text again. The macros are
  // passed separately here because source_text lacks their lines.
  if (!d3dx::parse_fragment_file(source_text.data(), source_text.size(), macros, &file, &error))
    return fail(errors, E_FAIL, error);
  text += source_text;
  // Macro lines count towards the limit too, matching the length that read_gathered accepts.
  if (text.size() > D3D9_SHADER_MAX_TEXT) return fail(errors, E_FAIL, "error: the fragment file is too long");
  const DWORD bytes = static_cast<DWORD>(text.size());
  const DWORD words = (bytes + 3) / 4;
  // Two header words, the text rounded up to whole words, and the end token: 5 bytes of text need
  // (2 + 2 + 1) * 4 = 20 bytes.
  HRESULT hr = D3DXCreateBuffer((2 + words + 1) * 4, fragments);
  if (FAILED(hr)) return hr;
  DWORD* out = static_cast<DWORD*>((*fragments)->GetBufferPointer());
  out[0] = kGatheredTag;
  out[1] = bytes;
  std::memcpy(out + 2, text.data(), bytes);
  out[2 + words] = D3D9_SHADER_END_TOKEN;
  return D3D_OK;
}

HRESULT D3DXCreateFragmentLinker(IDirect3DDevice9* device, UINT /*cache_size*/, ID3DXFragmentLinker** linker) {
  if (!device || !linker) return D3DERR_INVALIDCALL;
  *linker = new (std::nothrow) FragmentLinker(device);
  // When memory runs out, *linker is left null.
  return *linker ? D3D_OK : E_OUTOFMEMORY;
}
