// The OpenGL 3.3 core entry points the GL backend calls, fetched once per context through
// SDL. Only the functions listed here exist for the backend; a missing one fails loading.
#pragma once

#include <GL/glcorearb.h>

// Each entry gives a function's name and the upper-case middle of its pointer type in glcorearb.h:
// glClear with GLCLEAR stands for PFNGLCLEARPROC. The list is expanded twice, for the members
// below and for the lookups in load, so a new function needs one new line here and nothing else.
// Being listed makes a function compulsory, because load fails without it; one that is newer than
// the context's GL version could turn that context away. Keep the trailing backslashes, and put no
// line comment inside the list: it would swallow the entries after it.
#define QM_GL_FUNCTIONS(X)                                                        \
  X(glGetError, GLGETERROR)                                                       \
  X(glGetIntegerv, GLGETINTEGERV)                                                 \
  X(glGetFloatv, GLGETFLOATV)                                                     \
  X(glGetString, GLGETSTRING)                                                     \
  X(glGetStringi, GLGETSTRINGI)                                                   \
  X(glEnable, GLENABLE)                                                           \
  X(glDisable, GLDISABLE)                                                         \
  X(glViewport, GLVIEWPORT)                                                       \
  X(glScissor, GLSCISSOR)                                                         \
  X(glDepthRange, GLDEPTHRANGE)                                                   \
  X(glClearColor, GLCLEARCOLOR)                                                   \
  X(glClearDepth, GLCLEARDEPTH)                                                   \
  X(glClearStencil, GLCLEARSTENCIL)                                               \
  X(glClear, GLCLEAR)                                                             \
  X(glColorMask, GLCOLORMASK)                                                     \
  X(glDepthMask, GLDEPTHMASK)                                                     \
  X(glDepthFunc, GLDEPTHFUNC)                                                     \
  X(glStencilMask, GLSTENCILMASK)                                                 \
  X(glStencilMaskSeparate, GLSTENCILMASKSEPARATE)                                 \
  X(glStencilFuncSeparate, GLSTENCILFUNCSEPARATE)                                 \
  X(glStencilOpSeparate, GLSTENCILOPSEPARATE)                                     \
  X(glBlendFuncSeparate, GLBLENDFUNCSEPARATE)                                     \
  X(glBlendEquationSeparate, GLBLENDEQUATIONSEPARATE)                             \
  X(glBlendColor, GLBLENDCOLOR)                                                   \
  X(glCullFace, GLCULLFACE)                                                       \
  X(glFrontFace, GLFRONTFACE)                                                     \
  X(glPolygonMode, GLPOLYGONMODE)                                                 \
  X(glPolygonOffset, GLPOLYGONOFFSET)                                             \
  X(glPixelStorei, GLPIXELSTOREI)                                                 \
  X(glReadPixels, GLREADPIXELS)                                                   \
  X(glReadBuffer, GLREADBUFFER)                                                   \
  X(glDrawBuffer, GLDRAWBUFFER)                                                   \
  X(glFinish, GLFINISH)                                                           \
  X(glGenTextures, GLGENTEXTURES)                                                 \
  X(glDeleteTextures, GLDELETETEXTURES)                                           \
  X(glBindTexture, GLBINDTEXTURE)                                                 \
  X(glActiveTexture, GLACTIVETEXTURE)                                             \
  X(glTexImage2D, GLTEXIMAGE2D)                                                   \
  X(glTexSubImage2D, GLTEXSUBIMAGE2D)                                             \
  X(glCompressedTexImage2D, GLCOMPRESSEDTEXIMAGE2D)                               \
  X(glTexParameteri, GLTEXPARAMETERI)                                             \
  X(glTexParameteriv, GLTEXPARAMETERIV)                                           \
  X(glGenSamplers, GLGENSAMPLERS)                                                 \
  X(glDeleteSamplers, GLDELETESAMPLERS)                                           \
  X(glBindSampler, GLBINDSAMPLER)                                                 \
  X(glSamplerParameteri, GLSAMPLERPARAMETERI)                                     \
  X(glSamplerParameterf, GLSAMPLERPARAMETERF)                                     \
  X(glSamplerParameterfv, GLSAMPLERPARAMETERFV)                                   \
  X(glGenFramebuffers, GLGENFRAMEBUFFERS)                                         \
  X(glDeleteFramebuffers, GLDELETEFRAMEBUFFERS)                                   \
  X(glBindFramebuffer, GLBINDFRAMEBUFFER)                                         \
  X(glFramebufferTexture2D, GLFRAMEBUFFERTEXTURE2D)                               \
  X(glCheckFramebufferStatus, GLCHECKFRAMEBUFFERSTATUS)                           \
  X(glGetFramebufferAttachmentParameteriv, GLGETFRAMEBUFFERATTACHMENTPARAMETERIV) \
  X(glBlitFramebuffer, GLBLITFRAMEBUFFER)                                         \
  X(glGenBuffers, GLGENBUFFERS)                                                   \
  X(glDeleteBuffers, GLDELETEBUFFERS)                                             \
  X(glBindBuffer, GLBINDBUFFER)                                                   \
  X(glBufferData, GLBUFFERDATA)                                                   \
  X(glBufferSubData, GLBUFFERSUBDATA)                                             \
  X(glGenVertexArrays, GLGENVERTEXARRAYS)                                         \
  X(glDeleteVertexArrays, GLDELETEVERTEXARRAYS)                                   \
  X(glBindVertexArray, GLBINDVERTEXARRAY)                                         \
  X(glEnableVertexAttribArray, GLENABLEVERTEXATTRIBARRAY)                         \
  X(glDisableVertexAttribArray, GLDISABLEVERTEXATTRIBARRAY)                       \
  X(glVertexAttribPointer, GLVERTEXATTRIBPOINTER)                                 \
  X(glVertexAttrib4f, GLVERTEXATTRIB4F)                                           \
  X(glDrawArrays, GLDRAWARRAYS)                                                   \
  X(glDrawElementsBaseVertex, GLDRAWELEMENTSBASEVERTEX)                           \
  X(glCreateShader, GLCREATESHADER)                                               \
  X(glShaderSource, GLSHADERSOURCE)                                               \
  X(glCompileShader, GLCOMPILESHADER)                                             \
  X(glGetShaderiv, GLGETSHADERIV)                                                 \
  X(glGetShaderInfoLog, GLGETSHADERINFOLOG)                                       \
  X(glDeleteShader, GLDELETESHADER)                                               \
  X(glCreateProgram, GLCREATEPROGRAM)                                             \
  X(glAttachShader, GLATTACHSHADER)                                               \
  X(glBindAttribLocation, GLBINDATTRIBLOCATION)                                   \
  X(glBindFragDataLocation, GLBINDFRAGDATALOCATION)                               \
  X(glLinkProgram, GLLINKPROGRAM)                                                 \
  X(glGetProgramiv, GLGETPROGRAMIV)                                               \
  X(glGetProgramInfoLog, GLGETPROGRAMINFOLOG)                                     \
  X(glDeleteProgram, GLDELETEPROGRAM)                                             \
  X(glUseProgram, GLUSEPROGRAM)                                                   \
  X(glGetUniformLocation, GLGETUNIFORMLOCATION)                                   \
  X(glUniform1i, GLUNIFORM1I)                                                     \
  X(glUniform1f, GLUNIFORM1F)                                                     \
  X(glUniform2f, GLUNIFORM2F)                                                     \
  X(glUniform4f, GLUNIFORM4F)                                                     \
  X(glUniform4fv, GLUNIFORM4FV)                                                   \
  X(glUniform4iv, GLUNIFORM4IV)                                                   \
  X(glUniform1iv, GLUNIFORM1IV)                                                   \
  X(glProvokingVertex, GLPROVOKINGVERTEX)                                         \
  X(glTexImage2DMultisample, GLTEXIMAGE2DMULTISAMPLE)                             \
  X(glUniformMatrix4fv, GLUNIFORMMATRIX4FV)

// A table of function pointers with no other state, filled by load while a context is current. The
// order is: make the context current, call load, check that it returned true, then call through
// the members. A pointer may be valid only for the context it was fetched for, so a new context
// needs a new load. The members carry the plain GL names, so code inside the struct, such as
// has_extension, reaches them unqualified, while other code goes through an object. Copying the
// struct copies the pointers and no GL objects.
struct GlFunctions {
// The entry for glClear becomes PFNGLCLEARPROC glClear = nullptr, and the pointer type brings the
// right parameters and calling convention with it. The null default matters when load stops early:
// functions before the missing one in the list are set, the missing one is null, and on a fresh
// object those after it are still null. A table whose load returned false must therefore not be
// called through.
#define QM_GL_MEMBER(name, upper) PFN##upper##PROC name = nullptr;
  // No semicolon follows, since the helper macro ends each declaration with its own. An entry
  // listed twice would declare the same member twice and stop the build, as would an upper-case
  // name for which the GL header has no type. The helper is undefined right after use, which keeps
  // it out of the files that include this header; the list macro itself stays defined because load
  // expands it again.
  QM_GL_FUNCTIONS(QM_GL_MEMBER)
#undef QM_GL_MEMBER

  // Fetches every function for the context that is current; false names the first one
  // missing in *missing.
  bool load(const char** missing);
  // Whether the current context offers an extension (by its full name).
  bool has_extension(const char* name) const;
};
