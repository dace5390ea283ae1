// shaderpack: checks a pixel shader of our shading language and writes it as the shader
// function the device takes (the ".pso" files of the game folder).
//   shaderpack OUT.pso IN.txt
#include "Platform/d3d9/D3D9Shader.h"
#include "Platform/d3dx/D3DXShaderText.h"
#include "Platform/win32/LittleEndian.h"

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: shaderpack OUT.pso IN.txt\n");
    return 2;
  }
  std::ifstream in(argv[2], std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "shaderpack: cannot read %s\n", argv[2]);
    return 1;
  }
  std::stringstream buffer;
  buffer << in.rdbuf();
  const std::string text = buffer.str();
  d3dx::ShaderProgram program;
  std::string error;
  if (!d3dx::parse_shader_program(text.data(), text.size(), &program, &error)) {
    std::fprintf(stderr, "%s:%s\n", argv[2], error.c_str());
    return 1;
  }
  std::vector<DWORD> function;
  if (!d3d9_build_shader_function(program.version, text.data(), text.size(), &function)) {
    std::fprintf(stderr, "shaderpack: %s is too long\n", argv[2]);
    return 1;
  }
  // The function is written token by token, little-endian.
  std::string bytes;
  for (DWORD t : function) append_le32(bytes, t);
  std::ofstream out(argv[1], std::ios::binary);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) {
    std::fprintf(stderr, "shaderpack: cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
