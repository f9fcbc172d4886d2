#pragma once
// The OpenGL functions the renderer and the window call. On the desktop they come through
// libepoxy (desktop OpenGL 3.3 or OpenGL ES 3.0, whichever context the window got); in the
// browser they are WebGL 2, which is OpenGL ES 3.0 with the browser's own headers.
#ifdef __EMSCRIPTEN__
#include <GLES3/gl3.h>
// The extensions' names (anisotropic filtering) come after the functions they extend.
#include <GLES2/gl2ext.h>
#else
#include <epoxy/gl.h>
#endif

namespace gorvo::gl {

// Whether the current context is desktop OpenGL (false: OpenGL ES or WebGL 2).
bool isDesktop();
// The current context's version, major * 10 + minor (33 for 3.3, 30 for ES 3.0).
int version();
// Whether the current context offers the extension, by its GL name ("GL_EXT_...").
bool hasExtension(const char* name);

} // namespace gorvo::gl
