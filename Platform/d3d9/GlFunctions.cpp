/*
 * Looks up the listed GL functions through SDL, stopping at the first one missing, and searches
 * the context's extension list.
 */
#include "Platform/d3d9/GlFunctions.h"

#include <SDL.h>

#include <cstring>

bool GlFunctions::load(const char** missing) {
#define QM_GL_LOAD(name, upper)                                            \
  name = reinterpret_cast<PFN##upper##PROC>(SDL_GL_GetProcAddress(#name)); \
  if (!name) {                                                             \
    if (missing) *missing = #name;                                         \
    return false;                                                          \
  }
  QM_GL_FUNCTIONS(QM_GL_LOAD)
#undef QM_GL_LOAD
  return true;
}

// Needs a successful load first, as it calls the loaded pointers. The count stays zero if the
// query fails, giving false.
bool GlFunctions::has_extension(const char* name) const {
  GLint count = 0;
  glGetIntegerv(GL_NUM_EXTENSIONS, &count);
  for (GLint i = 0; i < count; ++i) {
    const GLubyte* e = glGetStringi(GL_EXTENSIONS, static_cast<GLuint>(i));
    if (e && std::strcmp(reinterpret_cast<const char*>(e), name) == 0) return true;
  }
  return false;
}
