// Our shader text as the GL backend takes it from a ".pso" file or a linked fragment
// chain: parsed, its constants placed, and turned into a GLSL stage, or refused with a
// message. A fragment file goes through the fragment parser as well.
#include "FuzzSupport.h"

#include "Platform/d3d9/GlShaderText.h"
#include "Platform/d3dx/D3DXShaderText.h"

#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const char* text = reinterpret_cast<const char*>(data);
  GlShaderStage stage;
  std::string error;
  if (gl_shader_stage(text, size, &stage, &error)) {
    if (stage.glsl.empty()) std::abort();
    for (const GlShaderSampler& s : stage.samplers)
      if (s.unit >= 16 || s.kind > 2) std::abort();
  } else if (error.empty()) {
    std::abort();  // a refusal always says why
  }
  d3dx::FragmentFile file;
  (void)d3dx::parse_fragment_file(text, size, {}, &file, &error);
  return 0;
}
